// Any text as a Base64 package picture, and any bytes to encode. Whatever decodes
// must encode back to the same text less its line breaks, but for the last character
// before the padding, whose unused low bits the decoder does not look at; and
// encoding then decoding must give the bytes back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base64.h"

namespace {

std::string without_line_breaks(std::string_view text) {
  std::string out(text);
  out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }),
            out.end());
  return out;
}

void check_decoded(std::string_view text) {
  const auto bytes = px::decode_base64(text);
  if (!bytes) return;
  const std::string flat = without_line_breaks(text);
  const std::string again = px::encode_base64(*bytes);
  if (again.size() != flat.size()) std::abort();
  if (flat.empty()) return;
  const size_t padding = flat.size() - 1 - flat.find_last_not_of('=');
  const size_t loose = padding > 0 ? flat.size() - 1 - padding : flat.size();
  for (size_t i = 0; i < flat.size(); ++i)
    if (i != loose && again[i] != flat[i]) std::abort();
  if (px::decode_base64(again) != bytes) std::abort();
}

void check_encoded(std::string_view bytes) {
  if (px::decode_base64(px::encode_base64(bytes)) != std::string(bytes)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_decoded(input);
  check_encoded(input);
  return 0;
}
