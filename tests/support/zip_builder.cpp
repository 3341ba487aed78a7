#include "tests/support/zip_builder.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

namespace px::test {
namespace {

// ZIP keeps the Unix mode in the upper 16 bits of the external attributes: a regular file with
// 0644 is 0x81A4, giving 0x81A40000.
constexpr uint32_t unix_attributes(mode_t mode) {
  return static_cast<uint32_t>(mode) << 16;
}

uint32_t attributes_of(const ZipEntry& entry) {
  // The link test comes first, so an entry flagged as both link and folder counts as a link.
  if (entry.is_symlink) return unix_attributes(S_IFLNK | 0777);
  if (entry.is_dir) return unix_attributes(S_IFDIR | 0755) | 0x10;  // 0x10: MS-DOS folder bit
  return unix_attributes(S_IFREG | 0644);
}

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("zip_builder: " + what);
}

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fail("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spill(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write " + file.string());
}

// --- archives made by libzip -------------------------------------------------------

struct ZipDeleter {
  // Discarding drops the archive without writing it, which is what an exception halfway through
  // filling needs.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDeleter>;

// State behind one zero_stream() source. Once the source exists, libzip owns this object and ends
// it with the FREE command.
struct ZeroStream {
  uint64_t size = 0, position = 0;
  zip_error_t error{};
};

// A libzip source of `size` zero bytes that never holds them in memory.
zip_int64_t zero_stream(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* stream = static_cast<ZeroStream*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      // Every open starts from the beginning again, so the source can be read more than once.
      stream->position = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // The last read is cut to what remains; after that n is 0, which tells libzip the data has
      // ended.
      const uint64_t n = std::min<uint64_t>(length, stream->size - stream->position);
      std::memset(data, 0, n);
      stream->position += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      // The macro checks that the caller's buffer can hold the struct, and otherwise sets the
      // error and gives null.
      auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &stream->error);
      if (st == nullptr) return -1;
      zip_stat_init(st);
      st->size = stream->size;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&stream->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&stream->error);
      delete stream;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // The list of supported commands ends with -1. Seeking is not among them, so the stream can
      // only be read from front to back.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&stream->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_source_t* zero_source(zip_t* archive, uint64_t bytes) {
  auto* stream = new ZeroStream{bytes, 0, {}};
  zip_error_init(&stream->error);
  zip_source_t* source = zip_source_function(archive, zero_stream, stream);
  // No source was made, so nothing else will free the stream.
  if (source == nullptr) {
    zip_error_fini(&stream->error);
    delete stream;
    fail("cannot make a zero source");
  }
  return source;
}

// Takes over `source`: libzip owns it once the entry is added, and it is freed here if adding
// fails.
void add_file(zip_t* archive, const std::string& name, zip_source_t* source, bool deflate,
              uint32_t attributes) {
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    fail("cannot add " + name + ": " + zip_strerror(archive));
  }
  const auto at = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, at, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
      zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, attributes) != 0)
    fail("cannot set the attributes of " + name);
}

void add_entry(zip_t* archive, const ZipEntry& entry) {
  if (entry.is_dir) {
    const zip_int64_t index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) fail("cannot add folder " + entry.name + ": " + zip_strerror(archive));
    if (zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                         ZIP_OPSYS_UNIX, attributes_of(entry)) != 0)
      fail("cannot set the attributes of " + entry.name);
    return;
  }
  // The final 0 tells libzip not to free the data. It doesn't copy it either, so the entries must
  // stay alive and unchanged until zip_close() has read them.
  zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
  if (source == nullptr) fail("cannot make a source for " + entry.name);
  // A link's data is its target path, which is stored uncompressed whatever `deflate` says.
  add_file(archive, entry.name, source, entry.deflate && !entry.is_symlink, attributes_of(entry));
}

// The smallest valid archive: an end-of-central-directory record alone. libzip
// deletes an archive instead of writing it empty.
std::string empty_archive() {
  // Past the signature the record is all zeros: no entries, a directory of size 0 at offset 0, and
  // no comment.
  std::string bytes(22, '\0');
  const char signature[] = {'P', 'K', 5, 6};
  std::memcpy(bytes.data(), signature, 4);
  return bytes;
}

