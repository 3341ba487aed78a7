/*
 * Turns a request body into either a filled DeviceRegistration or the reason for refusing it,
 * without throwing on malformed JSON. The body is parsed under a nesting limit, its "request"
 * object is picked out, and the members are then tested one after another, so the first bad one
 * decides the reason. The helpers share no state; strings are read through pointers into the
 * parsed document and copied out only once every test has passed.
 */
#include "service/http/device_registration.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>

namespace pondrix::content {
namespace {

using nlohmann::json;

constexpr int kMaxDepth = 8;
constexpr int64_t kMaxTimezoneSeconds = 14 * 3600;
constexpr int kMaxDeviceType = 15;

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Five hexadecimal digits, a hyphen, five hexadecimal digits.
bool is_application_code(std::string_view code) {
  // The length is tested first, so code[5] exists when it is read.
  if (code.size() != 11 || code[5] != '-') return false;
  for (size_t i = 0; i < code.size(); ++i) {
    if (i != 5 && !is_hex(code[i])) return false;
  }
  return true;
}

// Visible ASCII only: tokens and device ids never hold blanks or control characters.
bool is_visible_ascii(std::string_view text, size_t max_size) {
  if (text.empty() || text.size() > max_size) return false;
  for (char c : text) {
    // A byte above 0x7f is refused whether char is signed or not: it compares as negative in one
    // case and as more than 0x7e in the other.
    if (c < 0x21 || c > 0x7e) return false;
  }
  return true;
}

// Only length and alphabet are tested, not the order of subtags: en-US and en_US both pass.
bool is_language_tag(std::string_view tag) {
  if (tag.empty() || tag.size() > 35) return false;
  for (char c : tag) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The outermost value has depth 0, so "request" is at 1 and its members at 2; anything inside a
// ninth nested container reports 9 and is refused. Returning false from the callback merely drops
// that value, so the flag is needed to refuse the whole document. The last argument turns
// exceptions off: a syntax error gives a discarded value instead.
std::optional<json> parse_bounded(std::string_view body) {
  bool too_deep = false;
  json::parser_callback_t limit_depth = [&too_deep](int depth, json::parse_event_t, json&) {
    if (depth > kMaxDepth) too_deep = true;
    return !too_deep;
  };
  json value = json::parse(body.begin(), body.end(), limit_depth, false);
  if (too_deep || value.is_discarded()) return std::nullopt;
  return value;
}

// Null for a missing member and for one of another type alike. The pointer is valid only while the
// object lives unchanged.
const std::string* string_member(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

// A number written with a fraction, such as 3600.0, is no integer here. Without the unsigned test,
// 18446744073709551615 would be read as -1 and pass as a timezone.
std::optional<int64_t> integer_member(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // A number above INT64_MAX is held unsigned and would wrap when read as signed.
  if (it->is_number_unsigned() &&
      it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return std::nullopt;
  }
  return it->get<int64_t>();
}

std::variant<DeviceRegistration, RegistrationRefused> read_request(const json& request) {
  DeviceRegistration out;
  const std::string* application = string_member(request, "application");
  if (!application || !is_application_code(*application)) {
    return RegistrationRefused{"application must be five hex digits, '-', five hex digits"};
  }
  const std::string* token = string_member(request, "push_token");
  if (!token || !is_visible_ascii(*token, 512)) {
    return RegistrationRefused{"push_token must be 1 to 512 visible ASCII characters"};
  }
  const std::string* language = string_member(request, "language");
  if (!language || !is_language_tag(*language)) {
    return RegistrationRefused{"language must be a language tag of 1 to 35 characters"};
  }
  const std::string* hwid = string_member(request, "hwid");
  if (!hwid || !is_visible_ascii(*hwid, 128)) {
    return RegistrationRefused{"hwid must be 1 to 128 visible ASCII characters"};
  }
  const std::optional<int64_t> timezone = integer_member(request, "timezone");
  if (!timezone || *timezone < -kMaxTimezoneSeconds || *timezone > kMaxTimezoneSeconds) {
    return RegistrationRefused{"timezone must be a whole number of seconds within 14 hours"};
  }
  const std::optional<int64_t> device_type = integer_member(request, "device_type");
  if (!device_type || *device_type < 1 || *device_type > kMaxDeviceType) {
    return RegistrationRefused{"device_type must be a whole number from 1 to 15"};
  }
  out.application = *application;
  out.push_token = *token;
  out.language = *language;
  out.hwid = *hwid;
  out.timezone = *timezone;
  // The range test above, 1 to 15, keeps this narrowing from losing bits.
  out.device_type = static_cast<int>(*device_type);
  return out;
}

}  // namespace

std::variant<DeviceRegistration, RegistrationRefused> parse_registration(std::string_view body) {
  const std::optional<json> document = parse_bounded(body);
  if (!document || !document->is_object()) {
    return RegistrationRefused{"the body must be a JSON object"};
  }
  const auto request = document->find("request");
  if (request == document->end() || !request->is_object()) {
    return RegistrationRefused{"the body must hold a \"request\" object"};
  }
  return read_request(*request);
}

}  // namespace pondrix::content
