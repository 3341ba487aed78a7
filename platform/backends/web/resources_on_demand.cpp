/*
 * Asks the page's script about files that are still to come, and falls back on its listed picture
 * size when the file itself gives none.
 */
#include "platform/backends/web/resources_on_demand.h"

#include <emscripten.h>

// The script's side is in web_resources.js.
EM_JS(int, resource_wanted, (const char* path, int* size, int now),
      { return Module.pxWeb.resourceWanted(path, size, now); });
EM_JS(void, resources_in_background, (), { Module.pxWeb.resourcesInBackground(); });

namespace px {

bool resource_on_its_way(const std::string& file, Size& picture, bool needed_now) {
  // Zeroed first, so a size the script leaves unwritten reads as 0 by 0.
  int size[2] = {0, 0};
  if (!resource_wanted(file.c_str(), size, needed_now ? 1 : 0)) return false;
  picture = {static_cast<float>(size[0]), static_cast<float>(size[1])};
  return true;
}

void fetch_resources_in_background() {
  resources_in_background();
}

bool OnDemandMetrics::image_size(const std::string& file, Size& out) {
  if (files_.image_size(file, out)) return true;
  Size listed;
  // A listed file without a positive size fails here, leaving out untouched.
  if (!resource_on_its_way(file, listed, true) || listed.w <= 0 || listed.h <= 0) return false;
  out = listed;
  return true;
}

}  // namespace px
