#pragma once
// The rules every request head must keep before any of it is acted on. A head that a
// front proxy could frame differently from this server (two lengths, a length beside
// chunked, a coding we do not know), or that hides bytes (a NUL), or names its host
// twice, is refused with 400 and its connection closed: behind a proxy any of these
// lets a second request ride inside the first one's body.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pondrix::content {

struct HeaderField {
  std::string_view name;
  std::string_view value;  // white space after it may be kept
};

struct RequestHead {
  std::string_view method;
  std::string_view target;  // as sent, not decoded
  std::string_view version;
  std::vector<HeaderField> fields;  // in the order sent, repeats kept
  // The bytes of the head are more than its parts account for: the parser that made
  // it stopped early inside a line, at a NUL.
  bool hidden_bytes = false;
};

enum class BodyFraming { none, length, chunked };

struct HeadVerdict {
  int status = 0;  // 0: accepted; else the 4xx to answer before closing
  BodyFraming framing = BodyFraming::none;
  uint64_t length = 0;  // with BodyFraming::length
  const char* reason = "";
};

constexpr size_t kMaxQueryArguments = 64;

// Counts the query arguments of a target as sent ("a=1&b=2" holds two).
size_t count_query_arguments(std::string_view target);

HeadVerdict check_request_head(const RequestHead& head);

// The head of a request from the exact bytes a client sent (request line, header
// lines, the empty line; CRLF line ends), read as strictly as the rules above: the
// parts keep every byte, so a NUL or a space in a name is there for the check to see.
// Empty when raw is not a whole head of that form.
std::optional<RequestHead> read_request_head(std::string_view raw);

}  // namespace pondrix::content
