// The browser build's tests: Debian's chromium (headless, WebGL 2 on SwiftShader) with a phone's
// viewport and touch screen plays the site that scripts/web built into build-web/site.
//
//   node tests/web/run.mjs [NAME...]     all tests, or those whose names contain one of NAME
//
// The site is copied first, so a rebuild during the run does not pull files from under it; it is
// served on 127.0.0.1 at a free port. Each test has its own browser and profile (the persistence tests
// share a profile between their browsers). One line per test, then "N passed, N failed".

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
    DATA, DUMP_FILE, PHONE, SITE, distance, gameState, gameUrl, launch, minerBody, openGame, phonePage,
    readDump, readSaves, savedInts, serveSite, sleep, sticks, temporaryProfile, waitForExit, waitForLine,
} from './lib.mjs';

const FIRST_FRAME_LIMIT_MS = 20_000;
const TEST_LIMIT_MS = 180_000;

class Failure extends Error {}
function check(condition, message) {
    if (!condition)
        throw new Failure(message);
}

// The game's error lines reach console.error (its information lines console.log): the first launch's
// missing save set is no fault. Every other console error is, and so is every warning (Chrome reports
// WebGL errors such as GL_INVALID_OPERATION as warnings), but for Chrome's notice that SDL2's web audio
// uses the deprecated ScriptProcessorNode.
const KNOWN_WARNINGS = [/^The ScriptProcessorNode is deprecated\. Use AudioWorkletNode instead\./];
function consoleFaults(page) {
    return page.seen.console.filter(({ type, text }) => {
        if (type === 'error')
            return text !== 'error: There is no save data!';
        if (type === 'warn' || type === 'warning')
            return !KNOWN_WARNINGS.some((known) => known.test(text));
        return type === 'assert';
    }).map(({ type, text }) => `${type}: ${text}`);
}

function errorLines(state) {
    return state.stderr.filter((line) => line.startsWith('error: ') && line !== 'error: There is no save data!');
}

function pageFaults(page) {
    return [...page.seen.pageErrors, ...page.seen.failedRequests];
}

// Touch input as a phone's: CDP touch events at CSS pixels (top-left origin).
// With `until`, the finger is held up to `holdSeconds` but lifted as soon as `until()` answers true (it
// is asked every half second), so a test does not hang on how fast a loaded machine runs the game.
async function touchDrag(page, from, to, { seconds = 1.0, holdSeconds = 0.0, steps = 20, until = null } = {}) {
    await page.touchscreen.touchStart(from[0], from[1]);
    for (let step = 1; step <= steps; ++step) {
        await sleep((seconds * 1000) / steps);
        const t = step / steps;
        await page.touchscreen.touchMove(from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t);
    }
    // Held away from where it began, the finger keeps the miner walking.
    const holdUntil = Date.now() + holdSeconds * 1000;
    for (let asked = Date.now(); Date.now() < holdUntil;) {
        await sleep(100);
        await page.touchscreen.touchMove(to[0], to[1]);
        if (until && Date.now() - asked >= 500) {
            asked = Date.now();
            if (await until())
                break;
        }
    }
    await page.touchscreen.touchEnd();
}

// A finger down and up at one point, a few frames apart (a tap as fingers make it).
async function touchTap(page, point) {
    await page.touchscreen.touchStart(point[0], point[1]);
    await sleep(150);
    await page.touchscreen.touchEnd();
}

// Angle in degrees between two positions seen from the planet's centre (the origin): walking turns the
// miner's pivot there, while digging and falling only change its height.
function angleFromCentre(a, b) {
    const dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const cos = dot / (Math.hypot(...a) * Math.hypot(...b));
    return (Math.acos(Math.min(1, Math.max(-1, cos))) * 180) / Math.PI;
}

// Waits for the game's save folder to be stored in IndexedDB: at least `count` stores done and none
// under way.
async function savesStored(page, count = 1, timeout = 20_000) {
    await page.waitForFunction(
        (wanted) => window.corebreaker.saves.stored >= wanted && !Module.savesSyncing,
        { timeout, polling: 100 }, count);
}

const tests = [];
function test(name, fn) {
    tests.push({ name, fn });
}

// ---------------------------------------------------------------------------------------------------