// Builds an archive in memory: `fill` adds the entries to the open archive.
template <typename Fill>
std::string build_in_memory(Fill fill) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) fail("cannot make a memory buffer");
  zip_t* raw = zip_open_from_source(buffer, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (raw == nullptr) {
    // A failed open leaves the buffer with the caller, so it is freed here.
    zip_source_free(buffer);
    fail(std::string("cannot open a memory archive: ") + zip_error_strerror(&error));
  }
  // The archive takes over the first reference and drops it on closing. This second one keeps the
  // buffer alive so that the finished bytes can be read afterwards.
  zip_source_keep(buffer);
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(buffer, zip_source_free);
  // Declared after `keep`, so if `fill` throws, the archive is discarded before the last reference
  // to its buffer goes.
  ZipHandle archive(raw);
  fill(archive.get());
  // A successful zip_close() frees the archive, so the handle must let go first. After a failure
  // the archive still exists and has to be discarded by hand.
  zip_t* written = archive.release();
  if (zip_close(written) != 0) {
    // The message belongs to the archive, so it is copied before the discard.
    const std::string why = zip_strerror(written);
    zip_discard(written);
    fail("cannot close: " + why);
  }

  zip_stat_t st;
  if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0) fail("cannot read back");
  std::string bytes(st.size, '\0');
  const zip_int64_t got = zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  if (got != static_cast<zip_int64_t>(bytes.size())) fail("short read back");
  return bytes;
}

// --- archives written byte by byte ---------------------------------------------------

uint32_t crc32_of(const std::string& data) {
  // The table is built on the first call and holds the CRC of each possible byte, which lets the
  // loop below advance a whole byte at a time.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void put64(std::string& out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v));
  put32(out, static_cast<uint32_t>(v >> 32));
}
uint32_t get32(const std::string& in, size_t at) {
  if (at + 4 > in.size()) fail("archive too short");
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
  return v;
}
uint32_t get16(const std::string& in, size_t at) {
  if (at + 2 > in.size()) fail("archive too short");
  return static_cast<unsigned char>(in[at]) | (static_cast<unsigned char>(in[at + 1]) << 8);
}
void set32(std::string& out, size_t at, uint32_t v) {
  std::string le;
  put32(le, v);
  out.replace(at, 4, le);
}

constexpr uint32_t kLocalSignature = 0x04034b50, kCentralSignature = 0x02014b50,
                   kEndSignature = 0x06054b50, kDescriptorSignature = 0x08074b50,
                   kZip64EndSignature = 0x06064b50, kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kDosDate = (1 << 5) | 1;  // 1980-01-01, the earliest a ZIP can say
constexpr uint32_t kSaturated32 = 0xFFFFFFFFu;
constexpr uint32_t kDataDescriptorFlag = 0x08;

struct RawEntry {
  std::string name, data;
  uint32_t attributes = 0;
  uint32_t offset = 0;  // of the local header
  bool is_dir() const { return !name.empty() && name.back() == '/'; }
};

// What each layout writes in the headers of one entry, as the tools that make it do.
struct HeaderFields {
  uint32_t version = 20, flags = 0, crc = 0, compressed = 0, size = 0;
  std::string extra;
};

std::string zip64_extra(std::initializer_list<uint64_t> fields) {
  std::string extra;
  put16(extra, 0x0001);
  put16(extra, static_cast<uint32_t>(fields.size() * 8));
  for (uint64_t field : fields) put64(extra, field);
  return extra;
}

HeaderFields local_fields(const RawEntry& e, RawLayout layout) {
  const auto n = static_cast<uint32_t>(e.data.size());
  switch (layout) {
    case RawLayout::streamed:  // the data's CRC and compressed size follow it
      if (e.is_dir()) break;
      return {20, kDataDescriptorFlag, 0, 0, n, {}};
    case RawLayout::zip64:
      return {45, 0, crc32_of(e.data), kSaturated32, kSaturated32, zip64_extra({n, n})};
    case RawLayout::plain:
      break;
  }
  return {20, 0, crc32_of(e.data), n, n, {}};
}

HeaderFields central_fields(const RawEntry& e, RawLayout layout) {
  const auto n = static_cast<uint32_t>(e.data.size());
  switch (layout) {
    case RawLayout::streamed:
      return {20, e.is_dir() ? 0 : kDataDescriptorFlag, crc32_of(e.data), n, n, {}};
    case RawLayout::zip64:  // a folder asks for less than its local header does
      return {e.is_dir() ? 10u : 45u, 0, crc32_of(e.data), n, kSaturated32, zip64_extra({n})};
    case RawLayout::plain:
      break;
  }
  return {20, 0, crc32_of(e.data), n, n, {}};
}

std::string local_header(const RawEntry& e, RawLayout layout = RawLayout::plain) {
  const HeaderFields f = local_fields(e, layout);
  std::string h;
  put32(h, kLocalSignature);
  put16(h, f.version);
  put16(h, f.flags);
  put16(h, 0);  // stored
  put16(h, 0);
  put16(h, kDosDate);
  put32(h, f.crc);
  put32(h, f.compressed);
  put32(h, f.size);
  put16(h, static_cast<uint32_t>(e.name.size()));
  put16(h, static_cast<uint32_t>(f.extra.size()));
  return h + e.name + f.extra;
}

