// The pages' service worker: every request goes to the network, and what comes back is
// kept, so that without a network the kept copy answers. A page that opens before the
// worker runs posts the names of its files for it to keep.
var KEPT = 'planar-desk';

self.addEventListener('install', function() { self.skipWaiting(); });

self.addEventListener('activate', function(event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('message', function(event) {
  event.waitUntil(caches.open(KEPT).then(function(cache) { return cache.addAll(event.data); }));
});

self.addEventListener('fetch', function(event) {
  if (event.request.method !== 'GET') return;
  event.respondWith(fetch(event.request).then(function(response) {
    if (response.ok) {
      var copy = response.clone();
      event.waitUntil(caches.open(KEPT).then(function(cache) {
        return cache.put(event.request, copy);
      }));
    }
    return response;
  }, function() {
    return caches.match(event.request).then(function(kept) { return kept || Response.error(); });
  }));
});
