#include "service/service_log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace pondrix::content {

void log_line(std::string_view line) {
  static std::mutex mutex;
  const std::string text = std::string(line) + "\n";
  std::lock_guard lock(mutex);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace pondrix::content
