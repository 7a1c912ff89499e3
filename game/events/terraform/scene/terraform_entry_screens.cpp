/*
 * Describes the terraform event to the shared entry screens as a set of text keys and callbacks.
 * The callbacks hold a pointer to the event and ask it afresh on each call, so the event must
 * outlive the registered traits. Stored run data counts only while its key matches the current
 * window, which the planet, note and badge callbacks check through the helpers at the top.
 */
#include "game/events/terraform/scene/terraform_entry_screens.h"

#include <algorithm>

#include "engine/platform/prefs.h"
#include "engine/render/icon_sheet.h"
#include "game/events/framework/collector_badge.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/terraform/scene/terraform_planet_look.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};
const gameui::PopupKind kEntry{"TerraformEventEntryPopup", kShown};

// The state can still hold a run of an earlier window; its planet and collector must not be shown
// as the current one's.
bool SameRun(TerraformEvent& e) { return e.state().RunKey() == e.system().Window().Key; }

}  // namespace

std::int32_t TerraformEntryScreens::ShownPlanet(TerraformEvent& e) { return SameRun(e) ? e.economy().Planet() : 1; }

bool TerraformEntryScreens::CollectorFull(TerraformEvent& e) {
  return CollectorBadge::Full(e.events().InEvent(), e.system().IsJoined(), SameRun(e), e.economy().CollectorFull());
}

// Made from the run and its collect count, so the next fill after a collection can be told from
// one already seen.
std::string TerraformEntryScreens::CollectorFillKey(TerraformEvent& e) {
  return CollectorBadge::FillKey(e.state().RunKey(), e.state().Run().CollectCount);
}

EventScreens TerraformEntryScreens::Of(TerraformEvent& event) {
  EventScreens s;
  s.mode = EventModeId::Terraform;
  s.popup_fields = {"TerraformEventEntryPopupPrefab", "TerraformEventBoardPopupPrefab", "TerraformEventResultPopupPrefab",
                    "TerraformEventRewardsPopupPrefab"};
  s.title_key = "Events.Terraform.Title";
  s.join_active_key = "Events.Terraform.Entry.Description";
  s.join_inactive_key = "Events.Terraform.Entry.InactiveDescription";
  s.counting_key = "Events.Terraform.Board.Counting";
  s.not_counting_key = "Events.Terraform.Board.Counting";
  s.glyph = kIconSprout;
  s.league_count = 1;
  s.reward_text = [](const Reward& r) { return TournamentScreens::RewardText(r); };
  TerraformEvent* e = &event;
  // The route's ends by name: its first planet and its last.
  s.join_active_args = [e] {
    // The last planet's number is held to at least 1, so an empty route asks for planet 1 twice.
    return std::vector<std::string>{e->config().PlanetName(1), e->config().PlanetName(std::max(1, e->config().RouteCount()))};
  };
  // Rank 0 stands for a player who has not joined.
  s.current_rank = [e]() -> std::int32_t {
    EventSystem& sys = e->system();
    return sys.IsJoined() ? sys.CurrentRank() : 0;
  };
  // The argument is ignored: there is one league, so the bands are the same whatever is asked.
  s.rewards = [e](std::int32_t) { return EventScreens::BandRewards(e->system(), e->events().RankBands()); };
  s.enter = [e] { return e->events().TryEnter(); };
  // With no Completing hook set, entry does not wait.
  s.enter_wait = [] { return Completing && Completing(); };
  s.join = [e](EventSystem::BoardDone done) { e->events().Join(std::move(done)); };
  // A board shows names: a player without one chooses it before the first join.
  s.has_chosen_name = [e] { return e->system().HasChosenName(); };
  s.ask_name = &EventScreens::AskLeaderboardName;
  s.entry_note = [e] {
    // Joining alone is not enough: until the run is this window's, the note says where the player
    // would start, planet 1.
    const bool at = SameRun(*e) && e->system().IsJoined();
    return Loc::Get(at ? "Events.Terraform.Entry.YouAreAt" : "Events.Terraform.Entry.StartAt",
                    e->config().PlanetName(ShownPlanet(*e)));
  };
  // The pictures are painted from the art file, read on a worker from the popup's opening: the
  // stops keep their glyphs until it is in, and an entry before that waits for the read.
  s.route = [e] {
    std::vector<RouteStop> stops;
    const TerraformEventConfig& c = e->config();
    TerraformPlanetLook::PrepareArt(c);
    // Asks for the art again on each call, so it doubles as the poll that tells when the pictures
    // can be painted.
    auto ready = [e] { return TerraformPlanetLook::PrepareArt(e->config()); };
    for (std::int32_t p = 1; p <= c.RouteCount(); ++p) {
      const TerraformColor tint = c.StationColor(p, 0);
      // The planet number is captured by value, so each stop paints its own picture; the glyph is
      // tinted with the colour of the planet's station 0.
      stops.push_back({kIconPlanet, Color{tint[0], tint[1], tint[2], 1}, nullptr,
                       [e, p] { return TerraformPlanetLook::Icon(e->config(), p); }, ready});
    }
    return stops;
  };
  s.route_reached = [e] { return std::max(1, ShownPlanet(*e)); };
  // Lit while the collector is full and this fill's key differs from the one last stored as seen.
  s.badge = [e] {
    return CollectorBadge::Unseen(CollectorFull(*e), CollectorFillKey(*e), Prefs().GetString(kCollectorSeenKey));
  };
  // Nothing is stored unless the collector is full, so looking at it early does not use up the
  // badge for the coming fill.
  s.badge_seen = [e] {
    // A plain write: losing it only lights the badge once more.
    if (CollectorFull(*e)) Prefs().SetString(kCollectorSeenKey, CollectorFillKey(*e));
  };
  s.result_title_key = "Events.Terraform.Result.Title";
  s.no_reward_key = "Events.Terraform.Result.NoReward";
  s.results_failed_key = "Messages.Terraform.ResultsLoadFailed";
  // A stage below 1 is drawn as planet 1.
  s.stage_icon = [e](std::int32_t planet) { return TerraformPlanetLook::Icon(e->config(), std::max(1, planet)); };
  return s;
}

// The caller must keep the returned handles for as long as the template is wanted.
HookHandles TerraformEntryScreens::InstallTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  held += popups.Install(kEntry, EventJoinPopup::MakeTemplate(EventModeId::Terraform));
  return held;
}

// Without a popup controller only the traits are registered.
void TerraformEntryScreens::Install(TerraformEvent& event, gameui::GamePopupController* popups) {
  EventScreens::Register(Of(event));
  if (popups) popups->InstallKept(kEntry, EventJoinPopup::MakeTemplate(EventModeId::Terraform));
}

}  // namespace orv::events
