/*
 * Writes the wall-clock time of the first call to the file named by an environment variable, or
 * nothing when that is unset or empty.
 */
#include "platform/backends/sdl/first_frame_stamp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace px {

void stamp_first_frame() {
  static bool stamped = false;
  if (stamped) return;
  stamped = true;
  const char* file = std::getenv("PONDRIX_FIRST_FRAME_STAMP");
  if (file == nullptr || *file == '\0') return;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count();
  if (std::FILE* out = std::fopen(file, "w")) {
    // The padding keeps the fraction right: 5000042 us becomes 5.000042, not 5.42.
    std::fprintf(out, "%lld.%06lld\n", static_cast<long long>(us / 1000000),
                 static_cast<long long>(us % 1000000));
    std::fclose(out);
  }
}

}  // namespace px
