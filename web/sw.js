// The offline copy of the game: every file of the site, kept in one cache per build. scripts/web writes
// the build's hash and the file list in when it assembles the site, so a new build is a new service
// worker, which fetches the new files and deletes the caches of older builds once it takes over.
'use strict';

const BUILD = '@BUILD@';
const FILES = '@FILES@';
const CACHE = `corebreaker-${BUILD}`;

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        // Asking the server each time: the HTTP cache may hold files of the previous build, and an
        // unchanged file the page has just downloaded comes back as a short "not modified".
        await cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })));
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys())
            if (name.startsWith('corebreaker-') && name !== CACHE)
                await caches.delete(name);
        await self.clients.claim();
    })());
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin)
        return;
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        // The page's options are in its query (index.html?args=...): the same file serves them all.
        const cached = await cache.match(request, { ignoreSearch: true }) ||
            (request.mode === 'navigate' ? await cache.match('index.html') : undefined);
        return cached || fetch(request);
    })());
});
