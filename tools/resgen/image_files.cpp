// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

#include <memory>
#include <stdexcept>

#include "tools/resgen/canvas.h"

namespace resgen {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Creates missing parent folders and empties a file that already exists. It throws rather than
// return null, so callers can use the handle unchecked.
FilePtr open_for_writing(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  FilePtr f(std::fopen(file.c_str(), "wb"));
  if (!f) throw std::runtime_error("cannot write " + file.string());
  return f;
}

// libpng is C: an exception must not unwind through it, and a failed write is fatal anyway.
[[noreturn]] void png_failed(png_structp, png_const_charp message) {
  std::fprintf(stderr, "libpng: %s\n", message);
  std::abort();
}

// libpng delivers the encoded file in pieces; the io pointer is the vector given to PngWriter's
// constructor.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Nothing is buffered here, but passing null instead would select libpng's default flush, which
// takes the io pointer for a FILE.
void flush_nothing(png_structp) {}

// Owns the two libpng structs for one image. For a paletted image call set_palette before write,
// since write sends the header chunks; call write once. The output vector must outlive that call.
class PngWriter {
 public:
  explicit PngWriter(std::vector<std::uint8_t>* out)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, nullptr)),
        info_(png_create_info_struct(png_)) {
    png_set_write_fn(png_, out, append_bytes, flush_nothing);
    png_set_compression_level(png_, 9);
  }
  ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  void write(int width, int height, int colour_type, const std::uint8_t* rows, int row_bytes) {
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png_, info_);
    for (int y = 0; y < height; ++y) {
      png_write_row(png_, rows + static_cast<std::ptrdiff_t>(y) * row_bytes);
    }
    png_write_end(png_, nullptr);
  }

  // Splits RGBA quadruples into the separate colour and alpha tables libpng wants. The alpha table
  // is left out when every entry is opaque.
  void set_palette(const std::vector<std::uint8_t>& rgba) {
    const int n = static_cast<int>(rgba.size() / 4);
    std::vector<png_color> colours(static_cast<std::size_t>(n));
    std::vector<png_byte> alpha(static_cast<std::size_t>(n));
    bool translucent = false;
    for (int i = 0; i < n; ++i) {
      colours[i] = {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]};
      alpha[i] = rgba[i * 4 + 3];
      translucent = translucent || alpha[i] != 255;
    }
    png_set_PLTE(png_, info_, colours.data(), n);
    if (translucent) png_set_tRNS(png_, info_, alpha.data(), n, nullptr);
  }

 private:
  // Must stay declared before info_: members are initialised in this order, and info_ is created
  // from png_.
  png_structp png_;
  png_infop info_;
};

}  // namespace

// Layout faults are reported and counted first, but the picture is still encoded. Truecolour rows
// take four bytes a pixel, paletted rows one index byte.
std::vector<std::uint8_t> encode_png(const Canvas& canvas, PngKind kind) {
  check_layout(canvas.layout());
  const RgbaImage image = canvas.pixels();
  std::vector<std::uint8_t> out;
  PngWriter writer(&out);
  if (kind == PngKind::Truecolour) {
    writer.write(image.width, image.height, PNG_COLOR_TYPE_RGB_ALPHA, image.pixels.data(),
                 image.width * 4);
    return out;
  }
  const PalettedImage paletted = quantize(image);
  writer.set_palette(paletted.palette);
  writer.write(image.width, image.height, PNG_COLOR_TYPE_PALETTE, paletted.indices.data(),
               image.width);
  return out;
}

void write_png(const Canvas& canvas, const std::filesystem::path& file, PngKind kind) {
  const std::vector<std::uint8_t> bytes = encode_png(canvas, kind);
  write_bytes(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Writes the bytes unchanged; an empty view leaves an empty file. A short write throws.
void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
  FilePtr f = open_for_writing(file);
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

void write_jpeg(const Canvas& canvas, const std::filesystem::path& file, int quality) {
  check_layout(canvas.layout());
  const RgbaImage image = canvas.pixels();
  // JPEG has no alpha: lay the picture on white, as the screens would show it.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  // i moves four bytes a pixel and o three. The blend expects colours not yet multiplied by alpha:
  // black at alpha 128 gives 255 * 127 / 255 = 127.
  for (std::size_t i = 0, o = 0; i < image.pixels.size(); i += 4) {
    const unsigned a = image.pixels[i + 3];
    for (int c = 0; c < 3; ++c) {
      rgb[o++] = static_cast<std::uint8_t>((image.pixels[i + c] * a + 255 * (255 - a)) / 255);
    }
  }
  FilePtr f = open_for_writing(file);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // Set before jpeg_create_compress, which may already report errors through it. The standard
  // handler ends the program on a fatal error.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f.get());
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, and resets the quality tables, so jpeg_set_quality has
  // to follow it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.optimize_coding = TRUE;
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline itself.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &rgb[static_cast<std::size_t>(info.next_scanline) * image.width * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Pushes the last buffered bytes into the file, so it must run before f closes at the end of the
  // function.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
}

}  // namespace resgen
