#include "service/http/request_head.h"

#include <algorithm>
#include <cctype>

#include "service/http/header_spaces.h"

namespace pondrix::content {
namespace {

HeadVerdict refused(int status, const char* reason) {
  HeadVerdict verdict;
  verdict.status = status;
  verdict.reason = reason;
  return verdict;
}

bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The characters of a token (RFC 9110 5.6.2): what a method or a field name is made of.
bool is_token(std::string_view text) {
  constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::ranges::all_of(text, [&](unsigned char c) {
    return std::isalnum(c) != 0 || kMarks.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// A field value may hold visible characters, spaces and tabs; never NUL, CR, LF or
// another control character.
bool is_field_value(std::string_view text) {
  return std::ranges::none_of(text,
                              [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

// A target is visible characters only: a space or a control character in it means the
// request line is not what it seems.
bool is_target(std::string_view text) {
  return !text.empty() &&
         std::ranges::none_of(text, [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

// 1*DIGIT and nothing else: no sign, no list, no white space inside; at most 18 digits
// so that it fits in 64 bits.
std::optional<uint64_t> content_length(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

struct FramingFields {
  size_t hosts = 0;
  size_t lengths = 0;
  size_t codings = 0;
  std::string_view length;
  std::string_view coding;
};

// The fields that decide how the request is framed and where it goes, counted.
std::optional<HeadVerdict> check_fields(const RequestHead& head, FramingFields& found) {
  for (const HeaderField& field : head.fields) {
    if (!is_token(field.name)) return refused(400, "malformed header name");
    if (!is_field_value(field.value)) return refused(400, "control character in a header");
    const std::string_view value = trim_header_spaces(field.value);
    if (same_name(field.name, "Host")) {
      ++found.hosts;
    } else if (same_name(field.name, "Content-Length")) {
      ++found.lengths;
      found.length = value;
    } else if (same_name(field.name, "Transfer-Encoding")) {
      ++found.codings;
      found.coding = value;
    }
  }
  return std::nullopt;
}

}  // namespace

size_t count_query_arguments(std::string_view target) {
  const size_t question = target.find('?');
  if (question == std::string_view::npos) return 0;
  const std::string_view query = target.substr(question + 1);
  if (query.empty()) return 0;
  return static_cast<size_t>(std::ranges::count(query, '&')) + 1;
}

HeadVerdict check_request_head(const RequestHead& head) {
  if (head.hidden_bytes) return refused(400, "bytes hidden behind a NUL");
  if (!is_token(head.method)) return refused(400, "malformed method");
  if (!is_target(head.target)) return refused(400, "malformed target");
  const bool http11 = head.version == "HTTP/1.1";
  if (!http11 && head.version != "HTTP/1.0") return refused(400, "unknown version");
  if (count_query_arguments(head.target) > kMaxQueryArguments) {
    return refused(414, "too many query arguments");
  }
  FramingFields found;
  if (const std::optional<HeadVerdict> bad = check_fields(head, found)) return *bad;
  if (found.hosts > 1 || (http11 && found.hosts == 0)) return refused(400, "not one Host");
  if (found.lengths > 0 && found.codings > 0) return refused(400, "length and transfer coding");
  if (found.lengths > 1) return refused(400, "more than one length");
  if (found.codings > 1 ||
      (found.codings == 1 && (!http11 || !same_name(found.coding, "chunked")))) {
    return refused(400, "transfer coding other than chunked");
  }
  HeadVerdict verdict;
  if (found.codings == 1) {
    verdict.framing = BodyFraming::chunked;
  } else if (found.lengths == 1) {
    const std::optional<uint64_t> length = content_length(found.length);
    if (!length) return refused(400, "malformed length");
    verdict.framing = BodyFraming::length;
    verdict.length = *length;
  }
  return verdict;
}

std::optional<RequestHead> read_request_head(std::string_view raw) {
  constexpr std::string_view kLineEnd = "\r\n";
  // Exactly one head: the first empty line ends raw.
  const size_t end = raw.find("\r\n\r\n");
  if (end == std::string_view::npos || end + 4 != raw.size()) return std::nullopt;
  std::string_view rest = raw.substr(0, end + 2);
  const size_t line_end = rest.find(kLineEnd);
  const std::string_view line = rest.substr(0, line_end);
  rest.remove_prefix(line_end + 2);
  const size_t first_space = line.find(' ');
  const size_t last_space = line.rfind(' ');
  if (first_space == std::string_view::npos || first_space == last_space) return std::nullopt;
  RequestHead head;
  head.method = line.substr(0, first_space);
  head.target = line.substr(first_space + 1, last_space - first_space - 1);
  head.version = line.substr(last_space + 1);
  while (!rest.empty()) {
    const size_t field_end = rest.find(kLineEnd);
    const std::string_view field = rest.substr(0, field_end);
    rest.remove_prefix(field_end + 2);
    const size_t colon = field.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    head.fields.push_back({field.substr(0, colon), trim_header_spaces(field.substr(colon + 1))});
  }
  return head;
}

}  // namespace pondrix::content
