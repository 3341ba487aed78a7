#include "platform/zip_extractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/zip_entry_rules.h"
#include "platform/zip_layout.h"

namespace px {
namespace {

namespace fs = std::filesystem;

// Thrown inside an extraction and turned into its result; never leaves extract_zip.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void refuse(const std::string& why) {
  throw Refusal(why);
}
[[noreturn]] void refuse_entry(std::string_view name, const std::string& why) {
  refuse("entry " + printable_zip_name(name) + ": " + why);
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
  uint64_t size = 0;
  fs::path target;
  bool existed = false;
  fs::path staged;  // the temporary file, once written
};

Archive open_archive(const std::string& path) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &code);
  if (archive != nullptr) return Archive(archive);
  // With its consistency checks libzip refuses repeated names while opening.
  if (code == ZIP_ER_EXISTS) refuse("cannot open the archive: two entries have the same name");
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string why = zip_error_strerror(&error);
  zip_error_fini(&error);
  refuse("cannot open the archive: " + why);
}

bool exceeds_ratio(uint64_t size, uint64_t compressed, const ZipLimits& limits) {
  if (size <= limits.ratio_floor_bytes || limits.max_ratio == 0) return false;
  // size > compressed * max_ratio, without the product overflowing.
  const uint64_t least = size / limits.max_ratio + (size % limits.max_ratio != 0);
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
    refuse_entry(span.name, "larger than allowed (" + std::to_string(st.size) + " bytes)");
  if (exceeds_ratio(st.size, st.comp_size, limits))
    refuse_entry(span.name, "compressed too well (" + std::to_string(st.size) + " bytes from " +
                                std::to_string(st.comp_size) + ")");

  std::string name = span.name;
  if (*kind == ZipEntryKind::folder) name.pop_back();
  return Planned{index, std::move(name), *kind, st.size, {}, false, {}};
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

void check_total(const std::vector<Planned>& entries, const ZipLimits& limits) {
  uint64_t total = 0;
  for (const Planned& e : entries) {
    total += e.size;  // each size is at most max_entry_bytes, so no overflow for sane limits
    if (total > limits.max_total_bytes || total < e.size)
      refuse("the archive expands to more than allowed");
  }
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

void write_all(int fd, const char* data, size_t n, const std::string& name) {
  while (n > 0) {
    const ssize_t done = ::write(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) refuse_entry(name, std::string("cannot write: ") + std::strerror(errno));
    data += done;
    n -= static_cast<size_t>(done);
  }
}

// One extraction: checks everything, writes every file under a temporary name, then
// moves them all into place. roll_back() undoes whatever a failed run did.
class Extraction {
 public:
  Extraction(const std::string& archive, const std::string& dest_dir, const ZipLimits& limits)
      : archive_path_(archive), dest_dir_(dest_dir), limits_(limits) {}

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

  ExtractResult result() const { return {true, "", files_, bytes_}; }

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
    if (ec || !fs::is_directory(root_)) refuse("the destination folder does not exist");
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    if (count < 0 || static_cast<uint64_t>(count) > limits_.max_entries)
      refuse("the archive has more entries than allowed");
    std::string error;
    const auto layout = read_zip_layout(archive_path_, limits_.max_entries, error);
    if (!layout) refuse("cannot read the archive: " + error);
    if (layout->entries.size() != static_cast<uint64_t>(count))
      refuse("the central directory reads two ways");
    if (auto overlap = find_overlap(*layout)) refuse(*overlap);
    for (zip_uint64_t i = 0; i < layout->entries.size(); ++i)
      entries_.push_back(plan_entry(archive_.get(), i, layout->entries[i], limits_));
    check_names_distinct(entries_);
    check_total(entries_, limits_);
    for (Planned& e : entries_) check_destination(e, root_);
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
      struct stat st;
      if (errno != EEXIST || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        refuse_entry(folder, "cannot make the folder");
    }
  }

  void stage(Planned& e) {
    std::error_code ec;
    const fs::path folder = fs::canonical(e.target.parent_path(), ec);
    if (ec || !inside(folder, root_)) refuse_entry(e.name, "leaves the destination folder");
    const fs::path temp = folder / (".px-" + token_ + "-" + std::to_string(e.index) + ".part");
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.fd < 0) refuse_entry(e.name, std::string("cannot create: ") + std::strerror(errno));
    e.staged = temp;
    copy_data(e, out.fd);
    if (::close(out.fd) != 0) refuse_entry(e.name, "cannot finish writing");
    out.fd = -1;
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
      write_all(fd, buffer.data(), static_cast<size_t>(n), e.name);
    }
    if (written != e.size) refuse_entry(e.name, "shorter than its declared size");
    if (zip_fclose(in.release()) != 0) refuse_entry(e.name, "damaged data");
  }

  void commit() {
    for (Planned& e : entries_) {
      if (e.staged.empty()) continue;
      if (::rename(e.staged.c_str(), e.target.c_str()) != 0)
        refuse_entry(e.name, std::string("cannot move into place: ") + std::strerror(errno));
      e.staged.clear();
      if (!e.existed) committed_new_.push_back(e.target);
    }
  }

  std::string archive_path_, dest_dir_;
  ZipLimits limits_;
  Archive archive_;
  fs::path root_;
  std::vector<Planned> entries_;
  std::vector<fs::path> made_folders_, committed_new_;
  std::string token_ = run_token();
  uint64_t files_ = 0, bytes_ = 0;
  bool planned_ = false;
  size_t next_ = 0;  // the entry the next step looks at
};

}  // namespace

