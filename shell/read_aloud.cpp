#include "shell/read_aloud.h"

namespace pondrix {
namespace {

constexpr std::string_view kOn = "on\n";

}  // namespace

bool read_aloud_on(const px::Files& files) {
  // Anything but the exact mark, a damaged file included, is the default: off.
  const auto stored = files.read(px::Root::documents, kReadAloudFile, kOn.size() + 1);
  return stored && *stored == kOn;
}

bool set_read_aloud(px::Files& files, bool on) {
  return files.write_atomic(px::Root::documents, kReadAloudFile, on ? kOn : "off\n");
}

}  // namespace pondrix
