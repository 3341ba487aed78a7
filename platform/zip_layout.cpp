#include "platform/zip_layout.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>

#include "platform/zip_entry_rules.h"

namespace px {
namespace {

constexpr uint32_t kLocalSignature = 0x04034b50, kCentralSignature = 0x02014b50,
                   kEndSignature = 0x06054b50, kZip64EndSignature = 0x06064b50,
                   kZip64LocatorSignature = 0x07064b50;
constexpr size_t kEndSize = 22, kCentralSize = 46, kLocalSize = 30, kMaxComment = 0xFFFF,
                 kZip64EndSize = 56, kZip64LocatorSize = 20;
// A saturated field defers to the ZIP64 records. Tools write them past 4 GiB or 65,535
// entries, and some always: `zip -fz`, and `zip` writing to a pipe.
constexpr uint32_t kSaturated32 = 0xFFFFFFFFu;
constexpr uint16_t kSaturated16 = 0xFFFF, kZip64ExtraId = 0x0001;

// Returning nullopt_t lets one helper end functions with different optional result types, setting
// the message in the same statement.
std::nullopt_t refuse(std::string& error, const char* why) {
  error = why;
  return std::nullopt;
}

struct Bytes {
  std::string data;
  bool ok(size_t at, size_t n) const { return at <= data.size() && n <= data.size() - at; }
  uint64_t get(size_t at, int width) const {
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
    return v;
  }
  uint16_t u16(size_t at) const { return static_cast<uint16_t>(get(at, 2)); }
  uint32_t u32(size_t at) const { return static_cast<uint32_t>(get(at, 4)); }
  uint64_t u64(size_t at) const { return get(at, 8); }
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
  uint64_t data_end = 0;  // where the entries' data must end: the directory's start
};

// A field of the end record that is saturated takes the ZIP64 record's value; one that
// is not must say the same, or the two readers of the archive could see two
// directories.
bool merge_zip64(uint64_t& field, uint64_t saturated, uint64_t zip64) {
  if (field == saturated) field = zip64;
  return field == zip64;
}

// The ZIP64 end record that the locator just before the end record points to, when
// there is one: it gives the directory's place and size instead of the end record.
std::optional<Directory> apply_zip64(const File& file, uint64_t end_at, Directory d,
                                     std::string& error) {
  if (end_at < kZip64LocatorSize) return d;
  const auto locator = file.read(end_at - kZip64LocatorSize, kZip64LocatorSize);
  if (!locator || locator->u32(0) != kZip64LocatorSignature) return d;
  const uint64_t record_at = locator->u64(8);
  if (record_at > end_at - kZip64LocatorSize ||
      end_at - kZip64LocatorSize - record_at < kZip64EndSize)
    return refuse(error, "damaged ZIP64 end record");
  const auto record = file.read(record_at, kZip64EndSize);
  if (!record || record->u32(0) != kZip64EndSignature)
    return refuse(error, "damaged ZIP64 end record");
  if (!merge_zip64(d.entries, kSaturated16, record->u64(32)) ||
      !merge_zip64(d.size, kSaturated32, record->u64(40)) ||
      !merge_zip64(d.offset, kSaturated32, record->u64(48)))
    return refuse(error, "the end records disagree");
  d.data_end = record_at;
  return d;
}

// The end record nearest the end of the file whose comment fits in the file.
std::optional<Directory> find_directory(const File& file, uint64_t file_size, std::string& error) {
  const size_t tail = static_cast<size_t>(std::min<uint64_t>(file_size, kEndSize + kMaxComment));
  const auto bytes = file.read(file_size - tail, tail);
  if (!bytes || tail < kEndSize) return refuse(error, "not a ZIP archive");
  for (size_t at = tail - kEndSize + 1; at-- > 0;) {
    if (bytes->u32(at) != kEndSignature || at + kEndSize + bytes->u16(at + 20) > tail) continue;
    const uint64_t end_at = file_size - tail + at;
    Directory d{bytes->u16(at + 10), bytes->u32(at + 12), bytes->u32(at + 16), end_at};
    auto directory = apply_zip64(file, end_at, d, error);
    if (directory) directory->data_end = std::min(directory->data_end, directory->offset);
    return directory;
  }
  return refuse(error, "not a ZIP archive");
}

// The sizes and offset of a central entry, from its ZIP64 extra field where the
// header's own are saturated: each saturated one is there, in this order.
bool read_zip64_extra(const Bytes& cd, size_t extra_at, size_t extra_len, ZipEntrySpan& e,
                      uint64_t& offset) {
  uint64_t* const fields[] = {&e.size, &e.compressed_size, &offset};
  const uint64_t saturated[] = {e.size, e.compressed_size, offset};
  if (std::none_of(std::begin(saturated), std::end(saturated),
                   [](uint64_t v) { return v == kSaturated32; }))
    return true;
  for (size_t at = extra_at; at + 4 <= extra_at + extra_len;) {
    const uint16_t id = cd.u16(at), len = cd.u16(at + 2);
    if (at + 4 + len > extra_at + extra_len) return false;
    if (id == kZip64ExtraId) {
      size_t field = at + 4;
      for (int k = 0; k < 3; ++k) {
        if (saturated[k] != kSaturated32) continue;
        if (field + 8 > at + 4 + len) return false;
        *fields[k] = cd.u64(field);
        field += 8;
      }
      return true;
    }
    at += 4 + len;
  }
  return false;
}

// Reads the local header at `offset` to find where the entry's data begins and ends.
// The local header must name the entry as the central directory does; its sizes and
// CRC are not compared, since writers that stream (with a data descriptor after the
// data) leave them zero or partly filled, and the data is read by the central ones.
bool place_entry(const File& file, uint64_t offset, uint64_t data_end, ZipEntrySpan& e) {
  if (offset > data_end || data_end - offset < kLocalSize) return false;
  const auto local = file.read(offset, kLocalSize);
  if (!local || local->u32(0) != kLocalSignature) return false;
  const uint16_t name_len = local->u16(26), extra_len = local->u16(28);
  if (name_len != e.name.size() || data_end - offset - kLocalSize < name_len) return false;
  const auto name = file.read(offset + kLocalSize, name_len);
  if (!name || name->data != e.name) return false;
  const uint64_t data_begin = offset + kLocalSize + name_len + extra_len;
  if (data_begin > data_end || e.compressed_size > data_end - data_begin) return false;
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
    uint64_t offset = cd->u32(at + 42);
    if (!read_zip64_extra(*cd, at + kCentralSize + name_len, extra_len, e, offset))
      return refuse(error, "damaged ZIP64 extra field");
    if (!place_entry(file, offset, directory->data_end, e))
      return refuse(error,
                    "entry data outside the archive's data area, or a local header "
                    "that does not match its entry");
    layout.entries.push_back(std::move(e));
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
