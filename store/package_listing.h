#pragma once
// The listing behind read_blk_count: the active packages with a picture, in ascending
// id, each given the next picture number N and its picture written to block<N>.png.
// A picture is written only when the package at N or its picture changed since it was
// written there (picture_stamps.h, written_pictures.h); what a reader sees is the same
// as rewriting them all. Without stamps (a read-only database) every picture is read,
// decoded and written as before.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "platform/files.h"

namespace pondrix {

struct ListedPackage {
  int64_t id = 0;
  std::string name;
};

// Turns a package's Base64 picture into PNG bytes, or nothing when it is not one.
using DecodePicture = std::function<std::optional<std::string>(const std::string&)>;

// The listed packages, entry N - 1 for picture N. A package whose picture does not
// decode or cannot be written is left out, and the next one takes its number.
std::vector<ListedPackage> list_package_pictures(SQLite::Database& db, px::Files& files,
                                                 const DecodePicture& decode);

}  // namespace pondrix
