// The browser build as a phone on mobile data meets it: the page opened through `scripts/web serve` under
// Lighthouse's mobile conditions (1.6 Mbps down, 750 kbps up, 150 ms round trips, the processor slowed 4x,
// 390x844 at pixel ratio 2), set through Chromium's DevTools protocol. Prints the figures; it fails only
// when the game does not start or the bot does not finish its level, never on a figure.
//
//   node tests/web/phone.mjs [--loads N] [--no-play]
//
// First visit (fresh profile, empty cache): time to the first frame, bytes over the wire (file by file),
// the main thread's blocking time (the sum over long tasks of their time past 50 ms) and its longest task,
// from navigation to the first frame and to one second after it. Then the bot plays level 1 on the slowed
// processor: each animation-frame callback is timed (the game's logic and its drawing calls), and the
// median, 95th percentile and worst are printed.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PHONE, SITE, gameUrl, launch, openGame, phonePage, serveSite, sleep, waitForExit } from './lib.mjs';

export const MOBILE = {
    // Lighthouse's mobile conditions: 1638.4 kbit/s down, 750 kbit/s up, 150 ms round trips, CPU 4x.
    network: { offline: false, latency: 150, downloadThroughput: (1638.4 * 1024) / 8, uploadThroughput: (750 * 1024) / 8 },
    cpuSlowdown: 4,
    deviceScaleFactor: 2,
};

const argv = process.argv.slice(2);
const LOADS = Number(argv[argv.indexOf('--loads') + 1]) || 3;
const PLAY = !argv.includes('--no-play');

const median = (values) => quantile(values, 0.5);
function quantile(values, q) {
    if (values.length === 0)
        return NaN;
    const sorted = [...values].sort((a, b) => a - b);
    const at = (sorted.length - 1) * q;
    const low = Math.floor(at);
    const high = Math.ceil(at);
    return sorted[low] + (sorted[high] - sorted[low]) * (at - low);
}
const ms = (value) => `${value.toFixed(0)} ms`;

// Runs before the page's own scripts: long tasks as the browser reports them, and each animation-frame
// callback's duration (the page asks for one per frame, so this is the main thread's time per frame).
function instrument() {
    window.__phone = { longTasks: [], frames: [] };
    try {
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries())
                window.__phone.longTasks.push({ start: entry.startTime, duration: entry.duration });
        }).observe({ type: 'longtask', buffered: true });
    } catch {
        // no long-task timing in this browser
    }
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => {
        const begun = performance.now();
        try {
            callback(time);
        } finally {
            if (window.__phone.timing)
                window.__phone.frames.push(performance.now() - begun);
        }
    });
}

// Counts what crosses the wire for one target (the page, or its service worker), under the phone's
// network; a response from the browser's cache or handed over by the service worker crosses nothing.
async function countTransfers(cdp, transfers, who) {
    cdp.on('Network.responseReceived', ({ requestId, response }) => {
        // A picture carried inside the page (a data: address) crosses nothing of its own.
        if (response.url.startsWith('data:'))
            return;
        transfers.set(`${who}:${requestId}`, { url: response.url, who, bytes: 0,
            encoding: response.headers['content-encoding'] || response.headers['Content-Encoding'] || '',
            fromCache: response.fromDiskCache || response.fromServiceWorker || response.fromPrefetchCache });
    });
    cdp.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
        const seen = transfers.get(`${who}:${requestId}`);
        if (seen)
            seen.bytes = encodedDataLength;
    });
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', MOBILE.network);
}

async function throttledPage(browser) {
    const transfers = new Map();
    // The service worker fetches on its own (its offline copy): counted, under the same network.
    browser.on('targetcreated', async (target) => {
        if (target.type() !== 'service_worker')
            return;
        try {
            await countTransfers(await target.createCDPSession(), transfers, 'service worker');
        } catch {
            // gone already
        }
    });
    const page = await phonePage(browser, { deviceScaleFactor: MOBILE.deviceScaleFactor });
    const cdp = await page.createCDPSession();
    await countTransfers(cdp, transfers, 'page');
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: MOBILE.cpuSlowdown });
    await page.evaluateOnNewDocument(instrument);
    return { page, cdp, transfers };
}

function blocking(tasks, until) {
    const within = tasks.filter((task) => task.start < until);
    return {
        blocking: within.reduce((sum, task) => sum + Math.max(0, task.duration - 50), 0),
        longest: within.reduce((most, task) => Math.max(most, task.duration), 0),
        count: within.length,
    };
}

