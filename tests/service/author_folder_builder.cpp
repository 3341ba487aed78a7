/*
 * Writes complete author folders to disk for the service tests, with pictures made in code. The
 * pictures come in two kinds: bare headers that state a size but hold no image data, and real
 * encoded ones that are cached by size and format. In both kinds the caller's label is embedded as
 * a comment, so pictures of equal size still differ in their bytes. write_author_folder ties the
 * parts together, and a failed encoding or file access throws std::runtime_error.
 */
#include "tests/service/author_folder_builder.h"

#include <SDL_image.h>

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace pondrix::content::test {
namespace {

// Appends the lowest bytes of value, highest first, as PNG and JPEG store numbers: 768 in two
// bytes becomes 03 00. Higher bits that do not fit are dropped.
void put_big_endian(std::string& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied just for set bits, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put_png_chunk(std::string& out, const std::string& type, const std::string& data) {
  put_big_endian(out, static_cast<uint32_t>(data.size()), 4);
  out += type + data;
  // PNG's checksum covers the type and the data, but not the length before them.
  put_big_endian(out, crc32(type + data), 4);
}

}  // namespace

// There is no IDAT chunk, so a reader can learn the size from IHDR but cannot decode pixels.
std::string png_header(unsigned width, unsigned height, const std::string& label) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put_big_endian(header, width, 4);
  put_big_endian(header, height, 4);
  // The explicit length keeps the zero bytes, which would otherwise end the string early.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  put_png_chunk(png, "IHDR", header);
  put_png_chunk(png, "tEXt", std::string("Comment") + '\0' + label);
  put_png_chunk(png, "IEND", "");
  return png;
}

std::string jpeg_header(unsigned width, unsigned height, const std::string& label) {
  std::string jpeg = "\xFF\xD8";
  jpeg += "\xFF\xFE";  // a comment segment, as encoders write before the frame
  // The length field counts its own two bytes: a 5-byte label is stored with 7. A label must
  // therefore stay within 65533 bytes.
  put_big_endian(jpeg, static_cast<uint32_t>(label.size() + 2), 2);
  jpeg += label;
  jpeg += "\xFF\xC0";  // baseline start of frame: precision, height, width, one component
  // 11 is 2 for this length, 1 for precision, 2 each for height and width, 1 for the component
  // count and 3 for the one component.
  put_big_endian(jpeg, 11, 2);
  jpeg += '\x08';
  put_big_endian(jpeg, height, 2);
  put_big_endian(jpeg, width, 2);
  jpeg += std::string("\x01\x01\x11\x00", 4);
  jpeg += "\xFF\xD9";
  return jpeg;
}

std::string encoded_picture(unsigned width, unsigned height, bool jpeg) {
  // Folders repeat the same few sizes; each is encoded once per test run.
  static std::map<std::tuple<unsigned, unsigned, bool>, std::string> made;
  auto [it, fresh] = made.try_emplace({width, height, jpeg});
  if (!fresh) return it->second;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(width), static_cast<int>(height), 24, SDL_PIXELFORMAT_RGB24);
  if (!surface) throw std::runtime_error(SDL_GetError());
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 40, 120, 200));
  // A memory stream cannot grow, so the buffer holds the raw pixels plus 64 KiB for headers and
  // encoder overhead: 124336 bytes for 140x140.
  std::vector<char> buffer(size_t{width} * height * 3 + (64u << 10));
  SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  // The 0 leaves the stream open, so its position can still be read afterwards as the encoded
  // size.
  const int failed = jpeg ? IMG_SaveJPG_RW(surface, out, 0, 90) : IMG_SavePNG_RW(surface, out, 0);
  const Sint64 size = SDL_RWtell(out);
  SDL_RWclose(out);
  SDL_FreeSurface(surface);
  if (failed != 0 || size <= 0) throw std::runtime_error("cannot encode a test picture");
  it->second.assign(buffer.data(), static_cast<size_t>(size));
  return it->second;
}

std::string png_picture(unsigned width, unsigned height, const std::string& label) {
  std::string png = encoded_picture(width, height, false);
  std::string text;
  put_png_chunk(text, "tEXt", std::string("Comment") + '\0' + label);
  // 33 is the 8-byte signature plus 25 for IHDR: length 4, type 4, data 13, checksum 4.
  png.insert(33, text);  // after the signature and IHDR
  return png;
}

std::string jpeg_picture(unsigned width, unsigned height, const std::string& label) {
  std::string jpeg = encoded_picture(width, height, true);
  std::string comment = "\xFF\xFE";
  put_big_endian(comment, static_cast<uint32_t>(label.size() + 2), 2);
  comment += label;
  jpeg.insert(2, comment);  // after SOI, as encoders write it
  return jpeg;
}

void write_file(const std::filesystem::path& file, const std::string& bytes) {
  // Creates the missing parents too, so callers can write into question folders that do not exist
  // yet.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

FolderRecipe folder_recipe(std::string name, std::vector<std::string> captions) {
  FolderRecipe recipe;
  recipe.name = std::move(name);
  recipe.captions = std::move(captions);
  return recipe;
}

// The number of captions sets the number of question folders, starting at q1. The name and
// manifest_extra go into the JSON verbatim, without escaping, so extra members must bring their
// own leading comma.
void write_author_folder(const std::filesystem::path& dir, const FolderRecipe& recipe) {
  write_file(dir / "package.json",
             "{\"name\": \"" + recipe.name + "\"" + recipe.manifest_extra + "}");
  write_file(dir / "list.png", png_picture(569, 627, recipe.name + " list"));
  for (size_t i = 0; i < recipe.captions.size(); ++i) {
    const std::string q = "q" + std::to_string(i + 1);
    const std::filesystem::path folder = dir / q;
    // Makes each label unique within the folder, such as "sea/q1/index" for a recipe named sea.
    const std::string tag = recipe.name + "/" + q + "/";
    write_file(folder / "question.txt", recipe.captions[i] + "\n");
    write_file(folder / "index.png", png_picture(140, 140, tag + "index"));
    write_file(folder / "bg.jpg", jpeg_picture(768, 1024, tag + "bg"));
    write_file(folder / "question.png", png_picture(768, 924, tag + "question"));
    for (int k = 1; k <= 6; ++k) {
      const std::string pondrix = "pondrix" + std::to_string(k);
      write_file(folder / (pondrix + ".png"), png_picture(768, 824, tag + pondrix));
    }
    // Pondrix 2 alone gets the thumbnail and large picture, always as a pair.
    if (recipe.with_enlargeable_pondrix) {
      write_file(folder / "pondrix2_small.png", png_picture(150, 150, tag + "small2"));
      write_file(folder / "pondrix2_large.jpg", jpeg_picture(520, 834, tag + "large2"));
    }
    write_file(folder / "truth.jpg", jpeg_picture(768, 5000, tag + "truth"));
  }
}

}  // namespace pondrix::content::test
