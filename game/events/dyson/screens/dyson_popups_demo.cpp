#include "game/events/dyson/screens/dyson_popups_demo.h"

#include <algorithm>

namespace orv::events {

// Every slot is the Dyson event's, so a window runs whatever the date.
EventsConfig DysonDemoMode::Schedule() {
  std::string error;
  auto c = ParseEventsConfig(R"({"lineup": {"weekend": "dyson", "weekday": "dyson"}})", &error);
  return c ? *c : EventsConfig{};
}

void DysonDemoMode::Open(DysonEventState& state, const Options& options) {
  state.SetUpgradeLevel(static_cast<std::int32_t>(DysonUpgradeKind::Expand), std::max(0, options.cells - 1));
}

}  // namespace orv::events
