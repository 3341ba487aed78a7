#pragma once
// For measuring start-up from inside: when the environment names a file in
// PONDRIX_FIRST_FRAME_STAMP, the moment the first frame is presented (the wall clock,
// in seconds since the epoch, to the microsecond) is written there, once per process.
// The benchmark takes the wall clock just before it starts the process, so the
// difference is start-up to the first frame, with nothing after it (no screenshot
// encoding, no exit) counted.

namespace px {

// Call right after a frame is presented; only the first call of a process writes.
void stamp_first_frame();

}  // namespace px