test('page loads, draws at the capped pixel ratio, plays without errors', async (t) => {
    // The phone reports a pixel ratio of 2; the page caps the drawing at 1.5.
    const { browser } = await t.launch();
    const page = await phonePage(browser, { deviceScaleFactor: 2 });
    const started = Date.now();
    const times = await openGame(page, gameUrl(t.url, { args: ['--autoplay'], dpr: 1.5 }));
    const loadMs = Date.now() - started;
    check(times.state === 'running', `the game is ${times.state}, not running`);
    check(times.firstFrame !== null && loadMs < FIRST_FRAME_LIMIT_MS,
        `no first frame within ${FIRST_FRAME_LIMIT_MS} ms (${loadMs} ms)`);

    // A few seconds of the bot's play: taps, walks, blasts, the HUD.
    const framesBefore = (await gameState(page)).frames;
    await sleep(5000);
    const state = await gameState(page);
    check(state.frames > framesBefore + 5, `the picture froze: ${state.frames - framesBefore} frames in 5 s`);
    check(state.state === 'running' && state.errors.length === 0, `page errors: ${state.errors.join(' | ')}`);
    check(errorLines(state).length === 0, `the game's error lines: ${errorLines(state).join(' | ')}`);
    check(pageFaults(page).length === 0, `page errors: ${pageFaults(page).join(' | ')}`);
    check(consoleFaults(page).length === 0, `console: ${consoleFaults(page).join(' | ')}`);

    const look = await page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const box = canvas.getBoundingClientRect();
        const gl = canvas.getContext('webgl2');
        return {
            width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height,
            ratio: window.devicePixelRatio,
            glError: gl ? gl.getError() : -1,
            loadingGone: document.getElementById('loading').classList.contains('done'),
            failureShown: document.getElementById('failure').classList.contains('shown'),
        };
    });
    check(look.ratio === 1.5, `the page reports a pixel ratio of ${look.ratio}, not the cap 1.5`);
    check(look.cssWidth === PHONE.width && look.cssHeight === PHONE.height,
        `the canvas is ${look.cssWidth}x${look.cssHeight} CSS pixels, not the whole ${PHONE.width}x${PHONE.height} screen`);
    const wanted = [Math.round(look.cssWidth * 1.5), Math.round(look.cssHeight * 1.5)];
    check(look.width === wanted[0] && look.height === wanted[1],
        `the canvas draws ${look.width}x${look.height} pixels, not ${wanted[0]}x${wanted[1]} (CSS size x 1.5)`);
    check(look.glError === 0, `WebGL reports error 0x${look.glError.toString(16)}`);
    check(look.loadingGone && !look.failureShown, 'the loading notice or the failure overlay still covers the game');

    // What is on the screen is a picture, not one colour: the sky, the planet, the miner, the HUD.
    await sleep(400); // the loading notice's fade
    const picture = await pictureStats(page);
    check(picture.colours >= 64 && picture.commonest < 0.6,
        `the screen shows ${picture.colours} colours, the commonest on ${Math.round(picture.commonest * 100)} %`);
    return `first frame after ${loadMs} ms, ${((state.frames - framesBefore) / 5).toFixed(0)} fps, ` +
        `${look.width}x${look.height}, ${picture.colours} colours`;
});

test('the start-up runs between the page\'s turns, not at the display\'s frames, on the page\'s WebGL context', async (t) => {
    const { browser } = await t.launch();
    const page = await phonePage(browser, { deviceScaleFactor: 2 });
    // On a phone's slow processor the start-up's steps fill several slices (SDL, making the GL context,
    // sets the browser's loop to the display's pace in one of them); on a fast one a few slices hold them.
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.evaluateOnNewDocument(() => {
        const seen = (window.__startUp = { frames: [], contexts: [] });
        const request = window.requestAnimationFrame.bind(window);
        // The game's loop asks through emscripten's main loop (puppeteer's waits ask too).
        window.requestAnimationFrame = (callback) => {
            if (new Error().stack.includes('mainLoop'))
                seen.frames.push(performance.now());
            return request(callback);
        };
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, attributes) {
            const context = getContext.call(this, type, attributes);
            if (type === 'webgl2')
                seen.contexts.push({ at: performance.now(), context });
            return context;
        };
    });
    const times = await openGame(page, gameUrl(t.url, { args: ['--autoplay'] }));
    check(times.firstFrame !== null, `no first frame: the game is ${times.state}`);
    const seen = await page.evaluate(() => ({
        frames: window.__startUp.frames,
        contexts: window.__startUp.contexts.map(({ at, context }) => ({ at, same: context === window.__startUp.contexts[0].context })),
    }));
    // Each of the start-up's slices waiting for a display frame would ask for one; the first call of the
    // loop asks once.
    const asked = seen.frames.filter((at) => at >= times.main && at < times.firstFrame).length;
    check(asked <= 3, `the start-up asked for ${asked} display frames between main and the first frame`);
    check(seen.contexts.length >= 2 && seen.contexts[0].at < times.main && seen.contexts.every((c) => c.same),
        `the game did not take the page's WebGL context (requests: ${JSON.stringify(seen.contexts)}, main at ${times.main})`);
    return `${asked} display frames asked for by the start-up`;
});

// Colour variety of a screenshot, counted in the page (its 2D canvas decodes the PNG).
async function pictureStats(page) {
    const png = await page.screenshot({ encoding: 'base64', type: 'png' });
    return page.evaluate(async (data) => {
        const image = new Image();
        image.src = `data:image/png;base64,${data}`;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const pixels = context.getImageData(0, 0, image.width, image.height).data;
        const counts = new Map();
        for (let i = 0; i < pixels.length; i += 4) {
            const key = ((pixels[i] >> 3) << 10) | ((pixels[i + 1] >> 3) << 5) | (pixels[i + 2] >> 3);
            counts.set(key, (counts.get(key) || 0) + 1);
        }
        return { colours: counts.size, commonest: Math.max(...counts.values()) / (pixels.length / 4) };
    }, png);
}

