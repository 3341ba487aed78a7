/*
 * Works out which bytes of an archive each entry occupies, then looks for entries that share
 * bytes. The reader goes backwards through the format: it finds the end record in the file's tail,
 * loads the central directory that record points to, and follows each central entry to its local
 * header. Offsets and lengths come from the archive itself, so each is checked against the file or
 * a buffer before it is used. Overlaps are found afterwards, from the finished layout alone.
 */
#include "platform/zip_layout.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>

#include "platform/zip_entry_rules.h"

namespace px {
namespace {

constexpr uint32_t kLocalSignature = 0x04034b50, kCentralSignature = 0x02014b50,
                   kEndSignature = 0x06054b50;
constexpr size_t kEndSize = 22, kCentralSize = 46, kLocalSize = 30, kMaxComment = 0xFFFF;
// A saturated field defers to ZIP64 records, needed only past 4 GiB or 65,535 entries:
// far beyond what the extraction bounds let through, so such archives are refused.
constexpr uint32_t kSaturated32 = 0xFFFFFFFFu;
constexpr const char* kNoZip64 = "ZIP64 archives are not supported";

// Returning nullopt_t lets one helper end functions with different optional result types, setting
// the message in the same statement.
std::nullopt_t refuse(std::string& error, const char* why) {
  error = why;
  return std::nullopt;
}

struct Bytes {
  std::string data;
  // Written as a subtraction after at is known to be in range, because at + n could wrap. get()
  // checks nothing, so callers must establish the range first.
  bool ok(size_t at, size_t n) const { return at <= data.size() && n <= data.size() - at; }
  uint64_t get(size_t at, int width) const {
    uint64_t v = 0;
    // ZIP numbers are little-endian, so the highest byte is taken first: 50 4B 03 04 becomes
    // 0x04034b50.
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
    return v;
  }
  uint16_t u16(size_t at) const { return static_cast<uint16_t>(get(at, 2)); }
  uint32_t u32(size_t at) const { return static_cast<uint32_t>(get(at, 4)); }
};

class File {
 public:
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return fd_ >= 0; }
  uint64_t size() const {
    // Moving the file position is harmless here, since read() uses pread with explicit offsets. A
    // failed seek counts as size 0, which find_directory refuses as not an archive.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
  }
  // Exactly n bytes at `offset`, or nullopt.
  std::optional<Bytes> read(uint64_t offset, size_t n) const {
    Bytes out{std::string(n, '\0')};
    size_t done = 0;
    while (done < n) {
      const ssize_t got =
          ::pread(fd_, out.data.data() + done, n - done, static_cast<off_t>(offset + done));
      // pread may return fewer bytes than asked, hence the loop; 0 means the file ended early and
      // fails the whole read.
      if (got <= 0) return std::nullopt;
      done += static_cast<size_t>(got);
    }
    return out;
  }

