#include "platform/zip_extraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/whole_write.h"
#include "platform/zip_entry_rules.h"
#include "platform/zip_layout.h"

namespace px {
namespace {

namespace fs = std::filesystem;

// Files being written are named ".px-<run token>-<entry index>.part" until they are
// moved into place; a run that never finished leaves them behind under these names.
constexpr std::string_view kStagedPrefix = ".px-", kStagedSuffix = ".part";
constexpr size_t kTokenDigits = 16;

// Thrown inside an extraction and turned into its result; never leaves extract_zip.
struct Refusal : std::runtime_error {
  Refusal(const std::string& why, StorageFailure s) : std::runtime_error(why), storage(s) {}
  StorageFailure storage;
};
[[noreturn]] void refuse(const std::string& why, StorageFailure storage = StorageFailure::none) {
  throw Refusal(why, storage);
}
[[noreturn]] void refuse_entry(std::string_view name, const std::string& why,
                               StorageFailure storage = StorageFailure::none) {
  refuse("entry " + printable_zip_name(name) + ": " + why, storage);
}
// A failed file operation, named by its errno, which is read before anything else runs.
[[noreturn]] void refuse_write(std::string_view name, const char* what) {
  const int error_number = errno;
  refuse_entry(name, std::string(what) + ": " + std::strerror(error_number),
               storage_failure_of(error_number));
}

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

struct Planned {
  zip_uint64_t index = 0;
  std::string name;  // relative path, without a folder's trailing '/'
  ZipEntryKind kind = ZipEntryKind::file;
  uint64_t size = 0, compressed = 0;
  fs::path target;
  bool existed = false;
  fs::path staged;  // the temporary file, once written
};

// Without libzip's own consistency checks, which refuse what common tools write (a
// local header with partial sizes before a data descriptor, as `zip` writes to a pipe;
// a local header asking for a later version than its central entry, as `zip -fz`
// writes). What matters of them is checked by our own reader of the layout: every
// local header names its entry and every entry's data lies before the directory,
// apart from every other entry's; repeated names are refused by the plan.
Archive open_archive(const std::string& path) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive != nullptr) return Archive(archive);
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string why = zip_error_strerror(&error);
  zip_error_fini(&error);
  refuse("cannot open the archive: " + why);
}

bool exceeds_ratio(uint64_t size, uint64_t compressed, uint64_t max_ratio, uint64_t floor) {
  if (size <= floor || max_ratio == 0) return false;
  // size > compressed * max_ratio, without the product overflowing.
  const uint64_t least = size / max_ratio + (size % max_ratio != 0);
  return compressed < least;
}

// The entry's own facts: name, kind, method, sizes. Both readers must agree on them.
Planned plan_entry(zip_t* archive, zip_uint64_t index, const ZipEntrySpan& span,
                   const ZipLimits& limits) {
  if (auto problem = zip_name_problem(span.name)) refuse_entry(span.name, *problem);
  const char* libzip_name = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  zip_stat_t st;
  if (libzip_name == nullptr || span.name != libzip_name ||
      zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &st) != 0 ||
      (st.valid & (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) != (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE) ||
      st.comp_size != span.compressed_size || st.size != span.size)
    refuse_entry(span.name, "the central directory reads two ways");

  uint8_t made_on = 0;
  uint32_t attributes = 0;
  zip_file_get_external_attributes(archive, index, 0, &made_on, &attributes);
  std::string problem;
  const auto kind = zip_entry_kind(span.name, made_on, attributes, problem);
  if (!kind) refuse_entry(span.name, problem);
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    refuse_entry(span.name, "encrypted");
  if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
    refuse_entry(span.name, "unsupported compression method");
  if (*kind == ZipEntryKind::folder && st.size != 0) refuse_entry(span.name, "folder with data");
  if (st.size > limits.max_entry_bytes)
    refuse_entry(span.name, "larger than allowed (" + std::to_string(st.size) + " bytes)",
                 StorageFailure::too_large);
  if (exceeds_ratio(st.size, st.comp_size, limits.max_ratio, limits.ratio_floor_bytes))
    refuse_entry(span.name, "compressed too well (" + std::to_string(st.size) + " bytes from " +
                                std::to_string(st.comp_size) + ")");

  std::string name = span.name;
  if (*kind == ZipEntryKind::folder) name.pop_back();
  return Planned{index, std::move(name), *kind, st.size, st.comp_size, {}, false, {}};
}

