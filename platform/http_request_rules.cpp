#include "platform/http_request_rules.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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

// Both clients download into NAME.part and rename it once complete, so a .part left
// behind is a download the app was stopped in.
void HttpClient::remove_unfinished_downloads(const std::string& temp_dir) {
  std::error_code ec;
  std::vector<std::filesystem::path> unfinished;
  for (std::filesystem::directory_iterator it(temp_dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename().string().ends_with(".zip.part") &&
        std::filesystem::is_regular_file(it->symlink_status(ec)))
      unfinished.push_back(it->path());
  }
  for (const auto& file : unfinished) std::filesystem::remove(file, ec);
}

}  // namespace px