struct SteppedExtraction::Impl {
  Impl(const std::string& archive, const std::string& dest_dir, const ZipLimits& limits)
      : extraction(archive, dest_dir, limits) {}
  Extraction extraction;
  std::optional<ExtractResult> result;
};

SteppedExtraction::SteppedExtraction(const std::string& archive, const std::string& dest_dir,
                                     const ZipLimits& limits)
    : impl_(std::make_unique<Impl>(archive, dest_dir, limits)) {}

SteppedExtraction::~SteppedExtraction() {
  if (!impl_->result) impl_->extraction.roll_back();
}

bool SteppedExtraction::step() {
  if (impl_->result) return false;
  try {
    if (impl_->extraction.step()) return true;
    impl_->result = impl_->extraction.result();
  } catch (const std::exception& e) {
    impl_->extraction.roll_back();
    impl_->result = ExtractResult{false, e.what(), 0, 0};
  }
  return false;
}

const ExtractResult& SteppedExtraction::result() const {
  static const ExtractResult unfinished{false, "the extraction has not finished", 0, 0};
  return impl_->result ? *impl_->result : unfinished;
}

ExtractResult extract_zip(const std::string& archive, const std::string& dest_dir,
                          const ZipLimits& limits) {
  SteppedExtraction extraction(archive, dest_dir, limits);
  while (extraction.step()) {
  }
  return extraction.result();
}

// The browser has no worker thread for this: its ZipExtractor steps the extraction
// from pump() (backends/web).
#if !defined(__EMSCRIPTEN__)

struct ZipExtractor::Impl {
  struct Job {
    std::string archive, dest_dir;
    std::function<void(const ExtractResult&)> on_done;
    ExtractResult result;
  };

  explicit Impl(ZipLimits l) : limits(l), worker([this] { work(); }) {}

  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    worker.join();
  }

  void work() {
    std::unique_lock lock(mutex);
    while (true) {
      wake.wait(lock, [this] { return stopping || !waiting.empty(); });
      if (stopping) return;
      Job job = std::move(waiting.front());
      waiting.pop_front();
      lock.unlock();
      job.result = extract_zip(job.archive, job.dest_dir, limits);
      lock.lock();
      finished.push_back(std::move(job));
    }
  }

  const ZipLimits limits;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> waiting, finished;
  size_t undelivered = 0;  // touched only on the main thread
  bool stopping = false;
  std::thread worker;  // last: it starts once everything above is ready
};

ZipExtractor::ZipExtractor(ZipLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

ZipExtractor::~ZipExtractor() = default;

void ZipExtractor::extract(const std::string& archive, const std::string& dest_dir,
                           std::function<void(const ExtractResult&)> on_done) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->waiting.push_back({archive, dest_dir, std::move(on_done), {}});
  }
  ++impl_->undelivered;
  impl_->wake.notify_one();
}

void ZipExtractor::pump() {
  std::deque<Impl::Job> done;
  {
    std::lock_guard lock(impl_->mutex);
    done.swap(impl_->finished);
  }
  for (Impl::Job& job : done) {
    --impl_->undelivered;
    if (job.on_done) job.on_done(job.result);
  }
}

size_t ZipExtractor::in_flight() const {
  return impl_->undelivered;
}

#endif

}  // namespace px