// Every folder an entry needs: its own name for a folder, and every parent.
std::vector<std::string> folders_needed(const Planned& entry) {
  std::vector<std::string> folders;
  for (size_t slash = entry.name.find('/'); slash != std::string::npos;
       slash = entry.name.find('/', slash + 1))
    folders.push_back(entry.name.substr(0, slash));
  if (entry.kind == ZipEntryKind::folder) folders.push_back(entry.name);
  return folders;
}

// No two entries may write the same path, nor may a file stand where another entry
// needs a folder.
void check_names_distinct(const std::vector<Planned>& entries) {
  std::set<std::string> files, folder_entries, folders;
  for (const Planned& e : entries) {
    auto& own = e.kind == ZipEntryKind::file ? files : folder_entries;
    if (!own.insert(e.name).second) refuse_entry(e.name, "name repeated");
    for (std::string& folder : folders_needed(e)) folders.insert(std::move(folder));
  }
  for (const std::string& name : files)
    if (folders.count(name)) refuse_entry(name, "both a file and a folder");
}

// An index archive may fill only its package's index folder and a question archive
// only its question's folder: a name elsewhere would replace the database, the device
// identifier or another package's files, so it is never written. Archivers put such
// entries beside the folder they pack (".DS_Store", "Thumbs.db"), which is no reason to
// refuse the rest.
bool in_folders(const Planned& e, const ZipFolders& folders) {
  if (folders.empty()) return true;
  const size_t slash = e.name.find('/');
  const bool below = slash != std::string::npos || e.kind == ZipEntryKind::folder;
  const std::string top = e.name.substr(0, slash);
  return below && std::find(folders.begin(), folders.end(), top) != folders.end();
}

void check_total(const std::vector<Planned>& entries, const ZipLimits& limits) {
  uint64_t total = 0, compressed = 0;
  for (const Planned& e : entries) {
    total += e.size;  // each size is at most max_entry_bytes, so no overflow for sane limits
    compressed += e.compressed;
    if (total > limits.max_total_bytes || total < e.size)
      refuse("the archive expands to more than allowed", StorageFailure::too_large);
  }
  if (exceeds_ratio(total, compressed, limits.max_total_ratio, limits.ratio_floor_bytes))
    refuse("the archive is compressed too well as a whole (" + std::to_string(total) +
           " bytes from " + std::to_string(compressed) + ")");
}

// Refuses before anything is written when the files cannot fit, each taking whole
// blocks. A folder whose space cannot be read is left to the writes to find out.
void check_free_space(const std::vector<Planned>& entries, const fs::path& root) {
  struct statvfs space {};
  if (::statvfs(root.c_str(), &space) != 0 || space.f_frsize == 0) return;
  const uint64_t block = space.f_frsize;
  uint64_t needed = 0;
  for (const Planned& e : entries) needed += (e.size + block - 1) / block * block;
  const uint64_t available = static_cast<uint64_t>(space.f_bavail) * block;
  if (needed > available)
    refuse("not enough free space (" + std::to_string(needed) + " bytes needed, " +
               std::to_string(available) + " free)",
           StorageFailure::no_space);
}

// Walks the entry's path below root without following anything: every existing part
// must be a real folder, and the entry's own path a folder or regular file of its kind.
void check_destination(Planned& e, const fs::path& root) {
  fs::path at = root;
  const fs::path relative(e.name);
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    at /= *part;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(at, ec);
    if (status.type() == fs::file_type::not_found) break;
    if (ec) refuse_entry(e.name, "cannot inspect the destination: " + ec.message());
    if (fs::is_symlink(status)) refuse_entry(e.name, "a link is in the way at the destination");
    const bool last = std::next(part) == relative.end();
    if (last && e.kind == ZipEntryKind::file) {
      if (!fs::is_regular_file(status)) refuse_entry(e.name, "a non-file is in the way");
      e.existed = true;
    } else if (!fs::is_directory(status)) {
      refuse_entry(e.name, "a file is in the way of a folder");
    }
  }
  e.target = root / relative;
}

bool inside(const fs::path& path, const fs::path& root) {
  const auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return r == root.end();
}

