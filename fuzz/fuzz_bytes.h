// A fuzz input read in turn as bytes and length-prefixed texts; past its end, zeros and empty texts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::fuzz {

struct FuzzBytes {
  std::string_view rest;
  std::uint8_t Byte() {
    if (rest.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest.front());
    rest.remove_prefix(1);
    return b;
  }
  std::string Text() {
    // The length byte is taken before the size it is held to: argument order is unspecified.
    const std::size_t wanted = Byte();
    const std::size_t n = std::min(wanted, rest.size());
    std::string out(rest.substr(0, n));
    rest.remove_prefix(n);
    return out;
  }
};

}  // namespace orv::fuzz