// What follows an entry's data: for a streamed one, its data descriptor.
std::string after_data(const RawEntry& e, RawLayout layout) {
  if (layout != RawLayout::streamed || e.is_dir()) return {};
  std::string d;
  put32(d, kDescriptorSignature);
  put32(d, crc32_of(e.data));
  put32(d, static_cast<uint32_t>(e.data.size()));
  put32(d, static_cast<uint32_t>(e.data.size()));
  return d;
}

std::string central_header(const RawEntry& e, RawLayout layout = RawLayout::plain) {
  const HeaderFields f = central_fields(e, layout);
  std::string h;
  put32(h, kCentralSignature);
  put16(h, (ZIP_OPSYS_UNIX << 8) | 20);  // made by
  put16(h, f.version);
  put16(h, f.flags);
  put16(h, 0);
  put16(h, 0);
  put16(h, kDosDate);
  put32(h, f.crc);
  put32(h, f.compressed);
  put32(h, f.size);
  put16(h, static_cast<uint32_t>(e.name.size()));
  put16(h, static_cast<uint32_t>(f.extra.size()));
  put16(h, 0);  // comment
  put16(h, 0);  // disk
  put16(h, 0);  // internal attributes
  put32(h, e.attributes);
  put32(h, e.offset);
  return h + e.name + f.extra;
}

// The ZIP64 end record and its locator, as `zip -fz` writes them before the end record.
std::string zip64_end_records(uint64_t at, uint64_t entries, uint64_t directory_size,
                              uint64_t directory_offset) {
  std::string r;
  put32(r, kZip64EndSignature);
  put64(r, 44);  // the record's size after this field
  put16(r, (ZIP_OPSYS_UNIX << 8) | 30);
  put16(r, 45);
  put32(r, 0);  // this disk
  put32(r, 0);  // the directory's disk
  put64(r, entries);
  put64(r, entries);
  put64(r, directory_size);
  put64(r, directory_offset);
  put32(r, kZip64LocatorSignature);
  put32(r, 0);
  put64(r, at);
  put32(r, 1);  // disks in all
  return r;
}

// Local records are those not yet in `out`; the central directory lists `entries`.
std::string finish_archive(std::string out, const std::vector<RawEntry>& entries,
                           RawLayout layout = RawLayout::plain) {
  const auto directory_offset = static_cast<uint32_t>(out.size());
  for (const RawEntry& e : entries) out += central_header(e, layout);
  const auto directory_size = static_cast<uint32_t>(out.size() - directory_offset);
  if (layout == RawLayout::zip64)
    out += zip64_end_records(out.size(), entries.size(), directory_size, directory_offset);
  put32(out, kEndSignature);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(entries.size()));
  put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, directory_size);
  put32(out, layout == RawLayout::zip64 ? kSaturated32 : directory_offset);
  put16(out, 0);
  return out;
}

size_t end_record(const std::string& bytes) {
  if (bytes.size() < 22) fail("not an archive");
  // The end record may be followed by a comment, so the search runs backwards from the last place
  // where its 22 bytes fit. At 0 it fails instead of letting the unsigned position wrap.
  for (size_t at = bytes.size() - 22;; --at) {
    if (get32(bytes, at) == kEndSignature) return at;
    if (at == 0) fail("no end-of-central-directory record");
  }
}

}  // namespace

ZipEntry file_entry(std::string name, std::string data) {
  return {.name = std::move(name), .data = std::move(data)};
}
ZipEntry dir_entry(std::string name) {
  return {.name = std::move(name), .is_dir = true};
}
ZipEntry symlink_entry(std::string name, std::string target) {
  return {.name = std::move(name), .data = std::move(target), .is_symlink = true};
}

std::string zip_bytes(const std::vector<ZipEntry>& entries) {
  if (entries.empty()) return empty_archive();
  return build_in_memory([&](zip_t* archive) {
    for (const ZipEntry& entry : entries) add_entry(archive, entry);
  });
}

void write_zip(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries) {
  spill(archive, zip_bytes(entries));
}

void write_zip_bomb(const std::filesystem::path& archive, const std::string& name, uint64_t bytes) {
  // The zeros are produced while libzip compresses them, so neither memory nor the file has to
  // hold `bytes` bytes; only the deflated form is kept.
  spill(archive, build_in_memory([&](zip_t* za) {
          add_file(za, name, zero_source(za, bytes), true, unix_attributes(S_IFREG | 0644));
        }));
}

