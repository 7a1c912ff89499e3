/*
 * Connects four popups to one terraform event: the framework's board, result and reward table, and
 * the event's planet-completed popup. Install remembers the event and registers the traits that
 * Screens builds over the entry's, and the framework popups then read names, scores, ranks and
 * rewards through those callbacks. The planet-completed popup goes another way: ShowForScene
 * checks the completion and OpenPlanetCompleted hands it to the popup controller. The callbacks
 * keep a plain pointer to the event, so it has to outlive every use of the registered traits.
 */
#include "game/events/terraform/screens/terraform_rank_popups.h"

#include <algorithm>
#include <vector>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_claim_popup.h"
#include "game/events/framework/views/event_rewards_popup.h"
#include "game/events/terraform/screens/terraform_planet_completed_popup.h"
#include "game/events/terraform/screens/terraform_popup_models.h"
#include "game/events/terraform/scene/terraform_entry_screens.h"
#include "game/events/terraform/scene/terraform_planet_look.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};
const gameui::PopupKind kBoard{"TerraformEventBoardPopup", kShown}, kResult{"TerraformEventResultPopup", kShown},
    kRewards{"TerraformEventRewardsPopup", kShown};

// A function-local slot, so it exists at first use whatever order the static objects are built in.
// It does not own the event.
TerraformEvent*& Remembered() {
  static TerraformEvent* event = nullptr;
  return event;
}

// The one list of popup kinds and their templates. Both install paths walk it and differ only in
// what `put` does, so a popup added here reaches the game and the scenarios alike.
template <class Put>
void EachTemplate(Put&& put) {
  constexpr EventModeId m = EventModeId::Terraform;
  put(kBoard, EventBoardPopup::MakeTemplate(m));
  put(kResult, EventClaimPopup::MakeTemplate(m));
  put(kRewards, EventRewardsPopup::MakeTemplate(m));
  put(TerraformRankPopups::PlanetCompleted, TerraformPlanetCompletedPopup::MakeTemplate());
}

}  // namespace

// A completion sequence waits for this popup: a missing template completes at once.
const gameui::PopupKind TerraformRankPopups::PlanetCompleted{
    "TerraformPlanetCompletedPopup", {.order = gameui::InitOrder::ShowFirst, .completes_when_missing = true}};

// After Uninstall this can still be non-null, because it falls back to the game's own event.
TerraformEvent* TerraformRankPopups::Event() { return Remembered() ? Remembered() : TerraformEvent::Instance(); }

