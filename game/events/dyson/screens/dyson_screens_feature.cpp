// The Dyson event's entry of the gameplay scene's feature list: its screens and popups, its button
// in the HUD's icon column (shown while its window runs), its tab bar in the HUD's Dyson layout in
// place of the main one, and the scene made and destroyed by the run's switch: the ring over the
// live event system, its screen with the HUD and minimap, the run's ambient dust around the camera,
// the drained star's notice and the app's pause passed to the event.
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/icon_sheet.h"
#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/scene/dyson_mode_session.h"
#include "game/events/dyson/scene/dyson_minimap.h"
#include "game/events/dyson/scene/dyson_session.h"
#include "game/events/dyson/scene/dyson_system_ring.h"
#include "game/events/dyson/screens/dyson_hud.h"
#include "game/events/dyson/screens/dyson_screens.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_wallet_place.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/run/fx/ship_trail_fx.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"

namespace orv::events {
namespace {

// The app's pause reaches the event while its scene lives.
class DysonPauseRelay final : public Component {
 public:
  void OnApplicationPause(bool paused) override {
    if (DysonEvent* e = DysonEvent::Instance()) e->events().OnAppPause(paused);
  }
};

struct DysonSceneParts {
  std::unique_ptr<DysonSystemRing> ring;
  Ref<DysonSession> session;
  Ref<DysonScreenUI> screen;
  Connection planet;
  // The run's effects configuration (its dust template and range), read when the scene is made.
  std::function<const run::RunFxConfig*()> fx;

  void Create(DysonEvent& e) {
    if (session) return;
    DysonSceneLook look = DysonSceneLookOf(e.config().data());
    DysonEventSystem& sys = e.events();
    DysonEconomy* eco = &e.economy();
    ring = std::make_unique<DysonSystemRing>(
        sys, DysonSystemRing::Economy{.cells = [eco] { return std::int64_t{eco->Cells()}; },
                                      .rate = [eco] { return eco->DrainRate(); }},
        look);
    GameObject* root = GameObject::Create("DysonEvent");
    root->AddComponent<DysonPauseRelay>();
    root->AddComponent<EventWalletPlace>();
    auto* s = root->AddComponent<DysonSession>();
    s->popup_open = [] {
      gameui::GamePopupController* p = gameui::GamePopupController::Instance();
      return p && p->ActivePopup() != nullptr;
    };
    Camera* cam = Camera::Main();
    s->Init(ring.get(), look, cam);
    session = s;
    // The run's dust drifts around the camera; a component of the scene's object, it ends with it.
    if (const run::RunFxConfig* f = fx ? fx() : nullptr; f && f->AmbientDustPrefab && cam)
      root->AddComponent<run::AmbientDustFx>()->Init(cam->transform(), f->AmbientDustPrefab, f->AmbientDustRange);
    DysonScreenUI* sc = DysonScreenUI::Build(root->transform(), e, s);
    sc->AddMinimap(s);
    screen = sc;
    planet = sys.PlanetCompleted.Connect([](const DysonPlanetCompletion& c) { DysonScreens::OpenPlanetCompleted(c); });
  }

  void DestroyAll() {
    planet.Disconnect();
    if (DysonSession* s = session.get()) {
      // Released now, so the driver's rebuild in the same frame draws alone.
      s->gameObject()->SetActive(false);
      Destroy(s->gameObject());
    }
    session.reset();
    screen.reset();
    ring.reset();
  }
};

ORV_GAMEPLAY_FEATURE(DysonScreensFeature) {
  auto held = std::make_shared<HookHandles>();
  auto changed = std::make_shared<Connection>();
  auto scene = std::make_shared<DysonSceneParts>();
  auto bar = std::make_shared<Ref<GameObject>>();
  return {.name = "dyson-screens",
          .after = {"event-modes", "dyson-mode"},
          .install =
              [held, changed, scene, bar](features::GameplayParts& parts) {
                if (parts.popups) *held += DysonScreens::InstallTemplates(*parts.popups);
                DysonEvent* event = DysonEvent::Instance();
                if (!event) return;
                DysonScreens::Install(*event, nullptr);
                scene->fx = [run = Ref<run::PlanetMiningSetup>(parts.run)]() -> const run::RunFxConfig* {
                  const run::MiningGameConfig* c = run ? run->Config() : nullptr;
                  return c ? &c->Fx : nullptr;
                };
                *held += DysonScreens::InEvent.Install([] {
                  DysonEvent* e = DysonEvent::Instance();
                  return e && e->events().InEvent();
                });
                *held += DysonScreens::EnergyLeft.Install([scene] {
                  return scene->ring ? scene->ring->EnergyLeft01() : 1.0f;
                });
                *held += DysonSceneHooks::Create.Install([scene](DysonEvent& e) { scene->Create(e); });
                *held += DysonSceneHooks::Destroy.Install([scene] { scene->DestroyAll(); });
                // The mode's wallet in the HUD's wallet row while its layout is on.
                *held += gameui::HudHooks::ModeWallets.Install(EventModeId::Dyson, [] {
                  std::vector<gameui::HudHooks::ModeWallet> w;
                  w.push_back({.glyph = kIconCredits,
                               .color = {242 / 255.f, 210 / 255.f, 74 / 255.f, 1},
                               .text = [] {
                                 DysonEvent* e = DysonEvent::Instance();
                                 return e ? DysonEconomy::FormatCredits(e->economy().Credits()) : std::string();
                               }});
                  return w;
                });
                *held += gameui::IconsHooks::EventButtonVisible.Install(EventModeId::Dyson, [] {
                  DysonEvent* e = DysonEvent::Instance();
                  return e && e->events().IsButtonVisible();
                });
                *changed = event->events().StateChanged.Connect(
                    [] { gameui::IconsHooks::EventStateChanged.Emit(EventModeId::Dyson); });
                if (!parts.hud) return;
                if (parts.hud->Icons) {
                  gameui::IconsUI* column = parts.hud->Icons.get();
                  if (EventButtonUI* b = BuildEventButton(column->transform(), EventModeId::Dyson))
                    column->SetButton(gameui::IconsUI::SlotOf(EventModeId::Dyson), b->gameObject());
                }
                // The mode's layout shows its tab bar where the main one stands.
                Transform* under = parts.hud->TabBar ? parts.hud->TabBar->transform()->parent() : parts.hud->transform();
                DysonEventTabBar* tabs = DysonEventTabBar::Build(under);
                tabs->gameObject()->SetActive(false);
                parts.hud->Layout(EventModeId::Dyson).TabBar = tabs->gameObject();
                *bar = tabs->gameObject();
              },
          .teardown =
              [held, changed, scene, bar] {
                changed->Disconnect();
                scene->DestroyAll();
                held->Clear();
                if (GameObject* b = bar->get()) Destroy(b);
                bar->reset();
              }};
}

}  // namespace
}  // namespace orv::events
