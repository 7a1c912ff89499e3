// The client's own inputs from outside: its command line (NUL-separated arguments) and the
// --input script of timed taps, drags and texts, picked by the first byte. Neither reader throws;
// accepted options hold their ranges; an accepted script is sorted with finite times and points,
// and playing it frame by frame ends, every sample inside the points it was given.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "game/shell/client_options.h"
#include "game/shell/input_script.h"

namespace {

using namespace orv;

void CommandLine(std::string_view text) {
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto nul = text.find('\0', start);
    args.emplace_back(text.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  const ParsedOptions p = ParseClientOptions(args);
  if (!p.ok) {
    ORV_FUZZ_CHECK(!p.error.empty());
    return;
  }
  const ClientOptions& o = p.options;
  ORV_FUZZ_CHECK(o.width >= 16 && o.width <= 8192 && o.height >= 16 && o.height <= 8192);
  ORV_FUZZ_CHECK(o.seconds == -1 || (std::isfinite(o.seconds) && o.seconds >= 0));
  ORV_FUZZ_CHECK(o.frames == -1 || o.frames >= 1);
}

bool Finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void Script(std::string_view text) {
  InputScript script;
  std::string error;
  if (!InputScript::Parse(text, script, error)) {
    ORV_FUZZ_CHECK(!error.empty());
    return;
  }
  double end = 0;
  float lo = 0, hi = 0;
  for (std::size_t i = 0; i < script.events.size(); ++i) {
    const InputEvent& e = script.events[i];
    ORV_FUZZ_CHECK(std::isfinite(e.at) && e.at >= 0 && std::isfinite(e.duration) && e.duration >= 0);
    ORV_FUZZ_CHECK(Finite(e.from) && Finite(e.to));
    if (i > 0) ORV_FUZZ_CHECK(script.events[i - 1].at <= e.at);
    end = std::max(end, e.at + e.duration);
    lo = std::min({lo, e.from.x, e.from.y, e.to.x, e.to.y});
    hi = std::max({hi, e.from.x, e.from.y, e.to.x, e.to.y});
  }
  if (end > 600) return;  // a long script is played the same way, only slower to prove
  constexpr double kFrame = 1.0 / 60;
  const std::size_t bound = static_cast<std::size_t>(end / kFrame) + 4 * script.events.size() + 8;
  InputPlayer player(script);
  std::size_t frames = 0;
  for (double now = 0; !player.finished(); now += kFrame) {
    const InputPlayer::Sample s = player.Step(now);
    if (s.active) {
      ORV_FUZZ_CHECK(Finite(s.position));
      ORV_FUZZ_CHECK(s.position.x >= lo - 1 && s.position.x <= hi + 1 && s.position.y >= lo - 1 && s.position.y <= hi + 1);
    }
    ORV_FUZZ_CHECK(++frames <= bound);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0)
    CommandLine(text);
  else
    Script(text);
  return 0;
}
