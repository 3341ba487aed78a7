#pragma once
// The documents folder in the browser's storage (web_storage.js): emscripten's IDBFS
// keeps a folder of its in-memory file system in IndexedDB. It is read in once before
// the app starts, by the one tab that holds it, and written back after every frame in
// which anything under it changed (files written, renamed, removed; SQLite's writes
// included), each change in one transaction, so that closing the tab loses nothing that
// was on screen a moment before. A write that the storage refuses (it is full) or that
// does not end in time is undone in memory too, back to what the storage kept.

#include <functional>
#include <string>

namespace px {

// Mounts `folder` (made when missing) on IDBFS and, once no other tab holds it, reads
// what the browser kept of it; `on_loaded` runs once that is done, with false when the
// browser's storage is not available (the folder then lasts only as long as the page).
void mount_persistent_folder(const std::string& folder, std::function<void(bool)> on_loaded);

// Starts writing the changes under the mounted folder back to the browser's storage
// when there are any and no write is under way; changes made meanwhile go with the next.
void sync_persistent_folder();

// True while changes wait to be written or a write is under way.
bool persistent_folder_busy();

// True once after a write was undone: the folder is back to what the storage holds.
bool persistent_folder_take_undone();

// True once another tab has asked for the folder: this one runs no more frames.
bool persistent_folder_handed_over();

}  // namespace px
