// The page's service worker: keeps the page's files so that it starts and
// works with no network.  The build fills in the version and the files; a
// new version fetches them all before it takes over (asking the browser's
// cache first: a file it holds costs a 304), then drops the old.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
// Files fetched only when first needed (the picture converters), kept then.
const LATER = @LATER@;
const CACHE = 'zepsprite-' + VERSION;

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (e) => {
  e.waitUntil((async () => {
    for (const name of await caches.keys()) if (name.startsWith('zepsprite-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page's own files come from the cache, the rest from the network.
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  const url = new URL(e.request.url);
  if (url.origin !== self.location.origin) return;
  e.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(e.request, { ignoreSearch: true });
    if (hit) return hit;
    try {
      const got = await fetch(e.request);
      if (got.ok && LATER.some((f) => url.pathname.endsWith('/' + f))) await cache.put(e.request, got.clone());
      return got;
    } catch (err) {
      if (e.request.mode === 'navigate') {
        const page = await cache.match('./');
        if (page) return page;
      }
      throw err;
    }
  })());
});
