#pragma once
// The part of a client's address that names one client for the registration limit:
// an IPv4 address whole, an IPv6 address by its /64 prefix, since one IPv6 host is
// handed a whole /64 and could otherwise change address with every request.

#include <sys/socket.h>

#include <string>

namespace pondrix::content {

// A peer on a Unix socket has no address: every one of them is this one client, as
// every loopback client of an IPv4 socket is 127.0.0.1.
inline constexpr const char* kUnixPeer = "unix";

// kUnixPeer for a Unix socket's peer; empty when the address is missing or of another
// family.
std::string client_key(const sockaddr* address);

// The address as inet_ntop writes it, an IPv4 client of a dual-stack socket as IPv4,
// a Unix socket's peer as kUnixPeer; empty when missing or of another family.
std::string canonical_address(const sockaddr* address);

}  // namespace pondrix::content
