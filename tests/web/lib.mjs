// What the browser tests and the measurements share: a static server for build-web/site, Debian's
// chromium driven by puppeteer-core, a phone-sized page with touch, and the game's hooks in the page
// (window.corebreaker, Module.FS, the state dump).

import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const SITE = process.env.COREBREAKER_SITE || path.join(ROOT, 'build-web/site');

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
};

// Serves `root` on 127.0.0.1 at a free port, as scripts/web serve does. Files are revalidated on every
// load (no-cache with an ETag, so a warm cache costs a 304), unless `maxAge` seconds are given.
export function startServer(root = SITE, { maxAge = null } = {}) {
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, 'http://localhost');
        let file = decodeURIComponent(url.pathname);
        if (file.endsWith('/'))
            file += 'index.html';
        const full = path.join(root, path.normalize(file));
        if (!full.startsWith(root + path.sep)) {
            response.writeHead(403).end();
            return;
        }
        fs.stat(full, (error, stat) => {
            if (error || !stat.isFile()) {
                response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
                return;
            }
            const etag = `"${stat.size}-${stat.mtimeMs}"`;
            const headers = {
                'Content-Type': TYPES[path.extname(full)] || 'application/octet-stream',
                'Cache-Control': maxAge === null ? 'no-cache' : `max-age=${maxAge}`,
                ETag: etag,
                // Cross-origin isolated as scripts/web serves it, which gives the page a fine clock
                // (performance.now to microseconds, not to a tenth of a millisecond).
                'Cross-Origin-Opener-Policy': 'same-origin',
                'Cross-Origin-Embedder-Policy': 'require-corp',
            };
            if (request.headers['if-none-match'] === etag) {
                response.writeHead(304, headers).end();
                return;
            }
            response.writeHead(200, { ...headers, 'Content-Length': stat.size });
            if (request.method === 'HEAD')
                response.end();
            else
                fs.createReadStream(full).pipe(response);
        });
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            resolve({
                url: `http://127.0.0.1:${port}/`,
                close: () => new Promise((done) => {
                    server.closeAllConnections?.();
                    server.close(() => done());
                }),
            });
        });
    });
}

// The site served by `scripts/web serve` itself (compressed copies, caching headers) at a free port, as a
// player's browser meets it.
export function serveSite(root = SITE) {
    const child = spawn(path.join(ROOT, 'scripts/web'), ['serve', '--port', '0', '--site', root],
        { stdio: ['ignore', 'pipe', 'inherit'] });
    return new Promise((resolve, reject) => {
        let seen = '';
        child.once('exit', (code) => reject(new Error(`scripts/web serve ended with ${code}: ${seen}`)));
        child.stdout.on('data', (chunk) => {
            seen += chunk;
            const found = /serving .* on port (\d+)/.exec(seen);
            if (!found)
                return;
            child.stdout.removeAllListeners('data');
            child.stdout.resume();
            child.removeAllListeners('exit');
            resolve({
                url: `http://127.0.0.1:${found[1]}/`,
                close: () => new Promise((done) => {
                    if (child.exitCode !== null)
                        return done();
                    child.once('exit', () => done());
                    child.kill('SIGTERM');
                }),
            });
        });
    });
}

export function findChromium() {
    if (process.env.CHROMIUM)
        return process.env.CHROMIUM;
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
        try {
            return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
        } catch {
            // next
        }
    }
    throw new Error('no chromium on PATH (install Debian\'s chromium, or set CHROMIUM)');
}

export function temporaryProfile(name = 'profile') {
    return fs.mkdtempSync(path.join(os.tmpdir(), `corebreaker-web-${name}-`));
}

// Debian's chromium, headless, with WebGL 2 on the SwiftShader software renderer and nothing that
// reaches for the network. Each call has a fresh profile unless `profile` names one to share.
export async function launch({ profile = null } = {}) {
    const userDataDir = profile || temporaryProfile();
    const args = [
        '--use-angle=swiftshader',
        '--enable-unsafe-swiftshader',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        '--disable-quic',
        '--disable-default-apps',
        '--disable-extensions',
        '--mute-audio',
        '--autoplay-policy=no-user-gesture-required',
        // Frames keep coming though no one looks at the page.
        '--disable-background-timer-throttling',
        '--disable-renderer-backgrounding',
        '--disable-backgrounding-occluded-windows',
        ...(process.env.COREBREAKER_CHROMIUM_FLAGS ? process.env.COREBREAKER_CHROMIUM_FLAGS.split(' ') : []),
    ];
    if (process.getuid?.() === 0)
        args.push('--no-sandbox');
    const browser = await puppeteer.launch({
        executablePath: findChromium(),
        headless: true,
        userDataDir,
        args,
        defaultViewport: null,
        protocolTimeout: 120_000,
    });
    const ownProfile = !profile;
    return {
        browser,
        userDataDir,
        // Closes the browser; a profile made here is deleted with it.
        async close() {
            await browser.close().catch(() => {});
            if (ownProfile)
                fs.rmSync(userDataDir, { recursive: true, force: true });
        },
        // Ends the browser at once, as a phone does with a tab it reclaims (no unload, no flush).
        kill() {
            const child = browser.process();
            if (child && child.exitCode === null) {
                child.kill('SIGKILL');
                return new Promise((resolve) => child.once('exit', resolve));
            }
            return Promise.resolve();
        },
    };
}

export const PHONE = { width: 390, height: 844 };

// The game's page URL with its options: `args` is the game's command line (an array of words).
export function gameUrl(base, { args = [], dpr = 1, sw = false, extra = {} } = {}) {
    const params = new URLSearchParams();
    if (args.length > 0)
        params.set('args', args.join(' '));
    if (dpr !== null)
        params.set('dpr', String(dpr));
    if (!sw)
        params.set('sw', '0');
    for (const [key, value] of Object.entries(extra))
        params.set(key, value);
    return `${base}index.html?${params}`;
}

