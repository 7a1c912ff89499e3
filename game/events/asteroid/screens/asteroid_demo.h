#pragma once
// The asteroid event over a scripted server, for the screens' scenarios and tests: a fixed clock
// inside a running window of the shipped schedule, a bucket of `members` players (one name written
// as markup, to show it stays plain text), the player joined at a chosen rank with a run that has
// cleared some fields and bought some things, and answers the functions client gets at once.
#include <cstdint>
#include <memory>
#include <string>

#include "game/events/asteroid/asteroid_event.h"
#include "game/events/framework/scripted_event_server.h"

namespace orv::events {

class AsteroidDemo {
 public:
  struct Options {
    std::int32_t members = 60;
    std::int32_t own_rank = 12;  // 0: the player has not joined
    bool result_owed = false;
    std::int64_t gems = 1240;    // event gems in the run
    std::int32_t planets_completed = 100;  // the unlock's count; below the configured one: locked
    bool player_grants = false;  // rewards go to the player's own wallets, as in the game
  };
  explicit AsteroidDemo(Options options);
  ~AsteroidDemo();
  // Moves `now`, the clock `system` reads, a few hours into the first running window of its
  // schedule from there on (the run's HUD and popups count down a live window).
  static void IntoRunningWindow(const EventSystem& system, std::int64_t& now);

  AsteroidEvent& event() { return *event_; }
  EventSystem& system() { return event_->system(); }
  ResultRecord Result() const;
  std::int64_t Now() const { return now_; }
  void SetNow(std::int64_t now) { now_ = now; }
  // The server moves on to the window running at `now`, as a real one does once the joined
  // window has settled: its answers are about that window, which the player has not joined.
  void ServerMovesOn();
  ScriptedEventServer& server() { return server_; }

 private:
  Options options_;
  std::int64_t now_ = 0;
  ScriptedEventServer server_{EventModeId::Asteroid};
  std::unique_ptr<AsteroidEvent> event_;
};

}  // namespace orv::events
