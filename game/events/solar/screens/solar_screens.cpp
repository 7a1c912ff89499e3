/*
 * Fills the framework's shared event screens with the solar event's data by building one
 * EventScreens value of keys, icons and closures. Of makes that value and Install registers it;
 * from then on the closures ask the event system when a screen calls them, so little is stored
 * here. Much of the progress shown passes through SameRun first, because the saved run may belong
 * to another window than the current one. The entry wait and the planet's remaining health come
 * through two hooks that other code installs. The popup templates go in separately, either held by
 * handles or kept by the controller.
 */
#include "game/events/solar/screens/solar_screens.h"

#include <algorithm>

#include "engine/base/math_types.h"
#include "engine/platform/prefs.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_claim_popup.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/framework/views/event_rewards_popup.h"
#include "game/events/solar/screens/solar_screen_models.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "game/events/solar/screens/solar_stop_icons.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

// The saved state can outlast its window. Where this is false, the stop, score and milestones in
// it are not this window's, and callers fall back to a fresh start or the saved best.
bool SameRun(SolarEventSystem& s) { return s.state().RunKey() == s.system().Window().Key; }

// A stop's colour on the route: its first region's body, white when it has none or it is unreadable.
Color StopColor(const SolarEventConfig& config, std::int32_t stop) {
  // The checks run in this order because front() needs a region to exist. A failed parse returns
  // white itself, so whatever is left in c is not used.
  const SolarStopDef* def = config.StopDef(stop);
  Color c = Color::white();
  if (!def || def->Regions.empty() || !ParseHtmlColor(def->Regions.front().Body, c)) return Color::white();
  // Lifted towards white: a planet's body colours are dark for a small glyph on the panel.
  constexpr float kLift = 0.45f;
  // Each channel moves 45% of its distance to 1: 0.2 becomes 0.2 + 0.8 * 0.45 = 0.56, 0 becomes
  // 0.45 and 1 stays 1. Alpha is fixed at 1.
  return Color{c.r + (1 - c.r) * kLift, c.g + (1 - c.g) * kLift, c.b + (1 - c.b) * kLift, 1};
}

std::string Scr(const BigDouble& b) { return Methods::NotateInt(b, 2) + " SCR"; }

}  // namespace

std::string SolarJoinRefusal::ToastKey(const BoardAnswer& a) {
  if (a.join_closed || a.disabled) return {};
  return "Messages.Solar.CouldNotJoin";
}

std::int32_t SolarScreens::TableRank(SolarEventSystem& solar) {
  EventSystem& sys = solar.system();
  if (!sys.IsJoined()) return 0;
  const EventScore own = SameRun(solar) ? EventScore::From(solar.Score()) : sys.BestKnown();
  // A joined player with no score, or a score of zero, also gets 0, so the table marks no rank
  // before something has been earned.
  return own.HasScore() && own.ToBigDouble() > BigDouble(0) ? sys.RankFor(own) : 0;
}

std::vector<ExtraRewardRow> SolarScreens::MilestoneRows(SolarEventSystem& solar) {
  std::vector<ExtraRewardRow> rows;
  const SolarEventConfig& c = solar.config();
  // A high-water mark, not a count of rows: at 3, stops 1 to 3 show as paid and stop 4 does not. A
  // run of another window counts as 0, so nothing is marked.
  const std::int32_t paid = SameRun(solar) ? solar.state().Run().MilestonesPaidThrough : 0;
  const auto named = static_cast<std::int32_t>(c->Stops.size());
  for (std::int32_t stop = 1; stop <= named; ++stop) {
    const SolarStopDef* def = c.StopDef(stop);
    // Stops without rewards give no row, so a row's index must not be taken for its stop number.
    if (!def || def->Rewards.empty()) continue;
    rows.push_back({c.StopName(stop), SolarRewards::ToRewards(def->Rewards), paid >= stop, SolarStopIcons::Get(c, stop)});
  }
  return rows;
}

std::string SolarScreens::EntryNote(SolarEventSystem& solar) {
  const bool on_route = SameRun(solar) && solar.IsJoined();
  const std::int32_t stop = SameRun(solar) ? solar.CurrentStop() : 1;
  return Loc::Get(on_route ? "Events.Solar.Entry.YouAreAt" : "Events.Solar.Entry.StartAt", solar.StopName(stop));
}

