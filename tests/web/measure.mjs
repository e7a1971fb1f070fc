// The browser build's figures for the README, each printed with how it was measured, and the phone
// screenshot docs/web-phone.png.
//
//   node tests/web/measure.mjs [--no-picture]
//
// Needs the site (scripts/web) and the native build (cmake --preset default && cmake --build --preset
// default -j, which this runs when build/corebreaker is missing). Takes about eight minutes.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { PHONE, ROOT, SITE, findChromium, gameState, gameUrl, launch, openGame, phonePage, sleep, startServer, waitForExit } from './lib.mjs';

const LOADS = 5;
const FPS_SECONDS = 5;
const LOGIC_ROUNDS = 3;
const LOGIC_ARGS = ['--autoplay', '--levels', '2', '--dt', '0.0166667', '--seed', '1'];
const PICTURE = path.join(ROOT, 'docs/web-phone.png');

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const kb = (bytes) => `${(bytes / 1000).toFixed(0)} kB`;
// Sizes in MB (10^6 bytes) with the exact count beside them.
const size = (bytes) => `${(bytes / 1e6).toFixed(3)} MB (${bytes})`;

function section(title, how) {
    console.log(`\n## ${title}`);
    console.log(`(${how})`);
}

function downloadSize(site) {
    section('Download size',
        'each file of the site as served, and compressed with gzip at level 9 (zlib), as a server or CDN would send it');
    let raw = 0;
    let packed = 0;
    const hashed = (stem, ext) => fs.readdirSync(site).find((name) => new RegExp(`^${stem}\\.[0-9a-f]{16}\\.${ext}$`).test(name));
    const files = [hashed('corebreaker', 'wasm'), hashed('corebreaker', 'data'), hashed('content-late', 'data'),
        hashed('corebreaker', 'js'), 'index.html', hashed('main', 'js')].filter((name) => name);
    for (const file of files) {
        const bytes = fs.readFileSync(path.join(site, file));
        const gz = zlib.gzipSync(bytes, { level: 9 }).length;
        raw += bytes.length;
        packed += gz;
        console.log(`${file.padEnd(38)} ${size(bytes.length).padEnd(22)} ${size(gz).padEnd(22)} gzipped`);
    }
    console.log(`${'total'.padEnd(38)} ${size(raw).padEnd(22)} ${size(packed).padEnd(22)} gzipped`);
    return { raw, packed };
}

async function loadTimes(site) {
    section('Load to first frame, localhost',
        `median of ${LOADS} loads of index.html?dpr=1&sw=0 in one headless chromium (390x844, pixel ratio 1, ` +
        'no service worker), from navigation start to the game\'s first frame (window.corebreaker.times.firstFrame); ' +
        'cold: the browser cache switched off (CDP Network.setCacheDisabled), warm: the cache on and primed by one ' +
        'load, the server sending max-age so no file is fetched again');
    const server = await startServer(site, { maxAge: 3600 });
    const launched = await launch();
    const results = {};
    try {
        for (const cache of ['cold', 'warm']) {
            const page = await phonePage(launched.browser);
            const cdp = await page.createCDPSession();
            await cdp.send('Network.enable');
            await cdp.send('Network.setCacheDisabled', { cacheDisabled: cache === 'cold' });
            const url = gameUrl(server.url);
            if (cache === 'warm')
                await openGame(page, url);
            const first = [];
            const main = [];
            for (let load = 0; load < LOADS; ++load) {
                await page.goto('about:blank');
                const times = await openGame(page, url);
                if (times.firstFrame === null)
                    throw new Error(`load ${load + 1} (${cache}) had no first frame: ${times.state}`);
                first.push(times.firstFrame);
                main.push(times.main);
            }
            await page.close();
            results[cache] = median(first);
            console.log(`${cache}: ${(median(first) / 1000).toFixed(2)} s to the first frame (main called at ` +
                `${(median(main) / 1000).toFixed(2)} s); all loads: ${first.map((v) => (v / 1000).toFixed(2)).join(', ')} s`);
        }
    } finally {
        await launched.close();
        await server.close();
    }
    return results;
}

