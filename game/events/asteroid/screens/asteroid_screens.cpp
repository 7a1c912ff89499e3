/*
 * Binds the asteroid event to the shared event screens and to the popup controller. One function
 * fills a table of callbacks that read the event's system, run and configuration each time a view
 * asks, so the table itself holds no copied game state. Installing stores the event in a single
 * static pointer, and the functions that open popups refuse while that pointer or the controller
 * is null. The field-completed summary takes a longer path: it is parked in a static gate and
 * released by a tick once no other popup is active.
 */
#include "game/events/asteroid/screens/asteroid_screens.h"

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/events/asteroid/screens/asteroid_analytics.h"
#include "game/events/asteroid/screens/asteroid_boost_info_popup.h"
#include "game/events/asteroid/screens/asteroid_collector_popup.h"
#include "game/events/asteroid/screens/asteroid_field_icons.h"
#include "game/events/asteroid/screens/asteroid_field_completed_popup.h"
#include "game/events/asteroid/screens/asteroid_screen_models.h"
#include "game/events/asteroid/screens/asteroid_shop_popup.h"
#include "game/events/asteroid/screens/asteroid_upgrades_popup.h"
#include "game/events/asteroid/screens/asteroid_weapon_info_popup.h"
#include "game/events/asteroid/screens/asteroid_weapon_pick_popup.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_claim_popup.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/framework/views/event_rewards_popup.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "game/localization/localization.h"
#include "game/seams/product_grants.h"
#include "game/state/notation.h"
#include "engine/platform/prefs.h"
#include "game/ui/game_popup_controller.h"
#include "game/events/asteroid/screens/asteroid_popups.h"

