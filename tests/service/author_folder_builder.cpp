#include "tests/service/author_folder_builder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pondrix::content::test {
namespace {

void put_big_endian(std::string& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put_png_chunk(std::string& out, const std::string& type, const std::string& data) {
  put_big_endian(out, static_cast<uint32_t>(data.size()), 4);
  out += type + data;
  put_big_endian(out, crc32(type + data), 4);
}

}  // namespace

std::string png_picture(unsigned width, unsigned height, const std::string& label) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put_big_endian(header, width, 4);
  put_big_endian(header, height, 4);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  put_png_chunk(png, "IHDR", header);
  put_png_chunk(png, "tEXt", std::string("Comment") + '\0' + label);
  put_png_chunk(png, "IEND", "");
  return png;
}

std::string jpeg_picture(unsigned width, unsigned height, const std::string& label) {
  std::string jpeg = "\xFF\xD8";
  jpeg += "\xFF\xFE";  // a comment segment, as encoders write before the frame
  put_big_endian(jpeg, static_cast<uint32_t>(label.size() + 2), 2);
  jpeg += label;
  jpeg += "\xFF\xC0";  // baseline start of frame: precision, height, width, one component
  put_big_endian(jpeg, 11, 2);
  jpeg += '\x08';
  put_big_endian(jpeg, height, 2);
  put_big_endian(jpeg, width, 2);
  jpeg += std::string("\x01\x01\x11\x00", 4);
  jpeg += "\xFF\xD9";
  return jpeg;
}

void write_file(const std::filesystem::path& file, const std::string& bytes) {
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

void write_author_folder(const std::filesystem::path& dir, const FolderRecipe& recipe) {
  write_file(dir / "package.json",
             "{\"name\": \"" + recipe.name + "\"" + recipe.manifest_extra + "}");
  write_file(dir / "list.png", png_picture(569, 627, recipe.name + " list"));
  for (size_t i = 0; i < recipe.captions.size(); ++i) {
    const std::string q = "q" + std::to_string(i + 1);
    const std::filesystem::path folder = dir / q;
    const std::string tag = recipe.name + "/" + q + "/";
    write_file(folder / "question.txt", recipe.captions[i] + "\n");
    write_file(folder / "index.png", png_picture(140, 140, tag + "index"));
    write_file(folder / "bg.jpg", jpeg_picture(768, 1024, tag + "bg"));
    write_file(folder / "question.png", png_picture(768, 924, tag + "question"));
    for (int k = 1; k <= 6; ++k) {
      const std::string pondrix = "pondrix" + std::to_string(k);
      write_file(folder / (pondrix + ".png"), png_picture(768, 824, tag + pondrix));
    }
    if (recipe.with_enlargeable_pondrix) {
      write_file(folder / "pondrix2_small.png", png_picture(150, 150, tag + "small2"));
      write_file(folder / "pondrix2_large.jpg", jpeg_picture(520, 834, tag + "large2"));
    }
    write_file(folder / "truth.jpg", jpeg_picture(768, 5000, tag + "truth"));
  }
}

}  // namespace pondrix::content::test
