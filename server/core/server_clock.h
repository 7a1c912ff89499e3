#pragma once
// The server's notion of now, injectable so tests can move time (token expiry, rate limits).
#include <cstdint>
#include <functional>

#include "engine/platform/clock.h"

namespace orv::server {

using NowMs = std::function<std::int64_t()>;

inline NowMs SystemNowMs() {
  return [] { return clock::UnixMillis(); };
}

}  // namespace orv::server
