#pragma once
// Real ZIP archives for tests. write_zip() makes ordinary archives with libzip; the
// other helpers make the damaged or hostile ones libzip refuses to write. Every
// function throws std::runtime_error when it cannot do what it says.
//
//   using namespace px::test;
//   write_zip(dir / "pkg_index.zip", {dir_entry("pkg_index/"),
//                                     file_entry("pkg_index/pkg_index.csv", csv)});
//   server.on("/pkg/pkg_pdx1.zip", {.body = zip_bytes({file_entry("pkg_pdx1/1lp.png", png)})});

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace px::test {

struct ZipEntry {
  std::string name = {};    // as stored: "folder/", "folder/file.png"
  std::string data = {};    // file contents; for a link, the link's target
  bool is_dir = false;      // a folder entry; a missing trailing '/' is added
  bool is_symlink = false;  // stored with unix attributes S_IFLNK | 0777
  bool deflate = true;      // false: stored uncompressed
};

// Shorthands for the common entries.
ZipEntry file_entry(std::string name, std::string data);
ZipEntry dir_entry(std::string name);
ZipEntry symlink_entry(std::string name, std::string target);

// An ordinary archive made by libzip. libzip itself refuses duplicate names; use
// write_raw_zip for those.
void write_zip(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries);
// The same archive as bytes, for serving over HTTP.
std::string zip_bytes(const std::vector<ZipEntry>& entries);

// How write_raw_zip lays out the records, each as a common tool writes it.
enum class RawLayout {
  plain,     // sizes and CRC in both headers
  streamed,  // as `zip` writes to a pipe: a file's local header has the data-descriptor
             // flag, CRC and compressed size 0 and its size given; a signed data
             // descriptor follows the data
  zip64,     // as `zip -fz` writes: ZIP64 extra fields (local: both sizes saturated;
             // central: the size), a folder's central entry asking for version 1.0
             // against its local header's 4.5, and the ZIP64 end record and locator with
             // the end record's directory offset saturated
};

// An archive written byte by byte, stored (uncompressed) entries with correct CRCs,
// exactly the given names in the given order: duplicates, empty names, "../x",
// absolute names and backslashes all go in unchanged. is_dir and is_symlink are
// honoured; deflate is ignored.
void write_raw_zip(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries,
                   RawLayout layout = RawLayout::plain);

// Two entries whose data overlap: the stored data of first_name holds the whole
// local record (header and data) of second_name, which the central directory lists
// at that inner position. Headers and CRCs are otherwise consistent, so only a check
// of the data ranges finds it.
void write_overlapping_zip(const std::filesystem::path& archive, const std::string& first_name,
                           const std::string& second_name, const std::string& data,
                           RawLayout layout = RawLayout::plain);

// One deflated entry of `bytes` zero bytes: a tiny archive that expands enormously.
void write_zip_bomb(const std::filesystem::path& archive, const std::string& name, uint64_t bytes);

// Changes the CRC of entry `index` (in central-directory order) in both its local and
// central header, so the archive stays self-consistent but the data no longer
// matches: reading the entry to its end reports a CRC error.
void corrupt_crc(const std::filesystem::path& archive, size_t index = 0);

// Rewrites the uncompressed size that entry `index` declares, in both headers: an
// archive whose headers lie about what its data expands to.
void set_declared_size(const std::filesystem::path& archive, size_t index, uint32_t size);

// Rewrites the name that entry `index` has in its local header (to one of the same
// length), leaving the central directory as it was.
void set_local_name(const std::filesystem::path& archive, size_t index, const std::string& name);

// Cuts the file to its first `keep_bytes` bytes.
void truncate_archive(const std::filesystem::path& archive, uint64_t keep_bytes);

// The bytes of a file, for comparing what an extraction wrote; "" when it cannot be read.
std::string file_contents(const std::filesystem::path& file);

// `n` bytes that hardly compress, like a picture's, the same for the same seed.
std::string noise(size_t n, unsigned seed);

// Every regular file, folder and link below `root`, as sorted relative paths ("a/",
// "a/b.png"): for checking what an extraction left behind.
std::vector<std::string> list_tree(const std::filesystem::path& root);

}  // namespace px::test
