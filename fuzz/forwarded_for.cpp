// Any bytes as the X-Forwarded-For of a request from a trusted proxy, read as the
// service reads it. The client found is the peer itself or one of the header's own
// addresses, in canonical form, never a trusted proxy unless it is the peer, and
// always has a key for the per-client limits; an untrusted peer is never moved.
// The same bytes as a --trusted-proxy list: refused with std::invalid_argument or
// taken, and then every network taken holds the address it was written with, and the
// entry "unix" trusts the peers of a Unix socket.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "service/http/forwarded_client.h"
#include "service/http/header_spaces.h"

namespace {

using namespace pondrix::content;

void require(bool condition) {
  if (!condition) std::abort();
}

void read_header(std::string_view header) {
  static const TrustedProxies proxies =
      TrustedProxies::parse("127.0.0.1,10.0.0.0/8,::1,fd00::/8,::ffff:172.16.0.0/108");
  const std::string client = forwarded_client("127.0.0.1", header, proxies);
  require(client == "127.0.0.1" || !proxies.contains(client));
  require(canonical_address(client) == client);
  require(!client_key_of(client).empty());
  if (client != "127.0.0.1")
    require(header.find(client) != std::string_view::npos ||
            header.find(':') != std::string_view::npos);
  require(forwarded_client("192.0.2.1", header, proxies) == "192.0.2.1");
}

void read_proxy_list(std::string_view list) {
  TrustedProxies proxies;
  try {
    proxies = TrustedProxies::parse(list);
  } catch (const std::invalid_argument&) {
    return;
  }
  require(proxies.empty() == list.empty());
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view entry = trim_header_spaces(list.substr(0, comma));
    if (entry == kUnixPeer) {
      require(proxies.contains(kUnixPeer));
    } else {
      const std::string address = canonical_address(entry.substr(0, entry.find('/')));
      require(!address.empty() && proxies.contains(address));
    }
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  read_header(bytes);
  read_proxy_list(bytes);
  return 0;
}
