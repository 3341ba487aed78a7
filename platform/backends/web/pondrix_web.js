// The browser side of the web backend, included into pondrix.js ahead of the
// compiled code (emcc --pre-js); the C++ side calls these through Module.pxWeb.
// Runs in the module's scope: FS, IDBFS, HEAPU8, UTF8ToString and the exported
// functions (_px_fetch_head, ...) are at hand.
Module.pxWeb = (function () {
  'use strict';

  // Fetches under way, by the C++ transfer they report to. A transfer that is
  // cancelled or stopped is dropped from here and never called back again.
  const fetches = new Map();

  function fetchStart(transfer, method, url, headers, body, bodySize, hasBody) {
    const live = { controller: new AbortController(), on: true };
    fetches.set(transfer, live);
    const init = {
      method: UTF8ToString(method),
      headers: JSON.parse(UTF8ToString(headers)),
      signal: live.controller.signal,
      cache: 'no-store',
      credentials: 'same-origin',
    };
    if (hasBody) init.body = HEAPU8.slice(body, body + bodySize);
    const stop = () => {
      live.on = false;
      fetches.delete(transfer);
      live.controller.abort();
    };
    const end = (failed) => {
      if (!live.on) return;
      live.on = false;
      fetches.delete(transfer);
      _px_fetch_end(transfer, failed);
    };
    fetch(UTF8ToString(url), init)
      .then(async (response) => {
        if (!live.on) return;
        const total = Number(response.headers.get('Content-Length')) || 0;
        if (!_px_fetch_head(transfer, response.status, total)) return stop();
        const reader = response.body.getReader();
        for (;;) {
          const part = await reader.read();
          if (!live.on) return;
          if (part.done) break;
          const n = part.value.length;
          const ptr = _malloc(Math.max(n, 1));
          HEAPU8.set(part.value, ptr);
          const keep = _px_fetch_chunk(transfer, ptr, n);
          _free(ptr);
          if (!keep) return stop();
        }
        end(0);
      })
      .catch(() => end(1));
  }

  function fetchCancel(transfer) {
    const live = fetches.get(transfer);
    if (!live) return;
    live.on = false;
    fetches.delete(transfer);
    live.controller.abort();
  }

  // The persistent folder: a change is noticed where the file system's calls pass
  // through (FS.write and the calls that make, move and remove names).
  const storage = { folder: null, dirty: false, syncing: false };

  function under(path) {
    return typeof path === 'string' && storage.folder !== null &&
      (path === storage.folder || path.startsWith(storage.folder + '/'));
  }

  function watch(name, pathOf) {
    const original = FS[name];
    FS[name] = function () {
      if (under(pathOf.apply(null, arguments))) storage.dirty = true;
      return original.apply(FS, arguments);
    };
  }

  function storageMount(folderPtr, onLoaded) {
    storage.folder = UTF8ToString(folderPtr);
    watch('write', (stream) => stream && stream.path);
    watch('truncate', (path) => path);
    watch('ftruncate', (fd) => { const s = FS.getStream(fd); return s && s.path; });
    watch('mkdir', (path) => path);
    watch('rename', (from, to) => (under(from) ? from : to));
    watch('unlink', (path) => path);
    watch('rmdir', (path) => path);
    try {
      FS.mkdirTree(storage.folder);
      FS.mount(IDBFS, {}, storage.folder);
    } catch (e) {
      console.error('pondrix: no browser storage for ' + storage.folder + ': ' + e);
      _px_storage_loaded(onLoaded, 0);
      return;
    }
    FS.syncfs(true, (error) => {
      if (error) console.error('pondrix: cannot read the browser storage: ' + error);
      storage.dirty = false;
      _px_storage_loaded(onLoaded, error ? 0 : 1);
    });
  }

  function storageSync() {
    if (!storage.dirty || storage.syncing) return;
    storage.dirty = false;
    storage.syncing = true;
    FS.syncfs(false, (error) => {
      storage.syncing = false;
      if (error) {
        console.error('pondrix: cannot write the browser storage: ' + error);
        storage.dirty = true;
      }
    });
  }

  function storageBusy() {
    return storage.dirty || storage.syncing ? 1 : 0;
  }

  // Browsers hold audio until a gesture: the first touch, click or key resumes SDL's
  // audio context. SDL's own resume listens for touchstart, which browsers do not count
  // as a gesture; the end of a touch they do.
  function resumeAudioOnFirstGesture() {
    const resume = () => {
      const sdl = Module['SDL2'];
      if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
    };
    for (const name of ['touchstart', 'touchend', 'mousedown', 'keydown'])
      document.addEventListener(name, resume, { capture: true });
  }

  function language() {
    const tag = (navigator.language || 'en').split('-')[0].toLowerCase();
    return /^[a-z]{2,3}$/.test(tag) ? tag : 'en';
  }

  return {
    fetchStart, fetchCancel, storageMount, storageSync, storageBusy, resumeAudioOnFirstGesture,
    language,
    openInNewTab: (url) => window.open(url, '_blank', 'noopener'),
    // The service's base: the folder above the page's app/ (any base path).
    serviceUrl: () => new URL('../', location.href).href,
  };
})();
