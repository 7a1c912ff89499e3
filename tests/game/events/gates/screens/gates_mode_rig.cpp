/*
 * Builds a gates event system over a scripted server and a hand-set clock, and installs hooks that
 * create and destroy its run scene. Entering and leaving go through the event system, and the
 * create hook ties the new scene back to it with a session port, a lobby and a HUD veil. The query
 * methods read the scene through references that may be empty, so they also answer when no scene
 * stands.
 */
#include "tests/game/events/gates/screens/gates_mode_rig.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/gates/screens/gates_lobby_ui.h"
#include "game/events/gates/scene/gates_mode_session.h"
#include "game/events/gates/screens/gates_run_hud_veil.h"
#include "game/events/gates/scene/gates_run_scene.h"
#include "game/events/gates/scene/gates_session_port.h"

namespace orv::events {

constexpr std::int64_t kTuesday = 1800316800;  // a window's start

// Members are destroyed in reverse order, so the hook handles go before the event system, and that
// goes before the state, server and schedule it was built from. Keep that order when adding
// fields.
struct GatesModeRig::Parts {
  EventsConfig schedule;
  ScriptedEventServer server{EventModeId::Gates};
  GatesEventState state;
  std::unique_ptr<GatesEventSystem> gates;
  Ref<::orv::gates::GatesRunScene> run;
  Ref<::orv::gates::GatesLobbyUI> lobby;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  HookHandle scene, unscene;
  std::vector<bool> hud_hides;
};

// The lambdas below capture the heap-held Parts by reference, so its address must stay the same
// while the system and hooks live.
GatesModeRig::GatesModeRig() : p_(std::make_unique<Parts>()) {
  Parts& p = *p_;
  std::string error;
  p.schedule = *ParseEventsConfig("{}", &error);
  GatesEventSystem::Sources s;
  s.functions = &p.server.functions();
  s.clock = {[&p] { return p.now; }, [&p] { return p.real; }};
  s.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
  s.planets_completed = [] { return 100; };
  s.ignore_unlock = [] { return false; };
  s.track = [](const std::string&, const std::string&, const std::vector<AnalyticsValue>&) {};
  ::orv::gates::GatesEventConfig config;
  config.Retired = false;
  p.gates = std::make_unique<GatesEventSystem>(p.schedule, config, p.state, std::move(s));
  // The score falls as the rank number grows: rank 3 gets 10 - 3 = 7.
  p.server.SetBucket(p.gates->Window(), {.members = 4, .own_rank = 3, .score = [](std::int32_t r) {
                       return EventScore::FromValue(10.0 - r);
                     }});
  // The scene as the game makes it: the run scene handed to the system as its session, the lobby
  // on its overlay.
  p.scene = GatesSceneHooks::Create.Install([&p](GatesEventSystem& e) {
    auto* s = GameObject::Create("GatesEvent")->AddComponent<::orv::gates::GatesRunScene>();
    s->Init(e.config().Gameplay, Camera::Main());
    p.run = s;
    e.SetSession(::orv::gates::GatesRunPort(p.run, [&e] { e.ReturnToLobby(); }));
    p.lobby = ::orv::gates::GatesLobbyUI::Build(s->Hud()->LobbyRoot(), &e);
    auto* veil = s->gameObject()->AddComponent<::orv::gates::GatesRunHudVeil>();
    veil->scene = p.run;
    // Only records the veil's calls, in order, so a test can compare the whole sequence.
    veil->hide = [&p](bool hidden) { p.hud_hides.push_back(hidden); };
  });
  p.unscene = GatesSceneHooks::Destroy.Install([&p] {
    // The system drops its port before the scene behind it is taken down.
    p.gates->SetSession({});
    if (auto* s = p.run.get()) {
      s->gameObject()->SetActive(false);
      Destroy(s->gameObject());
    }
    // Clearing the reference makes the scene queries answer false or 0 from here on.
    p.run.reset();
  });
}

GatesModeRig::~GatesModeRig() = default;

HookHandles GatesModeRig::Install() { return GatesModeSession::Install(*p_->gates); }

bool GatesModeRig::Join() {
  bool joined = false;
  // The flag is read as soon as Join returns, so the reply has to come within the call; without
  // one this is false.
  p_->gates->Join([&](const BoardReply& r) { joined = r.answer.success; });
  return joined;
}

bool GatesModeRig::TryEnter() { return p_->gates->TryEnter(); }
void GatesModeRig::Leave() { p_->gates->Leave(); }
void GatesModeRig::Tick(float dt) { GatesModeSession::Tick(*p_->gates, dt); }
bool GatesModeRig::Active() const { return GatesModeSession::Active(); }
bool GatesModeRig::SceneExists() const { return p_->run.get() != nullptr && GameObject::Find("GatesEvent") != nullptr; }
bool GatesModeRig::SceneWaiting() const { return p_->run.get() && p_->run->Session().IsWaiting(); }
bool GatesModeRig::ScenePlaying() const { return p_->run.get() && p_->run->Session().IsPlaying(); }
std::int32_t GatesModeRig::SceneLevel() const { return p_->run.get() ? p_->run->Session().Level() : 0; }
std::int32_t GatesModeRig::NextLevel() const { return p_->gates->NextLevel(); }
std::int32_t GatesModeRig::Tokens() const { return p_->gates->Tokens(); }

void GatesModeRig::TapStart() {
  if (auto* l = p_->lobby.get()) l->OnStartClicked();
}

std::string GatesModeRig::RefusalShown() const {
  auto* l = p_->lobby.get();
  // An empty string means a lobby that shows no refusal, so a lobby that is gone gets its own
  // text.
  return l ? l->RefusalShown() : "no lobby";
}

const std::vector<bool>& GatesModeRig::HudHides() const { return p_->hud_hides; }

int GatesModeRig::TryStartRun() { return static_cast<int>(p_->gates->TryStartRun().refusal); }

// With a 90-second run, 89 seconds remain: one too few.
void GatesModeRig::ToJustBeforeTheEnd() { p_->now = p_->gates->Window().EndsAt - p_->gates->RunSeconds() + 1; }

}  // namespace orv::events
