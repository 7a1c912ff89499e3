// The Dyson event's screens over a scripted server inside a running window: the HUD button, the
// entry popup, the ring mid-run with its HUD and tab bar, the board of 40 (the player 9th), the
// reward table, a drained star's notice and the result of a finished window.
#include <memory>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/safe_area_fitter.h"
#include "game/core/scenario.h"
#include "game/state/player_data.h"
#include "game/events/dyson/screens/dyson_generator_strip_ui.h"
#include "game/events/dyson/screens/dyson_popups.h"
#include "game/events/dyson/scene/dyson_minimap.h"
#include "game/events/dyson/scene/dyson_session.h"
#include "game/events/dyson/scene/dyson_system_ring.h"
#include "game/events/dyson/screens/dyson_demo.h"
#include "game/events/dyson/screens/dyson_hud.h"
#include "game/events/dyson/screens/dyson_screens.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_entry_walk.h"
#include "game/events/framework/views/event_hud_entry.h"
#include "game/events/framework/views/event_hud_parts.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/framework/views/event_scenario_kit.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"
#include "engine/ui/scroll_view.h"
#include "game/ui/widgets/virtual_scroll_list.h"

namespace orv::events {
namespace {

namespace kit = ui::kit;

std::unique_ptr<DysonDemo>& Demo() { return KeptScenarioDemo<DysonDemo>(); }
std::unique_ptr<DysonSystemRing>& Ring() {
  static auto* ring = new std::unique_ptr<DysonSystemRing>();
  return *ring;
}

// Scrolls the open board to its top once it has centred on the own row, as a player looking at
// the leaders would: the own row leaves the view and its pinned copy sticks to the list's foot.
class DysonBoardScroll final : public Component {
 public:
  void Update() override {
    if (++frames_ != 30) return;
    auto* p = gameui::GamePopupController::Instance();
    auto* board = p ? dynamic_cast<EventBoardPopup*>(p->ActivePopup()) : nullptr;
    widgets::VirtualScrollList* list = board ? board->List.get() : nullptr;
    ui::ScrollView* view = list ? (list->scrollRect ? list->scrollRect : list->GetComponent<ui::ScrollView>()) : nullptr;
    if (view) {
      view->StopMovement();
      view->setVerticalNormalizedPosition(1);
    }
    Destroy(gameObject());
  }

 private:
  int frames_ = 0;
};

void OpenScene(const char* name, DysonDemo::Options options, bool ring, std::function<void()> then) {
  if (Demo()) EventModeRegistry::Main().Unregister(Demo()->system());
  Ring().reset();
  Demo().reset();
  Demo() = std::make_unique<DysonDemo>(options);
  EventModeRegistry::Main().Register(Demo()->system());
  // The mode's traits before its scene is built: the button takes its glyph from them.
  EventScreens::Register(DysonScreens::Of(Demo()->event()));
  SceneManager::Register(name, [ring](Scene&) {
    Camera* cam = kit::MakeMainCamera();
    if (ring) {
      // The ring a moment after entering, with its screen, HUD and minimap, and the tab bar.
      DysonEvent& e = Demo()->event();
      const DysonSceneLook look = DysonSceneLookOf(e.config().data());
      DysonEconomy* eco = &e.economy();
      Ring() = std::make_unique<DysonSystemRing>(
          e.events(), DysonSystemRing::Economy{.cells = [eco] { return std::int64_t{eco->Cells()}; },
                                               .rate = [eco] { return eco->DrainRate(); }},
          look);
      auto* s = GameObject::Create("DysonEvent")->AddComponent<DysonSession>();
      s->Init(Ring().get(), look, cam);
      const int w = cam->PixelWidth(), h = cam->PixelHeight();
      for (int i = 0; i < 150; ++i)
        s->StepWith(DysonInputFrame{.screen_width = w, .screen_height = h}, 1.0f / 60, 0.3f + i / 60.0f);
      // The generator rows on the weapon page, as the popups' feature lays them in play.
      static HookHandle rows;
      if (!rows.connected())
        rows = EventHudParts::WeaponPage.Install(EventModeId::Dyson, [](Transform* parent) -> GameObject* {
          DysonGeneratorStripUI* strip = Demo() ? DysonGeneratorStripUI::Build(parent, Demo()->event()) : nullptr;
          return strip ? strip->gameObject() : nullptr;
        });
      DysonScreenUI* screen = DysonScreenUI::Build(nullptr, e, s);
      screen->AddMinimap(s);
      ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud, "GameplayHud");
      GameObject* safe = kit::Rect(hud, "Safe").Fill().object();
      safe->AddComponent<ui::SafeAreaFitter>();
      DysonEventTabBar::Build(safe->transform());
      return;
    }
    ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
    auto column = kit::Column(hud, 16).Anchor({1, 1}).Size(88, 400).Pos(-24, -180);
    column.ControlSize(false, false).Expand(false, false);
    BuildEventButton(column, EventModeId::Dyson);
  });
  SceneManager::LoadScene(name);
  gameui::GamePopupController* popups = gameui::GamePopupController::Create();
  DysonScreens::Install(Demo()->event(), popups);
  DysonPopups::Install(Demo()->event(), popups);
  // The board's star panel reads the ring's energy as the feature's hook does.
  static HookHandle energy;
  if (!energy.connected()) energy = DysonScreens::EnergyLeft.Install([] { return Ring() ? Ring()->EnergyLeft01() : 0.62f; });
  if (then) then();
}

}  // namespace

