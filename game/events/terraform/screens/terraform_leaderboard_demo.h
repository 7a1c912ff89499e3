#pragma once
// The terraform event over a scripted server, for the popups' scenarios and tests: inside a
// running window of the event's slot, a bucket of `members` players on their planets (the leaders
// further along), the player joined and inside at rank `own_rank` with the run on `planet` and,
// when `earned`, the POP of its rank. The bucket's scores fall from 9.4M POP at rank 1.
#include <cstdint>

#include "game/events/framework/views/scripted_event_demo.h"
#include "game/events/terraform/terraform_event.h"

namespace orv::events {

class TerraformLeaderboardDemo : public ScriptedEventDemo<TerraformEvent> {
 public:
  struct Options {
    std::int32_t members = 40;
    std::int32_t own_rank = 3;
    bool join = true;
    std::int32_t planet = 4;
    bool earned = true;  // the run has earned its rank's POP
  };
  explicit TerraformLeaderboardDemo(Options options);

  static constexpr double kTopScore = 9.4e6;
  // The best of the member at `rank`.
  static EventScore ScoreAt(std::int32_t rank);
  // A finished window's result: 3rd of 40 on planet 9 with gems, Terra Gems and a large chest.
  ResultRecord Result();
};

}  // namespace orv::events
