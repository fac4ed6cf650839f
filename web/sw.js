// Keeps the whole game (page, module, data, icons) in the browser's cache, so that after one visit
// it starts with no network. The site's assembly writes the cache's name (from the files' hash) and
// the file list into this file; a new build has a new name, and the old copy is dropped when it takes over.
'use strict';

const CACHE = '@CACHE@';
const FILES = ['@FILES@'];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('tremor-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

// The site's own files, by address without the query. Nothing else is answered or kept here: a
// score server's requests (on another origin, or under this one behind a proxy) always go to the
// network untouched.
const SITE = new Set(FILES.map((f) => new URL(f, self.registration.scope).href));

// The cached copy first (the page's options are in its query, so the page matches without it); a
// file of the site that is not cached comes from the network, and a whole answer is kept for next time.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const page = request.mode === 'navigate';
  if (!page && !SITE.has(url.origin + url.pathname)) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(page ? './' : request, { ignoreSearch: page }).then(
        (hit) =>
          hit ||
          fetch(request).then((response) => {
            if (response.ok && response.type === 'basic' && !request.headers.has('range')) {
              cache.put(request, response.clone());
            }
            return response;
          }),
      ),
    ),
  );
});
