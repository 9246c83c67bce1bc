// Offline start: the page, the module and its packed assets are kept after the first visit.
// A new build gets a new cache name (the build stamps it), and the old ones are dropped.
const CACHE = "quorvelle-@QV_WEB_STAMP@";
const FILES = ["./", "index.html", "manifest.webmanifest", "icon.png", "quorvelle.js", "quorvelle.wasm", "quorvelle.data"];

self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener("activate", (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("quorvelle-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
// Network first (a served build is always the newest), the cache when offline.
self.addEventListener("fetch", (e) => {
  if (e.request.method !== "GET") return;
  e.respondWith(fetch(e.request).then((r) => {
    if (r.ok && new URL(e.request.url).origin === location.origin) {
      const copy = r.clone();
      caches.open(CACHE).then((c) => c.put(e.request, copy));
    }
    return r;
  }).catch(() => caches.match(e.request, { ignoreSearch: true })));
});
