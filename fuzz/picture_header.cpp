// Any bytes as a picture file: its header as the app and the authoring tool read it.
// What is read must be what the bytes say (a PNG's IHDR fields, a JPEG's frame header), a
// size is never 0, and the reader looks only at a prefix: bytes added at the end, or
// a longer file that starts with a prefix that already had a header, never change it.
// The same holds for a JPEG found complete.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/picture_header.h"

namespace {

uint32_t big_endian(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

uint32_t big_endian16(std::string_view bytes, size_t at) {
  return (uint32_t{static_cast<uint8_t>(bytes[at])} << 8) | static_cast<uint8_t>(bytes[at + 1]);
}

// Somewhere in the bytes a start-of-frame marker states this height and width.
bool has_frame_of(std::string_view bytes, const px::PictureHeader& header) {
  for (size_t at = 2; at + 9 <= bytes.size(); ++at) {
    const uint8_t marker = static_cast<uint8_t>(bytes[at + 1]);
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (static_cast<uint8_t>(bytes[at]) == 0xFF && frame &&
        big_endian16(bytes, at + 5) == header.height && big_endian16(bytes, at + 7) == header.width)
      return true;
  }
  return false;
}

bool same(const std::optional<px::PictureHeader>& a, const std::optional<px::PictureHeader>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->kind == b->kind && a->width == b->width && a->height == b->height);
}

void check_header(std::string_view bytes, const px::PictureHeader& header) {
  if (header.width == 0 || header.height == 0) std::abort();
  if (header.kind == px::PictureKind::png) {
    if (!bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.size() < 24) std::abort();
    if (big_endian(bytes, 16) != header.width || big_endian(bytes, 20) != header.height)
      std::abort();
  } else {
    if (!bytes.starts_with("\xFF\xD8\xFF") || !has_frame_of(bytes, header)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto header = px::read_picture_header(bytes);
  if (header) check_header(bytes, *header);
  const bool complete = px::jpeg_data_complete(bytes);
  if (complete && !bytes.starts_with("\xFF\xD8\xFF")) std::abort();

  const std::string longer = std::string(bytes) + std::string("\xFF\xD9\x00\xFF", 4);
  if (header && !same(px::read_picture_header(longer), header)) std::abort();
  if (complete && !px::jpeg_data_complete(longer)) std::abort();

  const std::string_view prefix = bytes.substr(0, size / 2);
  const auto prefix_header = px::read_picture_header(prefix);
  if (prefix_header && !same(prefix_header, header)) std::abort();
  if (px::jpeg_data_complete(prefix) && !complete) std::abort();
  return 0;
}
