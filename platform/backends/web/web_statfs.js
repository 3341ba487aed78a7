// statvfs in the browser (a --js-library that takes the place of emscripten's own, which
// reports made-up figures): under the documents folder the free space is what the
// browser's storage estimate leaves (web_storage.js), so that the check the app makes
// before unpacking an archive (zip_extraction.cpp) reads the storage as it reads a disk
// on the desktop. Elsewhere, and while the estimate is not known, emscripten's figures.
mergeInto(LibraryManager.library, {
  __syscall_statfs64__deps: ['$SYSCALLS'],
  __syscall_statfs64: function (path, size, buf) {
    path = SYSCALLS.getStr(path);
    var free = Module.pxWeb ? Module.pxWeb.freeBytes(path) : null;
    var blocks = free === null ? 500000 : Math.min(0x3fffffff, Math.floor(free / 4096));
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_bsize, '4096', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_frsize, '4096', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_blocks, 'Math.max(blocks, 1000000)', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_bfree, 'blocks', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_bavail, 'blocks', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_files, 'FS.nextInode', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_ffree, '1000000', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_fsid, '42', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_flags, '2', 'i32') }}};  // ST_NOSUID
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_namelen, '255', 'i32') }}};
    return 0;
  },
});
