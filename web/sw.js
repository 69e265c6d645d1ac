// Keeps the page's files so the game starts and plays without a network after its first load.
// scripts/web writes the build's stamp in place of @VERSION@; a new build is a new cache.
'use strict';
const cacheName = 'twinrun-@VERSION@';
const files = ['./', 'index.html', 'twinrun.js', 'twinrun.wasm', 'twinrun.data', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png'];

// Revalidated fetches: the files the page just loaded come back from the HTTP cache, not again.
self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    return Promise.all(files.map(function (file) {
      return fetch(file, { cache: 'no-cache' }).then(function (response) {
        if (!response.ok) throw new Error(file + ': ' + response.status);
        return cache.put(file, response);
      });
    }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== cacheName; })
                            .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page's own files from the cache (whatever its URL parameters), anything else from the network.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(event.request);
    });
  }));
});
