// The page's service worker: it keeps one build of the game in a cache of its own and
// plays it from there, so the game starts with the network gone. The build's name and
// files, each with its SHA-256, come first (made at build time, cmake/WebWorker.cmake).
//
// - Installed, it fetches every file of its build past the HTTP cache and checks each
//   against its hash: a server caught half-way through a deployment fails the install,
//   which is tried again at the next start; a cache never holds two builds.
// - A page controlled by the old build's worker keeps that build to its end (a level is
//   never cut short): the new worker waits. The page, as it starts, asks a waiting
//   worker to take over before any of the game's code is loaded (orderup.html), so the
//   next start is the new build's from its first file to its last.
// - Active, it removes the caches of every other build.
// - Anything not of the build (telemetry, remote settings, a deployment's settings) goes
//   to the network as it is: offline, those fail as they would against a dead server.

var orderupCacheName = 'orderup-build-' + orderupBuild;
var orderupCachePrefix = 'orderup-build-';
var orderupScope = new URL(self.registration.scope);

function orderupHex(buffer) {
  return Array.from(new Uint8Array(buffer), function(b) {
    return b.toString(16).padStart(2, '0');
  }).join('');
}

// The file of this build a request asks for (the page whatever its query), or null.
function orderupBuildFile(request) {
  if (request.method !== 'GET') return null;
  var url = new URL(request.url);
  if (url.origin !== orderupScope.origin || !url.pathname.startsWith(orderupScope.pathname))
    return null;
  var path = decodeURIComponent(url.pathname.substring(orderupScope.pathname.length));
  return Object.prototype.hasOwnProperty.call(orderupBuildFiles, path) ? path : null;
}

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(orderupCacheName).then(function(cache) {
    return Promise.all(Object.keys(orderupBuildFiles).map(function(path) {
      var url = new URL(path, orderupScope).href;
      return fetch(url, {cache: 'reload'}).then(function(response) {
        if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
        return response.clone().arrayBuffer().then(function(bytes) {
          return crypto.subtle.digest('SHA-256', bytes);
        }).then(function(digest) {
          if (orderupHex(digest) !== orderupBuildFiles[path])
            throw new Error(path + ' is not the one of build ' + orderupBuild +
                ' (the server holds another build\'s copy)');
          return cache.put(url, response);
        });
      });
    })).catch(function(e) {
      // Half a build is no build: the next start tries again from nothing.
      return caches.delete(orderupCacheName).then(function() {
        throw e;
      });
    });
  }));
});

self.addEventListener('message', function(event) {
  if (event.data === 'orderup-take-over') self.skipWaiting();
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) {
      return name.startsWith(orderupCachePrefix) && name !== orderupCacheName;
    }).map(function(name) {
      return caches.delete(name);
    }));
  }).then(function() {
    // The first visit's page, and the one that asked this build to take over, are
    // controlled from now on.
    return self.clients.claim();
  }));
});

self.addEventListener('fetch', function(event) {
  var path = orderupBuildFile(event.request);
  if (!path) return;
  event.respondWith(caches.open(orderupCacheName).then(function(cache) {
    return cache.match(new URL(path, orderupScope).href);
  }).then(function(cached) {
    // Only while the cache is not filled yet (the first visit) or was taken away.
    return cached || fetch(event.request);
  }));
});
