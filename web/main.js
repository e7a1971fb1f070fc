// Starts the game in the page. It reads the options from the URL, caps the drawing resolution, reads the
// save folder back from IndexedDB before main runs, and turns every failure into a message on the page
// rather than a frozen canvas.
//
// URL parameters:
//   args=--autoplay+--levels+1   the game's command line; '+' and spaces separate words (%2B is a plus).
//                                A page opened with one plays with saves of its own, kept apart from the
//                                player's: a link can neither change, reset nor redirect the progress
//                                that the plain page plays with, whatever its arguments say
//   dpr=N                        cap on the pixel ratio of the drawing (default 2; phones report up to 4,
//                                and each doubling of it quarters the frame rate of the fill-bound GPU)
//   sw=0                         no service worker (no offline copy) for this visit
'use strict';

(() => {
    const BUILD = '@BUILD@';
    // The game's files under the names scripts/web gives them, with a hash of their content, so a
    // browser keeps them for a year and a new build is new names.
    const ASSETS = '@ASSETS@';
    const located = (file) => (typeof ASSETS === 'object' && ASSETS[file]) || file;
    // The content fetched after the first frame (web/late-content.txt): one file, and the content files
    // in it one after another.
    const LATE = '@LATE@';
    const lateFiles = typeof LATE === 'object' ? LATE.files : [];
    const LATE_RETRY_MS = 3000;
    // Each folder is its own IndexedDB database (named after the folder). A page with arguments never
    // opens the player's: its saves, and whatever --data-dir or --reset-data does, stay in its own.
    const PLAYER_SAVES = '/data';
    const LINK_SAVES = '/link-data';
    const KEPT_LINES = 2000;

    const params = new URLSearchParams(location.search);
    // URLSearchParams has already turned '+' into a space.
    const args = (params.get('args') || '').split(/\s+/).filter((word) => word.length > 0);
    const fromLink = args.length > 0;
    const saveFolder = fromLink ? LINK_SAVES : PLAYER_SAVES;
    const pixelRatioCap = (() => {
        const value = Number(params.get('dpr'));
        return params.has('dpr') && Number.isFinite(value) && value > 0 ? value : 2;
    })();

    const canvas = document.getElementById('canvas');
    const loading = document.getElementById('loading');
    const loadingBar = loading.querySelector('.bar');
    // The share goes in an element of its own, so the notice's text never grows while it loads (a growing
    // text is painted anew, and a browser takes the last such paint for the page's largest).
    const loadingShare = document.getElementById('loading-share');

    function deferred() {
        let resolve;
        let reject;
        const promise = new Promise((yes, no) => {
            resolve = yes;
            reject = no;
        });
        // A failure is shown on the page; nobody has to be waiting for these to make that happen.
        promise.catch(() => {});
        return { promise, resolve, reject };
    }
    const started = deferred();
    const firstFrame = deferred();
    const exited = deferred();

    // What tests and people can look at from the console.
    const corebreaker = (window.corebreaker = {
        build: BUILD,
        args,
        // Where this visit's saves are: the player's own, or (a page with args=) apart from them.
        saveFolder,
        savesApart: fromLink,
        pixelRatioCap,
        pixelRatio: () => drawingRatio(),
        state: 'loading', // 'running' once main is called, then 'exited' or 'failed'
        frames: 0,
        stdout: [],
        stderr: [],
        errors: [],
        exitCode: null,
        // Milliseconds since the page started loading.
        times: { runtime: null, main: null, firstFrame: null, exit: null },
        started: started.promise,
        firstFrame: firstFrame.promise,
        exited: exited.promise,
        // Whether the save folder was read back from IndexedDB, and how the game's writes to it went.
        storage: null, // 'persistent', or 'memory' when the browser offers no IndexedDB
        saves: { stored: 0, failed: 0 },
        nextSave: () => new Promise((resolve) => saveWaiters.push(resolve)),
        // Has the game write its state dump (to the file its --dump option names) at the next frame.
        requestDump: () => new Promise((resolve) => {
            dumpWaiters.push(resolve);
            Module.dumpRequested = true;
        }),
        serviceWorker: null,
        // The content that comes after the first frame: 'waiting' (for the first frame), 'loading', or
        // 'done'; the bytes so far; the files a screen had to wait for.
        late: { state: lateFiles.length > 0 ? 'waiting' : 'done', loaded: 0, size: lateFiles.reduce((sum, f) => sum + f.size, 0),
            waitedFor: [], done: null },
    });
    const lateDone = deferred();
    corebreaker.late.done = lateDone.promise;
    if (lateFiles.length === 0)
        lateDone.resolve();
    const saveWaiters = [];
    const dumpWaiters = [];
    function settle(waiters, value) {
        for (const resolve of waiters.splice(0))
            resolve(value);
    }
    window.corebreakerReady = firstFrame.promise;

    function keep(lines, text) {
        lines.push(text);
        if (lines.length > KEPT_LINES)
            lines.splice(0, lines.length - KEPT_LINES);
    }

    // The console takes a line in a task after the frame that wrote it, in the order written: with
    // developer tools open a line costs a slowed phone 2-12 ms, and the frames that log are already busy
    // ones (a level's end).
    const consoleLines = [];
    function toConsole(write, text) {
        if (consoleLines.length === 0)
            setTimeout(() => {
                for (const [writeLine, line] of consoleLines.splice(0))
                    writeLine(line);
            }, 0);
        consoleLines.push([write, text]);
    }

    function describe(error) {
        if (error instanceof Error)
            return error.stack && error.stack.includes(error.message) ? error.stack : `${error.message}\n${error.stack || ''}`;
        return String(error);
    }

    // Emscripten ends main and the main loop by throwing these; they are not faults.
    function isControlFlow(error) {
        return error === 'unwind' || (error && error.name === 'ExitStatus');
    }

    // A fault before the game's runtime is up is a download that went wrong, most often.
    function stopped() {
        return corebreaker.state === 'loading' ? 'The game could not be loaded' : 'The game stopped';
    }

    function fail(title, detail) {
        keep(corebreaker.errors, detail ? `${title}: ${detail}` : title);
        const text = document.getElementById('failure-text');
        if (corebreaker.state !== 'failed') {
            corebreaker.state = 'failed';
            document.getElementById('failure-title').textContent = title;
            text.textContent = detail || '';
        } else if (detail) {
            text.textContent += `\n\n${detail}`;
        }
        document.getElementById('failure').classList.add('shown');
        loading.classList.add('done');
        const error = new Error(title);
        firstFrame.reject(error);
        started.reject(error);
    }

    window.addEventListener('error', (event) => {
        if (isControlFlow(event.error))
            return;
        fail(corebreaker.state === 'loading' ? stopped() : 'The page hit an error',
            event.error ? describe(event.error) : event.message);
    });
    window.addEventListener('unhandledrejection', (event) => {
        if (isControlFlow(event.reason))
            return;
        fail(corebreaker.state === 'loading' ? stopped() : 'The page hit an error', describe(event.reason));
    });

    // The drawing resolution: the canvas's CSS size times this ratio. SDL reads it as the browser's
    // devicePixelRatio when it sizes the canvas (at start and on every resize), so the cap goes there.
    const nativeRatio = (() => {
        const own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
            Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
        if (own && own.get)
            return () => own.get.call(window) || 1;
        const fixed = window.devicePixelRatio || 1;
        return () => fixed;
    })();
    function drawingRatio() {
        return Math.min(nativeRatio(), pixelRatioCap);
    }
    Object.defineProperty(window, 'devicePixelRatio', { get: drawingRatio, configurable: true });

    // Touches belong to the game: no pinch zoom (iOS ignores the viewport's user-scalable), no
    // double-tap zoom, no long-press menu.
    for (const type of ['gesturestart', 'gesturechange', 'dblclick'])
        document.addEventListener(type, (event) => event.preventDefault(), { passive: false });
    canvas.addEventListener('webglcontextlost', (event) => {
        event.preventDefault();
        fail('The picture was lost', 'The browser took the graphics away (too many open tabs, or the ' +
            'graphics driver restarted). Your progress is saved: reload to play on.');
    });

    function showFirstFrame() {
        if (corebreaker.times.firstFrame !== null || corebreaker.state === 'failed')
            return;
        corebreaker.times.firstFrame = performance.now();
        loading.classList.add('done');
        firstFrame.resolve(corebreaker.times.firstFrame);
        // After this frame is on the screen, so the late content never delays it.
        setTimeout(() => {
            fetchLateContent();
            linkManifest();
        }, 0);
    }

    // The web app manifest, for installing to a home screen. The browser fetches one of its icons as soon
    // as it sees it, so it is linked only once the game's files are in.
    function linkManifest() {
        const link = document.createElement('link');
        link.rel = 'manifest';
        link.href = 'manifest.webmanifest';
        document.head.appendChild(link);
    }

    // The late content: fetched once, unpacked into the content folder file by file, each arrival told
    // to the game. A failed fetch (the connection dropped) is tried again until it works.
    let lateFetch = null;
    function fetchLateContent() {
        if (lateFetch || lateFiles.length === 0)
            return lateFetch || lateDone.promise;
        corebreaker.late.state = 'loading';
        lateFetch = (async () => {
            for (;;) {
                try {
                    unpackLateContent(await download(located(LATE.file)));
                    return;
                } catch (error) {
                    console.warn(`corebreaker page: the rest of the game did not arrive, trying again (${describe(error)})`);
                    corebreaker.late.loaded = 0;
                    await new Promise((resolve) => setTimeout(resolve, LATE_RETRY_MS));
                }
            }
        })();
        return lateFetch;
    }

    async function download(url) {
        const response = await fetch(url);
        if (!response.ok)
            throw new Error(`${url}: HTTP ${response.status}`);
        if (!response.body)
            return new Uint8Array(await response.arrayBuffer());
        const bytes = new Uint8Array(corebreaker.late.size);
        const reader = response.body.getReader();
        for (let at = 0; ;) {
            const { done, value } = await reader.read();
            if (done) {
                if (at !== bytes.length)
                    throw new Error(`${url}: ${at} bytes of ${bytes.length}`);
                return bytes;
            }
            if (at + value.length > bytes.length)
                throw new Error(`${url}: more than the ${bytes.length} bytes expected`);
            bytes.set(value, at);
            at += value.length;
            corebreaker.late.loaded = at;
            showLateProgress();
        }
    }

    function unpackLateContent(bytes) {
        const FS = Module.FS;
        let at = 0;
        for (const { path, size } of lateFiles) {
            FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
            FS.writeFile(path, bytes.subarray(at, at + size));
            at += size;
            Module.ccall('corebreaker_content_arrived', null, ['string'], [path]);
        }
        corebreaker.late.state = 'done';
        corebreaker.late.loaded = corebreaker.late.size;
        lateDone.resolve();
        if (corebreaker.late.waitedFor.length > 0 && corebreaker.state === 'running')
            loading.classList.add('done');
    }

    // A screen whose picture has not arrived: the loading notice comes back over it with the progress.
    function waitForLateContent(file) {
        corebreaker.late.waitedFor.push(file);
        if (corebreaker.late.state === 'done' || corebreaker.state !== 'running')
            return;
        loading.classList.remove('done');
        showLateProgress();
        fetchLateContent();
    }

    function showLateProgress() {
        if (corebreaker.late.waitedFor.length === 0 || corebreaker.late.state === 'done')
            return;
        const share = corebreaker.late.size > 0 ? corebreaker.late.loaded / corebreaker.late.size : 1;
        loadingBar.classList.remove('busy');
        loadingBar.firstElementChild.style.width = `${Math.round(share * 100)}%`;
        loadingShare.textContent = `${Math.round(share * 100)} %`;
    }

    function setStatus(text) {
        const progress = /\((\d+)\/(\d+)\)/.exec(text || '');
        if (progress && Number(progress[2]) > 0) {
            const share = Math.min(1, Number(progress[1]) / Number(progress[2]));
            loadingBar.classList.remove('busy');
            loadingBar.firstElementChild.style.width = `${Math.round(share * 100)}%`;
            loadingShare.textContent = `${Math.round(share * 100)} %`;
        } else if (text) {
            loadingBar.classList.add('busy');
            loadingShare.textContent = '';
        }
    }

    // The save folder lives in IndexedDB; it is read back before main runs, and the game writes it
    // back (FS.syncfs) after each save.
    let savesMounted = null;
    function mountSaves() {
        const FS = Module.FS;
        return new Promise((resolve) => {
            try {
                FS.mkdir(saveFolder);
                FS.mount(FS.filesystems.IDBFS, {}, saveFolder);
            } catch (error) {
                console.error(`corebreaker page: no saved games in this browser (${describe(error)})`);
                resolve(false);
                return;
            }
            FS.syncfs(true, (error) => {
                // Without IndexedDB (some private windows) the game still runs, forgetting on reload.
                if (error)
                    console.error(`corebreaker page: cannot read the saved games (${describe(error)})`);
                resolve(!error);
            });
        });
    }

    // Names the late files to the game before main, which then waits for them without fault. A page
    // that opens another scene (--scene, the showcases) has it all before it starts instead.
    function prepareLateContent() {
        if (corebreaker.late.state === 'done')
            return Promise.resolve();
        if (args.includes('--scene'))
            return fetchLateContent();
        for (const { path } of lateFiles)
            Module.ccall('corebreaker_content_expected', null, ['string'], [path]);
        return Promise.resolve();
    }

    function startGame(persistent) {
        corebreaker.storage = persistent ? 'persistent' : 'memory';
        Module.storageUnavailable = !persistent;
        corebreaker.state = 'running';
        corebreaker.times.main = performance.now();
        started.resolve(corebreaker.times.main);
        let code = 0;
        try {
            // main returns at once when the game's loop has started (0), or with its exit code when the
            // game could not start.
            code = Module.callMain(args);
        } catch (error) {
            if (!isControlFlow(error))
                fail('The game stopped', describe(error));
            return;
        }
        if (code)
            gameEnded(code);
    }

    // Why main gave up: its own one-line messages if it printed any, else the last lines it wrote.
    function exitMessage(code) {
        const own = corebreaker.stderr.filter((line) => line.startsWith('corebreaker:'));
        const lines = own.length > 0 ? own : corebreaker.stderr.slice(-10);
        return lines.length > 0 ? lines.join('\n') : `The game ended with exit code ${code}.`;
    }

    // The game's end reaches the page in up to three ways (main's return, the game loop's last frame,
    // the runtime's exit); the first one tells.
    function gameEnded(code) {
        if (corebreaker.exitCode !== null)
            return;
        corebreaker.exitCode = code;
        corebreaker.times.exit = performance.now();
        if (corebreaker.state !== 'failed')
            corebreaker.state = 'exited';
        exited.resolve(code);
        if (code !== 0 && corebreaker.times.firstFrame === null && !hasWebGL2())
            failWithoutWebGL2();
        else if (code !== 0)
            fail(corebreaker.times.firstFrame === null ? 'The game could not start' : 'The game stopped',
                exitMessage(code));
    }

    if (fromLink)
        document.getElementById('link-notice').classList.add('shown');

    window.Module = {
        canvas,
        locateFile: (file, prefix) => prefix + located(file),
        saveFolder,
        print(text) {
            keep(corebreaker.stdout, text);
            toConsole(console.log, text);
        },
        printErr(text) {
            keep(corebreaker.stderr, text);
            toConsole(console.error, text);
        },
        setStatus,
        onAbort(what) {
            fail(stopped(), describe(what));
        },
        onExit: gameEnded,
        onGameExit: gameEnded,
        // The game calls these (engine/platform/BrowserPage.cpp, DataDirectory.cpp).
        onFirstFrame: showFirstFrame,
        onContentWait: waitForLateContent,
        onSavesStored(ok) {
            corebreaker.saves[ok ? 'stored' : 'failed'] += 1;
            settle(saveWaiters, ok);
        },
        onDumpWritten() {
            settle(dumpWaiters, true);
        },
        postMainLoop() {
            corebreaker.frames += 1;
        },
        // The saves are read back from IndexedDB while the runtime unpacks the content and starts up: the
        // browser reads the database meanwhile, instead of after it.
        preRun: [() => {
            savesMounted = mountSaves();
        }],
        onRuntimeInitialized() {
            corebreaker.times.runtime = performance.now();
            Promise.all([savesMounted || mountSaves(), prepareLateContent()]).then(([persistent]) => startGame(persistent));
        },
    };

    function failWithoutWebGL2() {
        fail('This browser cannot show the game',
            'The game draws with WebGL 2, which this browser does not offer or has switched off. ' +
            'A current Chrome, Firefox or Safari runs it.');
    }
    // Making a WebGL context to see whether one can be made takes a slowed phone a tenth of a second, so
    // before the game only the browser's word that it has WebGL 2 is asked for; whether it has switched it
    // off is asked only if the game could not start.
    if (!('WebGL2RenderingContext' in window)) {
        failWithoutWebGL2();
        return;
    }

    function hasWebGL2() {
        try {
            return !!document.createElement('canvas').getContext('webgl2');
        } catch (error) {
            return false;
        }
    }
    // While the files download the page idles, so what the game's start would wait for and needs no wasm
    // is asked for then.
    //
    // The canvas's WebGL 2 context, made with exactly the attributes the game's request carries (SDL's,
    // from engine/platform/Window.cpp: no alpha, a depth buffer, no stencil, antialiasing): a canvas
    // hands its existing context to every later request for one, so the game takes this one instead of
    // waiting on the GPU process for its own. A request with other attributes would get this one all the
    // same, so one is reported as a fault.
    const GAME_CONTEXT = { alpha: false, depth: true, stencil: false, antialias: true };
    function prepareContext() {
        // A game already started has made its own (and sized the canvas).
        if (corebreaker.state !== 'loading')
            return;
        const own = canvas.getContext;
        canvas.getContext = function getContext(type, attributes) {
            if (type === 'webgl2') {
                const differ = Object.keys(GAME_CONTEXT).filter((key) => attributes && key in attributes &&
                    !!attributes[key] !== GAME_CONTEXT[key]);
                if (differ.length > 0)
                    console.error(`corebreaker page: the game asks for a WebGL context unlike the page's (${differ.join(', ')})`);
            }
            return own.call(this, type, attributes);
        };
        try {
            // At 1x1 pixels: SDL sets the canvas to that size first (to see whether the page's style sizes
            // it), then to its drawing size. Each change of size costs a live context about as much as
            // making one, so the first one is left nothing to change.
            canvas.width = 1;
            canvas.height = 1;
            canvas.getContext('webgl2', GAME_CONTEXT);
        } catch (error) {
            // The game asks again, and says why it cannot start.
        }
    }
    // The browser's first sound output waits on its audio service coming up: tens of milliseconds of a
    // frozen page when the game opens its output. Asking for the list of devices (no permission, no
    // prompt) brings the service up without holding the page.
    function wakeAudio() {
        try {
            navigator.mediaDevices?.enumerateDevices?.().catch(() => {});
        } catch (error) {
            // no devices to ask about; the game plays silently or opens its output later
        }
    }

    // The game's files are asked for only once the loading notice is on the screen. Downloads that
    // start before the page's largest paint count against it (a phone's browser shares the connection
    // with them, and Lighthouse waits for every one of them), so the notice's picture comes first.
    function fetchGame() {
        // The wasm and the package download beside the script, not after it has run and asked for them.
        for (const file of ['corebreaker.wasm', 'corebreaker.data']) {
            const link = document.createElement('link');
            link.rel = 'preload';
            link.as = 'fetch';
            // fetch() and the package's XMLHttpRequest ask same-origin without credentials.
            link.crossOrigin = 'anonymous';
            link.href = located(file);
            document.head.appendChild(link);
        }
        const script = document.createElement('script');
        script.src = located('corebreaker.js');
        script.async = true;
        script.onload = () => {
            // Late enough that the GPU process is done with its own start (a context asked for in the
            // page's first half second waits on it three times as long).
            setTimeout(prepareContext, 0);
        };
        script.onerror = () => fail('The game could not be loaded',
            'corebreaker.js did not arrive. Check the connection and reload.');
        document.body.appendChild(script);
        // After the requests are out, in a task of its own.
        setTimeout(wakeAudio, 0);
    }

    // Once the notice's picture is painted: the browser's own word for it where it reports its largest
    // paint, else the picture's arrival and the frame after it. A page that is never painted (a tab
    // opened in the background) starts anyway, a little later.
    const PAINT_WAIT_MS = 3000;
    function whenNoticePainted(then) {
        let done = false;
        const once = () => {
            if (!done) {
                done = true;
                then();
            }
        };
        setTimeout(once, PAINT_WAIT_MS);
        const icon = loading.querySelector('img');
        const observable = window.PerformanceObserver && PerformanceObserver.supportedEntryTypes;
        if (observable && observable.includes('largest-contentful-paint')) {
            new PerformanceObserver((list, observer) => {
                if (list.getEntries().some((entry) => entry.element === icon)) {
                    observer.disconnect();
                    setTimeout(once, 0);
                }
            }).observe({ type: 'largest-contentful-paint', buffered: true });
            // A picture that does not arrive is never painted, and must not hold the game back.
            icon.addEventListener('error', once);
            if (icon.complete && icon.naturalWidth === 0)
                once();
            return;
        }
        const afterNextPaint = () => requestAnimationFrame(() => setTimeout(once, 0));
        if (icon.complete) {
            afterNextPaint();
        } else {
            icon.addEventListener('load', afterNextPaint);
            icon.addEventListener('error', once);
        }
    }
    whenNoticePainted(fetchGame);

    // The offline copy, on secure pages only (localhost counts), once the whole game is here: the
    // service worker then copies every file from the browser's cache rather than fetching it a second
    // time while the page still downloads it.
    if (window.isSecureContext && 'serviceWorker' in navigator && params.get('sw') !== '0') {
        const loaded = new Promise((resolve) => window.addEventListener('load', resolve));
        corebreaker.serviceWorker = Promise.all([loaded, lateDone.promise, firstFrame.promise]).then(
            () => navigator.serviceWorker.register('sw.js'),
            () => null).catch((error) => {
            console.warn(`corebreaker page: no offline copy (${describe(error)})`);
            return null;
        });
    }
})();
