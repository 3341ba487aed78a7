/*
 * Builds complete PNG files in memory from paletted or RGBA pixels. Both entry points prepare a
 * header and filter-prefixed rows, then hand them to one assembler that compresses the rows and
 * writes the chunks in order. The palette route first drops unused entries and renumbers the
 * pixels to match, so the colour table, the alpha table and the indices have to be built from the
 * same order.
 */
#include "tools/picture_encoding/png_file.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace resgen {

namespace {

constexpr int kTightest = 12;  // libdeflate's slowest, smallest level
constexpr std::uint8_t kPaletteColour = 3;
constexpr std::uint8_t kTruecolourAlpha = 6;
constexpr std::uint8_t kNoFilter = 0;

// PNG integers are big-endian, so the highest byte goes first: 768 becomes 00 00 03 00.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data but not the
// length.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               const std::vector<std::uint8_t>& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written, so that the checksum starts at the type.
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

std::vector<std::uint8_t> header(int width, int height, std::uint8_t colour_type) {
  std::vector<std::uint8_t> ihdr;
  put_u32(ihdr, static_cast<std::uint32_t>(width));
  put_u32(ihdr, static_cast<std::uint32_t>(height));
  // Bit depth 8, then deflate, the one filter method and no interlacing.
  ihdr.insert(ihdr.end(), {8, colour_type, 0, 0, 0});
  return ihdr;
}

// Lets unique_ptr release the compressor on every way out, exceptions included.
struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& raw) {
  const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      libdeflate_alloc_compressor(kTightest));
  if (!compressor) throw std::runtime_error("libdeflate: out of memory");
  // The bound is the worst case for this input size, so the compressed stream fits; the resize
  // then trims the buffer to the bytes really written.
  std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
  out.resize(
      libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), out.data(), out.size()));
  return out;
}

// Each row behind its filter byte.
std::vector<std::uint8_t> scanlines(const std::uint8_t* pixels, int height, std::size_t row_bytes) {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(height) * (row_bytes + 1));
  for (int y = 0; y < height; ++y) {
    // PNG expects a filter byte before every row, even when no filter is used, hence row_bytes + 1
    // in the reserve.
    raw.push_back(kNoFilter);
    const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * row_bytes;
    raw.insert(raw.end(), row, row + row_bytes);
  }
  return raw;
}

std::vector<std::uint8_t> file(const std::vector<std::uint8_t>& ihdr,
                               const std::vector<std::uint8_t>& plte,
                               const std::vector<std::uint8_t>& trns,
                               const std::vector<std::uint8_t>& raw) {
  // The fixed PNG signature. After it the format wants IHDR first, PLTE before tRNS, both before
  // IDAT, and IEND last.
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  put_chunk(out, "IHDR", ihdr);
  if (!plte.empty()) put_chunk(out, "PLTE", plte);
  if (!trns.empty()) put_chunk(out, "tRNS", trns);
  put_chunk(out, "IDAT", deflated(raw));
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace

std::vector<std::uint8_t> palette_png(const PalettedImage& image) {
  // Used entries keep their order, the translucent ones first so that the table of their
  // alpha stays short.
  const std::size_t entries = image.palette.size() / 4;
  std::vector<bool> used(entries, false);
  // The checked access throws std::out_of_range when a pixel names an entry beyond the palette.
  for (std::uint8_t v : image.indices) used.at(v) = true;
  std::vector<std::size_t> order;
  // The first pass takes entries with alpha below 255, the second the opaque ones. With alphas
  // 255, 0, 255, 128, all used, the order is 1, 3, 0, 2.
  for (int opaque = 0; opaque < 2; ++opaque) {
    for (std::size_t e = 0; e < entries; ++e) {
      if (used[e] && (image.palette[e * 4 + 3] == 255) == (opaque == 1)) order.push_back(e);
    }
  }
  // Maps old entry numbers to new ones; in that example 0, 1, 2, 3 become 2, 0, 3, 1. Unused
  // entries keep 0, which no pixel looks up.
  std::array<std::uint8_t, 256> renumbered{};
  std::vector<std::uint8_t> plte, trns;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::uint8_t* rgba = &image.palette[order[k] * 4];
    renumbered[order[k]] = static_cast<std::uint8_t>(k);
    plte.insert(plte.end(), rgba, rgba + 3);
    // Translucent entries come first, so position k in this table belongs to colour k; entries
    // past its end count as opaque in PNG.
    if (rgba[3] != 255) trns.push_back(rgba[3]);
  }
  std::vector<std::uint8_t> indices(image.indices.size());
  std::transform(image.indices.begin(), image.indices.end(), indices.begin(),
                 [&](std::uint8_t v) { return renumbered[v]; });
  return file(header(image.width, image.height, kPaletteColour), plte, trns,
              scanlines(indices.data(), image.height, static_cast<std::size_t>(image.width)));
}

// Alpha travels with the pixels here, so both tables stay empty and their chunks are left out.
std::vector<std::uint8_t> truecolour_png(const RgbaImage& image) {
  return file(
      header(image.width, image.height, kTruecolourAlpha), {}, {},
      scanlines(image.pixels.data(), image.height, static_cast<std::size_t>(image.width) * 4));
}

}  // namespace resgen
