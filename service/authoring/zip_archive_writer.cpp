/*
 * Builds one archive through libzip. write_zip_archive creates a ZipWriter, adds the folder and
 * then the files, and calls close, which is when libzip writes the archive out. An error at any
 * step becomes an exception, and the destructor then discards the unfinished archive.
 */
#include "service/authoring/zip_archive_writer.h"

#include <sys/stat.h>
#include <zip.h>

#include <stdexcept>

namespace pondrix::content {
namespace {

constexpr time_t kFixedTime = 1577836800;  // 2020-01-01, for reproducible archives
constexpr zip_uint32_t kFileMode = S_IFREG | 0644;
constexpr zip_uint32_t kFolderMode = S_IFDIR | 0755;

class ZipWriter {
 public:
  explicit ZipWriter(const std::filesystem::path& archive) : archive_(archive) {
    int error = 0;
    zip_ = zip_open(archive.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (zip_ == nullptr) fail("cannot create");
  }
  ~ZipWriter() {
    // Reached with zip_ set only if close did not succeed; zip_discard frees the handle without
    // writing.
    if (zip_ != nullptr) zip_discard(zip_);
  }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  void add_folder(const std::string& name) {
    const zip_int64_t index = zip_dir_add(zip_, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) fail("cannot add " + name + " to");
    set_attributes(index, kFolderMode);
  }

  void add_file(const ZipFileEntry& entry) {
    // The final 0 leaves the buffer with the caller: libzip neither copies nor frees it and reads
    // it during zip_close. The entries must therefore stay alive and unchanged until close
    // returns.
    zip_source_t* source = zip_source_buffer(zip_, entry.data.data(), entry.data.size(), 0);
    if (source == nullptr) fail("cannot add " + entry.name + " to");
    const zip_int64_t index = zip_file_add(zip_, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // A source belongs to the archive once zip_file_add succeeds; after a failure it is still
      // the caller's to free.
      zip_source_free(source);
      fail("cannot add " + entry.name + " to");
    }
    zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index),
                             entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    set_attributes(index, kFileMode);
  }

  void close() {
    if (zip_close(zip_) != 0) fail("cannot write");
    // zip_close frees the handle on success, so it is cleared to keep the destructor from
    // discarding it again. On failure the handle stays valid, for the error text and for
    // zip_discard.
    zip_ = nullptr;
  }

 private:
  void set_attributes(zip_int64_t index, zip_uint32_t mode) {
    const auto at = static_cast<zip_uint64_t>(index);
    zip_file_set_mtime(zip_, at, kFixedTime, 0);
    // For Unix entries the file mode sits in the upper 16 bits of the external attributes, hence
    // the shift.
    zip_file_set_external_attributes(zip_, at, 0, ZIP_OPSYS_UNIX, mode << 16);
  }

  [[noreturn]] void fail(const std::string& what) {
    // The text is copied into a string before the throw, since unwinding frees the handle that
    // owns it. When zip_open failed there is no handle, and the message goes without detail.
    std::string detail = zip_ != nullptr ? zip_strerror(zip_) : "";
    throw std::runtime_error(what + " archive " + archive_.string() +
                             (detail.empty() ? "" : ": " + detail));
  }

  std::filesystem::path archive_;
  zip_t* zip_ = nullptr;
};

}  // namespace

void write_zip_archive(const std::filesystem::path& archive, const std::string& folder,
                       const std::vector<ZipFileEntry>& files) {
  try {
    ZipWriter writer(archive);
    writer.add_folder(folder);
    for (const ZipFileEntry& file : files) writer.add_file(file);
    writer.close();
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(archive, ignored);
    throw;
  }
}

}  // namespace pondrix::content
