/*
 * Builds and tears down the asteroid scene and its HUD as steps handed to a shared
 * EventModeSession. Install stores the HUD's parent and registers the steps, Enter and Leave go
 * through that session, and the steps find the scene, HUD and parent through function-local
 * statics. There is one scene at a time, and the statics must be reset with it, because Create and
 * Active judge by them whether it exists.
 */
#include "game/events/asteroid/scene/asteroid_mode_session.h"

#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/scene/asteroid_hud_ui.h"
#include "game/events/framework/event_mode_session.h"
#include "game/run/views/planet_mining_setup.h"

namespace orv::events {
namespace {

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

// Null both when the hook is not installed and when it returns no event, so callers need a single
// test.
AsteroidEvent* TheEvent() { return AsteroidSceneHooks::Event ? AsteroidSceneHooks::Event() : nullptr; }

// The scene and its HUD: false without the event (the session stays off).
bool Create() {
  AsteroidEvent* event = TheEvent();
  Camera* cam = Camera::Main();
  if (!event) {
    log::Error(kOwner, "No asteroid event to build the session for.");
    return false;
  }
  // A repeated call keeps the existing scene and does not build a second one.
  if (Scene()) return true;
  auto* view = GameObject::Create("AsteroidEvent")->AddComponent<AsteroidSceneView>();
  view->Init(*event, cam, AsteroidModeSession::SettingsFromRun());
  GameObject* hud_parent = HudRoot() ? HudRoot().get() : view->gameObject();
  auto* hud = GameObject::Create("AsteroidHudUI", hud_parent->transform())->AddComponent<AsteroidHudUI>();
  // The HUD takes the view's session, so the view has to be initialised first.
  hud->Build(*event, view->Session());
  Hud() = hud;
  Scene() = view;
  return true;
}

// The snapshot is taken while the scene and its session still exist, and before the event leaves.
// The flag is ignored: both ways of leaving do the same here.
void Close(bool) {
  if (AsteroidSceneView* v = Scene().get())
    if (AsteroidSession* s = v->Session()) s->Snapshot();
  if (AsteroidEvent* event = TheEvent()) event->Leave();
}

// The HUD is destroyed by itself because it may hang under HudRoot, outside the view's object.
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

EventModeSession& Session() {
  static EventModeSession session(EventModeId::Asteroid, {.has_event = [] { return TheEvent() != nullptr; },
                                                          .create = Create,
                                                          .close = Close,
                                                          .destroy = DestroyScene,
                                                          .name = "the Asteroid Field Event"});
  return session;
}

}  // namespace

// Without a run driver or its configuration the default Settings come back unchanged.
AsteroidSceneView::Settings AsteroidModeSession::SettingsFromRun() {
  AsteroidSceneView::Settings s;
  const run::PlanetMiningSetup* driver = run::PlanetMiningSetup::Instance;
  const run::MiningGameConfig* cfg = driver ? driver->Config() : nullptr;
  if (!cfg) return s;
  s.ship = cfg->Ship.Template;
  s.planet = cfg->Planet;
  s.fx = cfg->Fx;
  s.camera = AsteroidSceneView::CameraFrom(cfg->Camera);
  s.backdrop = AsteroidSceneView::BackdropFrom(cfg->Camera);
  return s;
}

// The root is read only when Create runs, so it must be installed before entering; null clears an
// earlier one.
HookHandles AsteroidModeSession::Install(GameObject* hud_root) {
  HudRoot() = hud_root;
  return Session().Install();
}

AsteroidSceneView* AsteroidModeSession::Active() { return Scene().get(); }

bool AsteroidModeSession::Enter() {
  AsteroidEvent* event = TheEvent();
  if (!event) return false;
  // Entry and its counterpart go in together, so the switch holds a way to leave the event again.
  return Session().Enter([event] { return event->TryEnter(); }, [event] { event->Leave(); });
}

void AsteroidModeSession::Leave(bool time_up) { Session().ExitScene(time_up); }

}  // namespace orv::events
