#include "service/http/forwarded_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "service/http/client_address.h"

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

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The entries of the list, left to right; nullopt when any is not an address.
std::optional<std::vector<std::string>> forwarded_hops(std::string_view list) {
  if (list.size() > kMaxForwardedBytes) return std::nullopt;
  std::vector<std::string> hops;
  while (true) {
    const size_t comma = list.find(',');
    const std::string hop = canonical_address(trimmed(list.substr(0, comma)));
    if (hop.empty() || hops.size() == kMaxForwardedHops) return std::nullopt;
    hops.push_back(hop);
    if (comma == std::string_view::npos) return hops;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

std::string canonical_address(std::string_view text) {
  const std::optional<sockaddr_storage> parsed = parse_address(text);
  return parsed ? canonical_address(reinterpret_cast<const sockaddr*>(&*parsed)) : std::string();
}

std::string client_key_of(const std::string& canonical) {
  const std::optional<sockaddr_storage> parsed = parse_address(canonical);
  return parsed ? client_key(reinterpret_cast<const sockaddr*>(&*parsed)) : std::string();
}

bool is_loopback(const std::string& canonical) {
  return canonical.starts_with("127.") || canonical == "::1";
}

TrustedProxies TrustedProxies::parse(std::string_view list) {
  TrustedProxies proxies;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view entry = trimmed(list.substr(0, comma));
    const std::string address = canonical_address(entry);
    if (address.empty()) {
      throw std::invalid_argument("\"" + std::string(entry) +
                                  "\" is not a numeric IPv4 or IPv6 address");
    }
    proxies.addresses_.push_back(address);
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
  }
  return proxies;
}

bool TrustedProxies::contains(const std::string& canonical) const {
  return std::ranges::find(addresses_, canonical) != addresses_.end();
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
