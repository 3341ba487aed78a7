#include "platform/backends/sdl/fast_png.h"

#include <SDL.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace px {

namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr unsigned char kBitDepth = 8;
constexpr unsigned char kColourRgba = 6;
constexpr unsigned char kFilterNone = 0;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool put(std::FILE* out, const unsigned char* data, size_t size) {
  return size == 0 || std::fwrite(data, 1, size, out) == size;
}

bool put_u32(std::FILE* out, uint32_t v) {
  const std::array<unsigned char, 4> bytes = {
      static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
      static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  return put(out, bytes.data(), bytes.size());
}

// One chunk, written straight to the file: length, type, data, and the CRC of type and
// data. A shot's IDAT is megabytes: it is not copied again on the way.
bool put_chunk(std::FILE* out, std::string_view type, const unsigned char* data, size_t size) {
  const auto* type_bytes = reinterpret_cast<const unsigned char*>(type.data());
  uLong crc = crc32(0L, type_bytes, static_cast<uInt>(type.size()));
  if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
  return put_u32(out, static_cast<uint32_t>(size)) && put(out, type_bytes, type.size()) &&
         put(out, data, size) && put_u32(out, static_cast<uint32_t>(crc));
}

// The rows as PNG scanlines: a filter byte, then the RGBA bytes of the row.
std::vector<unsigned char> scanlines(const SDL_Surface& rgba) {
  const size_t row_bytes = static_cast<size_t>(rgba.w) * 4;
  std::vector<unsigned char> raw;
  raw.reserve((row_bytes + 1) * static_cast<size_t>(rgba.h));
  for (int y = 0; y < rgba.h; ++y) {
    const auto* row = static_cast<const unsigned char*>(rgba.pixels) + y * rgba.pitch;
    raw.push_back(kFilterNone);
    raw.insert(raw.end(), row, row + row_bytes);
  }
  return raw;
}

bool deflate_fast(const std::vector<unsigned char>& raw, std::vector<unsigned char>& packed,
                  PngPacking packing) {
  const int level = packing == PngPacking::stored ? Z_NO_COMPRESSION : Z_BEST_SPEED;
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  packed.resize(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK)
    return false;
  packed.resize(size);
  return true;
}

}  // namespace

bool write_fast_png(SDL_Surface* surface, const std::string& file, PngPacking packing) {
  if (!surface) return false;
  // RGBA in memory order whatever the machine's byte order, as IMG_SavePNG stores it.
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgba(
      SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  if (!rgba) return false;
  std::vector<unsigned char> packed;
  if (!deflate_fast(scanlines(*rgba), packed, packing)) return false;

  std::array<unsigned char, 13> header{};
  const auto w = static_cast<uint32_t>(rgba->w), h = static_cast<uint32_t>(rgba->h);
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<unsigned char>(w >> (24 - 8 * i));
    header[4 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
  }
  // Depth and colour type; compression, filter and interlace methods stay 0.
  header[8] = kBitDepth;
  header[9] = kColourRgba;
  File out(std::fopen(file.c_str(), "wb"), std::fclose);
  if (!out) return false;
  const bool written = put(out.get(), kSignature.data(), kSignature.size()) &&
                       put_chunk(out.get(), "IHDR", header.data(), header.size()) &&
                       put_chunk(out.get(), "IDAT", packed.data(), packed.size()) &&
                       put_chunk(out.get(), "IEND", nullptr, 0);
  return std::fclose(out.release()) == 0 && written;
}

}  // namespace px
