// The terraform event's screens over a scripted server inside a running window: the station rows
// on the event's page (the first station at its cap, the next ones levelling, the row that opens
// the next station), the Terra Gem upgrades, the shop, the boosts with the rewarded-ad boost and
// the collector after an hour away.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_scenario_kit.h"
#include "game/events/terraform/screens/terraform_generator_strip_ui.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"  // the screen's Session() needs it whole
#include "game/events/terraform/screens/terraform_hud.h"
#include "game/events/terraform/screens/terraform_popups.h"
#include "game/events/terraform/screens/terraform_screens_demo.h"
#include "game/seams/store_hooks.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

namespace kit = ui::kit;

// Returns the slot by reference, so OpenScene can empty and refill it. Code that may run while it
// is empty tests it first.
std::unique_ptr<TerraformScreensDemo>& Demo() { return KeptScenarioDemo<TerraformScreensDemo>(); }

// The run's frames, as the scene's host steps them: the stations pay and their bars move.
class DemoTicker final : public Component {
 public:
  // Looks the demo up on each frame instead of keeping a pointer, because OpenScene replaces it
  // between scenarios. An empty slot just skips the frame.
  void Update() override {
    if (Demo()) Demo()->event().events().Tick(Time::deltaTime());
  }
};

// Decides what the scene holds: a bare HUD canvas for popups to open over, the station rows in a
// panel standing in for the event's page, or the whole screen with its frame.
enum class Shown { Popup, Strip, Hud };

// Swaps in a fresh demo, registers and loads the scene called `name`, then hands the popup
// controller to `then`, where a scenario adjusts the run and opens its popup.
void OpenScene(const char* name, TerraformScreensDemo::Options options, Shown shown,
               std::function<void(gameui::GamePopupController&)> then) {
  // The old event leaves the popups and the registry before reset destroys it, so neither is left
  // referring to a dead event. The new one enters both before the scene is loaded.
  TerraformPopups::Uninstall();
  if (Demo()) EventModeRegistry::Main().Unregister(Demo()->event().system());
  Demo().reset();
  Demo() = std::make_unique<TerraformScreensDemo>(std::move(options));
  EventModeRegistry::Main().Register(Demo()->event().system());
  // No popup controller exists yet, so null is passed; the second Install, after the load,
  // supplies it.
  TerraformPopups::Install(Demo()->event(), nullptr);
  if (shown == Shown::Hud) {
    // The scene builders capture nothing and read Demo() when they run, so the slot has to be
    // filled before LoadScene.
    SceneManager::Register(name, [](Scene&) {
      kit::MakeMainCamera();
      // The scene's screen without its session: the pieces the scene builds on it in the game.
      TerraformScreenUI* screen = TerraformScreenUI::Build(nullptr, Demo()->event());
      screen->gameObject()->AddComponent<DemoTicker>();
      // No session: no field for the minimap to show.
      if (TerraformMinimapUI* m = screen->Minimap()) m->gameObject()->SetActive(false);
      const TerraformScreenFrame::Parts parts = TerraformScreenFrame::BuildOn(*screen, Demo()->event());
      // Answers for the ad mode, so the tab bar behaves as it does with that mode on.
      if (parts.tabs) parts.tabs->ad_mode = [] { return true; };
    });
  } else if (shown == Shown::Strip) {
    SceneManager::Register(name, [](Scene&) {
      kit::MakeMainCamera();
      ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
      hud->gameObject()->AddComponent<DemoTicker>();
      // The event page's room at the foot of the screen, as high as its rows, 560 at the most.
      auto page = kit::Panel(hud, "StationPage").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-32, 560).Pos(0, 140);
      auto inner = kit::Rect(page, "Rows").Fill(12);
      // The extra 24 is the inset of 12 above and below the rows: rows 300 high give a panel of
      // 324, and from 536 up it stays at 560. If no rows are built, the panel keeps its first
      // size.
      if (TerraformGeneratorStripUI* rows = TerraformGeneratorStripUI::Build(inner.object()->transform(), Demo()->event()))
        page.Size(-32, std::min(560.0f, rows->Height() + 24));
    });
  } else {
    SceneManager::Register(name, [](Scene&) {
      kit::MakeMainCamera();
      kit::MakeCanvas(kit::CanvasPreset::Hud);
    });
  }
  SceneManager::LoadScene(name);
  // Set before `then` runs, so a shop or collector opened there finds prices for its products.
  StoreFront::PriceOf = &StandInScenarioPrice;
  gameui::GamePopupController* popups = gameui::GamePopupController::Create();
  TerraformPopups::Install(Demo()->event(), popups);
  // Last, because a body may open a popup, which needs the controller installed just above.
  if (then && popups) then(*popups);
}

