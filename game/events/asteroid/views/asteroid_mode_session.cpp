/*
 * Connects the asteroid event to the run's event-mode switch. Install registers handlers under the
 * asteroid mode that report whether the event exists and that create, close and destroy its scene.
 * The handlers share the scene view, the HUD and the HUD's parent through function-local statics.
 * Enter and Leave work the other way round and ask the run's driver to change mode.
 */
#include "game/events/asteroid/views/asteroid_mode_session.h"

#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/views/asteroid_hud_ui.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/event_mode_hooks.h"

namespace orv::events {
namespace {

using H = EventModeHooks;
constexpr const char* kOwner = "AsteroidModeSession";

Ref<AsteroidSceneView>& Scene() {
  static Ref<AsteroidSceneView> scene;
  return scene;
}

Ref<GameObject>& HudRoot() {
  static Ref<GameObject> root;
  return root;
}

Ref<AsteroidHudUI>& Hud() {
  static Ref<AsteroidHudUI> hud;
  return hud;
}

AsteroidEvent* TheEvent() { return AsteroidSceneHooks::Event ? AsteroidSceneHooks::Event() : nullptr; }

void Create() {
  AsteroidEvent* event = TheEvent();
  Camera* cam = Camera::Main();
  if (!event) {
    log::Error(kOwner, "No asteroid event to build the session for.");
    return;
  }
  // A live scene is kept, so a repeated create call does not start a second session.
  if (Scene()) return;
  auto* view = GameObject::Create("AsteroidEvent")->AddComponent<AsteroidSceneView>();
  view->Init(*event, cam, AsteroidModeSession::SettingsFromRun());
  // Without an installed HUD root the HUD hangs under the scene view's own object.
  GameObject* hud_parent = HudRoot() ? HudRoot().get() : view->gameObject();
  auto* hud = GameObject::Create("AsteroidHudUI", hud_parent->transform())->AddComponent<AsteroidHudUI>();
  hud->Build(*event, view->Session());
  Hud() = hud;
  Scene() = view;
}

// The snapshot is taken while the session still exists and before the event is told the player has
// left. The scene objects stay until DestroyScene.
void Close(bool) {
  if (AsteroidSceneView* v = Scene().get())
    if (AsteroidSession* s = v->Session()) s->Snapshot();
  if (AsteroidEvent* event = TheEvent()) event->Leave();
}

// The HUD goes first because it was built on the session the view owns. Resetting both references
// lets the next Create build afresh.
void DestroyScene() {
  if (AsteroidHudUI* hud = Hud().get()) {
    hud->gameObject()->SetActive(false);
    Destroy(hud->gameObject());
  }
  Hud().reset();
  if (AsteroidSceneView* v = Scene().get()) {
    // Released now, so the driver's rebuild in the same frame draws alone.
    v->gameObject()->SetActive(false);
    Destroy(v->gameObject());
  }
  Scene().reset();
}

}  // namespace

AsteroidSceneView::Settings AsteroidModeSession::SettingsFromRun() {
  AsteroidSceneView::Settings s;
  const run::PlanetMiningSetup* driver = run::PlanetMiningSetup::Instance;
  const run::MiningGameConfig* cfg = driver ? driver->Config() : nullptr;
  // With no driver or no config the default settings are returned, so a scene can still be built.
  if (!cfg) return s;
  s.ship = cfg->Ship.Template;
  s.planet = cfg->Planet;
  s.fx = cfg->Fx;
  s.camera = AsteroidSceneView::CameraFrom(cfg->Camera);
  s.backdrop = AsteroidSceneView::BackdropFrom(cfg->Camera);
  return s;
}

HookHandles AsteroidModeSession::Install(GameObject* hud_root) {
  HookHandles held;
  HudRoot() = hud_root;
  held += H::HasConfig.Install(EventModeId::Asteroid, [] { return TheEvent() != nullptr; });
  held += H::CreateSession.Install(EventModeId::Asteroid, [] { Create(); });
  held += H::CloseSession.Install(EventModeId::Asteroid, [](bool time_up) { Close(time_up); });
  held += H::DestroySession.Install(EventModeId::Asteroid, [] { DestroyScene(); });
  return held;
}

AsteroidSceneView* AsteroidModeSession::Active() { return Scene().get(); }

// True only when both the event and the run's switch accept. The driver is checked before
// TryEnter, so a missing driver cannot leave the event entered.
bool AsteroidModeSession::Enter() {
  AsteroidEvent* event = TheEvent();
  run::PlanetMiningSetup* driver = run::PlanetMiningSetup::Instance;
  if (!event || !driver) return false;
  if (!event->TryEnter()) return false;
  if (driver->EnterEventMode(EventModeId::Asteroid)) return true;
  // The switch refused (a planet completion runs): the event system is told the player is out.
  event->Leave();
  return false;
}

void AsteroidModeSession::Leave(bool time_up) {
  if (run::PlanetMiningSetup* driver = run::PlanetMiningSetup::Instance) driver->ExitEventMode(EventModeId::Asteroid, time_up);
}

}  // namespace orv::events
