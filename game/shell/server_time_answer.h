#pragma once
// The reader of the game server's time answer (GET /time), apart from the time service so that
// it can be fuzzed alone.
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

struct ServerTimeResponse {
  std::int64_t unixtime = 0;
  std::string countryCode;
};

// A server time answer as read: ok with the response, or the log line of the failure.
struct ServerTimeAnswer {
  bool ok = false;
  ServerTimeResponse response;
  std::string error;
};
ServerTimeAnswer ParseServerTimeAnswer(std::string_view body);

}  // namespace orv
