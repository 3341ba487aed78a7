/*
 * Sizes a picture from its first 4 KiB and goes further only when those bytes do not settle it. A
 * path passes through read_file_head to read_picture_header; if a full head gives no answer,
 * read_picture_file supplies the entire file for a second try. Failures along the way come back as
 * nullopt.
 */
#include "platform/backends/sdl/image_header.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/picture_header.h"

namespace px {

namespace {

// Enough for the segments encoders write before a JPEG's frame header.
constexpr size_t kHeadBytes = 4u << 10;

}  // namespace

std::optional<std::string> read_file_head(const std::string& file, size_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(limit, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(limit));
  if (in.bad()) return std::nullopt;
  // A file shorter than the limit sets the stream's eof and fail bits but not bad, so it gets here
  // and is cut to the bytes that arrived.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

std::optional<std::string> read_picture_file(const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxPictureFileBytes) return std::nullopt;
  return read_file_head(file, static_cast<size_t>(size));
}

std::optional<Size> read_image_header(const std::string& file) {
  auto bytes = read_file_head(file, kHeadBytes);
  if (!bytes) return std::nullopt;
  auto header = read_picture_header(*bytes);
  // A JPEG may hold long segments (a thumbnail, colour profiles) before its frame.
  if (!header && bytes->size() == kHeadBytes) {
    bytes = read_picture_file(file);
    if (bytes) header = read_picture_header(*bytes);
  }
  if (!header || !within_picture_bounds(*header)) return std::nullopt;
  return Size{static_cast<float>(header->width), static_cast<float>(header->height)};
}

}  // namespace px