// The mode entered through the gameplay scene's own features over the scripted server: what a
// player sees inside, main-run HUD and all.
ORV_SCENARIO(DysonLive, "dyson-live", "the Dyson mode entered from the live gameplay scene: the ring, its HUD and tab bar with the main run's parts gone") {
  ctx.prefs.SetString("loc_language", "en");
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  PlayerData::SetOnboardingStage(6);
  if (Demo()) EventModeRegistry::Main().Unregister(Demo()->system());
  Ring().reset();
  Demo() = std::make_unique<DysonDemo>(DysonDemo::Options{.own_rank = 0, .player_wallet = true});
  EventModeRegistry::Main().Register(Demo()->system());
  WalkIntoModeFromGameplay(EventModeId::Dyson, "DysonLiveEntry");
}

#define ORV_DYSON_SCENARIO(id, name, text, options, ring, body) \
  ORV_SCENARIO(id, name, text) {                                \
    ctx.prefs.SetString("loc_language", "en");                  \
    OpenScene("Scenario." #id, options, ring, [] { body; });    \
  }

ORV_DYSON_SCENARIO(DysonButton, "dyson-button", "the Dyson event's HUD button: the running window's timer and the badge of a window not seen yet",
                   (DysonDemo::Options{.own_rank = 0}), false, {})
ORV_DYSON_SCENARIO(DysonEntry, "dyson-entry", "the Dyson event's entry popup while a window runs, before joining: the route of its stars",
                   (DysonDemo::Options{.own_rank = 0}), false, EventPopups::Open(EventModeId::Dyson, EventPopupRole::Join, {}))
ORV_DYSON_SCENARIO(DysonEntryClosed, "dyson-entry-closed",
                   "the Dyson event's entry popup in the window's last 20 minutes, not joined: joining closed",
                   (DysonDemo::Options{.own_rank = 0}), false, {
                     Demo()->SetNow(Demo()->system().Window().EndsAt - 20 * 60);
                     EventPopups::Open(EventModeId::Dyson, EventPopupRole::Join, {});
                   })
ORV_DYSON_SCENARIO(DysonHud, "dyson-hud", "the Dyson ring mid-run: the star's energy, rank, a running x2 booster, the minimap and the tab bar",
                   (DysonDemo::Options{}), true, {
                     Demo()->event().state().AddBoostSeconds(false, 1799.5f);
                     // The rows' payouts take the boost as a bought one does.
                     Demo()->event().economy().BoostsChanged.Emit();
                     Demo()->event().state().MarkPrestigeBadgeSeen();
                   })
ORV_DYSON_SCENARIO(DysonBoard, "dyson-board", "the Dyson board of 40 scrolled to the leaders: the player 30th, its row pinned to the list's foot, the star's progress",
                   (DysonDemo::Options{.own_rank = 30}), false, {
                     EventPopups::Open(EventModeId::Dyson, EventPopupRole::Board, {});
                     // Made before the scene's load and kept through it; it goes once it has scrolled.
                     GameObject* scroll = GameObject::Create("DysonBoardScroll");
                     DontDestroyOnLoad(scroll);
                     scroll->AddComponent<DysonBoardScroll>();
                   })
ORV_DYSON_SCENARIO(DysonRewards, "dyson-rewards", "the Dyson event's reward table by rank band",
                   (DysonDemo::Options{}), false, EventPopups::Open(EventModeId::Dyson, EventPopupRole::Rewards, {}))
ORV_DYSON_SCENARIO(DysonPlanetCompleted, "dyson-planet-completed", "a drained star: the bucket's ring moves on to the next one",
                   (DysonDemo::Options{}), false, DysonScreens::OpenPlanetCompleted(DysonPlanetCompletion{3, 4, 9}))
ORV_DYSON_SCENARIO(DysonResult, "dyson-result", "the result of a finished Dyson window: 4th at the fifth star, 300 gems and a large chest",
                   (DysonDemo::Options{.own_rank = 0, .result_owed = true}), false, {
                     // The owed result's answer names the star its bucket reached.
                     Demo()->system().OpenBoard(nullptr, false);
                     EventPopups::OpenClaim(EventModeId::Dyson, Demo()->Result(), false, {});
                   })

}  // namespace orv::events
