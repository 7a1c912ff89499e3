/*
 * Turns the event's state into plain values and texts for the popups, without keeping anything
 * between calls. SameRun is the hinge: OwnScore, PlanetRows and Stage trust the local run only
 * when it belongs to the current window, and otherwise fall back to the confirmed best, to unpaid
 * rows or to planet 1. TableRank builds on OwnScore, so the marked rank follows the same choice.
 */
#include "game/events/terraform/screens/terraform_popup_models.h"

#include <algorithm>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"

namespace orv::events {

std::string TerraformPopupModels::Pop(const BigDouble& amount) { return Methods::NotateInt(amount, 2) + " POP"; }

std::string TerraformPopupModels::Gems(std::int64_t amount) {
  return ui::kit::SpriteTag(kIconCrystal) + " " + std::to_string(amount);
}

std::string TerraformPopupModels::RankLabel(std::int32_t rank) {
  return rank < 1 ? std::string("-") : Loc::Get("Events.Terraform.RankLabel", rank);
}

bool TerraformPopupModels::SameRun(TerraformEvent& event) {
  const std::string& key = event.state().RunKey();
  // The empty check matters: without it, a run that has no key would match a window that has none
  // either.
  return !key.empty() && key == event.system().Window().Key;
}

EventScore TerraformPopupModels::OwnScore(TerraformEvent& event) {
  // Inside the window's run the local figure is used, so POP the server has not confirmed yet
  // already counts.
  return SameRun(event) ? EventScore::From(event.state().Run().Earned) : event.system().state().Best();
}

std::int32_t TerraformPopupModels::TableRank(TerraformEvent& event) {
  EventSystem& sys = event.system();
  if (!sys.IsJoined()) return 0;
  const EventScore own = OwnScore(event);
  // A score of zero gives 0 as well, so a player who has joined but earned nothing is not marked
  // in the table.
  return own.HasScore() && own.ToBigDouble() > BigDouble(0) ? sys.RankFor(own) : 0;
}

std::vector<ExtraRewardRow> TerraformPopupModels::PlanetRows(TerraformEvent& event,
                                                             const std::function<SpritePtr(std::int32_t)>& icon) {
  std::vector<ExtraRewardRow> rows;
  const TerraformEventConfig& c = event.config();
  // PlanetsRewarded works as a high-water mark: at 3, planets 1 to 3 are ticked and planet 4 is
  // not.
  const std::int32_t paid = SameRun(event) ? event.state().Run().PlanetsRewarded : 0;
  for (std::int32_t planet = 1; planet <= c.PlanetCount(); ++planet) {
    const TerraformPlanetDef* def = c.PlanetDef(planet);
    // Planets without a definition or a gem reward get no row, so a row's index is not its planet
    // number.
    if (!def || def->GemReward <= 0) continue;
    rows.push_back({c.PlanetName(planet), {{TerraformRewardNames::kPoints, def->GemReward}}, paid >= planet,
                    icon ? icon(planet) : nullptr});
  }
  return rows;
}

BoardStage TerraformPopupModels::Stage(TerraformEvent& event, const std::function<SpritePtr(std::int32_t)>& icon) {
  // Outside the window's run the player stands at the route's start.
  const std::int32_t planet = SameRun(event) ? event.state().Planet() : 1;
  BoardStage stage;
  stage.name = event.config().PlanetName(planet);
  stage.icon = icon ? icon(planet) : nullptr;
  stage.progress01 = SameRun(event) ? event.economy().PlanetProgress01() : 0.0f;
  return stage;
}

TerraformCompletedView TerraformPopupModels::Completed(TerraformEvent& event, const TerraformPlanetCompletion& done,
                                                       std::int32_t rank) {
  TerraformCompletedView v;
  v.title = Loc::Get("Events.Terraform.Completed.Title", done.PlanetName);
  v.next = Loc::Get("Events.Terraform.Completed.Next", done.NextPlanetName);
  // Without gems the reward stays empty, which tells the popup there is nothing to show, instead
  // of giving a text with a 0.
  if (done.GemsAwarded > 0) v.reward = Gems(done.GemsAwarded);
  v.climb = StageClimb::Of(event.system(), done.RankBefore, rank, event.events().RankBands(),
                           {"Events.Terraform.Completed.NextRankGap", "Events.Terraform.Completed.NextBandGap",
                            [](const BigDouble& b) { return Pop(b); }});
  return v;
}

}  // namespace orv::events
