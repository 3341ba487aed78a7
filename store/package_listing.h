#pragma once
// The listing behind read_blk_count: the active packages with a picture, in ascending
// id, each given the next picture number N and its picture written to block<N>.png,
// with the counts its row shows. A picture is written only when the package at N or its
// picture changed since it was written there (picture_stamps.h, written_pictures.h);
// what a reader sees is the same as rewriting them all. Without stamps (a read-only
// database) every picture is read, decoded and written as before.
//
// PackageListing lists a few packages a step over one connection, so that the packages
// screen can show the rows as they come; a step leaves no statement or transaction
// open, so other connections of the same thread may read and write between two steps.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "platform/files.h"
#include "store/picture_stamps.h"
#include "store/written_pictures.h"

namespace pondrix {

struct ListedPackage {
  int64_t id = 0;
  std::string name;
  // The stored counts; a row with no count reads as "0".
  std::string likes = "0", downloads = "0";
};

// Turns a package's Base64 picture into PNG bytes, or nothing when it is not one.
using DecodePicture = std::function<std::optional<std::string>(const std::string&)>;

class PackageListing {
 public:
  // Reads which packages are listed, in order. Throws SQLite::Exception when the
  // packages cannot be read at all.
  PackageListing(SQLite::Database& db, px::Files& files, DecodePicture decode);

  // The next listed packages, at most `count`, with their pictures written, in order:
  // picture N for the N-th package listed. A package
  // whose picture does not decode or cannot be written is left out, and the next one
  // takes its number. The call that lists the last one (or finds none left) also
  // records what was written. Throws SQLite::Exception when a row cannot be read.
  std::vector<ListedPackage> next(size_t count);
  bool done() const { return at_ == candidates_.size(); }

 private:
  struct Candidate {
    int64_t id = 0;
    std::string name;
    std::optional<int64_t> stamp;  // none without stamps: written every time
  };
  enum class Outcome { written, undecodable, failed };

  std::optional<ListedPackage> list(const Candidate& candidate);
  Outcome write_picture(int n, int64_t id);
  void read_counts(ListedPackage& package);
  void finish();

  px::Files& files_;
  DecodePicture decode_;
  bool stamped_;
  std::vector<Candidate> candidates_;
  size_t at_ = 0;
  int listed_ = 0;
  WrittenPictures earlier_, now_;
  PictureTexts texts_;
  SQLite::Statement counts_;
};

// The whole listing at once: entry N - 1 for picture N.
std::vector<ListedPackage> list_package_pictures(SQLite::Database& db, px::Files& files,
                                                 const DecodePicture& decode);

}  // namespace pondrix
