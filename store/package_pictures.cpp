#include "store/package_pictures.h"

#include <filesystem>
#include <system_error>

#include "platform/base64.h"
#include "platform/picture_header.h"

namespace pondrix {
namespace {

// Package pictures are tens to hundreds of thousands of characters; anything far
// beyond that is not a picture the screen could show.
constexpr size_t kMaxPictureText = 16u << 20;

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

std::optional<std::string> decode_package_picture(const std::string& text) {
  if (text.size() > kMaxPictureText) return std::nullopt;
  std::optional<std::string> bytes = px::decode_base64(text);
  if (!bytes) return std::nullopt;
  const auto header = px::read_picture_header(*bytes);
  if (header && !px::within_picture_bounds(*header)) return std::nullopt;
  return bytes;
}

bool write_package_picture(px::Files& files, int n, std::string_view png) {
  const std::string name = package_picture_name(n);
  if (holds_exactly(files, name, png)) return true;
  // The pictures are made again from the database on every listing, and one that a
  // crash left short fails the check above: no need to wait for the disk.
  return files.write_atomic(px::Root::documents, name, png, px::WriteSync::replaceable);
}

}  // namespace pondrix
