/*
 * Decides from a header value whether gzip may be used, and compresses a whole body in one zlib
 * call. The two parts share no state: accepts_gzip() walks the comma-separated items and has
 * is_zero_weight() look through a matching item's parameters, while gzip_compressed() sets up and
 * ends a zlib stream of its own on each call.
 */
#include "service/http/gzip_coding.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "service/http/header_spaces.h"

namespace pondrix::content {
namespace {

// Only a is lowercased, so b must already be in lower case.
bool same_token(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == y;
         });
}

// "q=0", "q=0.0", "q=0.000": the coding is refused.
bool is_zero_weight(std::string_view params) {
  for (size_t at = 0; at < params.size();) {
    const size_t end = std::min(params.find(';', at), params.size());
    const std::string_view p = trim_header_spaces(params.substr(at, end - at));
    // For "q=0.5" the search stops at the 5, so the weight is not zero; a bare "q=" is too short
    // to count as a weight.
    if (p.size() >= 3 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=')
      return p.substr(2).find_first_not_of("0.") == std::string_view::npos;
    at = end + 1;
  }
  return false;
}

// zlib's windowBits for the gzip wrapper rather than zlib's own.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;

}  // namespace

bool accepts_gzip(std::string_view accept_encoding) {
  for (size_t at = 0; at <= accept_encoding.size();) {
    const size_t end = std::min(accept_encoding.find(',', at), accept_encoding.size());
    const std::string_view item = accept_encoding.substr(at, end - at);
    // Without a semicolon this is the item's size: for "gzip" it is 4, so the parameters below
    // start at min(5, 4) and are empty, which refuses nothing.
    const size_t semicolon = std::min(item.find(';'), item.size());
    const std::string_view coding = trim_header_spaces(item.substr(0, semicolon));
    if (same_token(coding, "gzip") || coding == "*")
      return !is_zero_weight(item.substr(std::min(semicolon + 1, item.size())));
    at = end + 1;
  }
  return false;
}

std::string gzip_compressed(std::string_view body) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("gzip: zlib could not start");
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // The bound holds the whole output, so one call finishes it.
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // Ended before the result is checked, so that zlib's memory is freed on the throwing path too.
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("gzip: zlib did not finish");
  return out;
}

}  // namespace pondrix::content
