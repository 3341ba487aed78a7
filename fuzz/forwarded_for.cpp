// Any bytes as the X-Forwarded-For of a request from a trusted proxy, read as the
// service reads it. The client found is the peer itself or one of the header's own
// addresses, in canonical form, never a trusted proxy unless it is the peer, and
// always has a key for the per-client limits; an untrusted peer is never moved.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/http/forwarded_client.h"

namespace {

using namespace pondrix::content;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TrustedProxies proxies = TrustedProxies::parse("127.0.0.1,10.0.0.2,::1");
  const std::string_view header(reinterpret_cast<const char*>(data), size);
  const std::string client = forwarded_client("127.0.0.1", header, proxies);
  require(client == "127.0.0.1" || !proxies.contains(client));
  require(canonical_address(client) == client);
  require(!client_key_of(client).empty());
  if (client != "127.0.0.1")
    require(header.find(client) != std::string_view::npos ||
            header.find(':') != std::string_view::npos);
  require(forwarded_client("192.0.2.1", header, proxies) == "192.0.2.1");
  return 0;
}
