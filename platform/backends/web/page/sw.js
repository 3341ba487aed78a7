// The browser app's offline copy, a service worker over the folder of the page (/app/),
// made by scripts/web/build for one version of the site. It keeps:
// - in a cache of this version: the page, its script, WebAssembly, data and manifest,
//   fetched whole when the version is installed (a version that cannot be fetched whole
//   is not installed), and answered from there first, so that a page always runs with
//   the script it names;
// - in one cache for every version: each resource file (res.<hash>.<ext>) the app has
//   fetched, with the resource's path, so that what a reader has opened stays on the
//   device; an update fetches the new file of every path kept, and drops what no version
//   it runs names any more.
// A new version waits until a page asks for it at its start, when no other tab runs the
// old one (index.html); nothing else of the service's goes through here.
'use strict';

// Filled in by scripts/web/build.
const VERSION = 'PONDRIX_VERSION';
const CORE = PONDRIX_CORE;  // file names beside the page, "./" for the page itself
const RESOURCES = PONDRIX_RESOURCE_NAMES;  // res file name -> resource path

const APP_CACHE = 'pondrix-app-' + VERSION;
const RESOURCE_CACHE = 'pondrix-resources';
const PATH_HEADER = 'X-Pondrix-Resource';
const scope = new URL(self.registration.scope);
const nameOf = (url) => (url.href.startsWith(scope.href) ? url.href.slice(scope.href.length) : null);

// The files of this version, fetched anew (not from an earlier page's memory) for the page.
async function fetchCore(cache) {
  await cache.addAll(CORE.map((name) => new Request(name, { cache: name === './' ? 'reload' : 'default' })));
}

// A resource file as the cache keeps it: with the path it stands for.
function withPath(response, path) {
  const headers = new Headers(response.headers);
  headers.set(PATH_HEADER, path);
  return response.arrayBuffer().then((body) =>
    new Response(body, { status: response.status, statusText: response.statusText, headers }));
}

async function keepResource(cache, name, response) {
  try {
    await cache.put(name, await withPath(response, RESOURCES[name]));
  } catch (error) {
    // The device is full: the file is read from the network as long as there is one.
    console.warn('pondrix offline copy: ' + name + ' not kept: ' + error);
  }
}

// The new file of every path kept under another name: what was read stays readable.
async function renewResources() {
  const cache = await caches.open(RESOURCE_CACHE);
  const byPath = {};
  for (const [name, path] of Object.entries(RESOURCES)) byPath[path] = name;
  for (const request of await cache.keys()) {
    const kept = await cache.match(request, { ignoreVary: true });
    const path = kept && kept.headers.get(PATH_HEADER);
    const name = path && byPath[path];
    if (!name || (await cache.match(name, { ignoreVary: true }))) continue;
    const response = await fetch(name);
    if (response.ok) await keepResource(cache, name, response);
  }
}

async function dropOthers() {
  for (const key of await caches.keys())
    if (key.startsWith('pondrix-app-') && key !== APP_CACHE) await caches.delete(key);
  const cache = await caches.open(RESOURCE_CACHE);
  for (const request of await cache.keys()) {
    const name = nameOf(new URL(request.url));
    if (!name || !(name in RESOURCES)) await cache.delete(request);
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(APP_CACHE).then(fetchCore).then(renewResources));
});

self.addEventListener('activate', (event) => {
  // The first version takes the page that installed it at once: what it fetches from
  // now on is kept. A later one is activated only at a page's start (below).
  event.waitUntil(dropOthers().then(() => self.clients.claim()));
});

// A page at its start asks the waiting version to take over: it does when that page is
// the only one, and answers "later" otherwise.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') {
    event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true })
      .then((pages) => {
        if (pages.length <= 1) return self.skipWaiting();
        if (event.ports[0]) event.ports[0].postMessage('later');
        return null;
      }));
  } else if (event.data && Array.isArray(event.data.keep)) {
    // What the page fetched before it was controlled, from the browser's HTTP cache.
    event.waitUntil(caches.open(RESOURCE_CACHE).then(async (cache) => {
      for (const url of event.data.keep) {
        const name = nameOf(new URL(url));
        if (!name || !(name in RESOURCES) || (await cache.match(name, { ignoreVary: true }))) continue;
        const response = await fetch(name);
        if (response.ok) await keepResource(cache, name, response);
      }
    }));
  }
});

async function fromCore(request, name) {
  const cache = await caches.open(APP_CACHE);
  const kept = await cache.match(name, { ignoreVary: true });
  return kept || fetch(request);
}

async function fromResources(event, name) {
  const cache = await caches.open(RESOURCE_CACHE);
  const kept = await cache.match(name, { ignoreVary: true });
  if (kept) return kept;
  const response = await fetch(event.request);
  if (response.ok) event.waitUntil(keepResource(cache, name, response.clone()));
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const name = nameOf(url);
  if (name === null || url.search) return;
  if (request.mode === 'navigate' || name === '' || name === 'index.html') {
    event.respondWith(fromCore(request, './'));
  } else if (CORE.includes(name)) {
    event.respondWith(fromCore(request, name));
  } else if (name in RESOURCES) {
    event.respondWith(fromResources(event, name));
  }
});
