#pragma once
// Who a request is from when proxies stand in front of the service. Only a peer named
// with --trusted-proxy may say so, in X-Forwarded-For: each proxy appends the address
// it was reached from, so the list is read from the right, past the trusted proxies,
// and the first address not among them is the client. Anything a client could have
// written on the left of that is never read. A header that does not parse, whole, as
// addresses is ignored: the request is then the peer's own.

#include <sys/socket.h>

#include "service/http/client_address.h"

#include <string>
#include <string_view>
#include <vector>

namespace pondrix::content {

// An address as one text: IPv4 dotted, IPv6 as inet_ntop writes it, an IPv4-mapped
// IPv6 address as its IPv4 form. Empty for anything that is not a bare address.
std::string canonical_address(std::string_view text);

// The same address in the form the per-client limits count by (see client_key).
std::string client_key_of(const std::string& canonical);

bool is_loopback(const std::string& canonical);

class TrustedProxies {
 public:
  TrustedProxies() = default;
  // "ADDR[,ADDR…]"; throws std::invalid_argument naming an entry that is no address.
  static TrustedProxies parse(std::string_view list);

  bool empty() const { return addresses_.empty(); }
  bool contains(const std::string& canonical) const;

 private:
  std::vector<std::string> addresses_;  // canonical
};

// The client's canonical address: from forwarded_for (every X-Forwarded-For field of
// the request, joined with ",") when the peer is trusted and the header parses, else
// the peer's own.
std::string forwarded_client(const std::string& peer, std::string_view forwarded_for,
                             const TrustedProxies& proxies);

}  // namespace pondrix::content
