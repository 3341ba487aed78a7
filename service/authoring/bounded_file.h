#pragma once
// Reads a whole regular file, refusing links, other kinds of file and files over a
// size bound, so that an author's folder can never make the tool read elsewhere.

#include <filesystem>
#include <string>
#include <variant>

namespace pondrix::content {

struct FileRefused {
  std::string reason;
};

std::variant<std::string, FileRefused> read_bounded_file(const std::filesystem::path& path,
                                                         size_t max_bytes);

}  // namespace pondrix::content
