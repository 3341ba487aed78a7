/*
 * Forwards the calls on the persistent folder to the page's Module.pxWeb object and turns its int
 * answers into bools. Only mounting answers later: a heap copy of the callback goes to the script
 * as a bare pointer and comes back through px_storage_loaded, which runs it. No state is kept on
 * this side.
 */
#include "platform/backends/web/web_storage.h"

#include <emscripten.h>

#include <memory>

extern "C" {
// Called by the script below when the first read of the folder is done.
EMSCRIPTEN_KEEPALIVE void px_storage_loaded(std::function<void(bool)>* on_loaded, int ok) {
  // Takes back the ownership storage_mount gave away: the callback is freed after this run, so the
  // script may pass each pointer only once.
  std::unique_ptr<std::function<void(bool)>> owned(on_loaded);
  if (*owned) (*owned)(ok != 0);
}
}

// The script's side is in web_storage.js.
EM_JS(void, storage_mount, (const char* folder, void* on_loaded),
      { Module.pxWeb.storageMount(folder, on_loaded); });
EM_JS(void, storage_sync, (), { Module.pxWeb.storageSync(); });
EM_JS(int, storage_busy, (), { return Module.pxWeb.storageBusy(); });
EM_JS(int, storage_take_undone, (), { return Module.pxWeb.storageTakeUndone(); });
EM_JS(int, storage_handed_over, (), { return Module.pxWeb.storageHandedOver(); });

namespace px {

void mount_persistent_folder(const std::string& folder, std::function<void(bool)> on_loaded) {
  storage_mount(folder.c_str(), new std::function<void(bool)>(std::move(on_loaded)));
}

void sync_persistent_folder() {
  storage_sync();
}

bool persistent_folder_busy() {
  return storage_busy() != 0;
}

bool persistent_folder_take_undone() {
  return storage_take_undone() != 0;
}

bool persistent_folder_handed_over() {
  return storage_handed_over() != 0;
}

}  // namespace px
