#include "service/http/client_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <cstring>

namespace pondrix::content {

std::string client_key(const sockaddr* address) {
  if (address == nullptr) return {};
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (address->sa_family == AF_INET) {
    sockaddr_in v4{};
    std::memcpy(&v4, address, sizeof v4);
    if (::inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size()) == nullptr) return {};
    return text.data();
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 v6{};
    std::memcpy(&v6, address, sizeof v6);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {  // an IPv4 client of a dual-stack socket
      if (::inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text.data(), text.size()) == nullptr) {
        return {};
      }
      return text.data();
    }
    std::memset(&v6.sin6_addr.s6_addr[8], 0, 8);  // keep the /64 prefix
    if (::inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size()) == nullptr) return {};
    return std::string(text.data()) + "/64";
  }
  return {};
}

}  // namespace pondrix::content
