#pragma once
// The largest answer of GET /config the game reads (bytes of the body, as sent); the server
// refuses to serve a configuration above it, which the game would drop whole.
#include <cstddef>

namespace orv {

inline constexpr std::size_t kMaxRemoteConfigAnswerBytes = 1u << 20;

}  // namespace orv
