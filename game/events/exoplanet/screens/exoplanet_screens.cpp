/*
 * Describes the exoplanet event to the framework's shared entry, board, result and reward popups,
 * and installs their templates. Of fills a table of text keys and callbacks; the callbacks read
 * the event when the screens call them, so the values follow the run. Templates go in by one of
 * two routes: InstallTemplates ties them to handles the caller keeps, while Install registers the
 * traits and leaves the templates with the controller. Both routes go through EachTemplate, so
 * they cover the same popups.
 */
#include "game/events/exoplanet/screens/exoplanet_screens.h"

#include <algorithm>

#include "engine/render/icon_sheet.h"
#include "game/events/exoplanet/screens/exoplanet_planet_icons.h"
#include "game/events/exoplanet/exoplanet_rewards.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_claim_popup.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/framework/views/event_rewards_popup.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};
const gameui::PopupKind kEntry{"ExoplanetEventEntryPopup", kShown}, kBoard{"ExoplanetEventBoardPopup", kShown},
    kResult{"ExoplanetEventResultPopup", kShown}, kRewards{"ExoplanetEventRewardsPopup", kShown};

// Pairs each popup kind with a newly made template and hands both to `put`. A popup added here
// reaches both install routes.
template <class Put>
void EachTemplate(Put&& put) {
  constexpr EventModeId m = EventModeId::Exoplanet;
  put(kEntry, EventJoinPopup::MakeTemplate(m));
  put(kBoard, EventBoardPopup::MakeTemplate(m));
  put(kResult, EventClaimPopup::MakeTemplate(m));
  put(kRewards, EventRewardsPopup::MakeTemplate(m));
}

}  // namespace

// The returned traits hold a plain pointer to the event in their callbacks, so the event must
// outlive every use of them.
EventScreens ExoplanetScreens::Of(ExoplanetEvent& event) {
  EventScreens s;
  s.mode = EventModeId::Exoplanet;
  s.popup_fields = {"ExoplanetEventEntryPopupPrefab", "ExoplanetEventBoardPopupPrefab", "ExoplanetEventResultPopupPrefab",
                    "ExoplanetEventRewardsPopupPrefab"};
  s.board_centring = BoardCentring::Once;
  s.title_key = "Events.Exoplanet.Title";
  s.join_active_key = "Events.Exoplanet.Entry.Description";
  s.join_inactive_key = "Events.Exoplanet.Entry.InactiveDescription";
  s.counting_key = "Events.Exoplanet.Board.Counting";
  s.not_counting_key = "Events.Exoplanet.Board.Counting";
  s.board_failure_keeps_rows = true;
  // The own row moves with the live score; the list scrolls to it once, not at every move.
  s.own_row_by_live_score = true;
  s.board_centring = BoardCentring::Once;
  s.glyph = kIconPlanet;
  s.league_count = 1;
  s.format_score = [](const EventScore& score) { return ExoplanetEconomy::FormatPoints(score.ToBigDouble()); };
  // A pointer is captured by value because the callbacks run after this function has returned,
  // when its reference parameter is gone.
  ExoplanetEvent* e = &event;
  // The mode's own points show after their glyph, as its score does.
  s.reward_text = [](const Reward& r) {
    if (r.type == ExoplanetRewardNames::kPoints) return ExoplanetEconomy::FormatPoints(BigDouble(r.amount));
    return TournamentScreens::RewardText(r);
  };
  // The result counts what it pays "x" and the number, the points after their glyph too.
  s.result_reward_text = [](const Reward& r) {
    if (r.type == ExoplanetRewardNames::kPoints) return ui::kit::SpriteTag(kIconCredits) + " x" + std::to_string(r.amount);
    return TournamentScreens::ResultRewardText(r);
  };
  // 0 stands for no rank, and is given until the player has joined.
  s.current_rank = [e]() -> std::int32_t {
    EventSystem& sys = e->system();
    return sys.IsJoined() ? sys.CurrentRank() : 0;
  };
  // The argument is ignored: the same rank bands apply whatever is passed, which fits the single
  // league set above.
  s.rewards = [e](std::int32_t) { return EventScreens::BandRewards(e->system(), e->events().RankBands()); };
  s.rewards_preview = [e] { return e->events().RankBandsArePreview(); };
  s.enter = [e] { return e->events().TryEnter(); };
  s.join = [e](EventSystem::BoardDone done) { e->events().Join(std::move(done)); };
  // The planets each member has built; the own row's as built in this window's run.
  auto same_run = [e] { return e->state().RunKey() == e->system().Window().Key; };
  // A member with no planets shows a dash instead of a count of zero.
  s.row_stage = [](std::int32_t planets) {
    return RowStage{planets < 1 ? std::string("-") : Loc::Get("Events.Exoplanet.PlanetsCount", planets), nullptr};
  };
  // The saved run can belong to another window than the current one. Its planets count only when
  // the run's key equals the window's key; otherwise the own row shows 0.
  s.own_stage = [e, same_run] { return same_run() ? e->events().PlanetsBuilt() : 0; };
  // The header's own system: its newest planet, and the planets built of all there are.
  s.board_stage = [e, same_run] {
    const std::int32_t built = same_run() ? e->events().PlanetsBuilt() : 0;
    // At least 1, so the division for the progress below is defined when the configuration has no
    // generators.
    const std::int32_t count = std::max(1, e->config().GeneratorCount());
    BoardStage stage;
    stage.name = Loc::Get("Events.Exoplanet.Hud.MySystem");
    // Planets are indexed from 0, so 3 built shows the icon of index 2. With none built the index
    // is held at 0, which shows the first planet.
    stage.icon = ExoplanetPlanetIcons::Get(e->config(), std::max(0, built - 1));
    // With 3 built of 8 the bar stands at 0.375 and the text reads "3/8".
    stage.progress01 = std::clamp(static_cast<float>(built) / static_cast<float>(count), 0.0f, 1.0f);
    stage.progress_text = std::to_string(built) + "/" + std::to_string(count);
    return stage;
  };
  s.result_title_key = "Events.Exoplanet.Result.Title";
  s.no_reward_key = "Events.Exoplanet.Result.NoReward";
  s.results_failed_key = "Messages.Exoplanet.ResultsLoadFailed";
  // The count is held at 1 or more, so a result whose stage is 0 is worded as one planet.
  s.stage_text = [](std::int32_t planets) { return Loc::Get("Events.Exoplanet.Result.Reached", std::max(1, planets)); };
  return s;
}

// The caller must keep the returned handles for as long as the popups are needed, since the
// installations are held through them.
HookHandles ExoplanetScreens::InstallTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { held += popups.Install(kind, std::move(templ)); });
  return held;
}

// The traits are registered even when `popups` is null; in that case no template is set. With a
// controller, no handles come back, so the caller has nothing to release.
void ExoplanetScreens::Install(ExoplanetEvent& event, gameui::GamePopupController* popups) {
  EventScreens::Register(Of(event));
  if (!popups) return;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { popups->InstallKept(kind, std::move(templ)); });
}

}  // namespace orv::events