test('the autoplay bot wins the first level', async (t) => {
    const { browser } = await t.launch();
    const page = await phonePage(browser);
    await openGame(page, gameUrl(t.url, { args: ['--autoplay', '--levels', '1'] }));
    const state = await waitForExit(page, 120_000);
    const level = state.stdout.find((line) => line.startsWith('level 1: '));
    check(level && level.startsWith('level 1: won'), `the bot's line: ${level || '(none)'}`);
    check(page.seen.console.some(({ text }) => text.startsWith('level 1: won')), 'the console has no "level 1: won"');
    check(state.stdout.some((line) => /^autoplay: 1 levels? \(1 won, 0 failed\)/.test(line)),
        `no closing line: ${state.stdout.slice(-3).join(' | ')}`);
    check(state.exitCode === 0, `exit code ${state.exitCode}`);
    check(errorLines(state).length === 0 && pageFaults(page).length === 0 && state.errors.length === 0,
        `errors: ${[...errorLines(state), ...pageFaults(page), ...state.errors].join(' | ')}`);
    return level;
});

// The miner takes touches 0.15 s after a first launch's start; a second is plenty on a slow renderer.
async function openPlayable(t) {
    const { browser } = await t.launch();
    const page = await phonePage(browser);
    await openGame(page, gameUrl(t.url, { args: ['--dump', DUMP_FILE] }));
    await sleep(1000);
    return page;
}

test('a touch drag walks the miner', async (t) => {
    const page = await openPlayable(t);
    const first = minerBody(await readDump(page));
    check(first, 'no miner in the dump');
    // Left alone as long as the drag will take, the miner digs where it stands and does not walk.
    await sleep(2500);
    const still = minerBody(await readDump(page));
    const idleTurn = angleFromCentre(first.position, still.position);
    check(idleTurn < 2, `the miner turned ${idleTurn.toFixed(1)}° around the planet without a touch`);

    // A loaded machine runs fewer frames, so the finger stays down until the miner has walked far enough
    // (or 8 s have gone by).
    const y = PHONE.height * 0.8;
    const walkedFarEnough = (body) =>
        angleFromCentre(still.position, body.position) > 8 && distance(still.position, body.position) > 0.2;
    await touchDrag(page, [PHONE.width * 0.5, y], [PHONE.width * 0.8, y], {
        seconds: 0.5, holdSeconds: 8.0, until: async () => walkedFarEnough(minerBody(await readDump(page))),
    });
    const walked = minerBody(await readDump(page));
    const turn = angleFromCentre(still.position, walked.position);
    const moved = distance(still.position, walked.position);
    check(walkedFarEnough(walked),
        `after a drag held up to 8 s the miner turned ${turn.toFixed(1)}° and moved ${moved.toFixed(2)} (wanted > 8° and > 0.2)`);
    check(pageFaults(page).length === 0, `page errors: ${pageFaults(page).join(' | ')}`);
    return `still: ${idleTurn.toFixed(1)}°, dragged: ${turn.toFixed(1)}° and ${moved.toFixed(2)} units`;
});

// A block of the first planet on the lower left, well below the miner (CSS pixels from the top left),
// and a point of open sky beside the planet.
const BLOCK_POINT = [PHONE.width * 0.23, PHONE.height * 0.77];
const SKY_POINT = [PHONE.width * 0.1, PHONE.height * 0.35];
const inPack = (node) => /\/DynamitePack\/Dynamite$/.test(node.path);

test('a touch tap on a block throws a stick, one on the sky does not', async (t) => {
    const page = await openPlayable(t);
    const before = sticks(await readDump(page));
    check(before.length === 3 && before.every(inPack),
        `the miner does not start with 3 sticks in the pack: ${before.map((n) => n.path).join(', ')}`);

    await touchTap(page, SKY_POINT);
    await sleep(1500);
    const afterSky = sticks(await readDump(page));
    check(afterSky.length === 3 && afterSky.every(inPack),
        `a tap on the sky moved a stick: ${afterSky.map((n) => n.path).join(', ')}`);

    await touchTap(page, BLOCK_POINT);
    let thrown = null;
    for (const until = Date.now() + 4000; !thrown && Date.now() < until; await sleep(150))
        thrown = sticks(await readDump(page)).find((node) => !inPack(node));
    check(thrown, 'a tap on a block threw no stick (all stayed in the pack)');
    check(pageFaults(page).length === 0, `page errors: ${pageFaults(page).join(' | ')}`);
    return `thrown: ${thrown.path}`;
});

