#pragma once
// The Dyson event over a scripted server, for the screens' scenarios and tests: a fixed clock
// inside a running window, a bucket of `members` players at star 3 with seats, drain rates and
// claims on the ring, and the player joined at a chosen rank with a run that owns some cells and
// generators. Answers arrive at once on the main thread.
#include <cstdint>
#include <memory>

#include "game/events/dyson/dyson_event.h"
#include "game/events/framework/scripted_event_server.h"

namespace orv::events {

class DysonDemo {
 public:
  struct Options {
    std::int32_t members = 40;
    std::int32_t own_rank = 9;  // 0: the player has not joined
    bool result_owed = false;
    std::int32_t planet = 3;
    DysonHost host{};  // the run's switch (none: the scene never opens)
    bool player_wallet = false;  // gems from and to the player's own wallet, as in the game
    bool weekends = true;        // the weekend slot runs the event too (false: another mode's)
  };
  explicit DysonDemo(Options options);
  ~DysonDemo();

  DysonEvent& event() { return *event_; }
  EventSystem& system() { return event_->system(); }
  ResultRecord Result() const;
  std::int64_t Now() const { return now_; }
  void SetNow(std::int64_t now) { now_ = now; }
  ScriptedEventServer& server() { return server_; }

 private:
  Options options_;
  EventsConfig schedule_;
  std::int64_t now_ = 0;
  double real_ = 1000;
  ScriptedEventServer server_{EventModeId::Dyson};
  std::unique_ptr<DysonEvent> event_;
};

}  // namespace orv::events
