// The browser side of the web backend that the others do not hold (web_fetch.js,
// web_storage.js, web_resources.js), and the one face the C++ side calls them through,
// Module.pxWeb. Included into pondrix.js after them, ahead of the compiled code (emcc
// --pre-js): runs in the module's scope, where FS, IDBFS, HEAPU8, UTF8ToString and the
// exported functions (_px_fetch_head, ...) are at hand.
Module.pxWeb = (function () {
  'use strict';

  // Browsers hold audio until a gesture: the first touch, click or key resumes SDL's
  // audio context. SDL's own resume listens for touchstart, which browsers do not count
  // as a gesture; the end of a touch they do.
  function resumeAudioOnFirstGesture() {
    const resume = () => {
      const sdl = Module['SDL2'];
      if (pxStorage.storageHandedOver()) return;  // another tab plays now
      if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
    };
    for (const name of ['touchstart', 'touchend', 'mousedown', 'keydown'])
      document.addEventListener(name, resume, { capture: true });
  }

  function language() {
    const tag = (navigator.language || 'en').split('-')[0].toLowerCase();
    return /^[a-z]{2,3}$/.test(tag) ? tag : 'en';
  }

  return Object.assign({}, pxFetch, pxStorage, pxResources, {
    resumeAudioOnFirstGesture, language,
    openInNewTab: (url) => window.open(url, '_blank', 'noopener'),
    // The service's base: the folder above the page's app/ (any base path).
    serviceUrl: () => new URL('../', location.href).href,
  });
})();
