#pragma once
// The content service's record replies read as they arrive: "no data", or a JSON array
// of record objects. The bytes are fed in whatever pieces the network brings; each
// element is parsed on its own once its closing brace has come and handed on at once,
// in array order. So what is held is one record at most, whatever the reply's length,
// and every record, the space between them and the whole reply are bounded by counts,
// not by the reply's size.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pondrix {

struct RecordStreamLimits {
  size_t max_records = 100000;
  // Of one element, and of the space before, between or after the elements: as much as
  // a whole reply could carry before replies were streamed.
  size_t max_record_bytes = 8u << 20;
  int max_depth = 31;  // containers nested in an element, its own included
};

enum class RecordStreamEnd {
  complete,    // a JSON array of objects, every one of them handed on
  no_records,  // "no data", or a body that is no JSON array of objects: none handed on
  broken_off,  // the array broke off (cut short, garbage, a bound passed) after the
               // elements handed on before it
  stopped,     // the receiver wanted no more
};

class RecordStream {
 public:
  // Hears every element, an object, in array order; false to read no further.
  using RecordFn = std::function<bool(const nlohmann::json& record)>;

  explicit RecordStream(RecordFn on_record, RecordStreamLimits limits = {});

  // The next bytes of the body. False once no more is of use: the reading has ended
  // (see end()), although bytes may follow.
  bool feed(std::string_view bytes);
  // Once the body has ended: how the reading went. A body that ended before its array
  // did broke off (or had no records, if it ended before the first element closed).
  RecordStreamEnd finish();
  size_t records() const { return records_; }

 private:
  enum class Phase { before_array, before_element, in_element, after_element, after_array, over };

  void step_outside(char c);
  size_t step_inside(std::string_view bytes, size_t at);
  void close_element();
  void end_reading(RecordStreamEnd how);
  void fail();  // the body is not what it should be from here on
  void count_space();

  RecordFn on_record_;
  RecordStreamLimits limits_;
  Phase phase_ = Phase::before_array;
  RecordStreamEnd end_ = RecordStreamEnd::no_records;
  bool after_comma_ = false;
  size_t bom_ = 0;       // bytes of a byte order mark read at the start
  std::string element_;  // the element's text so far
  int depth_ = 0;        // containers open in the element, its own included
  bool in_string_ = false, escaped_ = false;
  size_t space_ = 0;  // bytes outside elements since the last one ended
  size_t records_ = 0;
};

}  // namespace pondrix
