#pragma once
// One answer of the content service, independent of the HTTP library: a status, a
// content type from a fixed list, and a text body, a shared body or an open file.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "service/unique_fd.h"

namespace pondrix::content {

enum class ContentType {
  kText,
  kJson,
  kZip,
  kHtml,
  kJavaScript,
  kWasm,
  kOctetStream,
  kPng,
  kJpeg,
  kMpeg,
  kMetrics  // Prometheus' text exposition format
};

struct Reply {
  int status = 200;
  ContentType type = ContentType::kText;
  std::string body;
  std::shared_ptr<const std::string> shared_body;  // when set, sent instead of body
  UniqueFd file;                                   // when open, sent instead of body
  uint64_t file_size = 0;                          // the bytes sent from the file
  uint64_t file_offset = 0;                        // where in the file they start
  // Extra headers, each one of the service's own constants or nullptr for none.
  const char* content_encoding = nullptr;
  const char* cache_control = nullptr;
  const char* vary = nullptr;
  const char* location = nullptr;
  // Headers whose values the service made itself (an archive's ETag, its date, the
  // range sent), never request text.
  std::vector<std::pair<const char*, std::string>> headers;
};

Reply text_reply(int status, std::string body);
Reply json_reply(int status, std::string body);
Reply shared_json_reply(int status, std::shared_ptr<const std::string> body);
Reply file_reply(UniqueFd file, uint64_t size);
Reply redirect_reply(const char* location);

const char* content_type_value(ContentType type);

}  // namespace pondrix::content