std::string run_token() {
  std::random_device device;
  const uint64_t value = (uint64_t{device()} << 32) | device();
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

void write_or_refuse(int fd, const char* data, size_t n, const std::string& name) {
  if (!px::write_all(fd, std::string_view(data, n))) refuse_write(name, "cannot write");
}

// One extraction: checks everything, writes every file under a temporary name, then
// moves them all into place. roll_back() undoes whatever a failed run did.
class Extraction {
 public:
  Extraction(const std::string& archive, const std::string& dest_dir, const ZipLimits& limits,
             const ZipFolders& folders)
      : archive_path_(archive), dest_dir_(dest_dir), limits_(limits), folders_(folders) {}

  // One piece of the work: the checks and folders first, then one file entry per
  // step, then the move into place. False once nothing is left.
  bool step() {
    if (!planned_) {
      archive_ = open_archive(archive_path_);
      plan();
      make_folders();
      planned_ = true;
      return true;
    }
    while (next_ < entries_.size() && entries_[next_].kind != ZipEntryKind::file) ++next_;
    if (next_ < entries_.size()) {
      stage(entries_[next_++]);
      return true;
    }
    commit();
    return false;
  }

  ExtractResult result() const {
    return {true, "", StorageFailure::none, files_, bytes_, skipped_};
  }

  void roll_back() {
    std::error_code ec;
    for (const Planned& e : entries_)
      if (!e.staged.empty()) fs::remove(e.staged, ec);
    for (const fs::path& file : committed_new_) fs::remove(file, ec);
    for (auto folder = made_folders_.rbegin(); folder != made_folders_.rend(); ++folder)
      fs::remove(*folder, ec);  // only if empty: something else may have appeared there
  }

 private:
  void plan() {
    std::error_code ec;
    root_ = fs::canonical(dest_dir_, ec);
    if (ec || !fs::is_directory(root_))
      refuse("the destination folder does not exist", StorageFailure::cannot_write);
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    if (count < 0 || static_cast<uint64_t>(count) > limits_.max_entries)
      refuse("the archive has more entries than allowed");
    std::string error;
    const auto layout = read_zip_layout(archive_path_, limits_.max_entries, error);
    if (!layout) refuse("cannot read the archive: " + error);
    if (layout->entries.size() != static_cast<uint64_t>(count))
      refuse("the central directory reads two ways");
    if (auto overlap = find_overlap(*layout)) refuse(*overlap);
    // Every entry must be sound; only those in the folders are written.
    for (zip_uint64_t i = 0; i < layout->entries.size(); ++i) {
      Planned e = plan_entry(archive_.get(), i, layout->entries[i], limits_);
      if (in_folders(e, folders_))
        entries_.push_back(std::move(e));
      else
        ++skipped_;
    }
    check_names_distinct(entries_);
    check_total(entries_, limits_);
    for (Planned& e : entries_) check_destination(e, root_);
    check_free_space(entries_, root_);
  }

  void make_folders() {
    std::set<std::string> needed;
    for (const Planned& e : entries_)
      for (std::string& folder : folders_needed(e)) needed.insert(std::move(folder));
    for (const std::string& folder : needed) {  // sorted: parents come first
      const fs::path path = root_ / folder;
      if (::mkdir(path.c_str(), 0755) == 0) {
        made_folders_.push_back(path);
        continue;
      }
      if (errno != EEXIST) refuse_write(folder, "cannot make the folder");
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        refuse_entry(folder, "cannot make the folder");
    }
  }

  void stage(Planned& e) {
    std::error_code ec;
    const fs::path folder = fs::canonical(e.target.parent_path(), ec);
    if (ec || !inside(folder, root_)) refuse_entry(e.name, "leaves the destination folder");
    const fs::path temp = folder / (std::string(kStagedPrefix) + token_ + "-" +
                                    std::to_string(e.index) + std::string(kStagedSuffix));
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.fd < 0) refuse_write(e.name, "cannot create");
    e.staged = temp;
    copy_data(e, out.fd);
    const int fd = std::exchange(out.fd, -1);
    if (::close(fd) != 0) refuse_write(e.name, "cannot finish writing");
    ++files_;
  }

  // Reads the entry to its end, so that libzip checks its CRC, counting what actually
  // comes out: the declared size may lie.
  void copy_data(const Planned& e, int fd) {
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(archive_.get(), e.index, 0));
    if (!in) refuse_entry(e.name, std::string("cannot read: ") + zip_strerror(archive_.get()));
    std::vector<char> buffer(size_t{64} << 10);
    uint64_t written = 0;
    while (true) {
      const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
      if (n < 0) refuse_entry(e.name, zip_file_strerror(in.get()));
      if (n == 0) break;
      written += static_cast<uint64_t>(n);
      bytes_ += static_cast<uint64_t>(n);
      if (written > e.size || bytes_ > limits_.max_total_bytes)
        refuse_entry(e.name, "expands past its declared size");
      write_or_refuse(fd, buffer.data(), static_cast<size_t>(n), e.name);
    }
    if (written != e.size) refuse_entry(e.name, "shorter than its declared size");
    if (zip_fclose(in.release()) != 0) refuse_entry(e.name, "damaged data");
  }

  void commit() {
    for (Planned& e : entries_) {
      if (e.staged.empty()) continue;
      if (::rename(e.staged.c_str(), e.target.c_str()) != 0)
        refuse_write(e.name, "cannot move into place");
      e.staged.clear();
      if (!e.existed) committed_new_.push_back(e.target);
    }
  }

  std::string archive_path_, dest_dir_;
  ZipLimits limits_;
  const ZipFolders& folders_;
  Archive archive_;
  fs::path root_;
  std::vector<Planned> entries_;
  std::vector<fs::path> made_folders_, committed_new_;
  std::string token_ = run_token();
  uint64_t files_ = 0, bytes_ = 0, skipped_ = 0;
  bool planned_ = false;
  size_t next_ = 0;  // the entry the next step looks at
};

