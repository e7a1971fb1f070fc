// Where the start-up's long tasks go: the page opened on a phone's terms (see phone.mjs), traced through
// the DevTools protocol from navigation to a second after the first frame, and every main-thread task
// over 50 ms listed with the functions that ran inside it (sampled; a build linked with
// --profiling-funcs names the wasm functions, others show them as wasm-function[N]).
//
//   node tests/web/trace.mjs [--site DIR] [--top N] [--save FILE.json] [--over MS] [--with NAME]
//                            [--levels N]
//
// --over lists the tasks longer than MS instead of 50 ms; --with only those in which a function whose
// name holds NAME was sampled (e.g. `--over 0 --with BuildStep`: every task that built part of a planet).
// --levels N has the bot play N levels and traces until the game ends, so the levels started during play
// are in the trace too.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { SITE, gameUrl, launch, openGame, phonePage, serveSite, sleep, waitForExit } from './lib.mjs';
import { MOBILE } from './phone.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback);
const site = option('--site', SITE);
const TOP = Number(option('--top', 8));
const SAVE = option('--save', null);
const LONG_US = Number(option('--over', 50)) * 1000;
const WITH = option('--with', null);
const LEVELS = option('--levels', null);

const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8.execute', 'toplevel',
    'disabled-by-default-v8.cpu_profiler', 'blink.user_timing'];

// The main thread of the renderer that the game's page committed in.
function mainThread(events, url) {
    const committed = events.filter((e) => e.name === 'FrameCommittedInBrowser' && e.args?.data?.url?.startsWith(url));
    const pid = committed.at(-1)?.args.data.processId;
    const named = events.find((e) => e.pid === pid && e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
    return named ? { pid: named.pid, tid: named.tid } : null;
}

// The sampled stacks of the profiled thread: [{ time, stack: [function names, innermost first] }].
function samples(events, thread) {
    const out = [];
    const nodes = new Map();
    const profiles = new Map();
    for (const e of events) {
        if (e.pid !== thread.pid)
            continue;
        if (e.name === 'Profile')
            profiles.set(e.id, { time: e.args.data.startTime });
        if (e.name !== 'ProfileChunk')
            continue;
        const profile = profiles.get(e.id);
        const data = e.args.data;
        for (const node of data.cpuProfile?.nodes || [])
            nodes.set(`${e.id}:${node.id}`, { name: node.callFrame.functionName || node.callFrame.url || '(anonymous)', parent: node.parent });
        const ids = data.cpuProfile?.samples || [];
        const deltas = data.timeDeltas || [];
        for (let i = 0; i < ids.length; ++i) {
            profile.time += deltas[i];
            out.push({ time: profile.time, node: `${e.id}:${ids[i]}`, profile: e.id });
        }
    }
    for (const sample of out) {
        const stack = [];
        for (let key = sample.node; key; ) {
            const node = nodes.get(key);
            if (!node)
                break;
            stack.push(node.name);
            key = node.parent ? `${sample.profile}:${node.parent}` : null;
        }
        sample.stack = stack.filter((name) => !['(root)', '(program)'].includes(name));
    }
    return out;
}

function top(counts, n) {
    return [...counts.entries()].sort((a, b) => b[1] - a[1]).slice(0, n);
}

async function main() {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'corebreaker-web-trace-'));
    fs.cpSync(site, copy, { recursive: true });
    const server = await serveSite(copy);
    const launched = await launch();
    try {
        const page = await phonePage(launched.browser, { deviceScaleFactor: MOBILE.deviceScaleFactor });
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', MOBILE.network);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: MOBILE.cpuSlowdown });
        await page.tracing.start({ categories: CATEGORIES });
        const url = LEVELS ? gameUrl(server.url, { args: ['--autoplay', '--levels', LEVELS], dpr: null }) : `${server.url}index.html`;
        const times = await openGame(page, url, { timeout: 120_000 });
        if (LEVELS)
            console.log((await waitForExit(page, 600_000)).stdout.filter((line) => line.startsWith('level')).join(' | '));
        else
            await sleep(1000);
        const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8"));
        if (SAVE)
            fs.writeFileSync(SAVE, JSON.stringify(trace));
        const events = trace.traceEvents || trace;
        console.log(`first frame ${(times.firstFrame / 1000).toFixed(2)} s, runtime up ${(times.runtime / 1000).toFixed(2)} s, ` +
            `main ${(times.main / 1000).toFixed(2)} s`);
        const thread = mainThread(events, server.url);
        if (!thread) {
            console.log('the page\'s main thread is not in the trace');
            return;
        }
        const all = samples(events, thread);
        const navigation = events.filter((e) => e.pid === thread.pid && e.tid === thread.tid && e.ts > 0)
            .reduce((first, e) => Math.min(first, e.ts), Infinity);
        const sampledIn = (task) => all.filter((s) => s.time >= task.ts && s.time <= task.ts + task.dur);
        const tasks = events.filter((e) => e.pid === thread.pid && e.tid === thread.tid && e.name === 'RunTask' && e.dur > LONG_US)
            .filter((task) => !WITH || sampledIn(task).some((s) => s.stack.some((name) => name.includes(WITH))))
            .sort((a, b) => a.ts - b.ts);
        const longest = tasks.reduce((most, task) => Math.max(most, task.dur), 0) / 1000;
        console.log(`${tasks.length} tasks over ${LONG_US / 1000} ms${WITH ? ` with ${WITH} sampled` : ''}, the longest ` +
            `${longest.toFixed(1)} ms (times from the renderer's first event):`);
        for (const task of tasks) {
            const inside = sampledIn(task);
            const self = new Map();
            const total = new Map();
            for (const sample of inside) {
                const name = sample.stack[0] || '(idle or native)';
                self.set(name, (self.get(name) || 0) + 1);
                for (const fn of new Set(sample.stack))
                    total.set(fn, (total.get(fn) || 0) + 1);
            }
            const nested = events.filter((e) => e.pid === thread.pid && e.tid === thread.tid && e.ph === 'X' && e.dur > 5000 &&
                e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur && e !== task)
                .map((e) => `${e.name} ${(e.dur / 1000).toFixed(0)}`).slice(0, 6);
            const share = (count) => `${((100 * count) / Math.max(1, inside.length)).toFixed(0)}%`;
            console.log(`- at ${((task.ts - navigation) / 1e6).toFixed(2)} s, ${(task.dur / 1000).toFixed(0)} ms; events: ${nested.join(', ')}`);
            console.log(`    self:  ${top(self, TOP).map(([n, c]) => `${n} ${share(c)}`).join(', ')}`);
            console.log(`    total: ${top(total, TOP).map(([n, c]) => `${n} ${share(c)}`).join(', ')}`);
        }
    } finally {
        await launched.close();
        await server.close();
        fs.rmSync(copy, { recursive: true, force: true });
    }
}

await main();
