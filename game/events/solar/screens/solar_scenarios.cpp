// The solar event's screens over a scripted server inside a running window: the HUD button, the
// entry popup, the main run's HUD in the solar layout with its panel and tab bar, the shop, the
// ship upgrades, the collector, the boost info, the board of 40 (the player 9th), the reward
// table, the result of a finished window and a completed stop with its climb on the board.
#include <memory>
#include <optional>

#include "engine/core/scene.h"
#include "engine/platform/random.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/event_scenario_kit.h"
#include "game/events/solar/solar_weapon_set.h"
#include "game/events/solar/screens/solar_demo.h"
#include "game/events/solar/screens/solar_hud.h"
#include "game/events/solar/screens/solar_popups.h"
#include "game/events/solar/screens/solar_screens.h"
#include "game/localization/localization.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_generator.h"
#include "game/run/views/planet_renderer.h"
#include "game/seams/event_run_hooks.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_view.h"
#include "game/hud/icons_ui.h"

namespace orv::events {
namespace {

namespace kit = ui::kit;

std::unique_ptr<SolarDemo>& Demo() { return KeptScenarioDemo<SolarDemo>(); }
std::unique_ptr<run::MiningGrid>& Grid() {
  static auto* grid = new std::unique_ptr<run::MiningGrid>();
  return *grid;
}

// A stop's planet, a disc of rock with a crater eaten in from its upper right.
run::MiningGrid* StopGrid() {
  constexpr int kSize = 31;
  Grid() = std::make_unique<run::MiningGrid>(kSize);
  std::vector<double> hp(kSize * kSize, 0.0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if ((x - 15) * (x - 15) + (y - 15) * (y - 15) <= 200) hp[static_cast<std::size_t>(x + y * kSize)] = 10;
  SubtractiveRandom rng(11);
  Grid()->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if ((x - 25) * (x - 25) + (y - 24) * (y - 24) <= 40) Grid()->ForceDestroy(x, y);
  return Grid().get();
}

// The run's credit factors from the demo's economy while it is inside, as the mode's session
// answers them for the service root's own event: set by hand, as scenarios do.
void DemoCreditFactors() {
  using R = EventRunHooks;
  static auto inside = [] { return Demo() && Demo()->solar().InEvent() ? &Demo()->economy() : nullptr; };
  R::ShipCreditMultHandler = [] { return inside() ? inside()->upgrades.CreditMult() : 1.0; };
  R::ShopCreditMultiplierHandler = [] { return inside() ? inside()->shop.ScrMultiplier() : 1.0; };
  R::BoostCreditMultiplierHandler = [] { return inside() ? inside()->boosts.CreditMultiplier() : 1.0; };
}

void Hud() {
  kit::MakeMainCamera();
  gameui::GameplayUI* hud = gameui::BuildHud();
  static SolarHudLayout layout;
  layout.hooks.Clear();
  layout.gems_changed.Disconnect();
  for (Connection& c : layout.multiplier_changed) c.Disconnect();
  layout.multiplier_changed.clear();
  layout = SolarHudLayout::Build(*hud);
  hud->Init(nullptr);
  run::MiningGrid* grid = StopGrid();
  hud->OnPlanetBuilt(grid);
  auto* planet = GameObject::Create("ScenarioPlanet")->AddComponent<run::PlanetRenderer>();
  planet->PlanetColor = Color{0.36f, 0.52f, 0.86f, 1};  // Neptune's blue
  planet->Attach(grid, 4.5f, grid->Size(), Ref<Transform>(planet->transform()));
  planet->ViewCamera = Ref<Camera>(Camera::Main());
  planet->Refresh(0);
  // Inside, the run's wallet is the event's, as the mode's session switches it on entry.
  SolarEventSystem& solar = Demo()->solar();
  if (!PlayerData::InEventEconomy())
    PlayerData::EnterEventEconomy(solar.state().Economy(), solar.state().Stop(), solar.economy().upgrades.SlotCap(), {});
  DemoCreditFactors();
  hud->SetEventMode(EventModeId::Solar);
}

void OpenScene(const char* name, SolarDemo::Options options, bool hud, std::function<void()> then) {
  if (Demo()) EventModeRegistry::Main().Unregister(Demo()->system());
  SolarPopups::Uninstall();
  Demo().reset();
  Demo() = std::make_unique<SolarDemo>(options);
  EventModeRegistry::Main().Register(Demo()->system());
  SolarPopups::Install(Demo()->solar(), nullptr);
  // The traits first: the button built with the scene reads its glyph from them.
  SolarScreens::Install(Demo()->solar(), nullptr);
  SceneManager::Register(name, [hud](Scene&) {
    if (hud) return Hud();
    kit::MakeMainCamera();
    ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud);
    auto column = kit::Column(canvas, 16).Anchor({1, 1}).Size(88, 400).Pos(-24, -180);
    column.ControlSize(false, false).Expand(false, false);
    BuildEventButton(column, EventModeId::Solar);
  });
  SceneManager::LoadScene(name);
  StoreFront::PriceOf = &StandInScenarioPrice;
  gameui::GamePopupController* popups = gameui::GamePopupController::Create();
  SolarScreens::Install(Demo()->solar(), popups);
  SolarPopups::Install(Demo()->solar(), popups);
  // The stop's planet as the board and the HUD read it: about a third broken.
  static HookHandle hp;
  if (!hp.connected())
    hp = SolarScreens::RemainingHp.Install([] {
      return Demo() ? 0.64 * Demo()->solar().config().StopTotalHp(Demo()->solar().CurrentStop()).ToDouble() : 0.0;
    });
  if (then) then();
}

// Walks into the mode as a player does once the gameplay scene stands: the column's button opens
// the entry popup, its join joins on the scripted server and enters the current stop through the
// run's switch.
class SolarLiveEntry final : public Component {
 public:
  static constexpr AttackKind kSolarKinds[] = {AttackKind::RotatingStar, AttackKind::DrillLance, AttackKind::OrbitingSaw,
                                               AttackKind::TreeLightning, AttackKind::Shuriken};

