// Any bytes as an archive request: the path and the Range, If-Range, If-None-Match and
// If-Modified-Since headers, one a line, after eight bytes that give the file's size
// and time. A path is an archive's only when it names one plainly; a reply is one of
// 200, 206, 304 and 416; a part lies within the file; the hand-over names the archive
// below the prefix in plain characters; and a date read back writes out as sent.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/http/archive_reply.h"
#include "service/http/byte_range.h"
#include "service/http/http_date.h"

namespace {

using namespace pondrix::content;

constexpr std::string_view kPrefix = "/_archives/";

std::string_view next_line(std::string_view& text) {
  const size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

void require(bool condition) {
  if (!condition) std::abort();
}

bool is_plain_path(std::string_view path) {
  for (char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '/';
    if (!plain) return false;
  }
  return path.find("..") == std::string_view::npos;
}

std::string_view header(const Reply& reply, std::string_view name) {
  for (const auto& [key, value] : reply.headers)
    if (name == key) return value;
  return {};
}

void check_date(std::string_view text) {
  const std::optional<int64_t> date = parse_http_date(text);
  // The weekday is not checked against the date; all the rest must read back.
  if (date) require(format_http_date(*date).substr(3) == text.substr(3));
}

void check_reply(const ArchiveAnswer& answer, const ArchiveFile& file, bool handed_over,
                 const ArchiveName& name) {
  const Reply& reply = answer.reply;
  require(reply.status == 200 || reply.status == 206 || reply.status == 304 || reply.status == 416);
  for (const auto& pair : reply.headers)
    require(pair.second.find_first_of("\r\n") == std::string::npos);
  if (reply.status == 304 || reply.status == 416) require(!answer.begins_download);
  if (reply.status == 206) {
    require(reply.file_size > 0 && reply.file_offset + reply.file_size <= file.size);
    require(answer.begins_download == (reply.file_offset == 0));
  }
  if (handed_over && reply.status == 200) {
    const std::string_view target = header(reply, "X-Accel-Redirect");
    require(target == std::string(kPrefix) + name.package + "/" + name.file);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const uint64_t file_size = (uint64_t{data[0]} << 16 | uint64_t{data[1]} << 8 | data[2]) + 1;
  const int64_t modified =
      int64_t{data[3]} << 24 | int64_t{data[4]} << 16 | int64_t{data[5]} << 8 | data[6];
  const bool hand_over = (data[7] & 1) != 0;
  std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);
  const std::string_view path = next_line(text);
  ArchiveConditions conditions;
  conditions.range = next_line(text);
  conditions.if_range = next_line(text);
  conditions.if_none_match = next_line(text);
  conditions.if_modified_since = next_line(text);

  check_date(conditions.if_range);
  check_date(conditions.if_modified_since);
  const ByteRange range = parse_byte_range(conditions.range, file_size);
  if (range.kind == ByteRange::kPart) require(range.first <= range.last && range.last < file_size);

  const std::optional<ArchiveName> name = parse_archive_path(path);
  if (!name) return 0;
  require(is_plain_path(path) && path == name->package + "/" + name->file);
  ArchiveFile file{UniqueFd(), file_size, modified};
  const ArchiveAnswer answer =
      answer_archive(std::move(file), *name, conditions, hand_over ? kPrefix : "");
  check_reply(answer, ArchiveFile{UniqueFd(), file_size, modified}, hand_over, *name);
  return 0;
}
