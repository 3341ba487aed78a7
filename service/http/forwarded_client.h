#pragma once
// Who a request is from when proxies stand in front of the service. Only a peer named
// with --trusted-proxy, by its address or a network it is in, may say so, in
// X-Forwarded-For: each proxy appends the address it was reached from, so the list is
// read from the right, past the trusted proxies, and the first address not among them
// is the client. Anything a client could have written on the left of that is never
// read. A header that does not parse, whole, as addresses is ignored: the request is
// then the peer's own.

#include <sys/socket.h>

#include "service/http/client_address.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pondrix::content {

// An address as one text: IPv4 dotted, IPv6 as inet_ntop writes it, an IPv4-mapped
// IPv6 address as its IPv4 form. Empty for anything that is not a bare address.
std::string canonical_address(std::string_view text);

// The same address in the form the per-client limits count by (see client_key).
std::string client_key_of(const std::string& canonical);

// A peer on this machine: a loopback address or a Unix socket's peer.
bool is_local_peer(const std::string& canonical);

// The proxies as networks: "ADDR[/BITS][,ADDR[/BITS]…]", a bare address being the
// network of all its bits. Held in binary, so a peer is compared by its leading bits.
// The entry "unix" trusts the peers of a Unix socket: who may connect to it is up to
// the socket file's mode.
class TrustedProxies {
 public:
  TrustedProxies() = default;
  // An empty list trusts no one. Throws std::invalid_argument naming an entry that is
  // no address, an empty entry, a prefix that is no plain number of bits the family
  // has, a network with bits set past its prefix, and /0 (it would trust every peer).
  static TrustedProxies parse(std::string_view list);

  bool empty() const { return networks_.empty() && !unix_peers_; }
  // An IPv4-mapped address is compared as IPv4, as canonical_address writes it.
  bool contains(const std::string& canonical) const;

  struct Network {
    int family = 0;  // AF_INET or AF_INET6
    std::array<unsigned char, 16> bytes{};
    int prefix_bits = 0;
  };

 private:
  std::vector<Network> networks_;
  bool unix_peers_ = false;
};

// The client's canonical address: from forwarded_for (every X-Forwarded-For field of
// the request, joined with ",") when the peer is trusted and the header parses, else
// the peer's own.
std::string forwarded_client(const std::string& peer, std::string_view forwarded_for,
                             const TrustedProxies& proxies);

}  // namespace pondrix::content