std::int32_t SolarScreens::RouteReached(SolarEventSystem& solar) {
  // Goes by the run key alone, and the floor of 1 keeps the first stop reached even when the
  // current stop reads 0.
  return SameRun(solar) ? std::max(1, solar.CurrentStop()) : 1;
}

EventScreens SolarScreens::Of(SolarEventSystem& solar) {
  EventScreens s;
  // The closures copy this pointer and not the system, so they see live state at each call; the
  // system must outlive every copy of the traits.
  SolarEventSystem* e = &solar;
  s.mode = EventModeId::Solar;
  s.popup_fields = {"SolarEventEntryPopupPrefab", "SolarEventBoardPopupPrefab", "SolarEventResultPopupPrefab",
                    "SolarEventRewardsPopupPrefab"};
  s.board_centring = BoardCentring::Once;
  s.title_key = "Events.Solar.Title";
  s.join_active_key = "Events.Solar.Entry.Description";
  s.join_inactive_key = "Events.Solar.Entry.InactiveDescription";
  s.counting_key = "Events.Solar.Board.Counting";
  s.not_counting_key = "Events.Solar.Board.NotCounting";
  s.glyph = kIconSun;
  s.league_count = 1;
  s.format_score = [](const EventScore& score) { return Scr(score.ToBigDouble()); };
  s.reward_text = [](const Reward& r) {
    if (r.type == "Gem") return ui::kit::SpriteTag(kIconGem) + " " + std::to_string(r.amount);
    // A milestone's solar gems, after the event gem's glyph.
    if (r.type == "SolarGem") return ui::kit::SpriteTag(kIconCrystal) + " " + std::to_string(r.amount);
    return TournamentScreens::RewardText(r);
  };
  // Only solar gems are written here. A plain gem takes the tournament's form, unlike in
  // reward_text above.
  s.result_reward_text = [](const Reward& r) {
    if (r.type == "SolarGem") return ui::kit::SpriteTag(kIconCrystal) + " x" + std::to_string(r.amount);
    return TournamentScreens::ResultRewardText(r);
  };
  s.current_rank = [e] { return TableRank(*e); };
  s.rewards = [e](std::int32_t) {
    std::vector<RewardRange> out;
    EventSystem& sys = e->system();
    // Before the member count is known the bucket size stands in, and never less than 1: count 0
    // with bucket size 50 gives 50, with bucket size 0 gives 1.
    const std::int32_t members = sys.MemberCount() > 0 ? sys.MemberCount() : std::max(1, sys.config().bucket_size);
    // The ranges point into the bands: they are kept for the loop.
    const std::vector<RankBand> bands = e->RankBands();
    for (const RankRange& r : SolarRewards::Ranges(bands, members))
      if (r.band) out.push_back({r.min_rank, r.max_rank, r.band->rewards});
    return out;
  };
  s.extra_title_key = "Events.Solar.Rewards.PlanetTitle";
  s.extra_rewards = [e] { return MilestoneRows(*e); };
  s.enter = [e] { return e->TryEnter(); };
  // With no hook installed the first test is false and entry does not wait.
  s.enter_wait = [] { return Completing && Completing(); };
  s.inside = [e] { return e->InEvent(); };
  s.join = [e](EventSystem::BoardDone done) { e->Join(std::move(done)); };
  // A board shows names: a player without one chooses it before the first join.
  s.has_chosen_name = [e] { return e->system().HasChosenName(); };
  s.ask_name = &EventScreens::AskLeaderboardName;
  s.join_refusal = [](const BoardReply& r) { return SolarJoinRefusal::ToastKey(r.answer); };
  s.entry_note = [e] { return EntryNote(*e); };
  s.route = [e] {
    std::vector<RouteStop> stops;
    const auto count = static_cast<std::int32_t>(e->config()->Stops.size());
    // At most 12 stops are drawn, so 15 configured give 12. The colour is worked out now, the icon
    // only when its closure is called; i is captured by value so each closure keeps its own stop.
    for (std::int32_t i = 1; i <= std::min(count, 12); ++i) stops.push_back({kIconPlanet, StopColor(e->config(), i), nullptr, [e, i] { return SolarStopIcons::Get(e->config(), i); }});
    return stops;
  };
  s.route_reached = [e] { return RouteReached(*e); };
  auto collector_full = [e] {
    return SolarCollectorBadge::Full(e->InEvent(), e->IsJoined(), SameRun(*e), e->economy().collector.IsFull());
  };
  // The run key and the collection count together name one fill, so a collection makes the stored
  // seen key stale and the next full collector lights the badge again.
  auto fill_key = [e] { return SolarCollectorBadge::FillKey(e->state().RunKey(), e->state().Run().CollectCount); };
  s.badge = [collector_full, fill_key] {
    return SolarCollectorBadge::Unseen(collector_full(), fill_key(), Prefs().GetString(SolarCollectorBadge::kSeenKey));
  };
  // Writes only while the collector is full. Otherwise a look at a half-filled one would mark this
  // fill as seen, and its badge would stay dark once full.
  s.badge_seen = [collector_full, fill_key] {
    // A plain write: losing it only lights the badge once more.
    if (collector_full()) Prefs().SetString(SolarCollectorBadge::kSeenKey, fill_key());
  };
  // The stop each member has reached, named and pictured; the own row's as flown in this run.
  s.row_stage = [e](std::int32_t stop) {
    // A member's stop below 1 is shown as the first stop.
    const std::int32_t at = std::max(1, stop);
    return RowStage{e->StopName(at), SolarStopIcons::Get(e->config(), at)};
  };
  s.own_stage = [e] { return SameRun(*e) ? e->CurrentStop() : 1; };
  s.result_title_key = "Events.Solar.Result.Title";
  s.no_reward_key = "Events.Solar.Result.NoReward";
  s.results_failed_key = "Messages.Solar.ResultsLoadFailed";
  s.stage_text = [e](std::int32_t stop) { return Loc::Get("Events.Solar.Result.Reached", e->StopName(std::max(1, stop))); };
  s.live_stage = [e] { return e->CurrentStop(); };
  s.stage_icon = [e](std::int32_t stop) { return SolarStopIcons::Get(e->config(), std::max(1, stop)); };
  s.run_score = [e] { return SameRun(*e) ? EventScore::From(e->Score()) : EventScore::None(); };
  s.board_stage = [e] {
    BoardStage stage;
    stage.name = e->StopName(e->CurrentStop());
    stage.icon = SolarStopIcons::Get(e->config(), e->CurrentStop());
    // Infinity stands for unknown health. The feature's hook returns the same when there is no
    // grid, so StopProgress01 meets one form of unknown.
    const double remaining = RemainingHp ? RemainingHp() : std::numeric_limits<double>::infinity();
    stage.progress01 = static_cast<float>(e->StopProgress01(remaining));
    return stage;
  };
  return s;
}