async function firstVisit(server) {
    const launched = await launch();
    try {
        const { page, transfers } = await throttledPage(launched.browser);
        const times = await openGame(page, `${server.url}index.html`, { timeout: 120_000 });
        if (times.firstFrame === null)
            throw new Error(`no first frame: the game is ${times.state}`);
        // What loads after the first frame (the late content, the service worker's copy) still counts.
        await sleep(1000);
        await page.evaluate(() => window.corebreaker.late.done);
        await page.evaluate(() => window.corebreaker.serviceWorker && window.corebreaker.serviceWorker
            .then(() => navigator.serviceWorker.ready));
        await sleep(2000);
        const tasks = await page.evaluate(() => window.__phone.longTasks);
        const files = [...transfers.values()].filter((t) => !t.fromCache);
        return {
            firstFrame: times.firstFrame,
            runtime: times.runtime,
            main: times.main,
            bytes: files.reduce((sum, t) => sum + t.bytes, 0),
            files,
            toFirstFrame: blocking(tasks, times.firstFrame),
            toPlay: blocking(tasks, times.firstFrame + 1000),
        };
    } finally {
        await launched.close();
    }
}

async function playLevel(server) {
    const launched = await launch();
    try {
        const { page } = await throttledPage(launched.browser);
        await openGame(page, gameUrl(server.url, { args: ['--autoplay', '--levels', '1'], dpr: null }), { timeout: 120_000 });
        await page.evaluate(() => {
            window.__phone.timing = true;
        });
        const state = await waitForExit(page, 300_000);
        if (state.exitCode !== 0 || !state.stdout.some((line) => line.startsWith('level 1: won')))
            throw new Error(`the bot did not win level 1: exit ${state.exitCode}, ${state.stdout.slice(-2).join(' | ')}`);
        const frames = await page.evaluate(() => window.__phone.frames);
        const tasks = await page.evaluate(() => window.__phone.longTasks);
        return { frames, canvas: await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]), tasks };
    } finally {
        await launched.close();
    }
}

async function main() {
    if (!fs.existsSync(path.join(SITE, 'index.html'))) {
        console.error(`no site in ${SITE}: build it with scripts/web`);
        process.exit(2);
    }
    const site = fs.mkdtempSync(path.join(os.tmpdir(), 'corebreaker-web-phone-'));
    fs.cpSync(SITE, site, { recursive: true });
    const server = await serveSite(site);
    try {
        console.log(`# The page on a phone's terms: ${MOBILE.network.downloadThroughput * 8 / 1024} kbit/s down, ` +
            `${MOBILE.network.latency} ms round trips, CPU ${MOBILE.cpuSlowdown}x slower, ${PHONE.width}x${PHONE.height} ` +
            `at pixel ratio ${MOBILE.deviceScaleFactor}, through scripts/web serve`);
        const visits = [];
        for (let load = 0; load < LOADS; ++load)
            visits.push(await firstVisit(server));
        const of = (pick) => median(visits.map(pick));
        console.log(`first visit, median of ${LOADS} (fresh profile each):`);
        console.log(`  first frame          ${(of((v) => v.firstFrame) / 1000).toFixed(2)} s ` +
            `(${visits.map((v) => (v.firstFrame / 1000).toFixed(2)).join(', ')}); the runtime was up at ` +
            `${(of((v) => v.runtime) / 1000).toFixed(2)} s, main called at ${(of((v) => v.main) / 1000).toFixed(2)} s`);
        console.log(`  over the wire        ${(of((v) => v.bytes) / 1e6).toFixed(3)} MB ` +
            `(${visits.map((v) => v.bytes).join(', ')} bytes)`);
        console.log(`  blocking time        ${ms(of((v) => v.toFirstFrame.blocking))} to the first frame, ` +
            `${ms(of((v) => v.toPlay.blocking))} to 1 s after it`);
        console.log(`  longest task         ${ms(of((v) => v.toPlay.longest))} (${visits.map((v) => ms(v.toPlay.longest)).join(', ')}; ` +
            `tasks over 50 ms: ${visits.map((v) => v.toPlay.count).join(', ')})`);
        console.log('  files (last visit):');
        for (const file of visits.at(-1).files.sort((a, b) => b.bytes - a.bytes))
            console.log(`    ${String(file.bytes).padStart(9)} bytes ${(file.encoding || 'identity').padEnd(8)} ` +
                `${new URL(file.url).pathname}${file.who === 'page' ? '' : ` (${file.who})`}`);
        if (PLAY) {
            const played = await playLevel(server);
            const frames = played.frames;
            console.log(`bot plays level 1 (canvas ${played.canvas.join('x')}), main thread per animation frame over ${frames.length} frames:`);
            console.log(`  median ${median(frames).toFixed(2)} ms, 95th percentile ${quantile(frames, 0.95).toFixed(2)} ms, ` +
                `worst ${Math.max(...frames).toFixed(1)} ms`);
        }
    } finally {
        await server.close();
        fs.rmSync(site, { recursive: true, force: true });
    }
}

// Run as a script; trace.mjs imports the conditions only.
if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url))
    await main();
