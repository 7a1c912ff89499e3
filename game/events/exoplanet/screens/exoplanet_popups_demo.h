#pragma once
// The exoplanet event over a scripted server, for the popups' scenarios and tests: a clock the caller
// moves, inside a running window of the event's slot, a bucket of `members` players, the player
// joined and inside the scene with a run that has built some planets, earned some credits and
// points. The store and boosts act as in the game (main gems from `gems`).
#include <cstdint>
#include <memory>
#include <vector>

#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/framework/scripted_event_server.h"

namespace orv::events {

class ExoplanetPopupsDemo {
 public:
  struct Options {
    std::int32_t members = 40;
    std::int32_t own_rank = 7;
    bool join = true;
    std::vector<std::int32_t> levels = {42, 26, 12};  // built planets' levels, in order
    double credits = 2.4e6;      // the wallet
    double lifetime = 0;         // the run's lifetime credits beyond the wallet
    double points = 180;
    std::int32_t orbits = 4;     // open orbits (the New Orbit upgrade's level + 1)
    std::int64_t gems = 320;     // main gems
    // The configuration's JSON over the built-in one (empty: unchanged).
    std::string config;
  };
  explicit ExoplanetPopupsDemo(Options options);
  ~ExoplanetPopupsDemo();

  ExoplanetEvent& event() { return *event_; }
  ExoplanetEconomy& economy() { return event_->economy(); }
  std::int64_t Now() const { return now_; }
  void SetNow(std::int64_t now) { now_ = now; }
  // Leaves the scene, waits `seconds` and enters again (the return flow runs).
  void AwayFor(std::int64_t seconds);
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
  ScriptedEventServer server_{EventModeId::Exoplanet};
  std::unique_ptr<ExoplanetEvent> event_;
};

}  // namespace orv::events
