#pragma once
// The game server's address: ORVANTIS_SERVER (what `./run play` sets), else the local server.
#include <cstdlib>
#include <string>

#include "engine/platform/log.h"

namespace orv {

inline constexpr const char* kDefaultServerAddress = "http://127.0.0.1:8787";

// "http://host:port" without a trailing slash. A value that is not an http or https address is
// refused with a warning, so a typo cannot send the client's requests somewhere unintended.
inline std::string ServerAddress() {
  const char* env = std::getenv("ORVANTIS_SERVER");
  std::string address = env && *env ? env : kDefaultServerAddress;
  const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
  if (!web || address.find_first_of(" \t\r\n") != std::string::npos) {
    log::Warn("Network", "ORVANTIS_SERVER is not an http(s) address; using " + std::string(kDefaultServerAddress));
    address = kDefaultServerAddress;
  }
  while (address.size() > 8 && address.back() == '/') address.pop_back();
  return address;
}

}  // namespace orv
