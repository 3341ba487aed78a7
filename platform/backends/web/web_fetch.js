// The HTTP transport's browser side (fetch_http_client.cpp calls these through
// Module.pxWeb): one fetch() per transfer, its answer handed to the C++ transfer as it
// arrives, with the desktop's deadlines (libcurl's there) kept by an AbortController:
// the answer's head within the connect deadline (a browser cannot tell a connection being
// made from one waiting for its first byte), then fewer than the low-speed bytes a second
// for the low-speed time ends it, and a whole reply has its reply deadline. A transfer
// that ends so is a network failure, as on the desktop. Included into pondrix.js ahead of
// the compiled code (emcc --pre-js); runs in the module's scope.
var pxFetch = (function () {
  'use strict';

  // Fetches under way, by the C++ transfer they report to. A transfer that is
  // cancelled or stopped is dropped from here and never called back again.
  const fetches = new Map();
  const kTick = 1000;  // how often the low-speed bound is looked at, in ms

  // The deadlines of one transfer: {connect, lowSpeedBytes, lowSpeedSeconds, reply} in
  // ms, bytes a second and seconds; reply 0 when it has none.
  function keepDeadlines(live, deadlines, url) {
    const giveUp = (why) => {
      console.warn('pondrix: ' + url + ': ' + why);
      live.controller.abort();
      fetchResume(null, live);
    };
    const after = (ms, why) => setTimeout(() => giveUp(why), ms);
    const connect = after(deadlines.connect, 'no answer in ' + deadlines.connect + ' ms');
    live.timers = [connect];
    if (deadlines.reply > 0) live.timers.push(after(deadlines.reply, 'not over in ' + deadlines.reply + ' ms'));
    live.answered = () => {
      clearTimeout(connect);
      // The bytes of each of the last lowSpeedSeconds, while the transfer reads; a
      // transfer waiting for its reader is not slow (libcurl's paused transfers neither).
      const seconds = [];
      let counted = 0;
      live.timers.push(setInterval(() => {
        if (live.resume) {
          seconds.length = 0;
        } else {
          seconds.push(live.arrived - counted);
          if (seconds.length > deadlines.lowSpeedSeconds) seconds.shift();
        }
        counted = live.arrived;
        const bytes = seconds.reduce((a, b) => a + b, 0);
        if (seconds.length === deadlines.lowSpeedSeconds &&
            bytes < deadlines.lowSpeedBytes * deadlines.lowSpeedSeconds)
          giveUp('fewer than ' + deadlines.lowSpeedBytes + ' bytes a second for ' +
                 deadlines.lowSpeedSeconds + ' s');
      }, kTick));
    };
  }

  function forget(transfer, live) {
    live.on = false;
    fetches.delete(transfer);
    for (const timer of live.timers) clearTimeout(timer);  // intervals too: one list
  }

  function fetchStart(transfer, method, url, headers, body, bodySize, hasBody, deadlines) {
    const live = { controller: new AbortController(), on: true, arrived: 0 };
    const address = UTF8ToString(url);
    fetches.set(transfer, live);
    keepDeadlines(live, JSON.parse(UTF8ToString(deadlines)), address);
    const init = {
      method: UTF8ToString(method),
      headers: JSON.parse(UTF8ToString(headers)),
      signal: live.controller.signal,
      cache: 'no-store',
      credentials: 'same-origin',
    };
    if (hasBody) init.body = HEAPU8.slice(body, body + bodySize);
    const stop = () => {
      forget(transfer, live);
      live.controller.abort();
    };
    // A streamed body's reader that has not caught up takes a chunk later: it is
    // offered again once fetchResume (or a cancel) ends the wait.
    const waitForReader = () => new Promise((resume) => { live.resume = resume; });
    const end = (failed) => {
      if (!live.on) return;
      forget(transfer, live);
      _px_fetch_end(transfer, failed);
    };
    fetch(address, init)
      .then(async (response) => {
        if (!live.on) return;
        live.answered();
        const total = Number(response.headers.get('Content-Length')) || 0;
        if (!_px_fetch_head(transfer, response.status, total)) return stop();
        const reader = response.body.getReader();
        for (;;) {
          const part = await reader.read();
          if (!live.on) return;
          if (part.done) break;
          const n = part.value.length;
          live.arrived += n;
          const ptr = _malloc(Math.max(n, 1));
          HEAPU8.set(part.value, ptr);
          let keep = _px_fetch_chunk(transfer, ptr, n);
          while (keep === 2) {
            await waitForReader();
            if (!live.on || live.controller.signal.aborted) break;
            keep = _px_fetch_chunk(transfer, ptr, n);
          }
          _free(ptr);
          if (!live.on) return;
          if (live.controller.signal.aborted) return end(1);
          if (!keep) return stop();
        }
        end(0);
      })
      .catch(() => end(1));
  }

  function fetchCancel(transfer) {
    const live = fetches.get(transfer);
    if (!live) return;
    forget(transfer, live);
    live.controller.abort();
    fetchResume(transfer, live);
  }

  function fetchResume(transfer, live = fetches.get(transfer)) {
    const resume = live && live.resume;
    if (!resume) return;
    live.resume = null;
    resume();
  }

  return { fetchStart, fetchCancel, fetchResume };
})();
