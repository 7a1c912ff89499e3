// The exoplanet event's entries of the gameplay scene's feature list: the mode on the run's switch
// (its life cycle driven each frame), its button in the HUD's icon column while its window runs,
// the framework's join, board, result and reward popups in the mode's traits, and the scene made
// and destroyed by the switch: the galaxy over the live event, its screen with the HUD strip, the
// planet rows and the minimap, the scene's own dust and the app's pause passed on.
#include <algorithm>
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/safe_area_fitter.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/scene/exoplanet_dust.h"
#include "game/events/exoplanet/scene/exoplanet_event_galaxy.h"
#include "game/events/exoplanet/scene/exoplanet_galaxy.h"
#include "game/events/exoplanet/scene/exoplanet_minimap.h"
#include "game/events/exoplanet/scene/exoplanet_mode_session.h"
#include "game/events/exoplanet/scene/exoplanet_session.h"
#include "game/events/exoplanet/screens/exoplanet_hud.h"
#include "game/events/exoplanet/screens/exoplanet_popups.h"
#include "game/events/exoplanet/screens/exoplanet_screens.h"
#include "game/events/framework/event_mode_session.h"
#include "game/events/framework/scene_mode_feature.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_wallet_place.h"
#include "game/events/framework/views/event_screens.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/localization/localization.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"

namespace orv::events {
namespace {

namespace kit = ui::kit;

// The app's pause reaches the event while its scene lives.
class ExoplanetPauseRelay final : public Component {
 public:
  void OnApplicationPause(bool paused) override {
    if (ExoplanetEvent* e = ExoplanetEvent::Instance()) e->events().OnAppPause(paused);
  }
};

struct ExoplanetSceneParts {
  std::unique_ptr<ExoplanetEventGalaxy> galaxy;
  Ref<ExoplanetSession> session;
  Connection paid;
  // The run's configuration (its dust template and its camera at rest), read when the scene is made.
  std::function<const run::MiningGameConfig*()> run_config;

  void Create(ExoplanetEvent& e) {
    if (session) return;
    galaxy = std::make_unique<ExoplanetEventGalaxy>(e);
    GameObject* root = GameObject::Create("ExoplanetEvent");
    root->AddComponent<ExoplanetPauseRelay>();
    root->AddComponent<EventWalletPlace>();
    auto* s = root->AddComponent<ExoplanetSession>();
    s->popup_open = [] {
      gameui::GamePopupController* p = gameui::GamePopupController::Instance();
      return p && p->ActivePopup() != nullptr;
    };
    s->covered = [] { return gameui::GameplayUI::IsMainScreenCovered(); };
    s->paused = [] { return EventModeSession::GamePaused(); };
    Camera* cam = Camera::Main();
    const Color background = cam ? cam->backgroundColor : Color{0.02f, 0.02f, 0.06f, 1};
    // The first entry arrives from the whole galaxy; it is done once that flight has ended.
    const bool first = e.config()->FirstEntryFromGalaxy && !e.state().Run().FirstEntryDone;
    ExoplanetEvent* event = &e;
    s->first_entry_done = [event] { event->state().MarkFirstEntryDone(); };
    s->Init(&e.config(), galaxy.get(), cam, background, first);
    session = s;
    paid = e.economy().Paid.Connect([s = Ref<ExoplanetSession>(s)](std::int32_t i, const BigDouble& amount) {
      if (ExoplanetSession* live = s.get()) live->OnPaid(i, amount.ToDouble());
    });
    // The scene's own dust over the view of the run's camera at rest (its half height there).
    if (const run::MiningGameConfig* c = run_config ? run_config() : nullptr; c && c->Fx.AmbientDustPrefab && cam) {
      const float rest = c->Camera.BaseOrthoSize / std::max(c->Camera.RestZoom, 0.01f);
      GameObject* dust = GameObject::Create("Dust", root->transform());
      dust->AddComponent<ExoplanetDust>()->Init(cam, c->Fx.AmbientDustPrefab, rest, e.config()->DustMultiplier);
    }
    BuildScreen(root, s, e);
  }

