// Where the main thread's time goes while the bot plays level 1 in the browser on a phone's terms (the
// processor slowed 4x, 390x844 at pixel ratio 2): a sampling CPU profile of the page (DevTools protocol)
// cut into animation frames, with the functions that cost the most over all frames and in the slowest
// ones, and each WebGL call's count per frame. Build the site with function names kept for readable
// wasm frames (emscripten's --profiling-funcs at link time); without them wasm functions show as numbers.
//
//   node bench/web-frame-profile.mjs [--site DIR] [--interval US] [--top N] [--save FILE.cpuprofile]
//                                    [--part TEXT]
//
// --part TEXT: the time per frame of the outermost functions whose names hold TEXT (say hookFrame, for
// the bot's before-frame hook): its median, 95th percentile and worst frame, and the slowest frames.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { SITE, gameUrl, launch, openGame, phonePage, serveSite, waitForExit } from '../tests/web/lib.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback);
const site = option('--site', SITE);
const interval = Number(option('--interval', 200));
const top = Number(option('--top', 25));
const saveTo = option('--save', null);
const part = option('--part', null);

// Named so that its frames can be found on the profile's stacks; counts each WebGL call it is asked to.
function instrument() {
    window.__frames = [];
    window.__gl = new Map();
    window.__glFrame = null;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request(function phoneAnimationFrame(time) {
        const begun = performance.now();
        if (window.__timing)
            window.__glFrame = new Map();
        try {
            callback(time);
        } finally {
            if (window.__timing) {
                window.__frames.push({ begun, took: performance.now() - begun, gl: Object.fromEntries(window.__glFrame) });
                window.__glFrame = null;
            }
        }
    });
    const wrap = (proto) => {
        for (const name of Object.getOwnPropertyNames(proto)) {
            const descriptor = Object.getOwnPropertyDescriptor(proto, name);
            if (typeof descriptor.value !== 'function' || name === 'constructor')
                continue;
            const original = descriptor.value;
            proto[name] = function (...args) {
                if (window.__glFrame)
                    window.__glFrame.set(name, (window.__glFrame.get(name) || 0) + 1);
                return original.apply(this, args);
            };
        }
    };
    if (window.__countGl)
        wrap(WebGL2RenderingContext.prototype);
}

function functionName(node) {
    const frame = node.callFrame;
    return frame.functionName || `(anonymous ${path.basename(frame.url)}:${frame.lineNumber})`;
}

// Splits the profile's samples into the runs of samples inside one animation frame's callback.
function analyse(profile) {
    const byId = new Map(profile.nodes.map((node) => [node.id, node]));
    const parent = new Map();
    for (const node of profile.nodes)
        for (const child of node.children || [])
            parent.set(child, node.id);
    const stackOf = new Map();
    const stack = (id) => {
        if (stackOf.has(id))
            return stackOf.get(id);
        const names = [];
        for (let at = id; at !== undefined; at = parent.get(at))
            names.push(functionName(byId.get(at)));
        stackOf.set(id, names);
        return names;
    };
    const frames = [];
    let current = null;
    let time = profile.startTime;
    for (let i = 0; i < profile.samples.length; ++i) {
        time += profile.timeDeltas[i];
        const dt = (profile.timeDeltas[i + 1] ?? interval) / 1000;
        const names = stack(profile.samples[i]);
        if (!names.includes('phoneAnimationFrame')) {
            current = null;
            continue;
        }
        if (!current) {
            current = { start: time, ms: 0, self: new Map(), total: new Map() };
            frames.push(current);
        }
        current.ms += dt;
        current.self.set(names[0], (current.self.get(names[0]) || 0) + dt);
        for (const name of new Set(names))
            current.total.set(name, (current.total.get(name) || 0) + dt);
    }
    return frames;
}

function sum(maps) {
    const out = new Map();
    for (const map of maps)
        for (const [name, ms] of map)
            out.set(name, (out.get(name) || 0) + ms);
    return out;
}

function print(title, map, frames, count = top) {
    console.log(title);
    for (const [name, ms] of [...map].sort((a, b) => b[1] - a[1]).slice(0, count))
        console.log(`  ${(ms / frames).toFixed(3).padStart(8)} ms/frame  ${name}`);
}