test('saves survive closing and relaunching the browser', async (t) => {
    const profile = t.profile('relaunch');
    let first = await t.launch({ profile });
    let page = await phonePage(first.browser);
    await openGame(page, gameUrl(t.url, { args: ['--autoplay', '--levels', '1'] }));
    const played = await waitForExit(page, 120_000);
    check(played.exitCode === 0 && played.stdout.some((line) => line.startsWith('level 1: won')),
        `the first run did not win level 1: ${played.stdout.filter((l) => l.startsWith('level')).join(' | ')}`);
    await savesStored(page);
    const stored = savedInts((await readSaves(page))['dataInt1.dat']);
    check(stored.get(DATA.Level) === 1 && stored.get(DATA.Coins) > 0,
        `after level 1 the save holds level ${stored.get(DATA.Level)}, coins ${stored.get(DATA.Coins)}`);
    await first.close();

    const second = await t.launch({ profile });
    page = await phonePage(second.browser);
    await openGame(page, gameUrl(t.url, { args: ['--autoplay', '--levels', '1'] }));
    const back = savedInts((await readSaves(page))['dataInt1.dat']);
    check(back.get(DATA.Level) === 1 && back.get(DATA.Coins) === stored.get(DATA.Coins),
        `relaunched, the save holds level ${back.get(DATA.Level)}, coins ${back.get(DATA.Coins)} ` +
        `(stored: level 1, coins ${stored.get(DATA.Coins)})`);
    const line = await waitForLine(page, /^level \d+: /, 120_000);
    const parts = /^level 2: won .*coins (\d+) \(\+(\d+)\)/.exec(line);
    check(parts, `the relaunched game did not go on with level 2: ${line}`);
    check(Number(parts[1]) - Number(parts[2]) === stored.get(DATA.Coins),
        `level 2 started with ${Number(parts[1]) - Number(parts[2])} coins, not the ${stored.get(DATA.Coins)} stored`);
    return line;
});

test('a save stored just before the browser is killed is kept', async (t) => {
    const profile = t.profile('killed');
    const first = await t.launch({ profile });
    const page = await phonePage(first.browser);
    await openGame(page, gameUrl(t.url, { args: ['--autoplay', '--levels', '1'] }));
    // The moment IndexedDB has taken a save that holds the won level, the browser dies.
    const text = await page.evaluate(async (ms) => {
        const late = new Promise((resolve) => setTimeout(() => resolve(null), ms));
        const wonAndStored = (async () => {
            for (;;) {
                const ok = await window.corebreaker.nextSave();
                const text = Module.FS.readFile(`${window.corebreaker.saveFolder}/dataInt1.dat`, { encoding: 'utf8' });
                const ints = JSON.parse(text);
                if (ok && ints.values[ints.keys.indexOf(0)] === 1)
                    return text;
            }
        })();
        return Promise.race([wonAndStored, late]);
    }, 120_000);
    check(text, 'no save with level 1 was stored within 2 minutes');
    await first.kill();
    const stored = savedInts(text);

    // With arguments again: the first visit's saves are a link's, kept apart from the plain page's.
    const second = await t.launch({ profile });
    const again = await phonePage(second.browser);
    await openGame(again, gameUrl(t.url, { args: ['--seed', '1'] }));
    const back = savedInts((await readSaves(again))['dataInt1.dat']);
    check(back.get(DATA.Level) === 1 && back.get(DATA.Coins) === stored.get(DATA.Coins),
        `after the kill the save holds level ${back.get(DATA.Level)}, coins ${back.get(DATA.Coins)} ` +
        `(stored: level 1, coins ${stored.get(DATA.Coins)})`);
    const state = await gameState(again);
    check(!state.stderr.some((l) => /cannot be read|no save data/i.test(l)),
        `the kept save was not read: ${state.stderr.join(' | ')}`);
    return `level 1, coins ${back.get(DATA.Coins)}`;
});

test('a spoiled save set is kept aside and the game starts afresh', async (t) => {
    const profile = t.profile('spoiled');
    const spoiled = '{"keys":[0,1,3,6],"values":[4,'; // cut off mid-write
    const first = await t.launch({ profile });
    let page = await phonePage(first.browser);
    await openGame(page, gameUrl(t.url));
    await savesStored(page);
    const written = await page.evaluate((text) => new Promise((resolve) => {
        Module.FS.writeFile('/data/dataInt1.dat', text);
        Module.FS.syncfs(false, (error) => resolve(error ? String(error) : 'ok'));
    }), spoiled);
    check(written === 'ok', `the spoiled file was not stored: ${written}`);
    await first.close();

    const second = await t.launch({ profile });
    page = await phonePage(second.browser);
    const times = await openGame(page, gameUrl(t.url));
    check(times.state === 'running' && times.firstFrame !== null, `relaunched, the game is ${times.state}`);
    await savesStored(page);
    await sleep(1500);
    const saves = await readSaves(page);
    const kept = saves.listing.filter((name) => /^dataInt1\.dat\.corrupt-/.test(name));
    check(kept.length === 1, `no single .corrupt copy of dataInt1.dat in /data: ${saves.listing.join(', ')}`);
    const keptText = await page.evaluate((name) => Module.FS.readFile(`/data/${name}`, { encoding: 'utf8' }), kept[0]);
    check(keptText === spoiled, 'the .corrupt copy does not hold the spoiled file as it was');
    const state = await gameState(page);
    const named = state.stderr.filter((line) => line.startsWith('error: ') && line.includes('dataInt1.dat'));
    check(named.length > 0, `no error line names dataInt1.dat: ${state.stderr.filter((l) => l.startsWith('error')).join(' | ')}`);
    const fresh = savedInts(saves['dataInt1.dat']);
    check(fresh.get(DATA.Level) === 0 && fresh.get(DATA.Coins) === 0,
        `the fresh save holds level ${fresh.get(DATA.Level)}, coins ${fresh.get(DATA.Coins)}`);
    const framesNow = state.frames;
    await sleep(1000);
    const later = await gameState(page);
    check(later.state === 'running' && later.frames > framesNow + 5, 'the game does not play on');
    check(pageFaults(page).length === 0 && later.errors.length === 0,
        `page errors: ${[...pageFaults(page), ...later.errors].join(' | ')}`);
    return kept[0];
});

