// Any bytes as the head of a request to the content service, read as a client sent them
// and checked by the rules the server applies. A refused head gets a 4xx; an accepted
// one has exactly one way to find the end of its body, one Host (HTTP/1.1), no control
// character in any part, and reads back the same when written out again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "service/http/request_head.h"

namespace {

using namespace pondrix::content;

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

size_t count_fields(const RequestHead& head, std::string_view name) {
  size_t count = 0;
  for (const HeaderField& field : head.fields) count += same_name(field.name, name) ? 1 : 0;
  return count;
}

bool has_control(std::string_view text) {
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
  }
  return false;
}

std::string written_out(const RequestHead& head) {
  std::string text = std::string(head.method) + " " + std::string(head.target) + " " +
                     std::string(head.version) + "\r\n";
  for (const HeaderField& field : head.fields) {
    text += std::string(field.name) + ": " + std::string(field.value) + "\r\n";
  }
  return text + "\r\n";
}

void check_accepted(const RequestHead& head, const HeadVerdict& verdict) {
  const size_t lengths = count_fields(head, "Content-Length");
  const size_t codings = count_fields(head, "Transfer-Encoding");
  if (lengths + codings > 1) std::abort();
  if ((lengths == 1) != (verdict.framing == BodyFraming::length)) std::abort();
  if ((codings == 1) != (verdict.framing == BodyFraming::chunked)) std::abort();
  const size_t hosts = count_fields(head, "Host");
  if (hosts > 1 || (head.version == "HTTP/1.1" && hosts != 1)) std::abort();
  if (has_control(head.target) || has_control(head.method)) std::abort();
  if (head.target.find(' ') != std::string_view::npos) std::abort();
  for (const HeaderField& field : head.fields) {
    if (has_control(field.name) || has_control(field.value)) std::abort();
    if (field.name.find_first_of(" \t:") != std::string_view::npos) std::abort();
  }
  if (count_query_arguments(head.target) > kMaxQueryArguments) std::abort();
  // Written out in the plain form, the head is read and judged the same.
  const std::string again = written_out(head);
  const std::optional<RequestHead> reread = read_request_head(again);
  if (!reread) std::abort();
  const HeadVerdict second = check_request_head(*reread);
  if (second.status != 0 || second.framing != verdict.framing || second.length != verdict.length) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::optional<RequestHead> head = read_request_head(raw);
  if (!head) return 0;
  const HeadVerdict verdict = check_request_head(*head);
  if (verdict.status == 0) {
    check_accepted(*head, verdict);
  } else if (verdict.status < 400 || verdict.status > 499 || verdict.reason[0] == '\0') {
    std::abort();
  }
  return 0;
}
