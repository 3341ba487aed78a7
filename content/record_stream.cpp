/*
 * Reads a JSON array of objects as its bytes arrive, buffering one element at a time. feed gives
 * bytes between elements to step_outside and those of an element to step_inside, which finds the
 * closing brace; close_element then parses the text and hands the record on. The whole state lives
 * in members, so a piece may end anywhere, even inside an escape. Phase::over is final, and
 * finish, called after the last piece, says how the reading ended.
 */
#include "content/record_stream.h"

#include <utility>

#include "platform/json.h"

namespace pondrix {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

RecordStream::RecordStream(RecordFn on_record, RecordStreamLimits limits)
    : on_record_(std::move(on_record)), limits_(limits) {}

bool RecordStream::feed(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size() && phase_ != Phase::over) {
    if (phase_ == Phase::in_element)
      at = step_inside(bytes, at);
    else
      step_outside(bytes[at++]);
  }
  return phase_ != Phase::over;
}

RecordStreamEnd RecordStream::finish() {
  // Reached only once the "]" was read, so "[]" is complete without any record, while an empty
  // body ends as no_records.
  if (phase_ == Phase::after_array) return RecordStreamEnd::complete;
  if (phase_ != Phase::over)
    end_reading(records_ == 0 ? RecordStreamEnd::no_records : RecordStreamEnd::broken_off);
  return end_;
}

// One byte between the elements, or before or after the array.
void RecordStream::step_outside(char c) {
  // A byte order mark may open the body, as the JSON parsers allow.
  if (phase_ == Phase::before_array && bom_ < kByteOrderMark.size() && space_ == 0 &&
      c == kByteOrderMark[bom_]) {
    ++bom_;
    return;
  }
  // A mark that began but did not finish is an error; its bytes may be spread over several pieces.
  if (bom_ != 0 && bom_ != kByteOrderMark.size()) return fail();
  if (is_json_space(c)) return count_space();
  switch (phase_) {
    case Phase::before_array:
      if (c != '[') return fail();
      phase_ = Phase::before_element;
      after_comma_ = false;
      space_ = 0;
      return;
    case Phase::before_element:
      // "[]" may close here, but "[{},]" may not, since a comma promises another element.
      if (c == ']' && !after_comma_) {
        phase_ = Phase::after_array;
        return;
      }
      if (c != '{') return fail();
      // Tested when a further element opens, so an array of exactly `max_records` still completes.
      if (records_ >= limits_.max_records) return end_reading(RecordStreamEnd::broken_off);
      element_ = "{";
      depth_ = 1;
      in_string_ = escaped_ = false;
      phase_ = Phase::in_element;
      return;
    case Phase::after_element:
      if (c == ',') {
        phase_ = Phase::before_element;
        after_comma_ = true;
      } else if (c == ']') {
        phase_ = Phase::after_array;
      } else {
        fail();
      }
      return;
    case Phase::after_array:  // anything but space after the array
    case Phase::in_element:
    case Phase::over:
      return fail();
  }
}

// The element's bytes from `at` up to its closing brace or the end of the piece; where
// the next byte to read is. Strings are skipped a run at a time: a picture in Base64
// is most of a package record.
size_t RecordStream::step_inside(std::string_view bytes, size_t at) {
  size_t i = at;
  bool closed = false;
  while (i < bytes.size() && !closed) {
    if (in_string_) {
      if (escaped_) {
        escaped_ = false;
        ++i;
        continue;
      }
      const size_t next = bytes.find_first_of("\"\\", i);
      if (next == std::string_view::npos) {
        i = bytes.size();
        break;
      }
      // A backslash keeps the string open and has the next byte skipped, so `\"` does not end it;
      // a plain quote clears both flags.
      escaped_ = bytes[next] == '\\';
      in_string_ = escaped_;
      i = next + 1;
      continue;
    }
    const char c = bytes[i++];
    if (c == '"') {
      in_string_ = true;
    } else if (c == '{' || c == '[') {
      if (++depth_ > limits_.max_depth) {
        fail();
        return bytes.size();
      }
    } else if (c == '}' || c == ']') {
      // Brackets are counted without matching their kinds: `{]` closes too, and the parse in
      // close_element refuses it.
      closed = --depth_ == 0;
    }
  }
  // Tested before the append, so `element_` never grows past the limit.
  if (element_.size() + (i - at) > limits_.max_record_bytes) {
    fail();
    return bytes.size();
  }
  element_.append(bytes.substr(at, i - at));
  if (closed) close_element();
  return i;
}

void RecordStream::close_element() {
  const auto record = px::parse_json(element_, {element_.size(), limits_.max_depth});
  if (!record || !record->is_object()) return fail();
  element_.clear();
  ++records_;
  space_ = 0;
  after_comma_ = false;
  phase_ = Phase::after_element;
  // Comes after the state is set, because end_reading must have the last word on `phase_`.
  if (!on_record_(*record)) end_reading(RecordStreamEnd::stopped);
}

void RecordStream::count_space() {
  // Without a bound, a reply of endless white space would keep the reading open; the count starts
  // again after each element.
  if (++space_ > limits_.max_record_bytes) fail();
}

void RecordStream::fail() {
  end_reading(records_ == 0 ? RecordStreamEnd::no_records : RecordStreamEnd::broken_off);
}

void RecordStream::end_reading(RecordStreamEnd how) {
  end_ = how;
  phase_ = Phase::over;
  // clear would keep the capacity; the swap gives the memory back.
  std::string().swap(element_);
}

}  // namespace pondrix
