#pragma once
// The terraform event over a scripted server, for the screens' scenarios and tests: inside a
// running window of the event's slot, the player joined and inside the event with the first
// planet's stations at `levels`, POP and Terra Gems in the wallets, the bundles asked for owned.
// The store, boosts and collector act as in the game (main gems from `gems`).
#include <cstdint>
#include <string>
#include <vector>

#include "game/events/framework/views/scripted_event_demo.h"
#include "game/events/terraform/terraform_event.h"

namespace orv::events {

class TerraformScreensDemo : public ScriptedEventDemo<TerraformEvent> {
 public:
  struct Options {
    std::int32_t members = 40;
    std::int32_t own_rank = 7;
    bool join = true;
    std::vector<std::int32_t> levels = {30, 12, 4};  // open stations' levels, in order
    double pop = 4.2e4;                              // added to the planet's starting POP
    std::int64_t terra_gems = 420;
    std::int64_t gems = 320;  // main gems
    bool bundle_a = false, bundle_b = false;
    // The configuration's JSON over the built-in one (empty: unchanged).
    std::string config;
  };
  explicit TerraformScreensDemo(Options options);

  TerraformEconomy& economy() { return event().economy(); }
};

}  // namespace orv::events
