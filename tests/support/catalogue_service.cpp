#include "tests/support/catalogue_service.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/base64.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_dir.h"

namespace px::test {
namespace {

// The id a catalogue request asks after, 0 for none.
int64_t asked_after(const ReceivedRequest& request) {
  const auto at = request.target.find("id=");
  const std::string text = at == std::string::npos ? "" : request.target.substr(at + 3);
  return text.empty() ? 0 : std::stoll(text);
}

// Written out by hand: every value is plain ASCII, and a reply of many megabytes is
// made at once this way.
void append_record(std::string& out, int64_t id, const std::string& picture) {
  const std::string n = std::to_string(id);
  const bool as_text = id % 2 == 1;
  const std::string count =
      as_text ? "\"" + std::to_string(id % 50) + "\"" : std::to_string(id % 50);
  out += "{\"id\":\"" + n + "\",\"name\":\"pkg" + n + "\",\"img\":\"";
  out += picture;
  out += "\",\"like\":" + count + ",\"download\":" + count + ",\"active\":\"1\"}";
}

}  // namespace

FaultServer::Handler catalogue_service(int64_t count, int64_t per_page, std::string picture) {
  return [=](const ReceivedRequest& request) {
    const int64_t first = std::max<int64_t>(asked_after(request) + 1, 3);
    const int64_t last = std::min(3 + count, first + std::min(per_page, count));
    if (first >= last) return FaultReply(200, "no data");
    std::string body = "[";
    body.reserve(static_cast<size_t>(last - first) * (picture.size() + 120));
    for (int64_t id = first; id < last; ++id) {
      if (id != first) body += ',';
      append_record(body, id, picture);
    }
    body += ']';
    return FaultReply(200, std::move(body));
  };
}

std::string picture_base64(size_t bytes) {
  // A row of width w and its filter byte per line: about w * h bytes in all.
  constexpr uint32_t kWidth = 569;
  const auto height = static_cast<uint32_t>(std::max<size_t>(1, bytes / (kWidth + 1)));
  TempDir dir;
  const auto file = dir / "picture.png";
  write_png(file.string(), kWidth, height);
  std::ifstream in(file, std::ios::binary);
  const std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return encode_base64(png);
}

}  // namespace px::test
