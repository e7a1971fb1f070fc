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
        // A file whose name carries its content's hash is the same wherever it comes from, so the one
        // the page has just downloaded is taken from the HTTP cache. The others are asked of the server
        // (the HTTP cache may hold them from the previous build); unchanged, they come back as a short
        // "not modified". The late content is among them, so offline play has it all after one visit.
        const hashed = /\.[0-9a-f]{16}\.[a-z0-9]+$/;
        await cache.addAll(FILES.map((file) => new Request(file, { cache: hashed.test(file) ? 'default' : 'no-cache' })));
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