// `s` comes in by value with the base traits already set. Fields not assigned below keep the
// base's values, which is how the entry's traits survive the single registration.
EventScreens TerraformRankPopups::Screens(TerraformEvent& event, EventScreens s) {
  TerraformEvent* e = &event;
  // The callbacks below capture this by value, since they run long after this function has
  // returned.
  auto icon = [e](std::int32_t planet) { return TerraformPlanetLook::Icon(e->config(), planet); };
  s.mode = EventModeId::Terraform;
  s.board_centring = BoardCentring::Once;
  s.title_key = "Events.Terraform.Title";
  s.counting_key = "Events.Terraform.Board.Counting";
  s.not_counting_key = "Events.Terraform.Board.NotCounting";
  s.board_empty_key = "Events.Terraform.Board.Empty";
  s.board_failed_key = "Events.Terraform.Board.LoadFailed";
  s.board_unavailable_key = "Events.Terraform.Unavailable";
  s.board_failure_keeps_rows = true;
  s.league_count = 1;
  s.format_score = [](const EventScore& score) { return TerraformPopupModels::Pop(score.ToBigDouble()); };
  // Gems and Terra Gems get their own icons here; every other reward type falls through to the
  // tournament's wording.
  s.reward_text = [](const Reward& r) {
    if (r.type == "Gem") return ui::kit::SpriteTag(kIconGem) + " " + std::to_string(r.amount);
    if (r.type == TerraformRewardNames::kPoints) return TerraformPopupModels::Gems(r.amount);
    return TournamentScreens::RewardText(r);
  };
  s.result_reward_text = [](const Reward& r) {
    if (r.type == TerraformRewardNames::kPoints) return ui::kit::SpriteTag(kIconCrystal) + " x" + std::to_string(r.amount);
    return TournamentScreens::ResultRewardText(r);
  };
  // Ranks, rewards and stages are callbacks rather than stored values, so a popup reads the event
  // as it stands when it asks.
  s.current_rank = [e] { return TerraformPopupModels::TableRank(*e); };
  // The league argument is ignored, as the mode has a single league and its bands come from the
  // event.
  s.rewards = [e](std::int32_t) { return EventScreens::BandRewards(e->system(), e->events().RankBands()); };
  s.rewards_preview = [e] { return e->events().RankBandsArePreview(); };
  s.extra_title_key = "Events.Terraform.Rewards.PlanetTitle";
  s.extra_rewards = [e, icon] { return TerraformPopupModels::PlanetRows(*e, icon); };
  s.board_stage = [e, icon] { return TerraformPopupModels::Stage(*e, icon); };
  // The planet each member terraforms, named and pictured; the own row's as in this run.
  s.row_stage = [e, icon](std::int32_t planet) {
    // Planets count from 1, so a row that carries 0 is shown on planet 1 instead of asking the
    // config for a planet 0.
    const std::int32_t at = std::max(1, planet);
    return RowStage{e->config().PlanetName(at), icon(at)};
  };
  // Outside the same run the state's planet does not apply, so the own row falls back to planet 1,
  // just as run_score below falls back to no score.
  s.own_stage = [e] { return TerraformPopupModels::SameRun(*e) ? e->state().Planet() : 1; };
  s.result_title_key = "Events.Terraform.Result.Title";
  s.no_reward_key = "Events.Terraform.Result.NoReward";
  s.results_failed_key = "Messages.Terraform.ResultsLoadFailed";
  s.stage_text = [e](std::int32_t planet) {
    return Loc::Get("Events.Terraform.Result.Reached", e->config().PlanetName(std::max(1, planet)));
  };
  s.stage_icon = icon;
  s.run_score = [e] {
    return TerraformPopupModels::SameRun(*e) ? EventScore::From(e->state().Run().Earned) : EventScore::None();
  };
  return s;
}

// The templates are tied to the returned handles, so the caller has to keep them for as long as
// the popups should open.
HookHandles TerraformRankPopups::InstallTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { held += popups.Install(kind, std::move(templ)); });
  return held;
}

// A null `popups` still remembers the event and registers the traits; the scene's feature passes
// null because InstallTemplates has already supplied the templates.
void TerraformRankPopups::Install(TerraformEvent& event, gameui::GamePopupController* popups) {
  Remembered() = &event;
  // One registration for the mode: the entry's traits with these added.
  EventScreens::Register(Screens(event, TerraformEntryScreens::Of(event)));
  if (!popups) return;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { popups->InstallKept(kind, std::move(templ)); });
}

// Clears only the remembered pointer. The registered traits stay, as do any templates set through
// Install.
void TerraformRankPopups::Uninstall() { Remembered() = nullptr; }

bool TerraformRankPopups::OpenPlanetCompleted(const TerraformPlanetCompletion& done, std::function<void()> closed) {
  gameui::GamePopupController* p = gameui::GamePopupController::Instance();
  if (!p || !Event()) return false;
  return p->Open(PlanetCompleted, std::move(closed), false, gameui::HandOver(done));
}

// Opens only if the event's last completion is the planet the scene has just finished: with planet
// 5 booked last, a call for planet 4 returns false. `closed` is not called on that path, so the
// caller has to carry on by itself.
bool TerraformRankPopups::ShowForScene(const TerraformEvent::PlanetDone& done, std::function<void()> closed) {
  TerraformEvent* e = Event();
  if (!e || e->LastCompletion().CompletedPlanet != done.planet) return false;
  return OpenPlanetCompleted(e->LastCompletion(), std::move(closed));
}

}  // namespace orv::events
