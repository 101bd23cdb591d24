// The page's service worker. tools/build-web.sh writes `cacheName` and
// `pageFiles` above. Every file of the page is kept at install and served
// from the cache first, so the game starts and plays offline after its first
// visit. Anything else (the game's web services, other sites) goes to the
// network untouched: no answer of theirs is ever kept.
'use strict';

const scope = new URL(self.registration.scope);
const kept = (name) => new URL(name, scope).href;

self.addEventListener('install', (event) => {
  // Checked with the server rather than taken from the browser's own cache,
  // which may hold files of an older build.
  event.waitUntil(caches.open(cacheName).then((cache) =>
    cache.addAll(pageFiles.map((name) => new Request(kept(name), { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('ludo-') && n !== cacheName).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// A new build waits until the page that runs the old one has all its files
// in memory and says so: until then the old build's files are served whole,
// never one file of each.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  // The page itself, whatever options its address carries (?arg=...).
  if (name === '' && request.mode === 'navigate') name = 'index.html';
  if (!pageFiles.includes(name)) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(kept(name)))
    .then((hit) => hit || fetch(request)));
});
