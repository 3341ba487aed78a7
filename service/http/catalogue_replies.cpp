#include "service/http/catalogue_replies.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace pondrix::content {
namespace {

using nlohmann::json;

// Stored text is checked on the way in; a stray invalid byte still must not stop the
// reply, so it is replaced rather than thrown on.
std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

constexpr std::array<bool, 256> kBase64Alphabet = [] {
  std::array<bool, 256> table{};
  for (char c :
       std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

// One table look-up a byte and no early exit: pictures are hundreds of kilobytes.
bool is_base64_text(std::string_view text) {
  bool all = true;
  for (char c : text) all &= kBase64Alphabet[static_cast<unsigned char>(c)];
  return all;
}

}  // namespace

// The picture is the bulk of every catalogue reply. As Base64 it needs no escaping, so
// it is put in as it stands instead of being run through the serializer.
std::string package_record_head(const std::string& img_base64) {
  if (!is_base64_text(img_base64)) return "{\"img\":" + dump(json(img_base64)) + ",";
  std::string head;
  head.reserve(img_base64.size() + 10);
  head += "{\"img\":\"";
  head += img_base64;
  head += "\",";
  return head;
}

std::string package_record_tail(const PackageRecord& p) {
  const json fields = {{"id", std::to_string(p.id)},
                       {"name", p.name},
                       {"like", std::to_string(p.likes)},
                       {"download", std::to_string(p.downloads)},
                       {"active", p.active ? "1" : "0"}};
  return dump(fields).substr(1);  // without its "{": the head opened the record
}

std::string package_record_json(PackageRecord p) {
  return package_record_head(p.img_base64) + package_record_tail(p);
}

std::string counter_records_json(const std::vector<CounterRecord>& counters) {
  json records = json::array();
  const std::string count = std::to_string(counters.size());
  for (const CounterRecord& c : counters) {
    records.push_back({{"id_name", c.name},
                       {"like", std::to_string(c.likes)},
                       {"download", std::to_string(c.downloads)},
                       {"count", count},
                       {"version", std::to_string(c.version)}});
  }
  return dump(records);
}

std::string open_question_records_json(const std::vector<OpenQuestion>& questions) {
  json records = json::array();
  for (const OpenQuestion& q : questions) {
    records.push_back(
        {{"id", std::to_string(q.id)}, {"question", q.question}, {"status", q.status}});
  }
  return dump(records);
}

std::string like_record_json(const std::string& name) {
  return dump(json::array({json{{"id_name", name}}}));
}

}  // namespace pondrix::content
