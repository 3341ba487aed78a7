#include "platform/picture_header.h"

namespace px {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

uint32_t big_endian(std::string_view bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

uint8_t byte_at(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

// The first chunk of every PNG is IHDR (13 bytes of data), holding width and height,
// each at most 2^31 - 1.
std::optional<PictureHeader> read_png(std::string_view bytes) {
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR" || big_endian(bytes, 8, 4) != 13) {
    return std::nullopt;
  }
  PictureHeader header{PictureKind::png, big_endian(bytes, 16, 4), big_endian(bytes, 20, 4)};
  if (header.width == 0 || header.height == 0) return std::nullopt;
  if (header.width > 0x7FFFFFFFu || header.height > 0x7FFFFFFFu) return std::nullopt;
  return header;
}

// Start-of-frame markers carry the size; the others in C0..CF (DHT C4, JPG C8, DAC CC)
// do not.
bool is_start_of_frame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM, restarts, SOI.
bool stands_alone(uint8_t marker) {
  return marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7);
}

// Walks the marker segments up to the first start of frame.
std::optional<PictureHeader> read_jpeg(std::string_view bytes) {
  size_t at = 2;
  while (at + 2 <= bytes.size()) {
    if (byte_at(bytes, at) != 0xFF) return std::nullopt;
    const uint8_t marker = byte_at(bytes, at + 1);
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (stands_alone(marker)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the data
    if (at + 4 > bytes.size()) return std::nullopt;
    const uint32_t length = big_endian(bytes, at + 2, 2);
    if (length < 2) return std::nullopt;
    if (is_start_of_frame(marker)) {
      if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
      PictureHeader header{PictureKind::jpeg, big_endian(bytes, at + 7, 2),
                           big_endian(bytes, at + 5, 2)};
      if (header.width == 0 || header.height == 0) return std::nullopt;
      return header;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

bool starts_as_jpeg(std::string_view bytes) {
  return bytes.size() >= 3 && byte_at(bytes, 0) == 0xFF && byte_at(bytes, 1) == 0xD8 &&
         byte_at(bytes, 2) == 0xFF;
}

// Entropy-coded data from `at` on: a 0xFF in it is followed by a stuffed 0x00, a
// restart marker or fill bytes. Returns where the next marker begins, or npos.
size_t skip_scan_data(std::string_view bytes, size_t at) {
  while (at + 1 < bytes.size()) {
    if (byte_at(bytes, at) != 0xFF) {
      ++at;
      continue;
    }
    const uint8_t next = byte_at(bytes, at + 1);
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
      at += 2;
    } else if (next == 0xFF) {
      ++at;
    } else {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<PictureHeader> read_picture_header(std::string_view bytes) {
  if (bytes.starts_with(kPngSignature)) return read_png(bytes);
  if (starts_as_jpeg(bytes)) return read_jpeg(bytes);
  return std::nullopt;
}

bool within_picture_bounds(const PictureHeader& header) {
  return header.width <= kMaxPictureSide && header.height <= kMaxPictureSide &&
         uint64_t{header.width} * header.height <= kMaxPicturePixels;
}

bool jpeg_data_complete(std::string_view bytes) {
  if (!starts_as_jpeg(bytes)) return false;
  size_t at = 2;
  while (at + 2 <= bytes.size()) {
    if (byte_at(bytes, at) != 0xFF) return false;
    const uint8_t marker = byte_at(bytes, at + 1);
    if (marker == 0xD9) return true;
    if (marker == 0xFF) {
      ++at;
    } else if (stands_alone(marker)) {
      at += 2;
    } else {
      if (at + 4 > bytes.size()) return false;
      const uint32_t length = big_endian(bytes, at + 2, 2);
      if (length < 2) return false;
      at += 2 + length;
      // Each scan header is followed by its entropy-coded data, up to the next marker.
      if (marker == 0xDA) {
        at = skip_scan_data(bytes, at);
        if (at == std::string_view::npos) return false;
      }
    }
  }
  return false;
}

const char* picture_kind_name(PictureKind kind) {
  return kind == PictureKind::png ? "PNG" : "JPEG";
}

}  // namespace px
