#include "service/http/forwarded_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "service/http/client_address.h"
#include "service/http/header_spaces.h"

namespace pondrix::content {
namespace {

// Longer headers and longer lists are not a proxy chain anyone runs: ignored whole.
constexpr size_t kMaxForwardedBytes = 2048;
constexpr size_t kMaxForwardedHops = 32;

std::optional<sockaddr_storage> parse_address(std::string_view text) {
  // A NUL would end the text early for inet_pton: "1.2.3.4\0junk" is no address.
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN || text.find('\0') != text.npos) {
    return std::nullopt;
  }
  const std::string terminated(text);
  sockaddr_storage storage{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  if (::inet_pton(AF_INET, terminated.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    return storage;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (::inet_pton(AF_INET6, terminated.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    return storage;
  }
  return std::nullopt;
}

int width_of(int family) {
  return family == AF_INET ? 32 : 128;
}

// The entries of the list, left to right; nullopt when any is not an address.
std::optional<std::vector<std::string>> forwarded_hops(std::string_view list) {
  if (list.size() > kMaxForwardedBytes) return std::nullopt;
  std::vector<std::string> hops;
  while (true) {
    const size_t comma = list.find(',');
    const std::string hop = canonical_address(trim_header_spaces(list.substr(0, comma)));
    if (hop.empty() || hops.size() == kMaxForwardedHops) return std::nullopt;
    hops.push_back(hop);
    if (comma == std::string_view::npos) return hops;
    list.remove_prefix(comma + 1);
  }
}

// An address as the network of all its bits.
TrustedProxies::Network network_of(const sockaddr_storage& address) {
  TrustedProxies::Network network;
  network.family = address.ss_family;
  if (network.family == AF_INET) {
    std::memcpy(network.bytes.data(), &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, 4);
  } else {
    std::memcpy(network.bytes.data(), &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr,
                16);
  }
  network.prefix_bits = width_of(network.family);
  return network;
}

// The same in canonical_address's family: an IPv4-mapped IPv6 address is IPv4.
std::optional<TrustedProxies::Network> canonical_network(std::string_view text) {
  const std::optional<sockaddr_storage> parsed = parse_address(canonical_address(text));
  if (!parsed) return std::nullopt;
  return network_of(*parsed);
}

bool within(const TrustedProxies::Network& address, const TrustedProxies::Network& network) {
  if (address.family != network.family) return false;
  const auto whole = static_cast<size_t>(network.prefix_bits / 8);
  if (std::memcmp(address.bytes.data(), network.bytes.data(), whole) != 0) return false;
  const int rest = network.prefix_bits % 8;
  if (rest == 0) return true;
  const auto mask = static_cast<unsigned char>(0xFF << (8 - rest));
  return (address.bytes[whole] & mask) == (network.bytes[whole] & mask);
}

std::string text_of(const TrustedProxies::Network& network) {
  std::array<char, INET6_ADDRSTRLEN> text{};
  ::inet_ntop(network.family, network.bytes.data(), text.data(), text.size());
  return std::string(text.data()) + "/" + std::to_string(network.prefix_bits);
}

// The bits of "ADDR/BITS": digits only, no sign, no blank, no leading zero, so that
// one prefix has one spelling; nullopt for anything else.
std::optional<int> prefix_of(std::string_view digits) {
  if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits.front() == '0')) {
    return std::nullopt;
  }
  int bits = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    bits = bits * 10 + (c - '0');
  }
  return bits;
}

[[noreturn]] void refuse_everyone(const std::string& quoted) {
  throw std::invalid_argument(quoted +
                              " would trust every peer, letting any client name itself in "
                              "X-Forwarded-For: name the proxies' own network");
}

// One entry of --trusted-proxy. A network written with bits set past its prefix is
// refused rather than widened: "10.0.0.1/8" is likelier a typo than a wish to trust
// all of 10.0.0.0/8.
TrustedProxies::Network parse_network(std::string_view entry) {
  const std::string quoted = "\"" + std::string(entry) + "\"";
  const size_t slash = entry.find('/');
  const std::string_view address_text = entry.substr(0, slash);
  const std::optional<sockaddr_storage> parsed = parse_address(address_text);
  std::optional<TrustedProxies::Network> canonical = canonical_network(address_text);
  if (!parsed || !canonical) {
    throw std::invalid_argument(quoted + " is not a numeric IPv4 or IPv6 address" +
                                (slash == entry.npos ? "" : " with a prefix length"));
  }
  if (slash == entry.npos) return *canonical;

  // The prefix counts the bits of the address as written.
  TrustedProxies::Network written = network_of(*parsed);
  const std::optional<int> bits = prefix_of(entry.substr(slash + 1));
  if (!bits || *bits > written.prefix_bits) {
    throw std::invalid_argument(quoted + " needs a prefix length from 1 to " +
                                std::to_string(written.prefix_bits) + " bits, written plainly");
  }
  if (*bits == 0) refuse_everyone(quoted);
  TrustedProxies::Network masked = written;
  masked.prefix_bits = *bits;
  for (int bit = *bits; bit < written.prefix_bits; ++bit) {
    masked.bytes[static_cast<size_t>(bit / 8)] &= static_cast<unsigned char>(~(0x80 >> (bit % 8)));
  }
  if (masked.bytes != written.bytes) {
    throw std::invalid_argument(quoted + " has bits set past its prefix: the network is " +
                                text_of(masked));
  }
  // An IPv4-mapped network is compared as IPv4, as its peers are: ::ffff:10.0.0.0/104
  // is 10.0.0.0/8. Its prefix covers the 96 mapping bits, as it has no host bits there.
  canonical->prefix_bits = *bits - (written.prefix_bits - canonical->prefix_bits);
  if (canonical->prefix_bits == 0) refuse_everyone(quoted);
  return *canonical;
}

}  // namespace

std::string canonical_address(std::string_view text) {
  const std::optional<sockaddr_storage> parsed = parse_address(text);
  return parsed ? canonical_address(reinterpret_cast<const sockaddr*>(&*parsed)) : std::string();
}

std::string client_key_of(const std::string& canonical) {
  if (canonical == kUnixPeer) return canonical;
  const std::optional<sockaddr_storage> parsed = parse_address(canonical);
  return parsed ? client_key(reinterpret_cast<const sockaddr*>(&*parsed)) : std::string();
}

bool is_local_peer(const std::string& canonical) {
  return canonical.starts_with("127.") || canonical == "::1" || canonical == kUnixPeer;
}

TrustedProxies TrustedProxies::parse(std::string_view list) {
  TrustedProxies proxies;
  for (size_t number = 1; !list.empty(); ++number) {
    const size_t comma = list.find(',');
    const std::string_view entry = trim_header_spaces(list.substr(0, comma));
    if (entry.empty()) {
      throw std::invalid_argument("entry " + std::to_string(number) + " of the list is empty");
    }
    if (entry == kUnixPeer) {
      proxies.unix_peers_ = true;
    } else {
      proxies.networks_.push_back(parse_network(entry));
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
    // A comma at the end leaves one more, empty, entry: refused like any other.
    if (list.empty()) throw std::invalid_argument("the list ends in an empty entry");
  }
  return proxies;
}

// canonical is in canonical_address's family already, so it is parsed as it stands.
bool TrustedProxies::contains(const std::string& canonical) const {
  if (canonical == kUnixPeer) return unix_peers_;
  const std::optional<sockaddr_storage> parsed = parse_address(canonical);
  if (!parsed) return false;
  const Network address = network_of(*parsed);
  return std::ranges::any_of(networks_,
                             [&](const Network& network) { return within(address, network); });
}

std::string forwarded_client(const std::string& peer, std::string_view forwarded_for,
                             const TrustedProxies& proxies) {
  if (forwarded_for.empty() || !proxies.contains(peer)) return peer;
  const std::optional<std::vector<std::string>> hops = forwarded_hops(forwarded_for);
  if (!hops) return peer;
  const auto client = std::find_if(hops->rbegin(), hops->rend(),
                                   [&](const std::string& hop) { return !proxies.contains(hop); });
  // Every hop a trusted proxy: the request began at one of them.
  return client == hops->rend() ? peer : *client;
}

}  // namespace pondrix::content
