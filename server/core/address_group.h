#pragma once
// The key a client address counts under in rate limits. One subscriber commonly holds a whole
// IPv6 /64 and can pick any address in it, so IPv6 addresses count by their /64; IPv4 addresses
// count by the first `v4_prefix_bits` bits (32: the exact address).
#include <string>

namespace orv::server {

// "a.b.c.0/24", "2001:db8:1:2::/64"; an address that does not parse is returned as it is.
std::string AddressGroup(const std::string& address, int v4_prefix_bits = 32);

}  // namespace orv::server
