#include "platform/backends/sdl/image_header.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace px {

namespace {

uint32_t big_endian(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; i++) v = (v << 8) | p[i];
  return v;
}

std::optional<Size> png_size(std::ifstream& in) {
  // Signature (8), IHDR length (4) and type (4), then width and height.
  std::array<unsigned char, 24> head{};
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (std::memcmp(head.data(), kSignature, 8) != 0 || std::memcmp(head.data() + 12, "IHDR", 4))
    return std::nullopt;
  uint32_t w = big_endian(head.data() + 16, 4), h = big_endian(head.data() + 20, 4);
  if (w == 0 || h == 0 || w > (1u << 24) || h > (1u << 24)) return std::nullopt;
  return Size{static_cast<float>(w), static_cast<float>(h)};
}

bool is_start_of_frame(unsigned char marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<Size> jpeg_size(std::ifstream& in) {
  in.seekg(2);  // past SOI
  // Walk the marker segments up to the frame header; a bounded count keeps a
  // malformed file from looping.
  for (int segments = 0; segments < 1000; segments++) {
    unsigned char mark[2];
    if (!in.read(reinterpret_cast<char*>(mark), 2) || mark[0] != 0xFF) return std::nullopt;
    while (mark[1] == 0xFF)  // fill bytes
      if (!in.read(reinterpret_cast<char*>(mark + 1), 1)) return std::nullopt;
    if (mark[1] == 0xD8 || (mark[1] >= 0xD0 && mark[1] <= 0xD7) || mark[1] == 0x01) continue;
    if (mark[1] == 0xD9 || mark[1] == 0xDA) return std::nullopt;  // no frame before the scan
    unsigned char len[2];
    if (!in.read(reinterpret_cast<char*>(len), 2)) return std::nullopt;
    uint32_t length = big_endian(len, 2);
    if (length < 2) return std::nullopt;
    if (is_start_of_frame(mark[1])) {
      unsigned char frame[5];  // precision, height, width
      if (length < 7 || !in.read(reinterpret_cast<char*>(frame), 5)) return std::nullopt;
      uint32_t h = big_endian(frame + 1, 2), w = big_endian(frame + 3, 2);
      if (w == 0 || h == 0) return std::nullopt;
      return Size{static_cast<float>(w), static_cast<float>(h)};
    }
    in.seekg(length - 2, std::ios::cur);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Size> read_image_header(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char magic[2];
  if (!in || !in.read(reinterpret_cast<char*>(magic), 2)) return std::nullopt;
  if (magic[0] == 0x89 && magic[1] == 'P') return png_size(in);
  if (magic[0] == 0xFF && magic[1] == 0xD8) return jpeg_size(in);
  return std::nullopt;
}

}  // namespace px
