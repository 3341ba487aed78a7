// Any body as a catalogue reply read as it arrives: the first byte picks where the body
// is cut into pieces (every that many bytes, from 1 to 64), as the network may bring
// it. Fed in pieces, the reader must hand on the same records in the same order and
// end the same way as when fed whole; every record it hands on is an object. A body that
// a JSON parser reads as an array of objects must read as complete with exactly those
// objects, and a body read as complete must be one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/record_stream.h"
#include "platform/json.h"

namespace {

using namespace pondrix;

struct Reading {
  std::vector<nlohmann::json> records;
  RecordStreamEnd end = RecordStreamEnd::no_records;
};

Reading read_in_pieces(std::string_view body, size_t piece) {
  Reading reading;
  RecordStream stream([&](const nlohmann::json& record) {
    if (!record.is_object()) std::abort();
    reading.records.push_back(record);
    return true;
  });
  for (size_t at = 0; at < body.size(); at += piece)
    if (!stream.feed(body.substr(at, piece))) break;
  reading.end = stream.finish();
  if (stream.records() != reading.records.size()) std::abort();
  return reading;
}

// The whole body by the JSON parser: its elements when it is an array of objects. The
// parser takes a NUL for the end of its input, so "[]\0..." would read as "[]"; no
// JSON text holds a NUL.
bool parsed_whole(std::string_view body, std::vector<nlohmann::json>& elements) {
  if (body.find('\0') != std::string_view::npos) return false;
  const auto json = px::parse_json(body, {body.size() + 1, 32});
  if (!json || !json->is_array()) return false;
  for (const auto& element : *json) {
    if (!element.is_object()) return false;
    elements.push_back(element);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Reading whole = read_in_pieces(body, body.size() + 1);
  const Reading pieces = read_in_pieces(body, 1 + data[0] % 64);
  if (pieces.end != whole.end || pieces.records != whole.records) std::abort();
  if (whole.end == RecordStreamEnd::no_records && !whole.records.empty()) std::abort();

  std::vector<nlohmann::json> elements;
  const bool array_of_objects = parsed_whole(body, elements);
  if (array_of_objects != (whole.end == RecordStreamEnd::complete)) std::abort();
  if (array_of_objects && elements != whole.records) std::abort();
  return 0;
}
