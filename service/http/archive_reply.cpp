#include "service/http/archive_reply.h"

#include <charconv>
#include <cstdio>

#include "service/http/byte_range.h"
#include "service/http/header_spaces.h"
#include "service/http/http_date.h"

namespace pondrix::content {
namespace {

// A question archive changes when its package is updated, so a cache may keep it but
// asks again each time (a 304 costs little), and never gives an earlier version for the
// new one. An index archive is counted per download, so no shared cache may keep it,
// and a client's own copy is revalidated every time: the service sees every install.
constexpr const char* kQuestionCaching = "public, no-cache";
constexpr const char* kIndexCaching = "private, no-cache";

// If-None-Match: "*" or a list of tags, each compared without regard to "W/", as a
// GET's revalidation is.
bool matches_any_tag(std::string_view list, std::string_view etag) {
  if (trim_header_spaces(list) == "*") return true;
  for (size_t at = 0; at <= list.size();) {
    const size_t end = std::min(list.find(',', at), list.size());
    std::string_view tag = trim_header_spaces(list.substr(at, end - at));
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == etag) return true;
    at = end + 1;
  }
  return false;
}

// The client's copy is current. A tag, when sent, decides alone.
bool not_modified(const ArchiveConditions& conditions, std::string_view etag, int64_t modified) {
  if (!conditions.if_none_match.empty()) return matches_any_tag(conditions.if_none_match, etag);
  if (conditions.if_modified_since.empty()) return false;
  const std::optional<int64_t> since =
      parse_http_date(trim_header_spaces(conditions.if_modified_since));
  return since && modified <= *since;
}

// If-Range: the range is sent only if the client's part is of this very file, by the
// exact tag (a weak tag never is) or the exact date.
bool range_still_applies(std::string_view if_range, std::string_view etag, int64_t modified) {
  const std::string_view value = trim_header_spaces(if_range);
  if (value.empty()) return true;
  if (value.front() == '"' || value.starts_with("W/")) return value == etag;
  const std::optional<int64_t> date = parse_http_date(value);
  return date && *date == modified;
}

bool is_unreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

std::string url_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (is_unreserved(c)) {
      out.push_back(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      out += escaped;
    }
  }
  return out;
}

void add_validators(Reply& reply, const ArchiveName& name, const std::string& etag,
                    int64_t modified) {
  reply.type = ContentType::kZip;
  reply.cache_control = name.is_index ? kIndexCaching : kQuestionCaching;
  reply.headers.emplace_back("ETag", etag);
  reply.headers.emplace_back("Last-Modified", format_http_date(modified));
}

// A 64-bit number in hexadecimal: at most 16 digits.
std::string hex(uint64_t value) {
  char digits[16];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value, 16).ptr);
}

}  // namespace

std::string archive_etag(const ArchiveFile& file) {
  return '"' + hex(static_cast<uint64_t>(file.modified_s)) + '-' + hex(file.size) + '"';
}

ArchiveAnswer answer_archive(ArchiveFile file, const ArchiveName& name,
                             const ArchiveConditions& conditions, std::string_view accel_prefix) {
  const std::string etag = archive_etag(file);
  const int64_t modified = file.modified_s;
  ArchiveAnswer answer;
  if (not_modified(conditions, etag, modified)) {
    // Made as the whole file's reply, so that its Content-Length is the one a 200
    // would carry (any other is wrong on a 304); the library sends no body with it.
    const uint64_t size = file.size;
    answer.reply = file_reply(std::move(file.fd), size);
    answer.reply.status = 304;
    add_validators(answer.reply, name, etag, modified);
    return answer;
  }
  const ByteRange range = range_still_applies(conditions.if_range, etag, modified)
                              ? parse_byte_range(conditions.range, file.size)
                              : ByteRange{};
  if (range.kind == ByteRange::kUnsatisfiable) {
    answer.reply = text_reply(416, "range not satisfiable\n");
    answer.reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(file.size));
    return answer;
  }
  answer.begins_download = range.kind == ByteRange::kWhole || range.first == 0;
  if (!accel_prefix.empty()) {
    // The proxy serves the file for the same request, the Range in it too.
    answer.reply = text_reply(200, {});
    answer.reply.headers.emplace_back(
        "X-Accel-Redirect",
        std::string(accel_prefix) + url_escaped(name.package) + "/" + url_escaped(name.file));
  } else if (range.kind == ByteRange::kPart) {
    const uint64_t size = file.size;
    answer.reply = file_reply(std::move(file.fd), range.last - range.first + 1);
    answer.reply.status = 206;
    answer.reply.file_offset = range.first;
    answer.reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) +
                                                           "-" + std::to_string(range.last) + "/" +
                                                           std::to_string(size));
  } else {
    const uint64_t size = file.size;
    answer.reply = file_reply(std::move(file.fd), size);
  }
  add_validators(answer.reply, name, etag, modified);
  answer.reply.headers.emplace_back("Accept-Ranges", "bytes");
  return answer;
}

}  // namespace pondrix::content
