// Keeps this build's files so the game starts and plays with no network after the first visit.
// Each build has a cache of its own, filled whole before the build takes over; once it does, the
// older builds' caches go. A page only ever gets files of the one build it started with.
const BUILD = '@PAPERDOOR_BUILD@';
const CACHE = `paperdoor-${BUILD}`;
const FILES = @PAPERDOOR_FILES@;

self.addEventListener('install', (event) => {
  // All or nothing: a file that fails to arrive leaves the build uninstalled.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('paperdoor-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(request)));
});
