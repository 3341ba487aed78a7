/*
 * Records canvas calls in the order they arrive, and measures pictures and text without drawing
 * anything. FileMetrics loads a file and tries it as PNG, then as JPEG, reading the size from the
 * header. The writers at the end produce files those same parsers accept, building the PNG from
 * checksummed chunks around an uncompressed zlib stream.
 */
#include "tests/support/recording_canvas.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace px::test {

void RecordingCanvas::draw_image(const std::string& file, const Box& dest, float alpha) {
  calls_.push_back({CanvasCall::Kind::image, file, "", dest, alpha, {}});
  draw_calls_++;
}

void RecordingCanvas::fill_rect(const Box& dest, Color color, float alpha) {
  calls_.push_back({CanvasCall::Kind::rect, "", "", dest, alpha, color});
  draw_calls_++;
}

// The two scale factors are dropped, so a test can't see them in the recorded call.
void RecordingCanvas::draw_text(const TextStyle& style, const std::string& text, const Box& box,
                                float, float, float alpha) {
  calls_.push_back({CanvasCall::Kind::text, "", text, box, alpha, style.color});
  draw_calls_++;
}

// Clips go into the call list but leave draw_calls_ alone, so that count covers images, rectangles
// and text only.
void RecordingCanvas::push_clip(const Box& box) {
  calls_.push_back({CanvasCall::Kind::push_clip, "", "", box, 1, {}});
}

void RecordingCanvas::pop_clip() {
  calls_.push_back({CanvasCall::Kind::pop_clip, "", "", {}, 1, {}});
}

std::vector<std::string> RecordingCanvas::images() const {
  std::vector<std::string> files;
  for (const auto& c : calls_)
    if (c.kind == CanvasCall::Kind::image) files.push_back(c.file);
  return files;
}

// Returns the first match in drawing order. The pointer leads into calls_, so the next recorded
// call or clear() may invalidate it.
const CanvasCall* RecordingCanvas::find_image(const std::string& suffix) const {
  for (const auto& c : calls_)
    if (c.kind == CanvasCall::Kind::image && c.file.size() >= suffix.size() &&
        c.file.compare(c.file.size() - suffix.size(), suffix.size(), suffix) == 0)
      return &c;
  return nullptr;
}

void RecordingCanvas::clear() {
  calls_.clear();
  draw_calls_ = 0;
}

namespace {

uint32_t big_endian(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; i++) v = (v << 8) | p[i];
  return v;
}

// IHDR must be the first chunk: its type lies at byte 12, its width at 16 and its height at 20,
// both big-endian.
bool png_size(const std::string& head, Size& out) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (head.size() < 24 || head.compare(0, 8, reinterpret_cast<const char*>(kSignature), 8) != 0 ||
      head.compare(12, 4, "IHDR") != 0)
    return false;
  auto* p = reinterpret_cast<const unsigned char*>(head.data());
  out = {static_cast<float>(big_endian(p + 16, 4)), static_cast<float>(big_endian(p + 20, 4))};
  return true;
}

// Steps from segment to segment until a frame header gives the size. In a file from
// write_jpeg_header() the first segment starts at 2 with length 16, so the next is at 2 + 2 + 16 =
// 20, with the height at 25 and the width at 27.
bool jpeg_size(const std::string& data, Size& out) {
  auto* p = reinterpret_cast<const unsigned char*>(data.data());
  if (data.size() < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 9 < data.size()) {
    if (p[i] != 0xFF) return false;
    unsigned char marker = p[i + 1];
    size_t length = big_endian(p + i + 2, 2);
    // C4, C8 and CC fall inside the range of frame markers but don't start a frame, so their bytes
    // must not be read as a size.
    bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      out = {static_cast<float>(big_endian(p + i + 7, 2)),
             static_cast<float>(big_endian(p + i + 5, 2))};
      return true;
    }
    // The stored length counts its own two bytes but not the two marker bytes.
    i += 2 + length;
  }
  return false;
}

}  // namespace

// `out` is written only when one of the parsers succeeds.
bool FileMetrics::image_size(const std::string& file, Size& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return png_size(data, out) || jpeg_size(data, out);
}

// At size 20, 30 bytes measure 300 by 25; wrapped at 120 they take ceil(2.5) = 3 lines and measure
// 120 by 75. Bytes are counted, so a non-ASCII UTF-8 character is wider than an ASCII one.
Size FileMetrics::measure_text(const TextStyle& style, const std::string& text) {
  float width = 0.5f * style.size * static_cast<float>(text.size());
  float line = 1.25f * style.size;
  if (style.mode != TextMode::wrapped || style.wrap_width <= 0 || width <= style.wrap_width)
    return {width, line};
  return {style.wrap_width, line * std::ceil(width / style.wrap_width)};
}

namespace {

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, which applies the
    // polynomial only when that bit is set.
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put_be(std::string& s, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put_chunk(std::string& png, const char* type, const std::string& body) {
  // The length covers the body alone, whereas the checksum also covers the four type bytes.
  put_be(png, static_cast<uint32_t>(body.size()), 4);
  std::string typed = std::string(type, 4) + body;
  png += typed;
  put_be(png, crc32(typed), 4);
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string zlib_stored(const std::string& raw) {
  std::string z = "\x78\x01";
  size_t pos = 0;
  // A stored block holds at most 65535 bytes, so 70000 bytes become blocks of 65535 and 4465. The
  // loop runs once even for empty input, because the stream needs a final block.
  do {
    size_t n = std::min<size_t>(raw.size() - pos, 65535);
    bool last = pos + n == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    // The length is followed by its complement, which decoders check.
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes closes the stream, high byte first.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put_be(z, (b << 16) | a, 4);
  return z;
}

void write_bytes(const std::string& file, const std::string& bytes) {
  std::filesystem::path p(file);
  // A bare file name has an empty parent path, for which there is no folder to create.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

void write_png(const std::string& file, uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put_be(header, width, 4);
  put_be(header, height, 4);
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit greyscale
  put_chunk(png, "IHDR", header);
  std::string raw;
  // Each row is a filter byte plus one byte per pixel, so a 3 by 2 picture has 8 raw bytes.
  for (uint32_t y = 0; y < height; y++) {
    raw += '\0';  // no filter
    raw.append(width, '\x80');
  }
  put_chunk(png, "IDAT", zlib_stored(raw));
  put_chunk(png, "IEND", "");
  write_bytes(file, png);
}

void write_jpeg_header(const std::string& file, uint16_t width, uint16_t height) {
  std::string jpg("\xFF\xD8", 2);
  jpg += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  jpg += std::string("\xFF\xC0\x00\x0B\x08", 5);
  // A JPEG frame header stores the height before the width.
  put_be(jpg, height, 2);
  put_be(jpg, width, 2);
  jpg += std::string("\x01\x01\x11\x00", 4);
  jpg += std::string("\xFF\xD9", 2);
  write_bytes(file, jpg);
}

}  // namespace px::test
