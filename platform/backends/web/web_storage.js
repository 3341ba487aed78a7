// The documents folder in the browser's storage (web_storage.h calls these through
// Module.pxWeb). Emscripten's IDBFS keeps the folder in IndexedDB as one record a file;
// it is read in once, and every change is written back in one IndexedDB transaction, so
// that storage holds either all of a change or none of it.
//
// - One tab at a time: IndexedDB becomes a copy of the tab that wrote last, so two tabs
//   would erase each other's installs. The tab that holds the Web Lock "pondrix-documents"
//   has the folder; another one shows "Pondrix is open in another tab" with a button that
//   asks the holder to hand it over (a BroadcastChannel message). The holder stops its
//   frames, lets the write under way end, gives the lock up and shows the same message.
// - A write that fails (the storage is full) or does not end within kWriteBound is undone
//   in memory too: the folder is read back as storage holds it (what was kept before the
//   change, installs included), and the app hears of it (storageTakeUndone) to tell the
//   reader and to go on from there.
// - The free space that statvfs reports for the folder (web_statfs.js) is the storage's
//   estimate, as the desktop reads its disk's, and the browser is asked to keep the
//   storage even when the device runs short (navigator.storage.persist()).
// Included into pondrix.js ahead of the compiled code (emcc --pre-js).
var pxStorage = (function () {
  'use strict';

  const kLock = 'pondrix-documents';
  const kTakeOver = 'pondrix-take-over';  // sessionStorage: this tab's reader asked for it
  const kWriteBound = 15000;  // ms a write may take before it counts as failed
  const kReadBackBound = 60000;  // ms the read-back of an undone change may take
  const storage = {
    folder: null, mount: null, dirty: false, syncing: false,
    held: false,        // this tab holds the lock
    handingOver: false,  // another tab asked for the folder: no more frames, no more writes
    lost: false,        // memory may not match storage: writing would erase what it keeps
    undone: false,      // a change was undone and the app has not heard of it yet
    free: null,         // bytes the storage estimate leaves, once known
    release: null,      // gives the lock up
    abort: null,        // aborts the write under way
  };
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(kLock) : null;

  // A change is noticed where the file system's calls pass through (FS.write and the
  // calls that make, move and remove names).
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

  function watchChanges() {
    watch('write', (stream) => stream && stream.path);
    watch('truncate', (path) => path);
    watch('ftruncate', (fd) => { const s = FS.getStream(fd); return s && s.path; });
    watch('mkdir', (path) => path);
    watch('rename', (from, to) => (under(from) ? from : to));
    watch('unlink', (path) => path);
    watch('rmdir', (path) => path);
  }

  function refreshEstimate() {
    if (!navigator.storage || !navigator.storage.estimate) return;
    navigator.storage.estimate().then((e) => {
      if (e.quota) storage.free = Math.max(0, e.quota - (e.usage || 0));
    }, () => {});
  }

  // `done(error)` once, within `ms`: `work(finish)` calls finish(error) itself.
  function bounded(what, ms, work, done) {
    let over = false;
    const finish = (error) => {
      if (over) return;
      over = true;
      clearTimeout(timer);
      done(error);
    };
    const timer = setTimeout(() => finish(new Error(what + ' took over ' + ms + ' ms')), ms);
    work(finish);
  }

  // Reads the folder in as storage holds it: made, rewritten or removed to match.
  function readIn(done) {
    IDBFS.syncfs(storage.mount, true, (error) => {
      storage.dirty = false;
      if (error) storage.lost = true;
      done(error);
    });
  }

  // Writes what changed since the last write in one transaction, which storage keeps
  // whole or not at all: a file it cannot take aborts it (IDBFS's own write would go on
  // without that file), and so does running out of the time.
  function writeBack(finish) {
    IDBFS.getLocalSet(storage.mount, (error, local) => {
      if (error) return finish(error);
      IDBFS.getRemoteSet(storage.mount, (error, remote) => {
        if (error) return finish(error);
        const changed = (k) => !remote.entries[k] ||
          local.entries[k].timestamp.getTime() !== remote.entries[k].timestamp.getTime();
        const create = Object.keys(local.entries).filter(changed).sort();
        const remove = Object.keys(remote.entries).filter((k) => !local.entries[k]).sort().reverse();
        if (!create.length && !remove.length) return finish(null);
        let transaction;
        try {
          transaction = remote.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        } catch (e) {
          return finish(e);
        }
        transaction.oncomplete = () => finish(null);
        transaction.onabort = () => finish(transaction.error || new Error('the write was aborted'));
        storage.abort = () => {
          try {
            transaction.abort();
          } catch (e) {
            // over already: what it ends with, the read-back finds
          }
        };
        const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
        try {
          for (const path of create) {
            IDBFS.loadLocalEntry(path, (error, entry) => {
              if (error) throw error;
              files.put(entry, path);
            });
          }
          for (const path of remove) files.delete(path);
        } catch (e) {
          console.error('pondrix: cannot write ' + e);
          storage.abort();
        }
      });
    });
  }

  function storageSync() {
    if (!storage.dirty || storage.syncing || !storage.held || storage.handingOver ||
        storage.lost)
      return;
    storage.dirty = false;
    storage.syncing = true;
    bounded('writing the storage', kWriteBound, writeBack, (error) => {
      const abort = storage.abort;
      storage.abort = null;
      if (!error) return written();
      console.error('pondrix: the browser storage did not keep the change (' + error +
                    '): it is undone');
      if (abort) abort();
      // Read once the write has ended: storage serves it after the aborted transaction.
      bounded('reading the storage back', kReadBackBound, readIn, (readError) => {
        if (readError) {
          storage.lost = true;
          console.error('pondrix: cannot read the browser storage back (' + readError +
                        '): nothing more is written');
        }
        storage.undone = true;
        written();
      });
    });
  }

  function written() {
    storage.syncing = false;
    refreshEstimate();
    handOverWhenQuiet();
  }

  // Nothing waits to be written once memory may not match storage any more.
  function storageBusy() {
    return storage.syncing || (storage.dirty && !storage.lost) ? 1 : 0;
  }

  function storageTakeUndone() {
    const undone = storage.undone;
    storage.undone = false;
    return undone ? 1 : 0;
  }

  function storageHandedOver() {
    return storage.handingOver ? 1 : 0;
  }

  // statvfs's free bytes for a path under the folder; null elsewhere or while unknown.
  function freeBytes(path) {
    return under(path) ? storage.free : null;
  }

  // The holder, asked for the folder by another tab: no frame runs from now on, and the
  // lock goes once the write under way has ended (what an unpacking archive wrote in
  // memory is never written: its install is not marked).
  function handOver() {
    if (!storage.held || storage.handingOver) return;
    storage.handingOver = true;
    const sdl = Module['SDL2'];
    if (sdl && sdl.audioContext) sdl.audioContext.suspend();
    handOverWhenQuiet();
  }

  function handOverWhenQuiet() {
    if (!storage.handingOver || storage.syncing || !storage.release) return;
    storage.held = false;
    storage.release();
    storage.release = null;
    showElsewhere(() => {
      sessionStorage.setItem(kTakeOver, '1');
      location.reload();  // what this tab holds in memory is older than the other's
    });
  }

  function showElsewhere(onUseHere) {
    if (typeof Module.showOpenElsewhere === 'function') Module.showOpenElsewhere(onUseHere);
  }

  function hideElsewhere() {
    if (typeof Module.hideOpenElsewhere === 'function') Module.hideOpenElsewhere();
  }

  // `onHeld` runs once this tab holds the lock. Without Web Locks (an old browser), the
  // tab goes on alone as before.
  function holdDocuments(onHeld) {
    const hold = () => {
      storage.held = true;
      hideElsewhere();
      onHeld();
      return new Promise((release) => { storage.release = release; });
    };
    const takeOver = () => {
      if (channel) channel.postMessage('hand-over');
      navigator.locks.request(kLock, hold);
    };
    if (!navigator.locks) {
      storage.held = true;
      return onHeld();
    }
    if (channel) channel.onmessage = (e) => { if (e.data === 'hand-over') handOver(); };
    if (sessionStorage.getItem(kTakeOver)) {
      sessionStorage.removeItem(kTakeOver);
      return takeOver();
    }
    navigator.locks.request(kLock, { ifAvailable: true }, (lock) => {
      if (lock) return hold();
      showElsewhere(takeOver);
      return null;
    });
  }

  function storageMount(folderPtr, onLoaded) {
    storage.folder = UTF8ToString(folderPtr);
    watchChanges();
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(
        (kept) => console.log('pondrix: the browser ' + (kept ? 'keeps' : 'may clear') +
                              ' its storage when the device runs short'), () => {});
    }
    try {
      FS.mkdirTree(storage.folder);
      storage.mount = FS.mount(IDBFS, {}, storage.folder).mount;
    } catch (e) {
      console.error('pondrix: no browser storage for ' + storage.folder + ': ' + e);
      _px_storage_loaded(onLoaded, 0);
      return;
    }
    // Not bounded: the app cannot start before its documents are in, however many.
    holdDocuments(() => {
      refreshEstimate();
      readIn((error) => {
        if (error) console.error('pondrix: cannot read the browser storage: ' + error);
        _px_storage_loaded(onLoaded, error ? 0 : 1);
      });
    });
  }

  return { storageMount, storageSync, storageBusy, storageTakeUndone, storageHandedOver,
    freeBytes };
})();
