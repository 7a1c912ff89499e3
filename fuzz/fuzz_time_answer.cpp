// The game server's time answer as the client reads it, and the server clock it sets: the first
// eight bytes are the device's clock (seconds, held to the years a device can show), the rest is
// the answer's body. The reader never throws; what it accepts is a time after 1970; an offset the
// time service takes is within the plausible bound, and the corrected clock then reads a four-digit
// year however far the two clocks are apart.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/platform/bignum.h"
#include "engine/platform/clock.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_quiet_log.h"
#include "game/core/server_clock.h"
#include "game/shell/server_time_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orv;
  if (size < 8) return 0;
  std::uint64_t raw = 0;
  std::memcpy(&raw, data, 8);
  // 1970 to 2200: a device clock can be wrong, but not outside what it can display.
  constexpr std::uint64_t kSpan = 7'258'118'400ULL;
  const std::int64_t device = static_cast<std::int64_t>(raw % kSpan);
  const std::string_view body(reinterpret_cast<const char*>(data + 8), size - 8);

  const ServerTimeAnswer a = ParseServerTimeAnswer(body);
  if (!a.ok) {
    ORV_FUZZ_CHECK(!a.error.empty());
    return 0;
  }
  ORV_FUZZ_CHECK(a.response.unixtime > 0);
  // What the time service does with an accepted answer.
  const std::int64_t offset = SaturatingSub(a.response.unixtime, device);
  if (!ServerClock::IsPlausibleOffsetSeconds(offset)) return 0;
  clock::SetFakeUnixMillis(device * 1000);
  ServerClock::SetOffsetMs(offset * 1000);
  ORV_FUZZ_CHECK(ServerClock::OffsetMs() == offset * 1000);
  const std::string date = ServerClock::UtcDate();
  ORV_FUZZ_CHECK(date.size() == 10 && date[4] == '-' && date[7] == '-');
  ORV_FUZZ_CHECK(ServerClock::NowUnixSeconds() == a.response.unixtime);
  return 0;
}
