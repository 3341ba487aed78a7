#pragma once
// Gzip-compressed copies of the replies that many requests share (the whole
// catalogue, the counters, the open questions). Each body is compressed once, by the
// first request for it that accepts gzip, and its copy is let go when a newer body of
// its kind comes. A front proxy that compresses JSON replies passes a compressed one
// on as it is, so a catalogue is compressed about once a second per process, not once
// for every browser that asks for it.

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "service/http/reply_cache.h"

namespace pondrix::content {

// Below this a body goes out as it is: gzip's own header and trailer would eat what
// it saves (nginx's gzip_min_length has the same default).
inline constexpr size_t kGzipMinBytes = 256;

class GzipCopies {
 public:
  // body compressed, or nullptr when it is too short to gain by it.
  SharedBody copy_of(CachedReply kind, const SharedBody& body);

 private:
  struct Slot {
    std::mutex mutex;  // held while compressing: the others of the kind wait for it
    SharedBody body;   // the body the copy is of
    SharedBody gzip;
  };
  std::array<Slot, kCachedReplyKinds> slots_;
};

}  // namespace pondrix::content