const LATE_PACKAGE = /\/content-late\.[0-9a-f]{16}\.data$/;
const hasFile = (page, file) => page.evaluate((path) => {
    try {
        Module.FS.stat(path);
        return true;
    } catch {
        return false;
    }
}, file);

const GAME_FILES = /\/corebreaker\.[0-9a-f]{16}\.(js|wasm|data)$/;

test('the game\'s files are asked for once the loading notice is painted; a lost notice picture holds nothing back', async (t) => {
    const { browser } = await t.launch();
    const page = await phonePage(browser);
    await openGame(page, gameUrl(t.url, {}));
    const seen = await page.evaluate(() => new Promise((resolve) => {
        new PerformanceObserver((list) => {
            const notice = document.querySelector('#loading img');
            const icon = list.getEntries().find((entry) => entry.element === notice);
            resolve({
                painted: icon ? icon.startTime : null,
                files: performance.getEntriesByType('resource').map((r) => ({ name: r.name, start: r.startTime })),
            });
        }).observe({ type: 'largest-contentful-paint', buffered: true });
    }));
    check(seen.painted !== null, 'the loading notice\'s picture was never the largest paint');
    const game = seen.files.filter((file) => GAME_FILES.test(new URL(file.name).pathname));
    check(game.length === 3, `the game's files fetched: ${game.map((file) => file.name).join(', ')}`);
    const early = game.filter((file) => file.start < seen.painted);
    check(early.length === 0, `asked for before the notice was painted at ${seen.painted.toFixed(0)} ms: ` +
        early.map((file) => `${file.name.split('/').pop()} at ${file.start.toFixed(0)} ms`).join(', '));

    const lost = await phonePage(browser);
    await lost.setRequestInterception(true);
    // The page carries the picture inside; here it names a file that is not there instead.
    lost.on('request', async (request) => {
        if (new URL(request.url()).pathname !== '/index.html')
            return request.continue();
        const page = await (await fetch(request.url())).text();
        return request.respond({ status: 200, contentType: 'text/html; charset=utf-8',
            body: page.replace(/src="data:image\/webp;base64,[^"]*"/, 'src="icons/lost.webp"') });
    });
    const times = await openGame(lost, gameUrl(t.url, {}));
    check(times.state === 'running' && times.firstFrame !== null, `without the notice's picture the game is ${times.state}`);
    // The page gives up waiting for a paint after 3 s; a failed picture must not wait that long.
    const asked = await lost.evaluate(() => Math.min(...performance.getEntriesByType('resource')
        .filter((r) => /\/corebreaker\.[0-9a-f]{16}\.js$/.test(r.name)).map((r) => r.startTime)));
    check(asked < 2500, `without the notice's picture the game was asked for only at ${asked.toFixed(0)} ms`);
    return `the game's files asked for ${(Math.min(...game.map((file) => file.start)) - seen.painted).toFixed(0)} ms after the notice's paint`;
});

test('the rest of the content comes after the first frame; a screen that needs it waits with progress', async (t) => {
    const { browser } = await t.launch();
    const page = await phonePage(browser);
    // The late content is held back until the victory's screen has asked for its picture.
    let release;
    const held = new Promise((resolve) => {
        release = resolve;
    });
    await page.setRequestInterception(true);
    page.on('request', (request) => {
        if (LATE_PACKAGE.test(new URL(request.url()).pathname))
            held.then(() => request.continue());
        else
            request.continue();
    });
    await openGame(page, gameUrl(t.url, { args: ['--autoplay', '--levels', '1'] }));
    const early = await page.evaluate(() => window.corebreaker.late.state);
    check(early === 'loading', `at the first frame the late content is ${early}, not on its way`);
    check(!(await hasFile(page, '/content/sounds/music_loop.ogg')), 'the music came before the first frame');

    await page.waitForFunction('window.corebreaker.late.waitedFor.length > 0 || window.corebreaker.exitCode !== null',
        { timeout: 90_000, polling: 100 });
    const waiting = await page.evaluate(() => ({
        files: window.corebreaker.late.waitedFor,
        shown: !document.getElementById('loading').classList.contains('done'),
        text: `${document.getElementById('loading-text').textContent} ${document.getElementById('loading-share').textContent}`,
        bar: getComputedStyle(document.querySelector('#loading .bar')).display !== 'none',
    }));
    check(waiting.files.some((file) => file.endsWith('/victory_background.jpg')),
        `the victory asked for no late picture: ${waiting.files.join(', ') || 'none'}`);
    check(waiting.shown && waiting.bar && /^Loading… \d+ %$/.test(waiting.text),
        `the waiting screen shows no progress: overlay ${waiting.shown}, "${waiting.text}"`);

    release();
    await page.evaluate(() => window.corebreaker.late.done);
    check(await hasFile(page, '/content/sounds/music_loop.ogg'), 'the music is not in the content folder');
    const state = await waitForExit(page, 120_000);
    check(state.exitCode === 0 && state.stdout.some((line) => line.startsWith('level 1: won')),
        `the bot did not win level 1 after the wait: exit ${state.exitCode}, ${state.stdout.slice(-2).join(' | ')}`);
    check(errorLines(state).length === 0 && state.errors.length === 0,
        `errors: ${[...errorLines(state), ...state.errors].join(' | ')}`);
    const gone = await page.evaluate(() => document.getElementById('loading').classList.contains('done'));
    check(gone, 'the progress still covers the game after the content arrived');
    return `waited for ${waiting.files.map((file) => file.split('/').pop()).join(', ')}`;
});

test('after one visit the game plays offline, the late content too', async (t) => {
    const { browser } = await t.launch();
    const page = await phonePage(browser);
    await openGame(page, gameUrl(t.url, { sw: true }));
    await page.evaluate(() => window.corebreaker.late.done);
    // The service worker has stored every file of the build once it is active.
    await page.evaluate(async () => {
        await window.corebreaker.serviceWorker;
        await navigator.serviceWorker.ready;
    });
    await page.setOfflineMode(true);
    const times = await openGame(page, gameUrl(t.url, { sw: true }));
    check(times.state === 'running' && times.firstFrame !== null, `offline, the game is ${times.state}`);
    const late = await Promise.race([page.evaluate(() => window.corebreaker.late.done.then(() => 'done')), sleep(15_000).then(() => 'late')]);
    check(late === 'done', 'offline, the late content did not come from the offline copy');
    check(await hasFile(page, '/content/textures/victory_background.jpg'), 'offline, the victory picture is missing');
    const state = await gameState(page);
    check(state.errors.length === 0 && errorLines(state).length === 0, `offline errors: ${[...state.errors, ...errorLines(state)].join(' | ')}`);
    return `first frame offline after ${(times.firstFrame / 1000).toFixed(2)} s`;
});

test('the server sends the best compressed copy, caches hashed names for a year and revalidates the rest', async (t) => {
    const names = fs.readdirSync(t.site);
    const wasm = names.find((name) => /^corebreaker\.[0-9a-f]{16}\.wasm$/.test(name));
    check(wasm, `no hashed wasm in the site: ${names.join(', ')}`);
    const get = (file, headers = {}) => fetch(`${t.url}${file}`, { headers });
    const cases = [
        { file: wasm, accept: 'gzip, deflate, br', encoding: 'br', type: 'application/wasm', cache: /immutable/ },
        { file: wasm, accept: 'gzip', encoding: 'gzip', type: 'application/wasm', cache: /max-age=31536000/ },
        { file: wasm, accept: 'br;q=0, gzip', encoding: 'gzip', type: 'application/wasm', cache: /immutable/ },
        { file: wasm, accept: 'identity', encoding: null, type: 'application/wasm', cache: /immutable/ },
        { file: 'index.html', accept: 'br', encoding: 'br', type: 'text/html', cache: /^no-cache$/ },
        { file: 'sw.js', accept: 'br', encoding: 'br', type: 'text/javascript', cache: /^no-cache$/ },
        { file: 'manifest.webmanifest', accept: 'gzip', encoding: 'gzip', type: 'application/manifest+json', cache: /^no-cache$/ },
        { file: 'icons/icon-192.png', accept: 'br', encoding: null, type: 'image/png', cache: /^no-cache$/ },
    ];
    const faults = [];
    for (const { file, accept, encoding, type, cache } of cases) {
        // Node's fetch decodes what it is sent; the raw length shows which copy came.
        const response = await get(file, { 'Accept-Encoding': accept });
        const body = Buffer.from(await response.arrayBuffer());
        const sent = response.headers.get('content-encoding');
        const original = fs.readFileSync(path.join(t.site, file));
        if (response.status !== 200 || sent !== encoding || !response.headers.get('content-type').startsWith(type) ||
            !cache.test(response.headers.get('cache-control') || '') || !body.equals(original))
            faults.push(`${file} (${accept}): ${response.status}, ${sent}, ${response.headers.get('content-type')}, ` +
                `${response.headers.get('cache-control')}, ${body.equals(original) ? 'same bytes' : 'other bytes'}`);
    }
    const first = await get('index.html');
    const again = await get('index.html', { 'If-None-Match': first.headers.get('etag') });
    if (again.status !== 304)
        faults.push(`a revalidation of index.html with its ETag gave ${again.status}, not 304`);
    for (const file of ['../run.mjs', '%2e%2e/%2e%2e/README.md', 'index.html.br', 'no-such-file'])
        if ((await get(file)).status !== 404)
            faults.push(`${file} was not refused`);
    check(faults.length === 0, faults.join('; '));
});

// The player's progress, as the plain page stores it: three levels won, 1234 coins (not what a bot that
// starts afresh reaches in one level).
const PROGRESS = { level: 3, coins: 1234 };
async function storeProgress(page) {
    return page.evaluate(({ level, coins }) => new Promise((resolve) => {
        const file = `${window.corebreaker.saveFolder}/dataInt1.dat`;
        const ints = JSON.parse(Module.FS.readFile(file, { encoding: 'utf8' }));
        ints.values[ints.keys.indexOf(0)] = level;
        ints.values[ints.keys.indexOf(1)] = coins;
        Module.FS.writeFile(file, JSON.stringify(ints));
        Module.FS.syncfs(false, (error) => resolve(error ? String(error) : 'ok'));
    }), PROGRESS);
}

test('a link cannot reset, play or redirect the progress of the plain page', async (t) => {
    const profile = t.profile('links');
    let visit = await t.launch({ profile });
    let page = await phonePage(visit.browser);
    await openGame(page, gameUrl(t.url));
    await savesStored(page);
    const written = await storeProgress(page);
    check(written === 'ok', `the progress was not stored: ${written}`);
    await visit.close();

    const links = [
        { args: ['--reset-data'], until: 'saved' },
        { args: ['--reset-data', '--data-dir', '/data'], until: 'saved' },
        { args: ['--autoplay', '--levels', '1'], until: 'exit' },
    ];
    const seen = [];
    for (const { args, until } of links) {
        visit = await t.launch({ profile });
        page = await phonePage(visit.browser);
        await openGame(page, gameUrl(t.url, { args }));
        const notice = await page.evaluate(() => {
            const element = document.getElementById('link-notice');
            return getComputedStyle(element).display !== 'none' ? element.textContent : '';
        });
        check(/apart from yours/.test(notice), `${args.join(' ')}: the page does not say its saves are apart`);
        if (until === 'exit') {
            const state = await waitForExit(page, 120_000);
            check(state.stdout.some((line) => line.startsWith('level ')) && state.exitCode === 0,
                `${args.join(' ')}: the bot did not play (exit ${state.exitCode})`);
        }
        await savesStored(page);
        const own = savedInts((await readSaves(page))['dataInt1.dat']);
        seen.push(`${args.join(' ')}: level ${own.get(DATA.Level)}, coins ${own.get(DATA.Coins)}`);
        await visit.close();
    }

    visit = await t.launch({ profile });
    page = await phonePage(visit.browser);
    await openGame(page, gameUrl(t.url));
    // The plain page plays with the progress it had: its start stores the coins it begins the level with.
    await savesStored(page);
    const back = savedInts((await readSaves(page))['dataInt1.dat']);
    check(back.get(DATA.Level) === PROGRESS.level && back.get(DATA.Coins) === PROGRESS.coins,
        `after the links the plain page holds level ${back.get(DATA.Level)}, coins ${back.get(DATA.Coins)} ` +
        `(before: level ${PROGRESS.level}, coins ${PROGRESS.coins}); the links saw ${seen.join('; ')}`);
    const notice = await page.evaluate(() => getComputedStyle(document.getElementById('link-notice')).display);
    check(notice === 'none', 'the plain page says it plays apart');
    return seen.join('; ');
});

test('a bad option or content error shows the game\'s message on the page', async (t) => {
    const cases = [
        { args: ['--scene', 'NoSuchScene'], message: 'corebreaker: no scene named "NoSuchScene"' },
        { args: ['--frames', 'abc'], message: 'corebreaker: --frames takes a whole number from 1, not "abc"' },
        { args: ['--levels', '1'], message: 'corebreaker: --levels goes with --autoplay' },
    ];
    const { browser } = await t.launch();
    const faults = [];
    for (const { args, message } of cases) {
        const page = await phonePage(browser);
        await openGame(page, gameUrl(t.url, { args }));
        const state = await waitForExit(page, 20_000);
        const shown = await page.evaluate(() => {
            const failure = document.getElementById('failure');
            const box = failure.getBoundingClientRect();
            return {
                visible: getComputedStyle(failure).display !== 'none' && box.width > 0 && box.height > 0,
                title: document.getElementById('failure-title').textContent,
                text: document.getElementById('failure-text').textContent,
                loadingGone: getComputedStyle(document.getElementById('loading')).opacity === '0' ||
                    document.getElementById('loading').classList.contains('done'),
            };
        });
        const what = args.join(' ');
        if (state.exitCode !== 2)
            faults.push(`${what}: exit code ${state.exitCode}, not 2`);
        if (!shown.visible || !shown.loadingGone)
            faults.push(`${what}: the failure overlay is not shown`);
        else if (!shown.text.includes(message))
            faults.push(`${what}: the overlay says "${shown.title}: ${shown.text}", not "${message}"`);
        if (pageFaults(page).length > 0)
            faults.push(`${what}: ${pageFaults(page).join(' | ')}`);
        await page.close();
    }
    check(faults.length === 0, faults.join('; '));
});

test('a browser without WebGL 2, or with it switched off, is told so and starts no game', async (t) => {
    // The page makes no context of its own to find out: a missing interface it sees at once, a refused
    // context only when the game's own context fails.
    const cases = [
        { what: 'no WebGL 2', hide: () => { delete window.WebGL2RenderingContext; }, exits: false },
        {
            what: 'WebGL 2 switched off',
            hide: () => {
                const getContext = HTMLCanvasElement.prototype.getContext;
                HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
                    return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
                };
            },
            exits: true,
        },
    ];
    const { browser } = await t.launch();
    const faults = [];
    for (const { what, hide, exits } of cases) {
        const page = await phonePage(browser);
        await page.evaluateOnNewDocument(hide);
        await openGame(page, gameUrl(t.url));
        if (exits)
            await waitForExit(page, 20_000);
        const shown = await page.evaluate(() => ({
            visible: getComputedStyle(document.getElementById('failure')).display !== 'none',
            title: document.getElementById('failure-title').textContent,
            text: document.getElementById('failure-text').textContent,
        }));
        const state = await gameState(page);
        if (!shown.visible || shown.title !== 'This browser cannot show the game')
            faults.push(`${what}: the page says "${shown.title}: ${shown.text}"`);
        else if (!shown.text.startsWith('The game draws with WebGL 2'))
            faults.push(`${what}: the page says "${shown.text}"`);
        if (state.times.firstFrame !== null)
            faults.push(`${what}: the game showed its first frame behind the message`);
        if (exits && state.exitCode !== 1)
            faults.push(`${what}: exit code ${state.exitCode}, not 1`);
        await page.close();
    }
    check(faults.length === 0, faults.join('; '));
});

// ---------------------------------------------------------------------------------------------------

function copySite() {
    if (!fs.existsSync(path.join(SITE, 'index.html'))) {
        console.error(`no site in ${SITE}: build it with scripts/web`);
        process.exit(2);
    }
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'corebreaker-web-site-'));
    fs.cpSync(SITE, copy, { recursive: true });
    return copy;
}

