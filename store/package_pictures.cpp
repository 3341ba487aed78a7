#include "store/package_pictures.h"

#include <filesystem>
#include <system_error>

namespace pondrix {
namespace {

bool holds_exactly(const px::Files& files, const std::string& name, std::string_view bytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(files.path(px::Root::documents, name), ec);
  if (ec || size != bytes.size()) return false;
  const auto current = files.read(px::Root::documents, name, bytes.size());
  return current && *current == bytes;
}

}  // namespace

std::string package_picture_name(int n) {
  return "block" + std::to_string(n) + ".png";
}

bool write_package_picture(px::Files& files, int n, std::string_view png) {
  const std::string name = package_picture_name(n);
  if (holds_exactly(files, name, png)) return true;
  // The pictures are made again from the database on every listing, and one that a
  // crash left short fails the check above: no need to wait for the disk.
  return files.write_atomic(px::Root::documents, name, png, px::WriteSync::replaceable);
}

}  // namespace pondrix
