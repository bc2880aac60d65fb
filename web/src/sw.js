// The game's service worker: keeps every file of this build, so that after the first visit the
// game starts with the network off and can be added to a phone's home screen; and shows the
// return reminder's notification (the page shows it through the worker's registration, which
// phones' browsers require) and brings the game back when it is tapped.
// The build writes the version and the list of files (web/list_files.cmake): a new build is a new
// worker, which fetches the new files and then drops the old ones.
'use strict';

const VERSION = '@VERSION@';
const FILES = [@FILES@];
const CACHE = 'roadmere-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // The network's copy, not the browser's: this build's files as they are now.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

// The build before this one stays too (caches keep the order they were made in): a page that
// started on it while this worker was installing still finds its own versions of the game's files,
// which the network no longer has. Older builds go.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    const ours = names.filter(function (n) { return n.startsWith('roadmere-') && n !== CACHE; });
    return Promise.all(ours.slice(0, -1).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// This build's files from its cache, the page itself for a visit of the site's address; a file
// of the build before from its cache; the rest from the network.
self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const wanted = request.mode === 'navigate' ? new Request('index.html') : request;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(wanted);
  }).then(function (hit) {
    return hit || (url.searchParams.has('v') ? caches.match(request) : undefined);
  }).then(function (hit) { return hit || fetch(request); }));
});

// A tap on the reminder brings the game back, or opens it.
self.addEventListener('notificationclick', function (event) {
  event.notification.close();
  event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(function (all) {
    for (const c of all) if ('focus' in c) return c.focus();
    return self.clients.openWindow('./');
  }));
});
