/*
 * Turns a client address into the text its requests are counted under. The address is parsed to
 * bytes, masked and printed again, so different spellings of one IPv6 network give the same key.
 */
#include "server/core/address_group.h"

#include <arpa/inet.h>

#include <cstring>

namespace orv::server {

std::string AddressGroup(const std::string& address, int v4_prefix_bits) {
  if (v4_prefix_bits < 0) v4_prefix_bits = 0;
  if (v4_prefix_bits > 32) v4_prefix_bits = 32;
  unsigned char v4[4];
  unsigned char v6[16];
  bool is_v4 = inet_pton(AF_INET, address.c_str(), v4) == 1;
  if (!is_v4) {
    if (inet_pton(AF_INET6, address.c_str(), v6) != 1) return address;
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(v6, kMapped, sizeof kMapped) == 0) {
      std::memcpy(v4, v6 + 12, 4);
      is_v4 = true;
    }
  }
  char text[INET6_ADDRSTRLEN] = {};
  if (is_v4) {
    std::uint32_t bits = (std::uint32_t{v4[0]} << 24) | (std::uint32_t{v4[1]} << 16) | (std::uint32_t{v4[2]} << 8) | v4[3];
    if (v4_prefix_bits < 32) bits &= v4_prefix_bits == 0 ? 0u : ~0u << (32 - v4_prefix_bits);
    const unsigned char masked[4] = {static_cast<unsigned char>(bits >> 24), static_cast<unsigned char>(bits >> 16),
                                     static_cast<unsigned char>(bits >> 8), static_cast<unsigned char>(bits)};
    inet_ntop(AF_INET, masked, text, sizeof text);
    return v4_prefix_bits == 32 ? std::string(text) : std::string(text) + "/" + std::to_string(v4_prefix_bits);
  }
  std::memset(v6 + 8, 0, 8);
  inet_ntop(AF_INET6, v6, text, sizeof text);
  return std::string(text) + "/64";
}

}  // namespace orv::server
