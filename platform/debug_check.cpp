/*
 * Ends the process at a broken precondition, flushing the message first because abort() may not.
 */
#include "platform/debug_check.h"

#include <cstdio>
#include <cstdlib>

namespace px {

void broken_precondition(const char* what, const char* file, int line) {
  std::fprintf(stderr, "pondrix: broken precondition: %s (%s:%d)\n", what, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace px
