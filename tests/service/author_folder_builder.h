#pragma once
// Authors' folders for tests. The pictures are real PNGs and JPEGs of the size asked
// for that carry a label naming the file (a text chunk, a comment segment), so that
// every published entry can be traced back to the source file it came from.

#include <filesystem>
#include <string>
#include <vector>

namespace pondrix::content::test {

std::string png_picture(unsigned width, unsigned height, const std::string& label = "");
std::string jpeg_picture(unsigned width, unsigned height, const std::string& label = "");

// A header and nothing else: a PNG without image data, a JPEG frame header without a
// scan. Readable by a header reader, not decodable.
std::string png_header(unsigned width, unsigned height, const std::string& label = "");
std::string jpeg_header(unsigned width, unsigned height, const std::string& label = "");

void write_file(const std::filesystem::path& file, const std::string& bytes);
std::string read_file(const std::filesystem::path& file);

struct FolderRecipe {
  std::string name = "sea";
  std::vector<std::string> captions = {"Why is the sea salty?"};
  bool with_enlargeable_pondrix = true;  // pondrix2 gets its thumbnail and large picture
  std::string manifest_extra;            // appended inside the package.json object
};

FolderRecipe folder_recipe(std::string name,
                           std::vector<std::string> captions = {"Why is the sea salty?"});

// A complete, valid folder; tests then break one thing in it.
void write_author_folder(const std::filesystem::path& dir, const FolderRecipe& recipe);

}  // namespace pondrix::content::test
