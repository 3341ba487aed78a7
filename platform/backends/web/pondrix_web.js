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
    // A streamed body's reader that has not caught up takes a chunk later: it is
    // offered again once fetchResume (or a cancel) ends the wait.
    const waitForReader = () => new Promise((resume) => { live.resume = resume; });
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
          let keep = _px_fetch_chunk(transfer, ptr, n);
          while (keep === 2) {
            await waitForReader();
            if (!live.on) break;
            keep = _px_fetch_chunk(transfer, ptr, n);
          }
          _free(ptr);
          if (!live.on) return;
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
    fetchResume(transfer, live);
  }

  function fetchResume(transfer, live = fetches.get(transfer)) {
    const resume = live && live.resume;
    if (!resume) return;
    live.resume = null;
    resume();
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

  // Resources beyond the first frame's: separate content-hashed files beside the page
  // (the page's PONDRIX_RESOURCES: full path -> [file, width, height], in the order the
  // scenes need them, music last). One the app asks for is fetched at once; after the
  // first frame the others follow in the background, a few at a time. Each is written
  // under its path whole (a ".part" renamed), between frames, so a frame sees it either
  // missing or complete.
  const lazy = {
    list: (typeof PONDRIX_RESOURCES === 'object' && PONDRIX_RESOURCES) || {},
    here: new Set(), loading: new Set(), urgent: [], background: [], failures: new Map(),
  };
  // Fetches at once: the browser opens six connections to a host, and the app's own
  // requests must find one free.
  const kBackgroundAtOnce = 2;
  const kWantedAtOnce = 4;
  const kAttempts = 3;

  function resourceQueued(path) {
    return lazy.here.has(path) || lazy.loading.has(path);
  }

  function resourceFetched(path, bytes) {
    const slash = path.lastIndexOf('/');
    if (slash > 0) FS.mkdirTree(path.slice(0, slash));
    FS.writeFile(path + '.part', bytes);
    FS.rename(path + '.part', path);
    lazy.here.add(path);
  }

  // Sounds are decoded by the browser, off the main thread, and kept as 16-bit PCM WAV,
  // which SDL_mixer takes as it is (it knows a file's format from its first bytes, not
  // its name): its own MP3 decoder runs on the main thread in here and would hold one
  // frame for the whole file, half a second for the music. A sound the browser cannot
  // decode stays as it came.
  // At the rate of the device (its audio context's), so that SDL_mixer need not
  // resample; before the device is open, at SDL_mixer's default.
  const kSoundRate = 44100;

  function soundAsWav(buffer) {
    if (typeof OfflineAudioContext !== 'function') return Promise.resolve(new Uint8Array(buffer));
    const original = new Uint8Array(buffer.slice(0));  // decoding takes the buffer
    const device = Module['SDL2'] && Module['SDL2'].audioContext;
    return new OfflineAudioContext(2, 1, (device && device.sampleRate) || kSoundRate)
      .decodeAudioData(buffer)
      .then(wavOf, () => original);
  }

  function wavOf(decoded) {
    const channels = Math.min(decoded.numberOfChannels, 2);
    const frames = decoded.length;
    const bytes = channels * frames * 2;
    const wav = new ArrayBuffer(44 + bytes);
    const head = new DataView(wav);
    const text = (at, s) => { for (let i = 0; i < s.length; i++) head.setUint8(at + i, s.charCodeAt(i)); };
    text(0, 'RIFF');
    head.setUint32(4, 36 + bytes, true);
    text(8, 'WAVEfmt ');
    head.setUint32(16, 16, true);
    head.setUint16(20, 1, true);  // PCM
    head.setUint16(22, channels, true);
    head.setUint32(24, decoded.sampleRate, true);
    head.setUint32(28, decoded.sampleRate * channels * 2, true);
    head.setUint16(32, channels * 2, true);
    head.setUint16(34, 16, true);
    text(36, 'data');
    head.setUint32(40, bytes, true);
    // Little-endian samples, as WAV has them and as the browser's typed arrays are here.
    const samples = new Int16Array(wav, 44, channels * frames);
    for (let c = 0; c < channels; c++) {
      const plane = decoded.getChannelData(c);
      for (let i = 0, at = c; i < frames; i++, at += channels) {
        const v = Math.max(-1, Math.min(1, plane[i]));
        samples[at] = v < 0 ? v * 0x8000 : v * 0x7fff;
      }
    }
    return new Uint8Array(wav);
  }

  function resourceFetch(path) {
    lazy.loading.add(path);
    fetch(new URL(lazy.list[path][0], location.href), { credentials: 'same-origin' })
      .then((response) => {
        if (!response.ok) throw new Error('status ' + response.status);
        return response.arrayBuffer();
      })
      .then((buffer) => (/\.mp3$/i.test(path) ? soundAsWav(buffer) : new Uint8Array(buffer)))
      .then((bytes) => resourceFetched(path, bytes))
      .catch((error) => {
        // Tried again a little later, a few times; then only when asked for again.
        const failed = (lazy.failures.get(path) || 0) + 1;
        lazy.failures.set(path, failed);
        console.warn('pondrix: resource ' + path + ' not fetched (' + error + ')');
        if (failed < kAttempts) setTimeout(() => { lazy.urgent.push(path); resourcesPump(); }, 500 * failed);
      })
      .finally(() => { lazy.loading.delete(path); resourcesPump(); });
  }

  function resourcesPump() {
    for (;;) {
      let next;
      if (lazy.urgent.length && lazy.loading.size < kWantedAtOnce) next = lazy.urgent.shift();
      else if (lazy.background.length && lazy.loading.size < kBackgroundAtOnce)
        next = lazy.background.shift();
      else return;
      if (!resourceQueued(next)) resourceFetch(next);
    }
  }

  // The app asks for a resource it does not find: true with its picture size (0 by 0
  // for a sound) when it is on its way, false when the site has no such file. A
  // picture wanted now is fetched first; sounds keep their place in the background's
  // order (the music, asked for at start, comes last).
  function resourceWanted(pathPtr, sizePtr, now) {
    const path = UTF8ToString(pathPtr);
    const entry = lazy.list[path];
    if (!entry || lazy.here.has(path)) return 0;
    HEAP32[sizePtr >> 2] = entry[1] || 0;
    HEAP32[(sizePtr >> 2) + 1] = entry[2] || 0;
    if (now && !resourceQueued(path) && !lazy.urgent.includes(path)) {
      lazy.failures.delete(path);
      lazy.urgent.push(path);
      resourcesPump();
    }
    return 1;
  }

  function resourcesInBackground() {
    lazy.background = Object.keys(lazy.list).filter((path) => !resourceQueued(path));
    resourcesPump();
  }

  function language() {
    const tag = (navigator.language || 'en').split('-')[0].toLowerCase();
    return /^[a-z]{2,3}$/.test(tag) ? tag : 'en';
  }

  return {
    fetchStart, fetchCancel, fetchResume, storageMount, storageSync, storageBusy,
    resumeAudioOnFirstGesture, language, resourceWanted, resourcesInBackground,
    openInNewTab: (url) => window.open(url, '_blank', 'noopener'),
    // The service's base: the folder above the page's app/ (any base path).
    serviceUrl: () => new URL('../', location.href).href,
  };
})();