namespace orv::events {
namespace {

// Returns a reference to the static pointer, so Install and Uninstall assign through this call.
// Null means no event is installed.
AsteroidEvent*& Current() {
  static AsteroidEvent* event = nullptr;
  return event;
}

// One gate shared by OpenFieldCompleted, which fills it, and Tick, which empties it.
FieldCompletedGate& Gate() {
  static FieldCompletedGate gate;
  return gate;
}

gameui::GamePopupController* Popups() { return gameui::GamePopupController::Instance(); }

// With no controller this answers false, so a held completion still leaves the gate and Tick can
// call its callback.
bool PopupOpen() {
  gameui::GamePopupController* p = Popups();
  return p && p->ActivePopup() != nullptr;
}

}  // namespace

// Holds one completion at most. `closed` may be an empty function, which is why it is tested
// before being called.
void FieldCompletedGate::Offer(AsteroidFieldCompletion completion, std::function<void()> closed) {
  // A newer completion replaces one still held; the older one's caller hears it closed.
  if (held_ && held_->second) held_->second();
  held_ = std::make_pair(std::move(completion), std::move(closed));
}

// Hands the held pair out once, and only when no popup is open; otherwise the pair stays held for
// a later call.
std::optional<std::pair<AsteroidFieldCompletion, std::function<void()>>> FieldCompletedGate::Poll(bool popup_open) {
  if (!held_ || popup_open) return std::nullopt;
  auto out = std::move(held_);
  // Moving from an optional leaves it engaged with an emptied value, so without this reset the
  // next Poll would hand out a hollow completion.
  held_.reset();
  return out;
}

// A disabled system hides the button in all cases. An enabled one shows it while the window is
// active, and also after the window ends for a player still inside the event. InEvent may be
// unset, which counts as outside.
bool AsteroidScreens::ButtonVisible(AsteroidEvent& event) {
  EventSystem& sys = event.system();
  return sys.Enabled() && (sys.Window().IsActive || (InEvent && InEvent()));
}

// The callbacks capture the event's address, not a copy, so the event must outlive the returned
// screens and whatever they are registered with.
EventScreens AsteroidScreens::Of(AsteroidEvent& event) {
  EventScreens s;
  s.mode = EventModeId::Asteroid;
  s.popup_fields = {"AsteroidEventEntryPopupPrefab", "AsteroidEventBoardPopupPrefab", "AsteroidEventResultPopupPrefab",
                    "AsteroidEventRewardsPopupPrefab"};
  s.board_centring = BoardCentring::Once;
  s.title_key = "Events.Asteroid.Title";
  s.join_active_key = "Events.Asteroid.Entry.Description";
  s.join_inactive_key = "Events.Asteroid.Entry.InactiveDescription";
  s.counting_key = "Events.Asteroid.Board.Counting";
  s.not_counting_key = "Events.Asteroid.Board.Counting";
  s.glyph = kIconPlanet;
  s.league_count = 1;
  s.format_score = [](const EventScore& score) { return Methods::NotateInt(score.ToBigDouble(), 2) + " ACR"; };
  AsteroidEvent* e = &event;
  s.reward_text = [e](const Reward& r) {
    if (r.type == "AsteroidGem") return e->run().gems.Format(r.amount);
    if (r.type == "Gem") return ui::kit::SpriteTag(kIconGem) + " " + std::to_string(r.amount);
    return TournamentScreens::RewardText(r);
  };
  // The rank now when the player has joined and scored; the fields paid in this window's run.
  s.current_rank = [e]() -> std::int32_t {
    EventSystem& sys = e->system();
    if (!sys.IsJoined()) return 0;
    // The live score wins over the stored best, which is used only while no live score exists.
    // Without either, the rank is 0, meaning unknown.
    const EventScore score = sys.LiveScore().HasScore() ? sys.LiveScore() : sys.state().Best();
    return score.HasScore() ? sys.RankFor(score) : 0;
  };
  s.extra_title_key = "Events.Asteroid.Rewards.FieldTitle";
  s.extra_rewards = [e] { return AsteroidScreenModels::FieldRewards(*e); };
  s.rewards = [e](std::int32_t) {
    std::vector<RewardRange> out;
    EventSystem& sys = e->system();
    // Before any member is known the bucket size stands in, raised to at least 1: with no members
    // and a bucket size of 0, the ranges are built for one member.
    const std::int32_t members = sys.MemberCount() > 0 ? sys.MemberCount() : std::max(1, sys.config().bucket_size);
    const std::vector<RankBand> bands = AsteroidScreenModels::Bands(sys, &e->config());
    // Ranges without a band carry no rewards and are left out of the table.
    for (const RankRange& r : RankBands::Ranges(bands, members))
      if (r.band) out.push_back({r.min_rank, r.max_rank, r.band->rewards});
    return out;
  };
  s.enter = [e] { return EnterScene ? EnterScene() : e->TryEnter(); };
  s.enter_wait = [] { return EnterWait && EnterWait(); };
  s.join = [e](EventSystem::BoardDone done) { e->Join(false, std::move(done)); };
  s.entry_note = [e] {
    EventSystem& sys = e->system();
    // The stored run counts only if its key matches the window's. A run left on field 4 of an
    // earlier window therefore shows field 1 here.
    const bool current = e->state().RunKey() == sys.Window().Key;
    const std::int32_t field = current ? e->state().Run().Field : 1;
    // "You are at" needs both a run of this window and a joined player; otherwise the text is
    // "start at", still with the field chosen above.
    return Loc::Get(current && sys.IsJoined() ? "Events.Asteroid.Entry.YouAreAt" : "Events.Asteroid.Entry.StartAt",
                    e->config().FieldName(field));
  };
  // The fields' route, each in the glow of its first region; the current run's field and those
  // before it are reached, outside the current run only the first.
  s.route = [e] {
    std::vector<RouteStop> stops;
    for (const AsteroidFieldDef& f : e->config().data().Fields) {
      RouteStop stop;
      stop.glyph = kIconPlanet;
      // Field numbers start at 1 and this stop is not pushed yet, so size plus one is its number:
      // 0 stops gives field 1, 2 stops gives field 3.
      stop.icon = AsteroidFieldIcons::Get(e->config(), static_cast<std::int32_t>(stops.size()) + 1);
      // A field without regions keeps the stop's default colour; calling front() on an empty list
      // would be undefined.
      if (!f.Regions.empty()) stop.color = f.Regions.front().Flash.c;
      stops.push_back(stop);
    }
    return stops;
  };
  s.route_reached = [e] {
    EventSystem& sys = e->system();
    const bool current = e->state().RunKey() == sys.Window().Key;
    return std::max(1, current ? e->state().Run().Field : 1);
  };
  // Asks the hook again on each call, so the badge follows the player in and out of the event.
  auto inside = [] { return AsteroidScreens::InEvent && AsteroidScreens::InEvent(); };
  s.badge = [e, inside] {
    return AsteroidScreenModels::CollectorFullUnseen(e->system(), e->run(), inside(), Prefs().GetString(kCollectorSeenKey));
  };
  // Writes the key only while the collector is full. Storing it for a partial fill would silence
  // the badge for that same fill once it completes.
  s.badge_seen = [e, inside] {
    // A plain write: losing it only lights the badge once more.
    if (AsteroidScreenModels::CollectorFull(e->system(), e->run(), inside()))
      Prefs().SetString(kCollectorSeenKey, AsteroidScreenModels::CollectorFillKey(e->state()));
  };
  s.result_title_key = "Events.Asteroid.Result.Title";
  s.no_reward_key = "Events.Asteroid.Result.NoReward";
  s.results_failed_key = "Messages.Asteroid.ResultsLoadFailed";
  // The result counts every reward "x" and its amount, after its icon or its name.
  s.result_reward_text = [e](const Reward& r) -> std::string {
    const std::string n = "x" + std::to_string(r.amount);
    if (r.type == "AsteroidGem") return "<sprite=" + std::to_string(e->config()->GemSpriteIndex) + "> " + n;
    if (r.type == "Gem") return ui::kit::SpriteTag(kIconGem) + " " + n;
    // Chests are answered before the hidden-reward test below, so they show whatever the reward
    // table's text says. The currencies after that test can still come out empty.
    if (AsteroidEventRewards::IsChest(r.type)) return AsteroidEventRewards::DisplayName(r.type) + " " + n;
    // What the table hides (a locked feature's currency) the result hides too.
    if (TournamentScreens::RewardText(r).empty()) return {};
    if (r.type == "SatelliteCurrency") return ui::kit::SpriteTag(kIconSatelliteCurrency) + " " + n;
    if (r.type == "Prestige") return ui::kit::SpriteTag(kIconPrestige) + " " + n;
    return AsteroidEventRewards::DisplayName(r.type) + " " + n;
  };
  // The run's earned ACR: the run layer is the last played window's until a new one starts.
  s.run_score = [e] {
    // Two empty keys would compare equal, so an empty run key is ruled out first; a player who
    // never joined then gets an empty score.
    const std::string& key = e->state().RunKey();
    const bool last = !key.empty() && key == e->system().state().LastJoinedKey();
    return last ? EventScore::From(e->state().Run().Earned) : EventScore{};
  };
  s.stage_text = [e](std::int32_t field) { return Loc::Get("Events.Asteroid.Result.Reached", e->config().FieldName(field)); };
  s.stage_icon = [e](std::int32_t field) { return AsteroidFieldIcons::Get(e->config(), field); };
  // The board's header: the field the player is on (the first outside the window's run).
  s.board_stage = [e] {
    EventSystem& sys = e->system();
    const std::int32_t field = e->state().RunKey() == sys.Window().Key ? e->state().Field() : 1;
    BoardStage stage;
    stage.name = e->config().FieldName(field);
    stage.icon = AsteroidFieldIcons::Get(e->config(), field);
    // Progress is 0 while no FieldProgress hook is set.
    stage.progress01 = FieldProgress ? FieldProgress() : 0;
    return stage;
  };
  return s;
}

namespace {
// Every popup of the event with its template, for both installs.
template <class Put>
void EachTemplate(Put&& put) {
  constexpr EventModeId m = EventModeId::Asteroid;
  using P = AsteroidPopups;
  put(P::EventEntry, EventJoinPopup::MakeTemplate(m));
  put(P::EventBoard, EventBoardPopup::MakeTemplate(m));
  put(P::EventResult, EventClaimPopup::MakeTemplate(m));
  put(P::EventRewards, EventRewardsPopup::MakeTemplate(m));
  put(P::WeaponSelect, AsteroidWeaponPickPopup::MakeTemplate());
  put(P::WeaponInfo, AsteroidWeaponInfoPopup::MakeTemplate());
  put(P::Upgrades, AsteroidUpgradesPopup::MakeTemplate());
  put(P::Shop, AsteroidShopPopup::MakeTemplate());
  put(P::BoostInfo, AsteroidBoostInfoPopup::MakeTemplate());
  put(P::Collector, AsteroidCollectorPopup::MakeTemplate());
  put(P::FieldCompleted, AsteroidFieldCompletedPopup::MakeTemplate());
}
}  // namespace

// Passes ownership of the install handles to the caller, unlike Install, which uses InstallKept
// and returns nothing.
HookHandles AsteroidScreens::InstallTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { held += popups.Install(kind, std::move(templ)); });
  return held;
}