function logicFigures(line) {
    const found = /game logic per frame ([\d.]+) ms mean, ([\d.]+) ms median, ([\d.]+) ms worst/.exec(line || '');
    return found ? { mean: Number(found[1]), median: Number(found[2]), worst: Number(found[3]) } : null;
}

function nativeBinary() {
    const binary = path.join(ROOT, 'build/corebreaker');
    if (!fs.existsSync(binary)) {
        console.log('(building the native game: cmake --preset default && cmake --build --preset default -j)');
        execFileSync('cmake', ['--preset', 'default'], { cwd: ROOT, stdio: 'inherit' });
        execFileSync('cmake', ['--build', '--preset', 'default', '-j', '--target', 'corebreaker'], { cwd: ROOT, stdio: 'inherit' });
    }
    return binary;
}

// The native run made headless, with a fresh data folder; its closing line.
function nativeRun(binary, extra = [], env = {}) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'corebreaker-native-'));
    try {
        const out = execFileSync(binary, [...extra, ...LOGIC_ARGS, '--data-dir', dir], {
            encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: 240_000, env: { ...process.env, ...env },
        });
        return out.split('\n').find((line) => line.startsWith('autoplay: ')) || null;
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

async function browserRun(server, args) {
    const launched = await launch();
    try {
        const page = await phonePage(launched.browser);
        // A headless game draws no first frame to wait for.
        if (args.includes('--headless'))
            await page.goto(gameUrl(server.url, { args }), { waitUntil: 'load' });
        else
            await openGame(page, gameUrl(server.url, { args }));
        const state = await waitForExit(page, 240_000);
        const line = state.stdout.find((l) => l.startsWith('autoplay: '));
        if (state.exitCode !== 0 || !line)
            throw new Error(`the browser run ended with ${state.exitCode}: ${state.stdout.slice(-3).join(' | ')}`);
        return line;
    } finally {
        await launched.close();
    }
}

async function gameLogic(server) {
    section('Game logic per frame, browser against native',
        `the autoplay bot's closing line ("game logic per frame X ms mean, Y ms median, Z ms worst") for ` +
        `${LOGIC_ARGS.join(' ')}; the bot's own thinking and the drawing calls are left out of each. In the browser ` +
        'index.html?args=... at 390x844, pixel ratio 1, fresh profile, drawing, and with --headless as well (no ' +
        'drawing); its frames come at the display\'s pace (requestAnimationFrame). Natively build/corebreaker ' +
        '--headless --pace 60, paced like the browser, and drawing in a 390x844 window of SDL\'s offscreen driver ' +
        `on Mesa. The four take turns, ${LOGIC_ROUNDS} rounds, so that a busy spell of the shared machine falls on ` +
        'all of them; each figure is the median of its rounds. Last, natively with frames back to back (no --pace)');
    const binary = nativeBinary();
    const nativeDrawing = () => {
        try {
            return logicFigures(nativeRun(binary, ['--size', `${PHONE.width}x${PHONE.height}`],
                { SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' }));
        } catch (error) {
            console.log(`(no native run with a window: ${String(error.message).split('\n')[0]})`);
            return null;
        }
    };
    const rounds = { nativePaced: [], browserHeadless: [], nativeDrawing: [], browserDrawing: [] };
    for (let round = 0; round < LOGIC_ROUNDS; ++round) {
        rounds.nativePaced.push(logicFigures(nativeRun(binary, ['--headless', '--pace', '60'])));
        rounds.browserHeadless.push(logicFigures(await browserRun(server, ['--headless', ...LOGIC_ARGS])));
        // With a window, whatever the game does only when it draws is counted as in the browser (the
        // drawing itself is not).
        rounds.nativeDrawing.push(nativeDrawing());
        rounds.browserDrawing.push(logicFigures(await browserRun(server, LOGIC_ARGS)));
    }
    const backToBack = [0, 1, 2].map(() => logicFigures(nativeRun(binary, ['--headless'])));
    const middle = (figures) => {
        const known = figures.filter((f) => f);
        if (known.length === 0)
            return null;
        const of = (key) => median(known.map((f) => f[key]));
        return { median: of('median'), mean: of('mean'), worst: of('worst'), rounds: known.map((f) => f.median) };
    };
    const figures = Object.fromEntries(Object.entries(rounds).map(([name, list]) => [name, middle(list)]));
    const show = (name, f) => console.log(`${name.padEnd(34)} ${f.median.toFixed(3)} ms median, ${f.mean.toFixed(3)} ms mean, ` +
        `${f.worst.toFixed(3)} ms worst` + (f.rounds ? ` (medians of the rounds: ${f.rounds.map((v) => v.toFixed(3)).join(', ')})` : ''));
    const { nativePaced, browserHeadless, nativeDrawing: drawn, browserDrawing: browser } = figures;
    show('native, headless, paced at 60 Hz', nativePaced);
    show('native, headless, back to back', { ...middle(backToBack), rounds: null });
    if (drawn)
        show('native, drawing', drawn);
    show('browser, drawing', browser);
    show('browser, headless', browserHeadless);
    console.log(`ratio: browser headless against native paced: ${(browserHeadless.median / nativePaced.median).toFixed(2)}x ` +
        `by the median, ${(browserHeadless.mean / nativePaced.mean).toFixed(2)}x by the mean; drawing: ` +
        (drawn ? `${(browser.median / drawn.median).toFixed(2)}x by the median, ${(browser.mean / drawn.mean).toFixed(2)}x by the mean`
            : 'no native run with a window'));
    return { nativePaced, drawn, browser, browserHeadless };
}

async function frameRates(server) {
    section('Frame rate at 390x844 on the software renderer',
        `headless chromium, WebGL 2 on SwiftShader (no GPU), a phone of pixel ratio 3 capped by the page's dpr= ` +
        `option; the bot plays the first level; frames counted by window.corebreaker.frames (one a ` +
        `requestAnimationFrame) over ${FPS_SECONDS} s after 2 s of play; the canvas's size checked`);
    const launched = await launch();
    const results = {};
    try {
        for (const ratio of [1, 2, 3]) {
            const page = await phonePage(launched.browser, { deviceScaleFactor: 3 });
            await openGame(page, gameUrl(server.url, { args: ['--autoplay'], dpr: ratio }));
            await sleep(2000);
            const before = await gameState(page);
            const started = Date.now();
            await sleep(FPS_SECONDS * 1000);
            const after = await gameState(page);
            const seconds = (Date.now() - started) / 1000;
            const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
            const fps = (after.frames - before.frames) / seconds;
            results[ratio] = fps;
            console.log(`pixel ratio ${ratio}: ${fps.toFixed(1)} fps (canvas ${size[0]}x${size[1]})`);
            await page.close();
        }
    } finally {
        await launched.close();
    }
    return results;
}

async function picture(server) {
    section('Phone screenshot', `docs/web-phone.png: ${PHONE.width}x${PHONE.height} CSS pixels at pixel ratio 3, ` +
        'index.html?dpr=3 on a fresh profile, 4 s after the first frame of the first level');
    const launched = await launch();
    try {
        const page = await phonePage(launched.browser, { deviceScaleFactor: 3 });
        await openGame(page, gameUrl(server.url, { dpr: 3 }));
        await sleep(4000);
        const state = await gameState(page);
        if (state.state !== 'running')
            throw new Error(`the game is ${state.state}: ${state.errors.join(' | ')}`);
        await page.screenshot({ path: PICTURE, type: 'png' });
        console.log(`wrote ${path.relative(ROOT, PICTURE)} (${kb(fs.statSync(PICTURE).size)})`);
    } finally {
        await launched.close();
    }
}

async function main() {
    const withPicture = !process.argv.includes('--no-picture');
    if (!fs.existsSync(path.join(SITE, 'index.html'))) {
        console.error(`no site in ${SITE}: build it with scripts/web`);
        process.exit(2);
    }
    const site = fs.mkdtempSync(path.join(os.tmpdir(), 'corebreaker-web-site-'));
    fs.cpSync(SITE, site, { recursive: true });
    console.log(`# Browser build figures (${new Date().toISOString().slice(0, 10)}, ${os.cpus().length} cores, ` +
        `${execFileSync(findChromium(), ['--version'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim()})`);
    downloadSize(site);
    await loadTimes(site);
    const server = await startServer(site);
    try {
        await gameLogic(server);
        await frameRates(server);
        if (withPicture)
            await picture(server);
    } finally {
        await server.close();
        fs.rmSync(site, { recursive: true, force: true });
    }
}

await main();