bool is_staged_name(std::string_view name) {
  if (!name.starts_with(kStagedPrefix) || !name.ends_with(kStagedSuffix)) return false;
  name.remove_prefix(kStagedPrefix.size());
  name.remove_suffix(kStagedSuffix.size());
  const auto is_hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  const auto is_digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  return name.size() > kTokenDigits + 1 && name[kTokenDigits] == '-' &&
         std::all_of(name.begin(), name.begin() + kTokenDigits, is_hex) &&
         std::all_of(name.begin() + kTokenDigits + 1, name.end(), is_digit);
}

}  // namespace

struct SteppedExtraction::Impl {
  Impl(const std::string& archive, const std::string& dest_dir, const ZipLimits& limits,
       ZipFolders allowed)
      : folders(std::move(allowed)), extraction(archive, dest_dir, limits, folders) {}
  ZipFolders folders;  // before the extraction, which keeps a reference to it
  Extraction extraction;
  std::optional<ExtractResult> result;
};

SteppedExtraction::SteppedExtraction(const std::string& archive, const std::string& dest_dir,
                                     const ZipLimits& limits, ZipFolders folders)
    : impl_(std::make_unique<Impl>(archive, dest_dir, limits, std::move(folders))) {}

SteppedExtraction::~SteppedExtraction() {
  if (!impl_->result) impl_->extraction.roll_back();
}

bool SteppedExtraction::step() {
  if (impl_->result) return false;
  try {
    if (impl_->extraction.step()) return true;
    impl_->result = impl_->extraction.result();
  } catch (const Refusal& e) {
    impl_->extraction.roll_back();
    impl_->result = ExtractResult{false, e.what(), e.storage, 0, 0};
  } catch (const std::exception& e) {
    impl_->extraction.roll_back();
    impl_->result = ExtractResult{false, e.what(), StorageFailure::none, 0, 0};
  }
  return false;
}

const ExtractResult& SteppedExtraction::result() const {
  static const ExtractResult unfinished{false, "the extraction has not finished",
                                        StorageFailure::none, 0, 0};
  return impl_->result ? *impl_->result : unfinished;
}

ExtractResult extract_zip(const std::string& archive, const std::string& dest_dir,
                          const ZipLimits& limits, const ZipFolders& folders) {
  SteppedExtraction extraction(archive, dest_dir, limits, folders);
  while (extraction.step()) {
  }
  return extraction.result();
}

uint64_t remove_unfinished_extractions(const std::string& dest_dir) {
  std::error_code ec;
  fs::recursive_directory_iterator it(dest_dir, fs::directory_options::skip_permission_denied, ec);
  std::vector<fs::path> staged;
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (!ec && fs::is_regular_file(status) && is_staged_name(it->path().filename().string()))
      staged.push_back(it->path());
  }
  uint64_t removed = 0;
  for (const fs::path& file : staged) removed += fs::remove(file, ec) ? 1 : 0;
  return removed;
}

}  // namespace px