// Dereferences the slot without a test, so it may be used only after OpenScene has filled it, as
// the scenario bodies do.
TerraformEconomy& Eco() { return Demo()->economy(); }

}  // namespace

// Each use defines one scenario and names its scene after the id: TerraformShop loads
// "Scenario.TerraformShop". The body is pasted into a lambda without captures, so it reaches the
// run through Demo() and Eco(), not through ctx. Options are wrapped in parentheses because the
// commas between their braces would otherwise split the macro's arguments; commas in a body
// likewise have to stand inside parentheses.
#define ORV_TERRAFORM_SCREEN_SCENARIO(id, name, text, options, shown, body)                                \
  ORV_SCENARIO(id, name, text) {                                                                       \
    ctx.prefs.SetString("loc_language", "en");                                                         \
    OpenScene("Scenario." #id, options, shown, [](gameui::GamePopupController & p) { (void)p; body; }); \
  }

// The first station's listed level 1 only opens it; the body then raises it to whatever cap the
// economy reports, 150 in the built-in table, so the row shows as capped even if the configuration
// changes.
ORV_TERRAFORM_SCREEN_SCENARIO(TerraformGenerators, "terraform-generators",
                              "the terraform stations on the event's page: the first at its cap, two levelling, the row that opens the fourth",
                              (TerraformScreensDemo::Options{.levels = {1, 18, 6}, .pop = 2.5e5}), Shown::Strip,
                              Eco().SetLevel(0, Eco().StationCap(0), false))
ORV_TERRAFORM_SCREEN_SCENARIO(TerraformGeneratorInfo, "terraform-generator-info",
                              "a terraform station's figures: its level of the cap, doublings, cycle, share and prices",
                              (TerraformScreensDemo::Options{.levels = {30, 12, 4}}), Shown::Popup,
                              TerraformPopups::OpenGeneratorInfo(0))
ORV_TERRAFORM_SCREEN_SCENARIO(TerraformUpgrades, "terraform-upgrades",
                              "the five Terra Gem upgrades: POP multiplier bought twice, the others at their first level",
                              (TerraformScreensDemo::Options{.terra_gems = 260}), Shown::Popup, {
                                Eco().state().SetUpgradeLevel(TerraformUpgradeKind::PopMultiplier, 2);
                                TerraformPopups::OpenUpgrades();
                              })
ORV_TERRAFORM_SCREEN_SCENARIO(TerraformShop, "terraform-shop",
                              "the terraform store: two bundles and three Terra Gem packs at the store's prices, the x2 boost running, x5 for Terra Gems",
                              (TerraformScreensDemo::Options{.terra_gems = 620}), Shown::Popup, {
                                Eco().TryUseBoost(false);
                                TerraformPopups::OpenShop();
                              })
ORV_TERRAFORM_SCREEN_SCENARIO(TerraformBoost, "terraform-boost",
                              "the POP multiplier's factors with bundle A owned and an ad boost running, the ad card offering more minutes",
                              (TerraformScreensDemo::Options{.bundle_a = true}), Shown::Popup, {
                                Eco().GrantAdBoost(2);
                                TerraformPopups::OpenBoostInfo();
                              })
ORV_TERRAFORM_SCREEN_SCENARIO(TerraformCollector, "terraform-collector",
                              "the Terra Gem collector after an hour away: what it holds, its rate, the first bundle offered",
                              (TerraformScreensDemo::Options{}), Shown::Popup, {
                                Demo()->Wait(3600);
                                TerraformPopups::OpenCollector();
                              })

ORV_TERRAFORM_SCREEN_SCENARIO(TerraformHud, "terraform-hud",
                              "the terraform screen mid-run without its scene: the planet's name and life, the rank, the x2 and ad boosts running, Terra Gems, the time left, the multiplier, a full collector, the stations and the tab bar",
                              (TerraformScreensDemo::Options{.levels = {40, 22, 9}, .terra_gems = 300}), Shown::Hud, {
                                Demo()->Wait(6 * 3600);
                                Eco().TryUseBoost(false);
                                Eco().GrantAdBoost(2);
                                Demo()->event().system().OpenBoard(nullptr, false);
                              })

}  // namespace orv::events
