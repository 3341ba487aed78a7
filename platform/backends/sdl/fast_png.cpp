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

void put_u32(std::vector<unsigned char>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void put_chunk(std::vector<unsigned char>& out, std::string_view type, const unsigned char* data,
               size_t size) {
  put_u32(out, static_cast<uint32_t>(size));
  const size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  if (size > 0) out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(size + type.size()));
  put_u32(out, static_cast<uint32_t>(crc));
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

bool deflate_fast(const std::vector<unsigned char>& raw, std::vector<unsigned char>& packed) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  packed.resize(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) !=
      Z_OK)
    return false;
  packed.resize(size);
  return true;
}

bool write_all(const std::string& file, const std::vector<unsigned char>& bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  if (!out) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size()) return false;
  return std::fclose(out.release()) == 0;
}

}  // namespace

bool write_fast_png(SDL_Surface* surface, const std::string& file) {
  if (!surface) return false;
  // RGBA in memory order whatever the machine's byte order, as IMG_SavePNG stores it.
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgba(
      SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  if (!rgba) return false;
  std::vector<unsigned char> packed;
  if (!deflate_fast(scanlines(*rgba), packed)) return false;

  std::vector<unsigned char> png(kSignature.begin(), kSignature.end());
  std::vector<unsigned char> header;
  put_u32(header, static_cast<uint32_t>(rgba->w));
  put_u32(header, static_cast<uint32_t>(rgba->h));
  // Depth, colour type, then compression, filter and interlace methods, all 0.
  header.insert(header.end(), {kBitDepth, kColourRgba, 0, 0, 0});
  put_chunk(png, "IHDR", header.data(), header.size());
  put_chunk(png, "IDAT", packed.data(), packed.size());
  put_chunk(png, "IEND", nullptr, 0);
  return write_all(file, png);
}

}  // namespace px
