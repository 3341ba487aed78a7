// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "tools/resgen/canvas.h"

namespace resgen {

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr open_for_writing(const std::filesystem::path& file) {
  // fopen does not create folders, so the missing ones are made first.
  std::filesystem::create_directories(file.parent_path());
  FilePtr f(std::fopen(file.c_str(), "wb"));
  if (!f) throw std::runtime_error("cannot write " + file.string());
  return f;
}

std::vector<std::uint8_t> jpeg_bytes(const std::vector<std::uint8_t>& rgb, int width, int height,
                                     int quality, bool progressive) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // With a null buffer libjpeg allocates the memory itself and may replace it as the output grows.
  // The pointer and size are final only after jpeg_finish_compress, and the caller must free the
  // buffer.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they also reset the quality and
  // scan settings, so those follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.optimize_coding = TRUE;
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Rows are packed at width * 3 bytes without padding. The cast makes the product size_t, and
    // libjpeg merely reads the row despite its non-const parameter. Writing it advances
    // next_scanline, which ends the loop.
    auto* row =
        const_cast<JSAMPLE*>(&rgb[static_cast<std::size_t>(info.next_scanline) * width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Canvas& canvas, const PngEncoding& encoding) {
  check_layout(canvas.layout());
  EncodedPng png = encode_png(canvas.pixels(), encoding);
  const ErrorBound& bound = encoding.loss;
  // The largest change anywhere and the largest on flat areas have separate limits, and passing
  // either one rejects the picture.
  if (png.change.largest > bound.textured || png.change.largest_flat > bound.flat) {
    throw std::runtime_error(canvas.layout().name() + " strays " +
                             std::to_string(png.change.largest) + " steps, " +
                             std::to_string(png.change.largest_flat) + " on an even wash");
  }
  return std::move(png.bytes);
}

void write_png(const Canvas& canvas, const std::filesystem::path& file,
               const PngEncoding& encoding) {
  // Encoding comes before the file is opened, so a rejected picture leaves an existing file
  // untouched.
  const std::vector<std::uint8_t> bytes = encode_png(canvas, encoding);
  write_bytes(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
  FilePtr f = open_for_writing(file);
  // Empty input writes 0 of 0 bytes and passes, giving an empty file.
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

void write_jpeg(const Canvas& canvas, const std::filesystem::path& file, int quality) {
  check_layout(canvas.layout());
  const RgbaImage image = canvas.pixels();
  // JPEG has no alpha: lay the picture on white, as the screens would show it.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  for (std::size_t i = 0, o = 0; i < image.pixels.size(); i += 4) {
    const unsigned a = image.pixels[i + 3];
    for (int c = 0; c < 3; ++c) {
      // Blends straight alpha over white, rounding down: value 100 at alpha 128 gives (12800 +
      // 32385) / 255 = 177, and alpha 0 gives 255.
      rgb[o++] = static_cast<std::uint8_t>((image.pixels[i + c] * a + 255 * (255 - a)) / 255);
    }
  }
  // Successive scans keep the same coefficients, so the same pixels: the smaller file wins
  // (on a full page the scans are smaller, on a thin strip the single one).
  std::vector<std::uint8_t> bytes = jpeg_bytes(rgb, image.width, image.height, quality, false);
  std::vector<std::uint8_t> progressive = jpeg_bytes(rgb, image.width, image.height, quality, true);
  // On a tie the single-scan file stays.
  if (progressive.size() < bytes.size()) bytes = std::move(progressive);
  write_bytes(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace resgen
