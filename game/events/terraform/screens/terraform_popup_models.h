#pragma once
// What the terraform event's popups show, as plain values over the event: the planet-completed
// popup (the planet done and the next, the Terra Gems it paid, the climb and the POP still missing
// to pass the member above and to reach the next reward band), the board's own score and its
// planet panel, the reward table's check and its planet rows, and the texts of POP, Terra Gems and
// ranks. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"
#include "engine/render/sprite.h"
#include "game/events/framework/views/event_screens.h"
#include "game/events/framework/views/event_stage_climb.h"
#include "game/events/terraform/terraform_event.h"

namespace orv::events {

struct TerraformCompletedView {
  std::string title, next;
  std::string reward;  // empty: the planet paid no Terra Gems
  StageClimbView climb;
};

struct TerraformPopupModels {
  // POP through the game's notation ("12.5K POP").
  static std::string Pop(const BigDouble& amount);
  // Terra Gems after the event gem's glyph.
  static std::string Gems(std::int64_t amount);
  // "Rank 3", "-" below 1.
  static std::string RankLabel(std::int32_t rank);

  // The run on hand is the current window's.
  static bool SameRun(TerraformEvent& event);
  // The player's score as the board shows it: the POP earned in the current window's run, else
  // the best the server confirmed.
  static EventScore OwnScore(TerraformEvent& event);
  // The rank the reward table marks: none (0) when not joined or without a score.
  static std::int32_t TableRank(TerraformEvent& event);
  // The route's planets that pay Terra Gems, in order, ticked when already paid in this window's
  // run; `icon` gives a planet's picture.
  static std::vector<ExtraRewardRow> PlanetRows(TerraformEvent& event,
                                                const std::function<SpritePtr(std::int32_t planet)>& icon);
  // The board's panel of the player's planet (its picture from `icon`).
  static BoardStage Stage(TerraformEvent& event, const std::function<SpritePtr(std::int32_t planet)>& icon);

  // The planet-completed popup for `done` with the climb towards `rank` (below 1: no climb yet).
  static TerraformCompletedView Completed(TerraformEvent& event, const TerraformPlanetCompletion& done, std::int32_t rank);
};

}  // namespace orv::events