// A null controller is allowed: the event is still stored and its screens registered, and just the
// templates are skipped.
void AsteroidScreens::Install(AsteroidEvent& event, gameui::GamePopupController* popups) {
  Current() = &event;
  EventScreens::Register(Of(event));
  if (!popups) return;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { popups->InstallKept(kind, std::move(templ)); });
}

// Clears just the pointer; from then on the open functions return false.
void AsteroidScreens::Uninstall() { Current() = nullptr; }

AsteroidEvent* AsteroidScreens::Event() { return Current(); }

// The grants capture the event by reference, so it must outlive them. Each one owns a copy of its
// product id.
HookHandles AsteroidScreens::InstallProductGrants(AsteroidEvent& event) {
  HookHandles held;
  using Shop = AsteroidShop;
  for (const char* id : {Shop::kBundleA, Shop::kBundleB, Shop::kPackSmall, Shop::kPackMedium, Shop::kPackLarge})
    held += ProductGrants::InstallGrant(id, [&event, product = std::string(id)] {
      // A refused grant returns false before the analytics call, so only products really granted
      // are reported.
      if (!event.run().shop.Grant(product)) return false;
      AsteroidAnalytics::ProductGranted(event.run(), product);
      return true;
    });
  return held;
}

// False means there is no controller or no event, and nothing was opened.
bool AsteroidScreens::OpenWeaponPick(std::int32_t ship) {
  gameui::GamePopupController* p = Popups();
  if (!p || !Event()) return false;
  AsteroidPopups::OpenWeaponSelect(*p, ship, {}, false);
  return true;
}

