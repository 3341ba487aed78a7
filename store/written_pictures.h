#pragma once
// What the package pictures on disk were written from: for each picture number N, the
// package id and picture stamp (see picture_stamps.h) and the file's size and time as
// written; and the stamps whose pictures did not decode. Kept in the documents
// directory beside the pictures, so a later listing, in this run or the next, writes
// only the pictures whose package or picture changed. A missing or unreadable record
// only means every picture is written again.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/files.h"

namespace pondrix {

class WrittenPictures {
 public:
  // The record as the documents directory holds it (empty when there is none).
  static WrittenPictures load(const px::Files& files);
  // Replaces the record on disk; false when it cannot be written.
  bool save(px::Files& files) const;

  // True when picture N was written from this package and stamp and the file is still
  // the one written then.
  bool is_current(const px::Files& files, int n, int64_t id, int64_t stamp) const;
  // Notes picture N as just written from this package and stamp.
  void wrote(const px::Files& files, int n, int64_t id, int64_t stamp);
  // Notes picture N as `earlier` recorded it, for a picture found current there.
  void keep(const WrittenPictures& earlier, int n);
  // Picture N is not known to hold anything in particular any more.
  void forget(int n) { pictures_.erase(n); }

  bool operator==(const WrittenPictures& other) const {
    return pictures_ == other.pictures_ && bad_ == other.bad_;
  }

  bool undecodable(int64_t id, int64_t stamp) const { return bad_.count({id, stamp}) > 0; }
  void mark_undecodable(int64_t id, int64_t stamp) { bad_.insert({id, stamp}); }

 private:
  struct Entry {
    int64_t id = 0, stamp = 0;
    uint64_t size = 0;
    int64_t time = 0;
    bool operator==(const Entry&) const = default;
  };
  std::map<int, Entry> pictures_;
  std::set<std::pair<int64_t, int64_t>> bad_;
};

}  // namespace pondrix
