/*
 * Describes the gates event to the framework's event screens and installs and opens its popups.
 * GatesScreensOf fills a table of text keys and callbacks; the callbacks keep a pointer to the
 * system and read it when called, so a screen shows the state of that moment. EachTemplate is the
 * one list of popup kinds and their templates, and both install functions walk it. The shop and
 * the upgrades are opened here by the same kinds they are installed under.
 */
#include "game/events/gates/screens/gates_screens.h"

#include <cmath>
#include <string>

#include "engine/render/icon_sheet.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_claim_popup.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/framework/views/event_rewards_popup.h"
#include "game/events/gates/screens/gates_shop_popup.h"
#include "game/events/gates/screens/gates_upgrades_popup.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "game/ui/game_popup_controller.h"
#include "game/localization/localization.h"

namespace orv::gates {
namespace {

constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};
// The first four names with "Prefab" added are the popup_fields in GatesScreensOf, so a renamed
// kind has to be renamed there too. The shop and the upgrades are not among those fields and are
// opened through their own functions.
const gameui::PopupKind kEntry{"GatesEventEntryPopup", kShown}, kBoard{"GatesEventBoardPopup", kShown},
    kResult{"GatesEventResultPopup", kShown}, kRewards{"GatesEventRewardsPopup", kShown},
    kShop{"GatesShopPopup", kShown}, kUpgrades{"GatesUpgradesPopup", kShown};

// Makes new templates on each call and hands them over to f. A popup added here reaches both
// InstallGatesTemplates and InstallGatesScreens.
template <class F>
void EachTemplate(F&& f) {
  constexpr events::EventModeId m = events::EventModeId::Gates;
  f(kEntry, events::EventJoinPopup::MakeTemplate(m));
  f(kBoard, events::EventBoardPopup::MakeTemplate(m));
  f(kResult, events::EventClaimPopup::MakeTemplate(m));
  f(kRewards, events::EventRewardsPopup::MakeTemplate(m));
  // The shop and the upgrades are the gates event's own popups and need no mode; the four above
  // are the framework's, made for this one.
  f(kShop, GatesShopPopup::MakeTemplate());
  f(kUpgrades, GatesUpgradesPopup::MakeTemplate());
}

}  // namespace

events::EventScreens GatesScreensOf(events::GatesEventSystem& system) {
  using events::EventScreens;
  EventScreens s;
  s.mode = events::EventModeId::Gates;
  s.popup_fields = {"GatesEventEntryPopupPrefab", "GatesEventBoardPopupPrefab", "GatesEventResultPopupPrefab",
                    "GatesEventRewardsPopupPrefab"};
  s.title_key = "Events.Gates.Title";
  s.joining_closed_key = "Events.Gates.Entry.JoiningClosed";
  s.join_active_key = "Events.Gates.Entry.Description";
  s.join_inactive_key = "Events.Gates.Entry.InactiveDescription";
  s.counting_key = "Events.Gates.Board.Counting";
  s.not_counting_key = "Events.Gates.Board.Counting";
  s.glyph = kIconPlay;
  s.league_count = 1;
  // The score is the highest level cleared.
  s.format_score = [](const events::EventScore& score) -> std::string {
    // No score and a score below level 1 both show a dash, so a player who has cleared nothing
    // does not read as level 0. A score of 14 shows as the text for level 14.
    if (!score.HasScore() || score.Value() < 1) return "-";
    return Loc::Get("Events.Gates.Level", static_cast<long long>(std::floor(score.Value())));
  };
  s.reward_text = [](const events::Reward& r) { return events::TournamentScreens::RewardText(r); };
  s.result_reward_text = [](const events::Reward& r) { return events::TournamentScreens::ResultRewardText(r); };
  events::GatesEventSystem* e = &system;
  s.has_chosen_name = [e] { return e->system().HasChosenName(); };
  s.ask_name = &EventScreens::AskLeaderboardName;
  // A joined player is told the level they are at, any other the level they would start at; both
  // are NextLevel.
  s.entry_note = [e] {
    return Loc::Get(e->IsJoined() ? "Events.Gates.Entry.YouAreAt" : "Events.Gates.Entry.StartAt", e->NextLevel());
  };
  // Outside, a full stock of tokens waits to be played.
  s.badge = [e] { return !e->InEvent() && e->IsJoined() && e->HasCurrentRun() && e->Tokens() >= e->economy().Pool().MaxTokens(); };
  // Rank 0 stands for a player who has not joined.
  s.current_rank = [e]() -> std::int32_t { return e->IsJoined() ? e->system().CurrentRank() : 0; };
  // The argument is ignored: the bands come from the system alone.
  s.rewards = [e](std::int32_t) { return EventScreens::BandRewards(e->system(), e->RankBands()); };
  s.enter = [e] { return e->TryEnter(); };
  s.join = [e](events::EventSystem::BoardDone done) { e->Join(std::move(done)); };
  s.board_loading_key = "Events.Gates.Board.Loading";
  s.board_empty_key = "Events.Gates.Board.Empty";
  s.board_failed_key = "Events.Gates.Board.LoadFailed";
  s.board_unavailable_key = "Events.Gates.Unavailable";
  s.board_failure_keeps_rows = true;
  // A joined player, or one with a run this week, stands on the board at the rank of the levels
  // cleared, also before the server has placed them.
  s.own_row = [e]() -> std::optional<events::BoardOwnRow> {
    // Either condition is enough for a row. With 7 levels cleared it holds score 7 and the rank
    // RankFor gives for 7; with none cleared the score is 0, which format_score shows as a dash.
    if (!e->IsJoined() && !e->HasCurrentRun()) return std::nullopt;
    const std::int32_t level = e->Cleared();
    return events::BoardOwnRow{events::EventScore::FromValue(level), e->RankFor(level)};
  };
  s.result_title_key = "Events.Gates.Result.Title";
  s.no_reward_key = "Events.Gates.Result.NoReward";
  s.results_failed_key = "Messages.Gates.ResultsLoadFailed";
  return s;
}

// Also false when the controller does not open the kind, so the caller can tell that nothing came
// up.
bool OpenGatesShop() {
  gameui::GamePopupController* popups = gameui::GamePopupController::Instance();
  return popups && popups->Open(kShop);
}

bool OpenGatesUpgrades() {
  gameui::GamePopupController* popups = gameui::GamePopupController::Instance();
  return popups && popups->Open(kUpgrades);
}

// Each template adds its handle to the returned set; the caller has to keep the set for as long as
// the popups are wanted.
HookHandles InstallGatesTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { held += popups.Install(kind, std::move(templ)); });
  return held;
}

// The traits are registered even without a controller. Nothing is returned to undo the installs,
// unlike InstallGatesTemplates.
void InstallGatesScreens(events::GatesEventSystem& system, gameui::GamePopupController* popups) {
  events::EventScreens::Register(GatesScreensOf(system));
  if (!popups) return;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { popups->InstallKept(kind, std::move(templ)); });
}

}  // namespace orv::gates