void write_raw_zip(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries,
                   RawLayout layout) {
  std::string out;
  std::vector<RawEntry> raw;
  for (const ZipEntry& entry : entries) {
    RawEntry e{entry.name, entry.is_dir ? std::string() : entry.data, attributes_of(entry), 0};
    if (entry.is_dir && (e.name.empty() || e.name.back() != '/')) e.name += '/';
    e.offset = static_cast<uint32_t>(out.size());
    out += local_header(e, layout) + e.data + after_data(e, layout);
    raw.push_back(std::move(e));
  }
  spill(archive, finish_archive(std::move(out), raw, layout));
}

void write_overlapping_zip(const std::filesystem::path& archive, const std::string& first_name,
                           const std::string& second_name, const std::string& data,
                           RawLayout layout) {
  const uint32_t file = unix_attributes(S_IFREG | 0644);
  RawEntry inner{second_name, data, file, 0};
  RawEntry outer{first_name, "", file, 0};
  inner.offset = static_cast<uint32_t>(local_header(outer, layout).size());
  outer.data = local_header(inner, layout) + data + after_data(inner, layout);
  spill(archive,
        finish_archive(local_header(outer, layout) + outer.data + after_data(outer, layout),
                       {outer, inner}, layout));
}

namespace {

struct HeaderPositions {
  size_t central = 0, local = 0;
};

// Where the central directory starts, from the ZIP64 end record when the end record
// defers to it (the archives of write_raw_zip keep every other field in 32 bits).
size_t directory_start(const std::string& bytes, size_t end) {
  if (get32(bytes, end + 16) != kSaturated32) return get32(bytes, end + 16);
  if (end < 20 || get32(bytes, end - 20) != kZip64LocatorSignature) fail("no ZIP64 locator");
  const size_t record = get32(bytes, end - 20 + 8);
  if (get32(bytes, record) != kZip64EndSignature) fail("bad ZIP64 end record");
  return get32(bytes, record + 48);
}

HeaderPositions find_headers(const std::string& bytes, size_t index) {
  const size_t end = end_record(bytes);
  if (index >= get16(bytes, end + 10)) fail("no entry " + std::to_string(index));
  size_t central = directory_start(bytes, end);
  for (size_t i = 0; i < index; ++i)
    central +=
        46 + get16(bytes, central + 28) + get16(bytes, central + 30) + get16(bytes, central + 32);
  if (get32(bytes, central) != kCentralSignature) fail("bad central directory");
  const size_t local = get32(bytes, central + 42);
  if (get32(bytes, local) != kLocalSignature) fail("bad local header");
  return {central, local};
}

// The sizes and CRC that the helpers below rewrite in both headers.
HeaderPositions find_plain_headers(const std::string& bytes, size_t index) {
  const HeaderPositions at = find_headers(bytes, index);
  if (get16(bytes, at.local + 6) & kDataDescriptorFlag)
    fail("entries with a data descriptor are not supported");
  return at;
}

}  // namespace

void corrupt_crc(const std::filesystem::path& archive, size_t index) {
  std::string bytes = slurp(archive);
  const HeaderPositions at = find_plain_headers(bytes, index);
  const uint32_t wrong = get32(bytes, at.central + 16) ^ 0xFFFFFFFFu;
  set32(bytes, at.central + 16, wrong);
  set32(bytes, at.local + 14, wrong);
  spill(archive, bytes);
}

void set_declared_size(const std::filesystem::path& archive, size_t index, uint32_t size) {
  std::string bytes = slurp(archive);
  const HeaderPositions at = find_plain_headers(bytes, index);
  set32(bytes, at.central + 24, size);
  set32(bytes, at.local + 22, size);
  spill(archive, bytes);
}

void set_local_name(const std::filesystem::path& archive, size_t index, const std::string& name) {
  std::string bytes = slurp(archive);
  const HeaderPositions at = find_headers(bytes, index);
  if (get16(bytes, at.local + 26) != name.size()) fail("the new name must be as long as the old");
  bytes.replace(at.local + 30, name.size(), name);
  spill(archive, bytes);
}

void truncate_archive(const std::filesystem::path& archive, uint64_t keep_bytes) {
  // The cut removes the end first, which is where the directory and its end record lie. A
  // `keep_bytes` above the current size would lengthen the file instead.
  std::filesystem::resize_file(archive, keep_bytes);
}

std::string file_contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string noise(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

std::vector<std::string> list_tree(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    std::string rel = std::filesystem::relative(item.path(), root).generic_string();
    // is_directory() follows links, so without the second test a link to a folder would be listed
    // with a slash like a real folder.
    if (item.is_directory() && !item.is_symlink()) rel += '/';
    found.push_back(std::move(rel));
  }
  // Directory iteration has no fixed order; sorting lets tests compare the whole list.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace px::test
