// Resources beyond the first frame's (resources_on_demand.h calls these through
// Module.pxWeb): separate content-hashed files beside the page (the page's
// PONDRIX_RESOURCES: full path -> [file, width, height], in the order the scenes need
// them). A child's mobile data is spent on what the current scene and the ones it leads
// to need, not on everything at once:
// - a resource the app asks for now (a picture it is about to draw) is fetched first;
// - after the first frame, what the packages screen and the screens it opens show;
// - when the app first uses a resource (asks for it, or opens its file), what the scenes
//   that use it lead to follows (kLeadsTo, keyed on the resources' paths);
// - the music once the reader has first touched the page: nothing is heard before that;
// - a sound the app asks for without needing it now, in the background.
// Each is written under its path whole (a ".part" renamed), between frames, so a frame
// sees it either missing or complete. The offline copy (sw.js) keeps every file fetched.
// Included into pondrix.js ahead of the compiled code (emcc --pre-js).
var pxResources = (function () {
  'use strict';

  const lazy = {
    list: (typeof PONDRIX_RESOURCES === 'object' && PONDRIX_RESOURCES) || {},
    here: new Set(), loading: new Set(), urgent: [], background: [], queued: new Set(),
    failures: new Map(), followed: new Set(), touched: false, afterTouch: [],
  };
  // Fetches at once: the browser opens six connections to a host, and the app's own
  // requests must find one free.
  const kBackgroundAtOnce = 2;
  const kWantedAtOnce = 4;
  const kAttempts = 3;
  const kBuiltIn = '/resources/Free Ch Img/';
  // The built-in package's own pictures, sounds and narration come with its screens; the
  // window's icons are the manifest's, not the app's.
  const kAtStart = (path) => !/^\/resources\/(icons|music)\//.test(path) &&
    (!path.startsWith(kBuiltIn) || path.startsWith(kBuiltIn + 'Index Img/'));
  const kAfterTouch = (path) => path.startsWith('/resources/music/');
  // What a scene leads to: once the app uses a resource `when` matches, the resources
  // `then` picks follow.
  const kLeadsTo = [
    // The built-in package's chapter index leads to its questions' pages.
    { when: /^\/resources\/Free Ch Img\/Index Img\//,
      then: (path) => path.startsWith(kBuiltIn) && !path.startsWith(kBuiltIn + 'Index Img/') &&
        /\/(background\.png|home\.png|home_voice\.(mp3|txt))$/.test(path) },
    // A question's page leads to its pondrixes and its truth.
    { when: /^\/resources\/Free Ch Img\/([^/]+)\/home\.png$/,
      then: (path, used) => path.startsWith(kBuiltIn + used[1] + '/') },
  ];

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

  // In the background, after what is queued already (or, `first`, ahead of it: what the
  // reader's latest step leads to comes before what an earlier one did).
  function inBackground(paths, first) {
    const fresh = paths.filter((p) => !resourceQueued(p) && !lazy.queued.has(p));
    for (const p of fresh) lazy.queued.add(p);
    lazy.background = first ? fresh.concat(lazy.background) : lazy.background.concat(fresh);
    resourcesPump();
  }

  function used(path) {
    kLeadsTo.forEach((rule, k) => {
      const match = rule.when.exec(path);
      if (!match || lazy.followed.has(k + ':' + match[0])) return;
      lazy.followed.add(k + ':' + match[0]);
      inBackground(Object.keys(lazy.list).filter((p) => rule.then(p, match)), true);
    });
  }

  // The app opens the files it uses: those that came before they were needed too.
  function watchUse() {
    const open = FS.open;
    FS.open = function (path) {
      if (typeof path === 'string' && path in lazy.list) used(path);
      return open.apply(FS, arguments);
    };
  }

  function afterFirstTouch() {
    const touched = () => {
      if (lazy.touched) return;
      lazy.touched = true;
      inBackground(Object.keys(lazy.list).filter(kAfterTouch).concat(lazy.afterTouch), false);
    };
    for (const name of ['touchend', 'mousedown', 'keydown'])
      document.addEventListener(name, touched, { capture: true, once: true });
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
      lazy.queued.delete(next);
      if (!resourceQueued(next)) resourceFetch(next);
    }
  }

  // The app asks for a resource it does not find: true with its picture size (0 by 0
  // for a sound) when it is on its way, false when the site has no such file. A
  // picture wanted now is fetched first; a sound waits its turn in the background (the
  // music, which the app loads at start, until the first touch).
  function resourceWanted(pathPtr, sizePtr, now) {
    const path = UTF8ToString(pathPtr);
    const entry = lazy.list[path];
    if (!entry || lazy.here.has(path)) return 0;
    HEAP32[sizePtr >> 2] = entry[1] || 0;
    HEAP32[(sizePtr >> 2) + 1] = entry[2] || 0;
    used(path);
    if (now && !resourceQueued(path) && !lazy.urgent.includes(path)) {
      lazy.failures.delete(path);
      lazy.urgent.push(path);
      resourcesPump();
    } else if (!now && !lazy.touched && kAfterTouch(path)) {
      if (!lazy.afterTouch.includes(path)) lazy.afterTouch.push(path);
    } else if (!now) {
      inBackground([path], false);
    }
    return 1;
  }

  // After the first frame.
  function resourcesInBackground() {
    watchUse();
    afterFirstTouch();
    inBackground(Object.keys(lazy.list).filter(kAtStart), false);
  }

  return { resourceWanted, resourcesInBackground };
})();
