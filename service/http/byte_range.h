#pragma once
// The Range header of a request for a file of a known size, as far as the service
// honours it: a single byte range. Several ranges, another unit, or text that is no
// range at all are answered with the whole file, as a server may.

#include <cstdint>
#include <string_view>

namespace pondrix::content {

struct ByteRange {
  enum Kind { kWhole, kPart, kUnsatisfiable } kind = kWhole;
  uint64_t first = 0;  // with kPart: the first and the last byte sent, within the file
  uint64_t last = 0;
};

ByteRange parse_byte_range(std::string_view header, uint64_t size);

}  // namespace pondrix::content
