// Writes the seed archives of the zip_extract fuzzer into the folder given: package
// archives as the content service serves them, and the hostile kinds the extractor
// must refuse, so that the fuzzer starts from both sides of every check.
//
//   make_zip_seeds fuzz/corpus/zip_extract

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/zip_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace px::test;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

ZipEntry stored(std::string name, std::string data) {
  return {.name = std::move(name), .data = std::move(data), .deflate = false};
}

void write_seeds(const fs::path& out) {
  write_zip(
      out / "index_archive.zip",
      {dir_entry("sea_index/"),
       file_entry("sea_index/sea_index.csv",
                  "1|sea|whale.png|Why do whales sing?|1|1\n"
                  "2|sea|salt.png|Why is the sea salty000 and not sweet?|1|1\n"),
       file_entry("sea_index/sea_index1.png", kPng), file_entry("sea_index/sea_index2.png", kPng)});
  write_zip(out / "question_archive.zip",
            {dir_entry("sea_pdx1/"), file_entry("sea_pdx1/1bg.jpg", "\xFF\xD8\xFF\xE0 JFIF"),
             file_entry("sea_pdx1/1lp.png", kPng), file_entry("sea_pdx1/1dx1.png", kPng),
             file_entry("sea_pdx1/1truth.jpg", "\xFF\xD8\xFF\xE0 JFIF")});
  write_zip(out / "macosx_leftovers.zip",
            {file_entry("sky_index/sky_index.csv", "1|sky|blue.png|Why is the sky blue?|1|1\n"),
             stored("__MACOSX/sky_index/._sky_index.csv", std::string("\0\5\26\7", 4)),
             stored("sky_index/.DS_Store", std::string("\0\0\0\1Bud1", 8))});
  write_raw_zip(out / "climbs_out.zip",
                {file_entry("../escaped.txt", "out"), file_entry("/absolute.txt", "abs")});
  write_raw_zip(out / "repeated_name.zip",
                {file_entry("pkg_index/a.png", "one"), file_entry("pkg_index/a.png", "two")});
  write_zip(out / "link.zip", {symlink_entry("pkg_index/link", "../../outside")});
  write_overlapping_zip(out / "overlapping.zip", "pkg_pdx1/outer.png", "pkg_pdx1/inner.png",
                        "overlapping data");
  write_zip_bomb(out / "bomb.zip", "pkg_pdx1/zeros.png", 4u << 20);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_zip_seeds FOLDER\n");
    return 2;
  }
  try {
    fs::create_directories(argv[1]);
    write_seeds(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_zip_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
