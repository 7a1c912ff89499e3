#pragma once
// The terraform event over a scripted server, for the popups' scenarios and tests: a clock the
// caller moves, inside a running window of the event's slot, a bucket of `members` players on
// their planets, the player joined and inside at rank `own_rank` with the run on `planet` and, when
// `earned`, the POP of its rank. The bucket's scores fall from 9.4M POP at rank 1.
#include <cstdint>
#include <memory>
#include <string>

#include "game/events/framework/scripted_event_server.h"
#include "game/events/terraform/terraform_event.h"

namespace orv::events {

class TerraformLeaderboardDemo {
 public:
  struct Options {
    std::int32_t members = 40;
    std::int32_t own_rank = 3;
    bool join = true;
    std::int32_t planet = 4;
    bool earned = true;  // the run has earned its rank's POP
  };
  explicit TerraformLeaderboardDemo(Options options);
  ~TerraformLeaderboardDemo();

  // The best of the member at `rank`.
  static EventScore ScoreAt(std::int32_t rank);
  TerraformEvent& event() { return *event_; }
  ScriptedEventServer& server() { return server_; }
  std::int64_t Now() const { return now_; }
  void SetNow(std::int64_t now) { now_ = now; }
  void AddReal(double seconds) { real_ += seconds; }
  // A finished window's result: 3rd of 40 with gems, Terra Gems and a large chest.
  ResultRecord Result() const;

 private:
  Options options_;
  EventsConfig schedule_;
  std::int64_t now_ = 0;
  double real_ = 1000;
  bool in_scene_ = false;
  ScriptedEventServer server_{EventModeId::Terraform};
  std::unique_ptr<TerraformEvent> event_;
};

}  // namespace orv::events
