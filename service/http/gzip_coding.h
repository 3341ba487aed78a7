#pragma once
// The gzip content coding of the service's replies: whether a request accepts it, and
// a body compressed with it.

#include <string>
#include <string_view>

namespace pondrix::content {

// Whether an Accept-Encoding value accepts gzip: listed (or "*"), and not with q=0.
bool accepts_gzip(std::string_view accept_encoding);

// `body` in the gzip format, at zlib's default level: a body kept for many requests
// is compressed once, so the level that costs a few milliseconds a catalogue is
// worth it.
std::string gzip_compressed(std::string_view body);

}  // namespace pondrix::content
