#include "platform/http_request_rules.h"

#include <string>

namespace px {

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == name.npos &&
         name.find("..") == name.npos;
}

bool is_clean_header(const HttpHeader& h) {
  const auto clean = [](const std::string& s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == s.npos;
  };
  return !h.name.empty() && clean(h.name) && clean(h.value) &&
         h.name.find(':') == std::string::npos;
}

}  // namespace px