// A frame's inclusive times nest (a caller holds its callees), so the part's time in a frame is the
// largest among the matching names.
function printPart(frames, text) {
    const times = frames.map((f) => Math.max(0, ...[...f.total].filter(([name]) => name.includes(text)).map(([, ms]) => ms)));
    const sorted = [...times].sort((a, b) => a - b);
    const q = (p) => sorted[Math.min(sorted.length - 1, Math.floor(p * (sorted.length - 1)))];
    const share = times.reduce((a, b) => a + b, 0) / frames.reduce((a, f) => a + f.ms, 0);
    console.log(`part "${text}": median ${q(0.5).toFixed(3)} p95 ${q(0.95).toFixed(3)} worst ${sorted.at(-1).toFixed(2)} ms per frame, ${(100 * share).toFixed(1)}% of the frames' time`);
    const slow = times.map((ms, i) => [ms, frames[i]]).sort((a, b) => b[0] - a[0]).slice(0, 5);
    console.log(`  its slowest frames: ${slow.map(([ms, f]) => `${ms.toFixed(2)} of ${f.ms.toFixed(1)} ms`).join(', ')}`);
    for (const [ms, f] of slow.slice(0, 2))
        print(`  a frame where it took ${ms.toFixed(2)} ms (at ${((f.start - frames[0].start) / 1e6).toFixed(2)} s), inclusive`, f.total, 1, 16);
}

async function main() {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'corebreaker-web-profile-'));
    fs.cpSync(site, copy, { recursive: true });
    const server = await serveSite(copy);
    const launched = await launch();
    try {
        const page = await phonePage(launched.browser, { deviceScaleFactor: 2 });
        const cdp = await page.createCDPSession();
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
        if (argv.includes('--count-gl'))
            await page.evaluateOnNewDocument(() => { window.__countGl = true; });
        await page.evaluateOnNewDocument(instrument);
        await cdp.send('Profiler.enable');
        await cdp.send('Profiler.setSamplingInterval', { interval });
        await openGame(page, gameUrl(server.url, { args: ['--autoplay', '--levels', '1'], dpr: null }), { timeout: 120_000 });
        await cdp.send('Profiler.start');
        await page.evaluate(() => { window.__timing = true; });
        const state = await waitForExit(page, 300_000);
        const { profile } = await cdp.send('Profiler.stop');
        if (saveTo)
            fs.writeFileSync(saveTo, JSON.stringify(profile));
        const timed = await page.evaluate(() => window.__frames);
        console.log(`exit ${state.exitCode}: ${state.stdout.filter((l) => l.startsWith('level')).join(' | ')}`);
        const took = timed.map((f) => f.took).sort((a, b) => a - b);
        const q = (p) => took[Math.min(took.length - 1, Math.floor(p * (took.length - 1)))];
        console.log(`${took.length} timed frames: median ${q(0.5).toFixed(2)} p95 ${q(0.95).toFixed(2)} worst ${took.at(-1).toFixed(1)} ms`);
        if (argv.includes('--count-gl')) {
            const calls = sum(timed.map((f) => new Map(Object.entries(f.gl))));
            print('WebGL calls per frame (count)', new Map([...calls].map(([k, v]) => [k, v * 1])), timed.length, 60);
            const slow = [...timed].sort((a, b) => b.took - a.took).slice(0, 5);
            for (const f of slow)
                console.log(`slow frame ${f.took.toFixed(1)} ms gl: ${JSON.stringify(f.gl)}`);
        }
        const frames = analyse(profile);
        const all = frames.reduce((s, f) => s + f.ms, 0);
        console.log(`profile: ${frames.length} frames seen on the stacks, ${(all / frames.length).toFixed(3)} ms/frame sampled`);
        print('inclusive time per frame', sum(frames.map((f) => f.total)), frames.length, top * 2);
        print('self time per frame', sum(frames.map((f) => f.self)), frames.length);
        if (part)
            printPart(frames, part);
        const slowest = [...frames].sort((a, b) => b.ms - a.ms).slice(0, 6);
        for (const f of slowest)
            print(`slow frame: ${f.ms.toFixed(1)} ms (at ${((f.start - profile.startTime) / 1e6).toFixed(2)} s), inclusive`, f.total, 1, 22);
    } finally {
        await launched.close();
        await server.close();
        fs.rmSync(copy, { recursive: true, force: true });
    }
}

await main();
