#pragma once
// The solar event over a scripted server, for the screens' scenarios and tests: a clock the caller
// moves inside a running window, a bucket of `members` players, and the player joined at a rank
// and inside the event (played on a run the demo stands in for) at a stop, with some solar gems,
// credits earned and a filling collector. Answers arrive at once on the main thread. The store's
// grants and the boosts act on the real economy.
#include <cstdint>
#include <memory>
#include <string>

#include "game/events/framework/scripted_event_server.h"
#include "game/events/solar/solar_event_system.h"

namespace orv::events {

class SolarDemo {
 public:
  struct Options {
    std::int32_t members = 40;
    std::int32_t own_rank = 9;  // 0: the player has not joined
    bool inside = true;         // entered the event after the join
    bool result_owed = false;
    std::int32_t stop = 4;
    std::int64_t solar_gems = 640;
    double earned = 0;  // credits earned in the run (0: the own row's score)
    std::int64_t collector_seconds = 50 * 60;  // the collector's fill since it started
    std::string player_name = "You";            // empty: no leaderboard name chosen yet
  };
  explicit SolarDemo(Options options);
  ~SolarDemo();

  SolarEventSystem& solar() { return *solar_; }
  SolarEconomy& economy() { return solar_->economy(); }
  EventSystem& system() { return solar_->system(); }
  SolarEventState& state() { return *state_; }
  std::int64_t Now() const { return now_; }
  void SetNow(std::int64_t now) { now_ = now; }
  void SetInside(bool inside) { inside_ = inside; }
  ResultRecord Result() const;
  ScriptedEventServer& server() { return server_; }
  // The score of the bucket's row at a rank.
  static double RowScore(std::int32_t rank);

 private:
  Options options_;
  EventsConfig schedule_;
  SolarEventConfig config_;  // the shipped one
  std::int64_t now_ = 0;
  double real_ = 1000;
  bool inside_ = false;
  ScriptedEventServer server_{EventModeId::Solar};
  std::unique_ptr<SolarEventState> state_;
  std::unique_ptr<SolarEventSystem> solar_;
};

}  // namespace orv::events
