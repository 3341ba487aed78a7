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
#include <vector>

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
  // The hostile kinds inside the folders the fuzzer lets archives fill, so that each
  // reaches its own check rather than the folder check.
  write_raw_zip(out / "repeated_name.zip",
                {file_entry("sea_index/a.png", "one"), file_entry("sea_index/a.png", "two")});
  write_zip(out / "link.zip", {symlink_entry("sea_index/link", "../../outside")});
  write_overlapping_zip(out / "overlapping.zip", "sea_pdx1/outer.png", "sea_pdx1/inner.png",
                        "overlapping data");
  write_zip_bomb(out / "bomb.zip", "sea_pdx1/zeros.png", 4u << 20);
  // Entries beside the package's folder, aimed at what else the documents folder holds.
  write_zip(out / "outside_folder.zip",
            {file_entry("sea_index/sea_index.csv", "1|sea|a.png|Why?|1|1\n"),
             file_entry("db_pdx.sqlite", "SQLite format 3"), file_entry("device_id", "x"),
             dir_entry("db_pdx.sqlite-journal/"), file_entry("fish_pdx1/1lp.png", kPng)});
  // The layouts of the common tools: `zip` to a pipe (data descriptors), `zip -fz`
  // (ZIP64 records), each with what the desktop systems put beside the folder.
  const std::vector<ZipEntry> desktop_packed = {
      dir_entry("sea_pdx1/"), stored("sea_pdx1/1lp.png", kPng),
      stored("sea_pdx1/1bg.jpg", "\xFF\xD8\xFF"),
      stored(".DS_Store", std::string("\0\0\0\1Bud1", 8)), stored("Thumbs.db", "thumbs")};
  write_raw_zip(out / "streamed.zip", desktop_packed, RawLayout::streamed);
  write_raw_zip(out / "zip64.zip", desktop_packed, RawLayout::zip64);
  write_overlapping_zip(out / "zip64_overlapping.zip", "sea_pdx1/outer.png", "sea_pdx1/inner.png",
                        "overlapping data", RawLayout::zip64);
  write_overlapping_zip(out / "streamed_overlapping.zip", "sea_pdx1/outer.png",
                        "sea_pdx1/inner.png", "overlapping data", RawLayout::streamed);
  // Many entries each under the per-entry ratio floor that add up far past it.
  std::vector<ZipEntry> small;
  for (int k = 1; k <= 40; ++k)
    small.push_back(file_entry("sea_pdx1/" + std::to_string(k) + "dx1.png",
                               std::string(size_t{64} << 10, '\0')));
  write_zip(out / "many_small_entries.zip", small);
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
