#include "service/image_header.h"

#include <cstdint>

namespace pondrix::content {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

uint32_t big_endian(std::string_view bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The first chunk of every PNG is IHDR, holding width and height.
std::optional<ImageInfo> read_png(std::string_view bytes) {
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR" || big_endian(bytes, 8, 4) != 13) {
    return std::nullopt;
  }
  ImageInfo info{ImageKind::kPng, big_endian(bytes, 16, 4), big_endian(bytes, 20, 4)};
  if (info.width == 0 || info.height == 0) return std::nullopt;
  return info;
}

// Start-of-frame markers carry the size; the others (DHT C4, JPG C8, DAC CC) do not.
bool is_start_of_frame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the first start of frame.
std::optional<ImageInfo> read_jpeg(std::string_view bytes) {
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (static_cast<uint8_t>(bytes[at]) != 0xFF) return std::nullopt;
    const uint8_t marker = static_cast<uint8_t>(bytes[at + 1]);
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the data
    const uint32_t length = big_endian(bytes, at + 2, 2);
    if (length < 2) return std::nullopt;
    if (is_start_of_frame(marker)) {
      if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
      ImageInfo info{ImageKind::kJpeg, big_endian(bytes, at + 7, 2), big_endian(bytes, at + 5, 2)};
      if (info.width == 0 || info.height == 0) return std::nullopt;
      return info;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImageInfo> read_image_header(std::string_view bytes) {
  if (bytes.starts_with(kPngSignature)) return read_png(bytes);
  if (bytes.size() >= 3 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
      static_cast<uint8_t>(bytes[1]) == 0xD8 && static_cast<uint8_t>(bytes[2]) == 0xFF) {
    return read_jpeg(bytes);
  }
  return std::nullopt;
}

const char* image_kind_name(ImageKind kind) {
  return kind == ImageKind::kPng ? "PNG" : "JPEG";
}

}  // namespace pondrix::content