async function runOne(entry, url, site) {
    const browsers = [];
    const profiles = [];
    const t = {
        url,
        site,
        async launch(options) {
            const launched = await launch(options);
            browsers.push(launched);
            return launched;
        },
        profile(name) {
            const dir = temporaryProfile(name);
            profiles.push(dir);
            return dir;
        },
    };
    let timer;
    const limit = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Failure(`took longer than ${TEST_LIMIT_MS / 1000} s`)), TEST_LIMIT_MS);
    });
    try {
        return await Promise.race([entry.fn(t), limit]);
    } catch (error) {
        // A wait that ran out says only that; what the game did by then says why.
        if (error?.name === 'TimeoutError' && browsers.length > 0) {
            const pages = await browsers.at(-1).browser.pages().catch(() => []);
            const state = pages.length > 0 ? await gameState(pages.at(-1)).catch(() => null) : null;
            const last = state ? [...state.stdout.slice(-2), ...state.stderr.slice(-2), ...state.errors] : [];
            throw new Failure(`${error.message.split('\n')[0]} (the game: ${state?.state}, ` +
                `exit code ${state?.exitCode}; last lines: ${last.join(' | ') || 'none'})`);
        }
        throw error;
    } finally {
        clearTimeout(timer);
        for (const launched of browsers)
            await launched.close();
        for (const dir of profiles)
            fs.rmSync(dir, { recursive: true, force: true });
    }
}

async function main() {
    const filters = process.argv.slice(2);
    const chosen = tests.filter(({ name }) => filters.length === 0 || filters.some((f) => name.includes(f)));
    const site = copySite();
    // Served as players get it: compressed copies, caching headers.
    const server = await serveSite(site);
    const begun = Date.now();
    let passed = 0;
    let failed = 0;
    for (const entry of chosen) {
        const started = Date.now();
        try {
            const note = await runOne(entry, server.url, site);
            passed += 1;
            console.log(`ok    ${entry.name} (${((Date.now() - started) / 1000).toFixed(1)} s)${note ? `: ${note}` : ''}`);
        } catch (error) {
            failed += 1;
            const why = error instanceof Failure ? error.message : String(error?.stack || error);
            console.log(`FAIL  ${entry.name} (${((Date.now() - started) / 1000).toFixed(1)} s): ${why}`);
        }
    }
    await server.close();
    fs.rmSync(site, { recursive: true, force: true });
    console.log(`(${((Date.now() - begun) / 1000).toFixed(0)} s)`);
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed > 0 ? 1 : 0);
}

await main();
