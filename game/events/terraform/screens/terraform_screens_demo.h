#pragma once
// The terraform event over a scripted server, for the screens' scenarios and tests: a clock the
// caller moves, inside a running window of the event's slot, a bucket of `members` players, the
// player joined and inside the event with the first planet's stations at `levels`, POP and Terra
// Gems in the wallets. The store, boosts and collector act as in the game (main gems from `gems`).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/events/framework/scripted_event_server.h"
#include "game/events/terraform/terraform_event.h"

namespace orv::events {

class TerraformScreensDemo {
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
  ~TerraformScreensDemo();

  TerraformEvent& event() { return *event_; }
  TerraformEconomy& economy() { return event_->economy(); }
  std::int64_t Now() const { return now_; }
  // Moves the server clock and the real clock on by `seconds` (the collector fills).
  void Wait(double seconds);
  bool InScene() const { return in_scene_; }
  std::int64_t Gems() const { return gems_; }
  ScriptedEventServer& server() { return server_; }

 private:
  Options options_;
  EventsConfig schedule_;
  std::int64_t now_ = 0;
  double real_ = 1000;
  bool in_scene_ = false;
  std::int64_t gems_ = 0;
  ScriptedEventServer server_{EventModeId::Terraform};
  std::unique_ptr<TerraformEvent> event_;
};

}  // namespace orv::events
