#include "shell/read_aloud.h"

#include "shell/settings_file.h"

namespace pondrix {
namespace {

constexpr std::string_view kOldOn = "on\n";

}  // namespace

bool read_aloud_on(const px::Files& files) {
  // Anything but the exact mark, a damaged value included, is the default: off.
  if (const auto stored = stored_setting(files, kReadAloudKey)) return *stored == "on";
  const auto old = files.read(px::Root::documents, kReadAloudFile, kOldOn.size() + 1);
  return old && *old == kOldOn;
}

bool set_read_aloud(px::Files& files, bool on) {
  if (!store_setting(files, kReadAloudKey, on ? "on" : "off")) return false;
  files.remove_file(px::Root::documents, kReadAloudFile);
  return true;
}

}  // namespace pondrix
