/*
 * Builds replies in layers, each helper starting from a simpler one or from Reply's defaults and
 * overriding what differs, and maps content types to header values.
 */
#include "service/http/reply.h"

namespace pondrix::content {

Reply text_reply(int status, std::string body) {
  Reply reply;
  reply.status = status;
  reply.type = ContentType::kText;
  reply.body = std::move(body);
  return reply;
}

Reply json_reply(int status, std::string body) {
  Reply reply = text_reply(status, std::move(body));
  reply.type = ContentType::kJson;
  return reply;
}

Reply shared_json_reply(int status, std::shared_ptr<const std::string> body) {
  // The text body stays empty, as shared_body is sent in its place; the string itself is shared,
  // not copied.
  Reply reply = json_reply(status, {});
  reply.shared_body = std::move(body);
  return reply;
}

Reply file_reply(UniqueFd file, uint64_t size) {
  // Status 200 and offset 0 come from the defaults, so size counts from the file's start.
  Reply reply;
  reply.type = ContentType::kZip;
  reply.file = std::move(file);
  reply.file_size = size;
  return reply;
}

Reply redirect_reply(const char* location) {
  Reply reply = text_reply(301, "moved\n");
  // Kept as a bare pointer, so the text must outlive the reply.
  reply.location = location;
  return reply;
}

const char* content_type_value(ContentType type) {
  switch (type) {
    case ContentType::kHtml:
      return "text/html; charset=utf-8";
    case ContentType::kJavaScript:
      return "text/javascript; charset=utf-8";
    case ContentType::kWasm:
      return "application/wasm";
    case ContentType::kOctetStream:
      return "application/octet-stream";
    case ContentType::kPng:
      return "image/png";
    case ContentType::kJpeg:
      return "image/jpeg";
    case ContentType::kMpeg:
      return "audio/mpeg";
    case ContentType::kJson:
      return "application/json";
    case ContentType::kZip:
      return "application/zip";
    // The version is what tells a scraper which format it reads.
    case ContentType::kMetrics:
      return "text/plain; version=0.0.4";
    case ContentType::kText:
      // Shares the return below, which also catches a value outside the enum.
      break;
  }
  return "text/plain; charset=utf-8";
}

}  // namespace pondrix::content
