#pragma once
// Package pictures decoded ahead of the listing. As the catalogue refresh stores a new
// package, its picture is decoded at once and kept in the temporary directory under the
// package's id and picture stamp (picture_stamps.h), while the rest of the catalogue is
// still arriving; the listing that then gives the package its number N moves that file
// to block<N>.png instead of decoding the picture again. The stamp changes with the
// picture, so a file kept for an older picture is never taken; a listing that reaches
// its end clears whatever is left.

#include <cstdint>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "platform/files.h"

namespace pondrix {

struct PictureToPrepare {
  int64_t id = 0;
  const std::string* img = nullptr;  // the Base64 text just stored in the package's row
};

// Decodes and keeps the pictures of packages just stored, as their rows' stamps are
// now; a package that is not listed (hidden, no picture) or whose picture does not
// decode gets none. Needs the stamps (ensure_picture_stamps) from before the rows went
// in.
void prepare_package_pictures(SQLite::Database& db, px::Files& files,
                              const std::vector<PictureToPrepare>& packages);

// Moves the picture prepared for this package and stamp to picture N. False when none
// was prepared or it cannot be moved there (then the picture is decoded as usual).
bool take_prepared_picture(px::Files& files, int64_t id, int64_t stamp, int n);

// Removes every prepared picture.
void clear_prepared_pictures(px::Files& files);

}  // namespace pondrix