  void Update() override {
    ++frames_;
    auto* popups = gameui::GamePopupController::Instance();
    gameui::GameplayUI* hud = gameui::GameplayUI::Instance;
    if (frames_ == 4 && hud && hud->Icons)
      if (GameObject* b = hud->Icons->Button(gameui::IconsUI::SlotOf(EventModeId::Solar)))
        if (auto* ui = b->GetComponent<EventButtonUI>()) ui->Open();
    if (frames_ == 8 && popups)
      for (gameui::Popup* p : popups->OpenPopups())
        if (auto* join = dynamic_cast<EventJoinPopup*>(p)) join->OnJoinClicked();
    // Inside: the five kinds with a solar variant bought into the stop's own arsenal, as a player
    // some stops in would have them.
    if (frames_ == 16 && Demo() && Demo()->solar().InEvent()) OwnSolarKinds();
    if (frames_ > 16) Destroy(gameObject());
  }

 private:
  static void OwnSolarKinds() {
    // Slots for the five beside the laser, bought with gems the stops paid.
    SolarEconomy& eco = Demo()->economy();
    eco.gems.AwardDirect(1000);
    for (int i = 0; i < 3; ++i) eco.upgrades.TryBuy(SolarShipUpgradeKind::WeaponSlots);
    PlayerData::SetEventSlotCap(eco.upgrades.SlotCap());
    std::int32_t step = 0;
    for (AttackKind kind : kSolarKinds) {
      ++step;
      const std::int32_t i = PlayerData::FindAttackIndexIn(PlayerData::Arsenal(), kind);
      if (i < 0) continue;
      AttackState& a = PlayerData::Arsenal()[static_cast<std::size_t>(i)];
      a.Owned = true;
      a.UnlockStep = step;
      a.Level = 20;
    }
    PlayerData::Unlocks() = std::max(PlayerData::Unlocks(), step);
    PlayerData::UnlockPicks().clear();
    PlayerData::AttacksReset.Emit();
    // The live ship takes each one up as a bought weapon.
    for (AttackKind kind : kSolarKinds) PlayerData::AttackUnlocked.Emit(kind);
  }

