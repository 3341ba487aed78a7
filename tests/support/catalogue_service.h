#pragma once
// The catalogue of a content service, for test servers and the benchmarks: packages
// with ids from 3, named "pkg<id>", each with the same list picture, answered after the
// asked id as the protocol has it. A service may page its replies, as ours does, or
// send every record in one reply however large, as the protocol lets it.
//
//   server.on("/get_block.php", px::test::catalogue_service(300, px::test::kEveryRecord,
//                                                          px::test::picture_base64(150000)));

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/fault_server.h"

namespace px::test {

inline constexpr int64_t kEveryRecord = std::numeric_limits<int64_t>::max();

// `count` packages; each reply holds at most `per_page` of those after the asked id,
// or is "no data" when none comes after it. Ids and counts are sent as JSON strings,
// every other package's counts as numbers.
FaultServer::Handler catalogue_service(int64_t count, int64_t per_page, std::string picture);

// A real PNG (greyscale, stored without compression) of about `bytes` bytes, in Base64:
// a package picture of a given weight.
std::string picture_base64(size_t bytes);

}  // namespace px::test
