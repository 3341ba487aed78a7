/*
 * Writes a socket peer's address as text, in full or as the key that stands for one client.
 * client_key handles only genuine IPv6 itself and leaves the rest to canonical_address.
 */
#include "service/http/client_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <cstring>

namespace pondrix::content {

std::string client_key(const sockaddr* address) {
  if (address == nullptr || address->sa_family != AF_INET6) return canonical_address(address);
  sockaddr_in6 v6{};
  std::memcpy(&v6, address, sizeof v6);
  // A mapped IPv4 client must leave before the masking: its address sits in the last four bytes,
  // so all such clients would share one key.
  if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) return canonical_address(address);
  std::memset(&v6.sin6_addr.s6_addr[8], 0, 8);  // keep the /64 prefix
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (::inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size()) == nullptr) return {};
  return std::string(text.data()) + "/64";
}

std::string canonical_address(const sockaddr* address) {
  if (address == nullptr) return {};
  if (address->sa_family == AF_UNIX) return kUnixPeer;
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (address->sa_family == AF_INET) {
    sockaddr_in v4{};
    // Copied out rather than cast, which avoids alignment and aliasing trouble; the caller's
    // pointer must have a full sockaddr_in behind it.
    std::memcpy(&v4, address, sizeof v4);
    if (::inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size()) == nullptr) return {};
    return text.data();
  }
  if (address->sa_family != AF_INET6) return {};
  sockaddr_in6 v6{};
  std::memcpy(&v6, address, sizeof v6);
  const bool mapped = IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr);
  // Bytes 12 to 15 of a mapped address are the IPv4 address.
  const void* bytes = mapped ? static_cast<const void*>(&v6.sin6_addr.s6_addr[12]) : &v6.sin6_addr;
  if (::inet_ntop(mapped ? AF_INET : AF_INET6, bytes, text.data(), text.size()) == nullptr) {
    return {};
  }
  return text.data();
}

}  // namespace pondrix::content