// A page with a phone's viewport and touch screen, whose console and errors are collected.
export async function phonePage(browser, { viewport = PHONE, deviceScaleFactor = 1 } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ ...viewport, deviceScaleFactor, isMobile: true, hasTouch: true });
    const seen = { console: [], pageErrors: [], failedRequests: [] };
    page.on('console', (message) => seen.console.push({ type: message.type(), text: message.text() }));
    page.on('pageerror', (error) => seen.pageErrors.push(String(error?.stack || error)));
    page.on('requestfailed', (request) =>
        seen.failedRequests.push(`${request.url()}: ${request.failure()?.errorText}`));
    page.seen = seen;
    return page;
}

// Opens the game and waits for its first frame (or its end, for a game that cannot start).
export async function openGame(page, url, { timeout = 30_000 } = {}) {
    await page.goto(url, { waitUntil: 'load', timeout });
    await page.waitForFunction('window.corebreaker && window.corebreaker.state !== "loading"', { timeout });
    await page.waitForFunction(
        'window.corebreaker.times.firstFrame !== null || window.corebreaker.state !== "running"',
        { timeout });
    return page.evaluate(() => ({ ...window.corebreaker.times, state: window.corebreaker.state }));
}

export function gameState(page) {
    return page.evaluate(() => {
        const c = window.corebreaker;
        return {
            state: c.state,
            frames: c.frames,
            exitCode: c.exitCode,
            stdout: [...c.stdout],
            stderr: [...c.stderr],
            errors: [...c.errors],
            times: { ...c.times },
            saves: { ...c.saves },
            storage: c.storage,
        };
    });
}

// Waits in short turns: one wait as long as a slow level would outlast the browser's protocol timeout.
export async function waitForExit(page, timeout) {
    const deadline = Date.now() + timeout;
    for (;;) {
        const left = deadline - Date.now();
        try {
            await page.waitForFunction('window.corebreaker.exitCode !== null',
                { timeout: Math.max(1, Math.min(left, 20_000)), polling: 250 });
            return gameState(page);
        } catch (error) {
            if (error.name !== 'TimeoutError' || Date.now() >= deadline)
                throw error;
        }
    }
}

// Waits until the game's stdout has a line matching `pattern` (a RegExp); returns that line.
export async function waitForLine(page, pattern, timeout) {
    const handle = await page.waitForFunction(
        (source, flags) => {
            const re = new RegExp(source, flags);
            const c = window.corebreaker;
            return c.stdout.find((line) => re.test(line)) || (c.exitCode !== null ? '(exited)' : false);
        },
        { timeout, polling: 200 }, pattern.source, pattern.flags);
    const line = await handle.jsonValue();
    if (line === '(exited)' && !pattern.test(line))
        throw new Error(`the game ended before printing ${pattern}`);
    return line;
}

// Asks the game for its state dump (the page must have been opened with --dump DUMP_FILE) and returns
// it parsed.
export const DUMP_FILE = '/state.json';
export async function readDump(page, timeout = 10_000) {
    return page.evaluate(async (file, ms) => {
        const late = new Promise((resolve) => setTimeout(() => resolve(false), ms));
        if (!(await Promise.race([window.corebreaker.requestDump(), late])))
            throw new Error(`the game wrote no dump within ${ms} ms`);
        return JSON.parse(Module.FS.readFile(file, { encoding: 'utf8' }));
    }, DUMP_FILE, timeout);
}

export function* walkNodes(nodes) {
    for (const node of nodes) {
        yield node;
        yield* walkNodes(node.children || []);
    }
}

export function findNode(dump, test) {
    for (const node of walkNodes(dump.nodes))
        if (test(node))
            return node;
    return null;
}

export function hasComponent(node, type) {
    return (node.components || []).some((component) => component.type === type);
}

// The miner's body: the node the Player component's `body` field names.
export function minerBody(dump) {
    const miner = findNode(dump, (node) => hasComponent(node, 'Player'));
    if (!miner)
        return null;
    const player = miner.components.find((component) => component.type === 'Player');
    const bodyPath = player.fields.body;
    return findNode(dump, (node) => node.path === bodyPath);
}

// The sticks of dynamite: where each is (in the pack, in hand, or flying), by node path.
export function sticks(dump) {
    return [...walkNodes(dump.nodes)].filter((node) => hasComponent(node, 'Dynamite') && node.active);
}

export function distance(a, b) {
    return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The five files of a save set in the page's save folder (the player's /data, or a link's own), as text
// (null for a missing one).
export const SAVE_FILES = ['dataInt1.dat', 'dataFloat1.dat', 'dataString1.dat', 'dataBool1.dat', 'dataVector31.dat'];
export function readSaves(page) {
    return page.evaluate((files) => {
        const folder = window.corebreaker.saveFolder;
        const out = { folder };
        for (const name of files) {
            try {
                out[name] = Module.FS.readFile(`${folder}/${name}`, { encoding: 'utf8' });
            } catch {
                out[name] = null;
            }
        }
        out.listing = Module.FS.readdir(folder).filter((name) => name !== '.' && name !== '..');
        return out;
    }, SAVE_FILES);
}

// The ints of a save set: DataType number -> value (see src/core/DataType.h).
export const DATA = { Level: 0, Coins: 1, UniverseLevel: 6 };
export function savedInts(text) {
    const parsed = JSON.parse(text);
    const out = new Map();
    parsed.keys.forEach((key, index) => out.set(key, parsed.values[index]));
    return out;
}
