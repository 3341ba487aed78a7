#include "store/written_pictures.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "store/package_pictures.h"

namespace pondrix {
namespace {

constexpr const char* kRecordFile = "block_pictures.record";
// A record far beyond what thousands of packages need is not one this code wrote.
constexpr uint64_t kMaxRecordBytes = 4u << 20;

struct FileState {
  uint64_t size = 0;
  int64_t time = 0;
};

// Size and modification time in nanoseconds, from one stat() of the picture.
std::optional<FileState> file_state(const px::Files& files, int n) {
  const auto path = files.path(px::Root::documents, package_picture_name(n));
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  constexpr int64_t kNanosecondsPerSecond = 1000000000;
  return FileState{static_cast<uint64_t>(info.st_size),
                   static_cast<int64_t>(info.st_mtim.tv_sec) * kNanosecondsPerSecond +
                       static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

}  // namespace

// One line a picture, "picture N ID STAMP SIZE TIME", or a stamp that did not decode,
// "undecodable ID STAMP". A line that does not read is ignored: its picture is
// written again.
WrittenPictures WrittenPictures::load(const px::Files& files) {
  WrittenPictures record;
  const auto text = files.read(px::Root::documents, kRecordFile, kMaxRecordBytes);
  if (!text) return record;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "picture") {
      int n = 0;
      Entry e;
      if (in >> n >> e.id >> e.stamp >> e.size >> e.time) record.pictures_[n] = e;
    } else if (kind == "undecodable") {
      int64_t id = 0, stamp = 0;
      if (in >> id >> stamp) record.bad_.insert({id, stamp});
    }
  }
  return record;
}

bool WrittenPictures::save(px::Files& files) const {
  std::ostringstream out;
  for (const auto& [n, e] : pictures_)
    out << "picture " << n << ' ' << e.id << ' ' << e.stamp << ' ' << e.size << ' ' << e.time
        << '\n';
  for (const auto& [id, stamp] : bad_) out << "undecodable " << id << ' ' << stamp << '\n';
  // Like the pictures, the record is made again from the database when it is lost.
  return files.write_atomic(px::Root::documents, kRecordFile, out.str(),
                            px::WriteSync::replaceable);
}

bool WrittenPictures::is_current(const px::Files& files, int n, int64_t id, int64_t stamp) const {
  const auto it = pictures_.find(n);
  if (it == pictures_.end() || it->second.id != id || it->second.stamp != stamp) return false;
  const auto now = file_state(files, n);
  return now && now->size == it->second.size && now->time == it->second.time;
}

void WrittenPictures::keep(const WrittenPictures& earlier, int n) {
  const auto it = earlier.pictures_.find(n);
  if (it != earlier.pictures_.end()) pictures_[n] = it->second;
}

void WrittenPictures::wrote(const px::Files& files, int n, int64_t id, int64_t stamp) {
  const auto now = file_state(files, n);
  if (!now) {
    forget(n);
    return;
  }
  pictures_[n] = {id, stamp, now->size, now->time};
}

}  // namespace pondrix