 private:
  int fd_;
};

struct Directory {
  uint64_t entries = 0, size = 0, offset = 0;
};

// The end record nearest the end of the file whose comment fits in the file.
std::optional<Directory> find_directory(const File& file, uint64_t file_size, std::string& error) {
  const size_t tail = static_cast<size_t>(std::min<uint64_t>(file_size, kEndSize + kMaxComment));
  const auto bytes = file.read(file_size - tail, tail);
  if (!bytes || tail < kEndSize) return refuse(error, "not a ZIP archive");
  // Starts at the last position where a whole end record fits and stops after 0: with a 100-byte
  // tail, at runs from 78 down to 0. The tail check above keeps the unsigned subtraction from
  // wrapping.
  for (size_t at = tail - kEndSize + 1; at-- > 0;) {
    if (bytes->u32(at) != kEndSignature || at + kEndSize + bytes->u16(at + 20) > tail) continue;
    const Directory d{bytes->u16(at + 10), bytes->u32(at + 12), bytes->u32(at + 16)};
    if (d.entries == 0xFFFF || d.size == kSaturated32 || d.offset == kSaturated32)
      return refuse(error, kNoZip64);
    return d;
  }
  return refuse(error, "not a ZIP archive");
}

// Reads the local header at `offset` to find where the entry's data begins and ends.
bool place_entry(const File& file, uint64_t offset, uint64_t directory_offset, ZipEntrySpan& e) {
  if (offset > directory_offset || directory_offset - offset < kLocalSize) return false;
  const auto local = file.read(offset, kLocalSize);
  if (!local || local->u32(0) != kLocalSignature) return false;
  // The name and extra lengths come from the local header, as its extra field may differ in length
  // from the central one. With offset 0, a 5-byte name, no extra field and 10 compressed bytes,
  // data begins at 35 and the entry ends at 45.
  const uint64_t data_begin = offset + kLocalSize + local->u16(26) + local->u16(28);
  if (data_begin > directory_offset || e.compressed_size > directory_offset - data_begin)
    return false;
  e.begin = offset;
  e.end = data_begin + e.compressed_size;
  return true;
}

}  // namespace

std::optional<ZipLayout> read_zip_layout(const std::string& archive, uint64_t max_entries,
                                         std::string& error) {
  const File file(archive);
  if (!file.is_open()) return refuse(error, "cannot open the archive");
  const uint64_t file_size = file.size();
  const auto directory = find_directory(file, file_size, error);
  if (!directory) return std::nullopt;
  if (directory->entries > max_entries) return refuse(error, "too many entries");
  // Must precede the read below, which allocates as many bytes as the directory claims to have.
  if (directory->offset > file_size || directory->size > file_size - directory->offset)
    return refuse(error, "central directory outside the file");
  const auto cd = file.read(directory->offset, static_cast<size_t>(directory->size));
  if (!cd) return refuse(error, "cannot read the central directory");

  ZipLayout layout;
  size_t at = 0;
  for (uint64_t i = 0; i < directory->entries; ++i) {
    if (!cd->ok(at, kCentralSize) || cd->u32(at) != kCentralSignature)
      return refuse(error, "damaged central directory");
    const size_t name_len = cd->u16(at + 28), extra_len = cd->u16(at + 30),
                 comment_len = cd->u16(at + 32);
    if (!cd->ok(at + kCentralSize, name_len + extra_len + comment_len))
      return refuse(error, "damaged central directory");
    ZipEntrySpan e;
    e.compressed_size = cd->u32(at + 20);
    e.size = cd->u32(at + 24);
    e.name = cd->data.substr(at + kCentralSize, name_len);
    const uint64_t offset = cd->u32(at + 42);
    if (e.compressed_size == kSaturated32 || e.size == kSaturated32 || offset == kSaturated32)
      return refuse(error, kNoZip64);
    if (!place_entry(file, offset, directory->offset, e))
      return refuse(error, "entry data outside the archive's data area");
    layout.entries.push_back(std::move(e));
    // The three variable-length fields follow the fixed part, so the next central entry starts
    // after all of them.
    at += kCentralSize + name_len + extra_len + comment_len;
  }
  return layout;
}

std::optional<std::string> find_overlap(const ZipLayout& layout) {
  const auto& entries = layout.entries;
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return entries[a].begin < entries[b].begin; });
  for (size_t k = 1; k < order.size(); ++k) {
    const ZipEntrySpan& before = entries[order[k - 1]];
    const ZipEntrySpan& after = entries[order[k]];
    // Comparing neighbours is enough: if each entry ends by the start of the next in sorted order,
    // no two can overlap. Entries sharing one local header are caught too, since end is at least
    // 30 bytes past begin.
    if (after.begin < before.end)
      return "entries " + printable_zip_name(before.name) + " and " +
             printable_zip_name(after.name) + " overlap";
  }
  return std::nullopt;
}

}  // namespace px