bool AsteroidScreens::OpenWeaponInfo(std::int32_t weapon) {
  gameui::GamePopupController* p = Popups();
  if (!p || !Event()) return false;
  AsteroidPopups::OpenWeaponInfo(*p, weapon, {}, false);
  return true;
}

// Defines one open function per popup that needs no argument, with the same null checks as the
// weapon popups.
#define ORV_ASTEROID_OPEN(name, kind)              \
  bool AsteroidScreens::name() {                   \
    gameui::GamePopupController* p = Popups();     \
    if (!p || !Event()) return false;              \
    p->Open(AsteroidPopups::kind, {}, false);      \
    return true;                                   \
  }
ORV_ASTEROID_OPEN(OpenUpgrades, Upgrades)
ORV_ASTEROID_OPEN(OpenShop, Shop)
ORV_ASTEROID_OPEN(OpenBoostInfo, BoostInfo)
#undef ORV_ASTEROID_OPEN

bool AsteroidScreens::OpenCollector() {
  // The HUD's collector button opens nothing over another popup.
  if (PopupOpen() || !Popups() || !Event()) return false;
  Popups()->Open(AsteroidPopups::Collector, {}, false);
  return true;
}

bool AsteroidScreens::OpenFieldCompleted(const AsteroidFieldCompletion& completion, std::function<void()> closed) {
  // Not shown: false, and the caller goes on by itself (`closed` is for a popup that was shown).
  if (!Popups() || !Event()) return false;
  // Offering first and ticking at once shows the summary within this call if no popup is open.
  // Otherwise it waits for a later Tick, and the result is true in both cases.
  Gate().Offer(completion, std::move(closed));
  Tick();
  return true;
}

// Has to be called repeatedly, since a summary held behind another popup is released only here.
void AsteroidScreens::Tick() {
  if (!Gate().Waiting()) return;
  auto held = Gate().Poll(PopupOpen());
  if (!held) return;
  // Without a controller the summary cannot be shown, so its callback runs directly and the
  // waiting caller still goes on.
  if (gameui::GamePopupController* p = Popups()) AsteroidPopups::OpenFieldCompleted(*p, held->first, std::move(held->second), false);
  else if (held->second) held->second();
}

}  // namespace orv::events