  int frames_ = 0;
};

}  // namespace

// The mode entered through the gameplay scene's own features over the scripted server: the stop's
// generated planet under the solar weapons, the panel, the solar gems and the tab bar.
ORV_SCENARIO(SolarLive, "solar-live", "the solar event entered from the live gameplay scene: the stop's planet under the solar weapons, its panel, gems and tab bar") {
  ctx.prefs.SetString("loc_language", "en");
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  PlayerData::SetOnboardingStage(6);
  // Main gems the solar readout must not show.
  PlayerData::AwardGems(1500, "scenario");
  if (Demo()) EventModeRegistry::Main().Unregister(Demo()->system());
  SolarPopups::Uninstall();
  Demo().reset();
  Demo() = std::make_unique<SolarDemo>(SolarDemo::Options{.own_rank = 0});
  EventModeRegistry::Main().Register(Demo()->system());
  // The run's weapons follow the demo's event, not the service root's own solar event (which
  // holds the slots and never enters here): set by hand, as scenarios do.
  const SolarRunWeapons demo_weapons{
      [] { return Demo() && Demo()->solar().InEvent(); },
      [] { return Demo() ? &Demo()->solar().config()->EventWeapons : nullptr; },
      [](AttackKind kind) {
        return Demo() ? Demo()->solar().config().WeaponName(static_cast<std::int32_t>(kind)) : std::string();
      },
      [](AttackKind kind) {
        return Demo() ? Demo()->solar().config().WeaponDescription(static_cast<std::int32_t>(kind)) : std::string();
      }};
  weapons::EventWeaponHooks::BuildVariant = [w = demo_weapons](AttackKind kind, const weapons::AttackLoadoutConfig& loadout) {
    const SolarWeaponSet* set = w.in_run() ? w.set() : nullptr;
    return set ? set->Build(kind, &loadout) : std::shared_ptr<weapons::Attack>{};
  };
  weapons::EventWeaponHooks::WeaponName = [w = demo_weapons](AttackKind kind) {
    return w.in_run() ? w.name(kind) : std::string();
  };
  weapons::EventWeaponHooks::WeaponDescription = [w = demo_weapons](AttackKind kind) {
    return w.in_run() ? w.description(kind) : std::string();
  };
  DemoCreditFactors();
  SceneManager::LoadScene("GameplayScene");
  GameObject* entry = GameObject::Create("SolarLiveEntry");
  DontDestroyOnLoad(entry);
  entry->AddComponent<SolarLiveEntry>();
}

#define ORV_SOLAR_SCENARIO(id, name, text, options, hud, body) \
  ORV_SCENARIO(id, name, text) {                               \
    ctx.prefs.SetString("loc_language", "en");                 \
    OpenScene("Scenario." #id, options, hud, [] { body; });    \
  }

ORV_SOLAR_SCENARIO(SolarButton, "solar-button",
                   "the solar event's HUD button: the running window's timer and the badge of a window not seen yet",
                   (SolarDemo::Options{.own_rank = 0}), false, {})
ORV_SOLAR_SCENARIO(SolarEntry, "solar-entry",
                   "the solar event's entry popup of a joined player outside the event: the route with four stops reached",
                   (SolarDemo::Options{.inside = false}), false, EventPopups::Open(EventModeId::Solar, EventPopupRole::Join, {}))
ORV_SOLAR_SCENARIO(SolarHud, "solar-hud",
                   "the main run's HUD in the solar layout at Saturn: the solar gems, the panel with a running x2 boost and the tab bar",
                   (SolarDemo::Options{}), true, {
                     Demo()->economy().boosts.TryUse(false);
                   })
ORV_SOLAR_SCENARIO(SolarShop, "solar-shop",
                   "the solar shop: two bundles, three solar gem packs and the x2 and x5 boosts, the x2 running",
                   (SolarDemo::Options{}), false, {
                     Demo()->economy().boosts.TryUse(false);
                     gameui::GamePopupController::Instance()->Open(SolarPopups::Shop, {}, false);
                   })
ORV_SOLAR_SCENARIO(SolarUpgrades, "solar-upgrades",
                   "the solar ship upgrades: seven rows, the weapon slots bought twice, the damage affordable",
                   (SolarDemo::Options{}), false, {
                     Demo()->economy().upgrades.TryBuy(SolarShipUpgradeKind::WeaponSlots);
                     Demo()->economy().upgrades.TryBuy(SolarShipUpgradeKind::WeaponSlots);
                     gameui::GamePopupController::Instance()->Open(SolarPopups::Upgrades, {}, false);
                   })
ORV_SOLAR_SCENARIO(SolarCollectorInfo, "solar-collector-info",
                   "the solar collector after 50 minutes: its gems, time to full, rate and the first bundle offered",
                   (SolarDemo::Options{}), false,
                   gameui::GamePopupController::Instance()->Open(SolarPopups::Collector, {}, false))
ORV_SOLAR_SCENARIO(SolarBoostInfo, "solar-boost-info",
                   "the factors of the solar credit multiplier: the x5 boost running and two credit upgrades",
                   (SolarDemo::Options{}), false, {
                     Demo()->economy().boosts.TryUse(true);
                     Demo()->economy().upgrades.TryBuy(SolarShipUpgradeKind::CreditMultiplier);
                     Demo()->economy().upgrades.TryBuy(SolarShipUpgradeKind::CreditMultiplier);
                     gameui::GamePopupController::Instance()->Open(SolarPopups::BoostInfo, {}, false);
                   })
ORV_SOLAR_SCENARIO(SolarBoard, "solar-board",
                   "the solar board of 40: the player 9th at Saturn, the stop's progress in the header",
                   (SolarDemo::Options{}), false, EventPopups::Open(EventModeId::Solar, EventPopupRole::Board, {}))
ORV_SOLAR_SCENARIO(SolarRewards, "solar-rewards",
                   "the solar reward table: the rank bands, the player's marked, and the stops' milestones, three paid",
                   (SolarDemo::Options{}), false, EventPopups::Open(EventModeId::Solar, EventPopupRole::Rewards, {}))
ORV_SOLAR_SCENARIO(SolarResult, "solar-result",
                   "the result of a finished solar window: 4th at Earth, 300 gems and a large chest",
                   (SolarDemo::Options{.own_rank = 0, .result_owed = true}), false,
                   EventPopups::OpenClaim(EventModeId::Solar, Demo()->Result(), false, {}))
ORV_SOLAR_SCENARIO(SolarStopCompleted, "solar-stop-completed",
                   "Saturn cleared: the solar gems paid and the climb on the board from 14th to 9th",
                   (SolarDemo::Options{}), false, {
                     SolarStopResult stop;
                     stop.completed_stop = 4;
                     stop.stop_name = Demo()->solar().StopName(4);
                     stop.next_stop_name = Demo()->solar().StopName(5);
                     stop.rank_before = 14;
                     stop.solar_gems_awarded = 120;
                     gameui::GamePopupController::Instance()->Open(SolarPopups::StopCompleted, {}, false,
                                                                   gameui::HandOver(stop));
                   })

}  // namespace orv::events
