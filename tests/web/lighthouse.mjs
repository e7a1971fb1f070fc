// Lighthouse's mobile performance audit (npm lighthouse 12.2.3, its default mobile settings: simulated
// 1.6 Mbps, 150 ms round trips, the processor 4x slower, a phone's screen) of the site as `scripts/web
// serve` serves it, in Debian's chromium (CHROME_PATH; Lighthouse downloads no browser). Scores vary
// between runs, so it takes several and prints each and their median. It fails only when Lighthouse
// cannot audit the page, never on a score.
//
//   node tests/web/lighthouse.mjs [--runs N]

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { SITE, findChromium, serveSite } from './lib.mjs';

const argv = process.argv.slice(2);
const RUNS = Number(argv[argv.indexOf('--runs') + 1]) || 3;
const METRICS = [
    ['first-contentful-paint', 'first contentful paint'],
    ['largest-contentful-paint', 'largest contentful paint'],
    ['total-blocking-time', 'total blocking time'],
    ['speed-index', 'speed index'],
    ['cumulative-layout-shift', 'cumulative layout shift'],
    ['interactive', 'time to interactive'],
];

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function audit(url) {
    const flags = [
        '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync', '--mute-audio',
    ];
    if (process.getuid?.() === 0)
        flags.push('--no-sandbox');
    const chrome = await chromeLauncher.launch({ chromePath: process.env.CHROME_PATH || findChromium(), chromeFlags: flags });
    try {
        const result = await lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: ['performance'] });
        const { lhr } = result;
        if (lhr.runtimeError)
            throw new Error(`Lighthouse: ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
        return {
            score: Math.round(lhr.categories.performance.score * 100),
            metrics: Object.fromEntries(METRICS.map(([id]) => [id, lhr.audits[id]])),
            warnings: lhr.runWarnings,
        };
    } finally {
        await chrome.kill();
    }
}

async function main() {
    if (!fs.existsSync(path.join(SITE, 'index.html'))) {
        console.error(`no site in ${SITE}: build it with scripts/web`);
        process.exit(2);
    }
    const site = fs.mkdtempSync(path.join(os.tmpdir(), 'corebreaker-web-lighthouse-'));
    fs.cpSync(SITE, site, { recursive: true });
    const server = await serveSite(site);
    try {
        const runs = [];
        // Lighthouse now and then fails to record a trace ("run Lighthouse again"): such a run is taken again.
        for (let run = 0, failures = 0; run < RUNS; ++run) {
            try {
                runs.push(await audit(`${server.url}index.html`));
            } catch (error) {
                if (++failures > RUNS)
                    throw error;
                console.log(`(run ${run + 1} again: ${String(error.message).split('\n')[0]})`);
                --run;
            }
        }
        console.log(`# Lighthouse 12.2.3, mobile, performance (median of ${RUNS} runs, through scripts/web serve)`);
        console.log(`  score                     ${median(runs.map((r) => r.score))} (${runs.map((r) => r.score).join(', ')})`);
        for (const [id, name] of METRICS) {
            const values = runs.map((r) => r.metrics[id].numericValue);
            const unit = runs[0].metrics[id].numericUnit === 'millisecond' ? ' ms' : '';
            const show = (v) => (unit ? v.toFixed(0) : v.toFixed(3));
            console.log(`  ${name.padEnd(25)} ${show(median(values))}${unit} (${values.map(show).join(', ')})`);
        }
        for (const warning of new Set(runs.flatMap((r) => r.warnings)))
            console.log(`  warning: ${warning}`);
    } finally {
        await server.close();
        fs.rmSync(site, { recursive: true, force: true });
    }
}

await main();
