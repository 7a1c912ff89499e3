#include "game/events/tournament/screens/tournament_screens.h"

#include <array>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_claim_popup.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/framework/views/event_rewards_popup.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"
#include "game/satellites/satellite_system.h"

namespace orv::events {
namespace {
// The tournament's popups, opened by (mode, role) through the event framework.
const gameui::PopupKind kJoinPopup{"TournamentJoinPopup", {.order = gameui::InitOrder::ShowFirst}};
const gameui::PopupKind kBoardPopup{"TournamentPopup", {.order = gameui::InitOrder::ShowFirst}};
const gameui::PopupKind kClaimPopup{"TournamentRewardClaimPopup", {.order = gameui::InitOrder::ShowFirst}};
const gameui::PopupKind kRewardsPopup{
    "TournamentRewardsPopup", {.missing = gameui::MissingGroup::Silent, .order = gameui::InitOrder::ShowFirst}};
// Other owners' popups the tournament opens by id.
constexpr std::string_view kPrestigeInfoPopupId = "PrestigeInfoPopup";
}  // namespace

Color TournamentScreens::LeagueColor(std::int32_t league) {
  static constexpr std::array<Color, kLeagues> kColors = {{{0.85f, 0.55f, 0.33f, 1},
                                                           {0.78f, 0.82f, 0.90f, 1},
                                                           {1.0f, 0.85f, 0.30f, 1},
                                                           {0.45f, 0.92f, 0.88f, 1},
                                                           {0.70f, 0.45f, 1.0f, 1},
                                                           {0.55f, 0.80f, 1.0f, 1},
                                                           {1.0f, 0.50f, 0.25f, 1},
                                                           {0.95f, 0.45f, 0.80f, 1},
                                                           {0.35f, 1.0f, 0.65f, 1},
                                                           {1.0f, 0.95f, 0.60f, 1},
                                                           {1.0f, 0.72f, 0.50f, 1},
                                                           {1.0f, 0.30f, 0.35f, 1},
                                                           {0.50f, 0.55f, 1.0f, 1},
                                                           {0.70f, 0.95f, 0.95f, 1},
                                                           {1.0f, 0.62f, 0.10f, 1},
                                                           {0.82f, 0.40f, 1.0f, 1},
                                                           {0.75f, 1.0f, 0.35f, 1},
                                                           {0.30f, 0.62f, 0.95f, 1},
                                                           {1.0f, 0.60f, 0.65f, 1},
                                                           {1.0f, 1.0f, 1.0f, 1}}};
  const std::size_t i = static_cast<std::size_t>(std::clamp<std::int32_t>(league, 1, kLeagues) - 1);
  return kColors[i];
}

std::string TournamentScreens::LeagueName(std::int32_t league) {
  const std::string key = "Events.League." + std::to_string(league);
  return Loc::Has(key) ? Loc::Get(key) : Loc::Get("Events.LeagueFallback", std::to_string(league));
}

namespace {

std::string RewardTextCounted(const Reward& r, const std::string& n) {
  const std::string chest_key = r.type == "ChestTournament" ? "Events.Reward.ChestTournament"
                                : r.type == "ChestLarge"    ? "Events.Reward.ChestLarge"
                                : r.type == "ChestSmall"    ? "Events.Reward.ChestSmall"
                                                            : "";
  // The chest texts count their chests themselves ("Large Chest x{0}").
  if (!chest_key.empty()) return ui::kit::SpriteTag(kIconChest) + " " + Loc::Get(chest_key, std::to_string(r.amount));
  if (r.type == "Gem") return ui::kit::SpriteTag(kIconGem) + " " + n;
  if (r.type == "Prestige") return ui::kit::SpriteTag(kIconPrestige) + " " + n;
  // Before the satellites unlock their currency is neither shown nor granted.
  if (r.type == "SatelliteCurrency")
    return satellites::SatelliteSystem::IsRewardVisible(r.type) ? ui::kit::SpriteTag(kIconSatelliteCurrency) + " " + n : std::string();
  return n;
}

}  // namespace

std::string TournamentScreens::RewardText(const Reward& r) { return RewardTextCounted(r, std::to_string(r.amount)); }

std::string TournamentScreens::ResultRewardText(const Reward& r) {
  return RewardTextCounted(r, "x" + std::to_string(r.amount));
}

EventScreens TournamentScreens::Of(Tournament& t) {
  EventScreens s;
  s.mode = EventModeId::Tournament;
  s.popup_fields = {"TournamentJoinPopupPrefab", "TournamentPopupPrefab", "TournamentRewardClaimPopupPrefab",
                    "TournamentRewardsPopupPrefab"};
  s.title_key = "Events.Tournament.Title";
  s.join_active_key = "Events.Tournament.JoinDescriptionActive";
  s.join_inactive_key = "Events.Tournament.JoinDescriptionInactive";
  s.counting_key = "Events.Tournament.Counting";
  s.not_counting_key = "Events.Tournament.NotCountingYet";
  s.progress_key = "Events.Tournament.PrestigeAndPlace";
  s.glyph = kIconPrestige;
  s.league_count = std::max<std::int32_t>(1, t.system().config().leagues);
  s.league_name = &LeagueName;
  s.league_color = &LeagueColor;
  s.rewards = [&t](std::int32_t league) { return t.RewardsView(league).ranges; };
  s.reward_text = &RewardText;
  s.has_chosen_name = [&t] { return t.HasChosenName(); };
  s.ask_name = &EventScreens::AskLeaderboardName;
  s.progress = [] {
    if (auto* p = gameui::GamePopupController::Instance()) p->Open(kPrestigeInfoPopupId, {}, false, gameui::HandOver(std::int32_t{0}));
  };
  return s;
}

HookHandles TournamentScreens::InstallTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  held += popups.Install(kJoinPopup, EventJoinPopup::MakeTemplate(EventModeId::Tournament));
  held += popups.Install(kBoardPopup, EventBoardPopup::MakeTemplate(EventModeId::Tournament));
  held += popups.Install(kClaimPopup, EventClaimPopup::MakeTemplate(EventModeId::Tournament));
  held += popups.Install(kRewardsPopup, EventRewardsPopup::MakeTemplate(EventModeId::Tournament));
  return held;
}

void TournamentScreens::Install(Tournament& tournament, gameui::GamePopupController* popups) {
  EventScreens::Register(Of(tournament));
  if (!popups) return;
  popups->InstallKept(kJoinPopup, EventJoinPopup::MakeTemplate(EventModeId::Tournament));
  popups->InstallKept(kBoardPopup, EventBoardPopup::MakeTemplate(EventModeId::Tournament));
  popups->InstallKept(kClaimPopup, EventClaimPopup::MakeTemplate(EventModeId::Tournament));
  popups->InstallKept(kRewardsPopup, EventRewardsPopup::MakeTemplate(EventModeId::Tournament));
}

}  // namespace orv::events