namespace {
constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};
const gameui::PopupKind kEntry{"SolarEventEntryPopup", kShown}, kBoard{"SolarEventBoardPopup", kShown},
    kResult{"SolarEventResultPopup", kShown}, kRewards{"SolarEventRewardsPopup", kShown};

// The single list of popup kinds and templates: both installers go through it, so a popup added
// here reaches both.
template <class Put>
void EachTemplate(Put&& put) {
  constexpr EventModeId m = EventModeId::Solar;
  put(kEntry, EventJoinPopup::MakeTemplate(m));
  put(kBoard, EventBoardPopup::MakeTemplate(m));
  put(kResult, EventClaimPopup::MakeTemplate(m));
  put(kRewards, EventRewardsPopup::MakeTemplate(m));
}
}  // namespace

// The caller must keep the returned handles for as long as the templates are needed; the feature
// clears its own at teardown.
HookHandles SolarScreens::InstallTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { held += popups.Install(kind, std::move(templ)); });
  return held;
}

// Null popups registers the traits alone, which is how the feature calls it after InstallTemplates
// has supplied the templates.
void SolarScreens::Install(SolarEventSystem& solar, gameui::GamePopupController* popups) {
  EventScreens::Register(Of(solar));
  if (!popups) return;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { popups->InstallKept(kind, std::move(templ)); });
}

}  // namespace orv::events
