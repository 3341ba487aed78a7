#pragma once
// Preconditions of the seams between parts, checked in debug builds. Where a wrong call
// would corrupt state without a sign (a picture left on screen, a sound nothing stops,
// a handle read before it is set), the seam states what must hold, and a debug build
// stops at the call that breaks it, naming the precondition. Release builds (NDEBUG)
// compile the check away without evaluating it.
//
//   PX_DEBUG_CHECK(!outgoing_ || sliding(), "the outgoing picture is kept only while ...");

namespace px {

// Prints "pondrix: broken precondition: WHAT (FILE:LINE)" on standard error and aborts.
[[noreturn]] void broken_precondition(const char* what, const char* file, int line);

}  // namespace px

#ifdef NDEBUG
#define PX_DEBUG_CHECK(condition, what) static_cast<void>(sizeof((condition) ? 1 : 0))
#else
#define PX_DEBUG_CHECK(condition, what) \
  ((condition) ? static_cast<void>(0) : ::px::broken_precondition((what), __FILE__, __LINE__))
#endif