  // The screen with the HUD strip and the planet rows; the minimap where the screen places it; a
  // tap on an own planet opens its figures.
  static void BuildScreen(GameObject* root, ExoplanetSession* s, ExoplanetEvent& e) {
    ExoplanetScreenUI* screen = ExoplanetScreenUI::Build(root->transform(), e, s);
    GameObject* map = kit::Rect(screen->SafeArea(), "ExoplanetMinimap").Anchor({1, 1}).Pivot({1, 1})
                          .Size(ExoplanetScreenUI::kMinimapSize, ExoplanetScreenUI::kMinimapSize)
                          .Pos(-ExoplanetScreenUI::kMinimapEdge, -ExoplanetScreenUI::kMinimapEdge).object();
    map->AddComponent<ExoplanetMinimapUI>()->Bind(s);
    screen->HoldMinimap(ui::RectTransform::On(map));
    if (s->Ready()) s->Model().open_planet = [](std::int32_t planet) { ExoplanetPopups::OpenGeneratorInfo(planet); };
  }

  void DestroyAll() {
    paid.Disconnect();
    if (ExoplanetSession* s = session.get()) {
      // Released now, so the driver's rebuild in the same frame draws alone.
      s->gameObject()->SetActive(false);
      Destroy(s->gameObject());
    }
    session.reset();
    galaxy.reset();
  }
};

ORV_GAMEPLAY_FEATURE(ExoplanetMode) {
  return SceneModeFeature<ExoplanetEvent>("exoplanet-mode", &ExoplanetModeSession::Install);
}

ORV_GAMEPLAY_FEATURE(ExoplanetSceneScreens) {
  auto held = std::make_shared<HookHandles>();
  auto changed = std::make_shared<Connection>();
  auto scene = std::make_shared<ExoplanetSceneParts>();
  return {.name = "exoplanet-scene",
          .after = {"event-modes", "exoplanet-mode"},
          .install =
              [held, changed, scene](features::GameplayParts& parts) {
                if (parts.popups) *held += ExoplanetScreens::InstallTemplates(*parts.popups);
                ExoplanetEvent* event = ExoplanetEvent::Instance();
                if (!event) return;
                ExoplanetScreens::Install(*event, nullptr);
                // The galaxy's field stars drawn while the entry popup shows (the scene reads them kept).
                if (const EventScreens* installed = EventScreens::Of(EventModeId::Exoplanet)) {
                  EventScreens screens = *installed;
                  screens.warm_up.push_back([] {
                    if (ExoplanetEvent* e = ExoplanetEvent::Instance())
                      ExoplanetGalaxy::FieldStarsOf(e->config(), ExoplanetEventGalaxy::BucketSizeOf(*e));
                  });
                  EventScreens::Register(std::move(screens));
                }
                scene->run_config = [run = Ref<run::PlanetMiningSetup>(parts.run)]() -> const run::MiningGameConfig* {
                  return run ? run->Config() : nullptr;
                };
                *held += ExoplanetSceneHooks::Create.Install([scene](ExoplanetEvent& e) { scene->Create(e); });
                *held += ExoplanetSceneHooks::Destroy.Install([scene] { scene->DestroyAll(); });
                *held += gameui::IconsHooks::EventButtonVisible.Install(EventModeId::Exoplanet, [] {
                  ExoplanetEvent* e = ExoplanetEvent::Instance();
                  return e && e->events().IsButtonVisible();
                });
                *changed = event->events().StateChanged.Connect(
                    [] { gameui::IconsHooks::EventStateChanged.Emit(EventModeId::Exoplanet); });
                if (parts.hud && parts.hud->Icons) {
                  gameui::IconsUI* column = parts.hud->Icons.get();
                  if (EventButtonUI* b = BuildEventButton(column->transform(), EventModeId::Exoplanet))
                    column->SetButton(gameui::IconsUI::SlotOf(EventModeId::Exoplanet), b->gameObject());
                }
              },
          .teardown =
              [held, changed, scene] {
                changed->Disconnect();
                scene->DestroyAll();
                held->Clear();
              }};
}

}  // namespace
}  // namespace orv::events
