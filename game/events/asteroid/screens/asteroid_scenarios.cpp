// The asteroid event's screens over a scripted server inside a running window: the HUD button, the
// entry popup, the weapon pick and info, the fleet upgrades, the board of 60 (the player 12th, a
// name written as markup shown as it is), the rank climb of a cleared field, the reward table, the
// field-completed and result popups, the shop, the multiplier's factors and the collector.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/events/asteroid/screens/asteroid_demo.h"
#include "game/events/asteroid/screens/asteroid_screens.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/event_scenario_kit.h"
#include "game/localization/localization.h"
#include "game/seams/store_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "game/events/asteroid/screens/asteroid_popups.h"

namespace orv::events {
namespace {

namespace kit = ui::kit;

// One demo is kept between scenarios, so the scenario bodies and the scene can reach it after
// OpenScene returns. It is null until the first scenario has opened.
std::unique_ptr<AsteroidDemo>& Demo() { return KeptScenarioDemo<AsteroidDemo>(); }

// Replaces the kept demo and brings up a scene around it. The order matters: the old demo is taken
// out of the registry and the screens while it is still alive, the new one is registered before
// its scene loads, and the screens are installed before `then` opens a popup that looks the event
// up.
void OpenScene(const char* name, AsteroidDemo::Options options, std::function<void(gameui::GamePopupController&)> then) {
  if (Demo()) {
    // The registry and the screens refer to the demo's objects, so they let go of it before the
    // reset below destroys them.
    EventModeRegistry::Main().Unregister(Demo()->system());
    AsteroidScreens::Uninstall();
  }
  // Destroyed before the next one is built; the assignment alone would construct the new demo
  // while the old one still existed.
  Demo().reset();
  Demo() = std::make_unique<AsteroidDemo>(options);
  // The scene's button is given only the mode's id, so the system behind that id has to be
  // registered before the scene is built.
  EventModeRegistry::Main().Register(Demo()->system());
  SceneManager::Register(name, [](Scene&) {
    kit::MakeMainCamera();
    ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
    auto column = kit::Column(hud, 16).Anchor({1, 1}).Size(88, 400).Pos(-24, -180);
    column.ControlSize(false, false).Expand(false, false);
    BuildEventButton(column, EventModeId::Asteroid);
  });
  SceneManager::LoadScene(name);
  // Prices come from the scenario kit's function, set before any popup is opened that may show
  // one.
  StoreFront::PriceOf = &StandInScenarioPrice;
  gameui::GamePopupController* popups = gameui::GamePopupController::Create();
  AsteroidScreens::Install(Demo()->event(), popups);
  // Runs last, with the scene, prices and screens in place. It is skipped when there is no popup
  // controller or no callback.
  if (then && popups) then(*popups);
}

// A completion that fits the demo's default run: field 3 just cleared, field 4 next. It reads the
// names from the kept demo's configuration, so it may be called only after OpenScene has made one,
// as the scenario bodies do.
AsteroidFieldCompletion Cleared() {
  AsteroidFieldCompletion c;
  c.CompletedField = 3;
  c.FieldName = Demo()->event().config().FieldName(3);
  c.NextFieldName = Demo()->event().config().FieldName(4);
  // With the default own rank of 12, the climb goes from 19th to 12th, seven places up.
  c.RankBefore = 19;
  c.GemsAwarded = 40;
  return c;
}

}  // namespace

// Turns a body into the callback that OpenScene runs at its end. The language is set first, so the
// texts do not depend on a stored choice. The options are passed in parentheses because the commas
// between their braces would otherwise split the macro's arguments; for the same reason a body may
// have commas only inside parentheses. The callback captures nothing, so bodies reach the demo
// through Demo(). `(void)p` keeps a body that ignores the controller free of a warning.
#define ORV_ASTEROID_SCENARIO(id, name, text, options, body)                                 \
  ORV_SCENARIO(id, name, text) {                                                             \
    ctx.prefs.SetString("loc_language", "en");                                               \
    OpenScene("Scenario." #id, options, [](gameui::GamePopupController & p) { (void)p; body; }); \
  }

// The scenarios below differ in their options and in what they open. An own_rank of 0 leaves the
// player unjoined, for the button, the entry and the owed result. Two of them move the clock, and
// there the order counts: the result without a record passes the window's end, grace and settle
// delay by 5 seconds before ServerMovesOn, which reads the window at the new time; the collector
// is started before the two hours pass, so that they count as filling.
ORV_ASTEROID_SCENARIO(AsteroidButton, "asteroid-button", "the asteroid event's HUD button: the running window's timer and the badge of a window not seen yet",
                      (AsteroidDemo::Options{.own_rank = 0}), {})
ORV_ASTEROID_SCENARIO(AsteroidEntry, "asteroid-entry", "the asteroid event's entry popup while a window runs, before joining",
                      (AsteroidDemo::Options{.own_rank = 0}), EventPopups::Open(EventModeId::Asteroid, EventPopupRole::Join, {}))
ORV_ASTEROID_SCENARIO(AsteroidWeaponPick, "asteroid-weapon-pick", "the weapon pick of a ship with a free slot: three offered weapons and the reroll",
                      (AsteroidDemo::Options{}), AsteroidPopups::OpenWeaponSelect(p, 0, {}, false))
ORV_ASTEROID_SCENARIO(AsteroidWeaponInfo, "asteroid-weapon-info", "the info of the cutter beam: level, milestones, damage, speed, share and the run's statistics",
                      (AsteroidDemo::Options{}), AsteroidPopups::OpenWeaponInfo(p, 0, {}, false))
ORV_ASTEROID_SCENARIO(AsteroidFleetUpgrades, "asteroid-fleet-upgrades", "the fleet upgrades: the ships' slots and the six upgrades, priced in event gems",
                      (AsteroidDemo::Options{}), p.Open(AsteroidPopups::Upgrades, {}, false))
ORV_ASTEROID_SCENARIO(AsteroidBoard, "asteroid-board", "the asteroid board of 60: the player 12th, a markup name shown plainly",
                      (AsteroidDemo::Options{}), EventPopups::Open(EventModeId::Asteroid, EventPopupRole::Board, {}))
ORV_ASTEROID_SCENARIO(AsteroidRankClimb, "asteroid-rank-climb", "the climb of the player's row from 19th to 12th after a cleared field",
                      (AsteroidDemo::Options{}), AsteroidPopups::OpenFieldCompleted(p, Cleared(), {}, false))
ORV_ASTEROID_SCENARIO(AsteroidRewards, "asteroid-rewards", "the asteroid event's reward table by rank band",
                      (AsteroidDemo::Options{}), EventPopups::Open(EventModeId::Asteroid, EventPopupRole::Rewards, {}))
ORV_ASTEROID_SCENARIO(AsteroidFieldCompleted, "asteroid-field-completed", "a cleared field: its gems, the climb on the board and the gaps to the next rank and band",
                      (AsteroidDemo::Options{}), AsteroidScreens::OpenFieldCompleted(Cleared(), {}))
ORV_ASTEROID_SCENARIO(AsteroidResult, "asteroid-result", "the result of a finished asteroid window: 3rd, 450 gems and a large chest",
                      (AsteroidDemo::Options{.own_rank = 0, .result_owed = true}),
                      EventPopups::OpenClaim(EventModeId::Asteroid, Demo()->Result(), false, {}))
ORV_ASTEROID_SCENARIO(AsteroidResultNone, "asteroid-result-none",
                      "the result popup opened without a result after the window: fetched, the window settled and nothing owed",
                      (AsteroidDemo::Options{}), {
                        const EventWindow w = Demo()->system().Window();
                        Demo()->SetNow(w.EndsAt + Demo()->system().config().grace_seconds +
                                       EventSystem::kSettleDelaySeconds + 5);
                        Demo()->ServerMovesOn();
                        AsteroidPopups::OpenEventResult(p, std::nullopt, {}, false, false);
                      })
ORV_ASTEROID_SCENARIO(AsteroidShop, "asteroid-shop", "the asteroid store: two bundles, three gem packs and the two boosters",
                      (AsteroidDemo::Options{}), p.Open(AsteroidPopups::Shop, {}, false))
ORV_ASTEROID_SCENARIO(AsteroidBoostInfo, "asteroid-boost-info", "the factors of the ACR multiplier and their total",
                      (AsteroidDemo::Options{}), p.Open(AsteroidPopups::BoostInfo, {}, false))
ORV_ASTEROID_SCENARIO(AsteroidCollector, "asteroid-collector", "the gem collector: its store, time to full, rate, multipliers and the first bundle",
                      (AsteroidDemo::Options{}), {
                        Demo()->event().run().collector.StartIfNeeded();
                        // Two hours of filling: 20 of the 40 gems.
                        Demo()->SetNow(Demo()->Now() + 2 * 3600);
                        p.Open(AsteroidPopups::Collector, {}, false);
                      })

}  // namespace orv::events
