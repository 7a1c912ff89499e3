// Review scenarios of the gates run: mid-level through a multiply gate among rocks, the boss
// fight, the level result, and a level the autopilot plays to its end.
#include <algorithm>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/events/gates/scene/gates_autopilot.h"
#include "game/events/gates/scene/gates_level_result_popup.h"
#include "game/events/gates/scene/gates_run_scene.h"

namespace orv::gates {
namespace {

namespace kit = ui::kit;

enum class Stage { Intro, MultiplyGate, Boss, Result, Autoplay };

// The boss wholly below the overlay's top bar.
bool BossInView(const GatesSession& s) {
  const GatesRock* b = s.World()->Boss;
  return b && b->Pos.y + b->WorldRadius() < s.Field().Height() - 2.5f;
}

// A pair of gates entering at the top of the field, as the world's own rows do.
void AddRow(GatesWorld& w, const GatesSession& s, GatesGateDef left, GatesGateDef right) {
  const GatesConfig& c = s.Config();
  const float half = (s.Field().Width() / 2 - c.GateGap / 2) / 2;
  int side = -1;
  for (const GatesGateDef& d : {left, right}) {
    auto g = std::make_unique<GatesGate>();
    g->Id = 9000 + side;
    g->Row = 9000;
    g->Pos = g->PrevPos = {side * (s.Field().Width() / 2 - half), w.SpawnY() + c.GateHeight / 2};
    g->HalfWidth = half;
    g->HalfHeight = c.GateHeight / 2;
    g->Op = d.Op;
    g->Value = d.Value;
    w.Gates.push_back(std::move(g));
    w.GateSpawned.Emit(w.Gates.back().get());
    side = 1;
  }
}

GatesLevelResultPopup* OpenResult(const GatesRunOutcome& outcome, int gems) {
  ui::Canvas* layer = kit::MakeCanvas(kit::CanvasPreset::Popup, "Popups");
  GameObject* go = Instantiate(GatesLevelResultPopup::MakeTemplate(), layer->transform());
  auto* popup = go->GetComponent<GatesLevelResultPopup>();
  popup->Outcome = outcome;
  popup->Gems = gems;
  popup->Init(nullptr);
  popup->Show();
  return popup;
}

void Open(const char* scene, Stage stage, int level) {
  SceneManager::Register(scene, [stage, level](Scene&) {
    Camera* cam = kit::MakeMainCamera();
    auto* run = GameObject::Create("GatesEvent")->AddComponent<GatesRunScene>();
    run->Init(GatesConfig{}, cam);
    auto pilot = std::make_shared<GatesAutopilot>();
    run->DragSource = [pilot, stage](const GatesSession& s) {
      if (!s.World()) return 0.0f;
      // Shown going through a multiply gate: the next row's multiply gate pulls the ship.
      if (stage == Stage::MultiplyGate)
        for (const auto& g : s.World()->Gates)
          if (!g->Passed && g->Op == GatesGateOp::Multiply && g->Pos.y > s.Config().ShipY && g->Pos.y < s.Config().ShipY + 14)
            return std::clamp(g->Pos.x - s.TargetX(), -pilot->MaxDragPerFrame, pilot->MaxDragPerFrame) + 0.001f;
      return pilot->Drag(*s.World(), s.TargetX());
    };
    GatesSession& session = run->Session();
    session.Prepare(level);
    auto ended = std::make_shared<GatesRunOutcome>();
    auto done = std::make_shared<bool>(false);
    session.Begin([ended, done, stage](const GatesRunOutcome& o) {
      *ended = o;
      *done = true;
      // A self-played level ends on its result, as a player's would.
      if (stage == Stage::Autoplay) {
        GatesRunOutcome shown = o;
        shown.GateGems = o.Won() ? 12 : 3;
        OpenResult(shown, o.Won() ? 5 : 0);
      }
    });
    if (stage == Stage::Autoplay) return;
    if (stage == Stage::Intro) {
      // Paid for and waiting for the player's first drag.
      run->DragSource = nullptr;
      return;
    }
    // Played ahead to the moment the scenario shows.
    if (stage == Stage::Boss) {
      // A strong army against a boss that holds out long enough to be seen fighting.
      session.World()->GainDrones(40, {0, session.Config().ShipY});
      session.World()->BossSpawned.Connect([](GatesRock* b) {
        b->MaxHp *= 8;
        b->Hp = b->MaxHp;
      });
    }
    bool multiplied = false;
    session.World()->GateTaken.Connect([&multiplied](GatesGate* g, int) {
      if (g->Op == GatesGateOp::Multiply) multiplied = true;
    });
    const float dt = 1.0f / 60;
    int after = -1;
    for (int frame = 0; frame < 60 * 60 && !*done; ++frame) {
      // The early levels make only add gates: this one meets a multiply row a few seconds in.
      if (stage == Stage::MultiplyGate && frame == 150) AddRow(*session.World(), session, GatesGateDef::Mul(3), GatesGateDef::Div(2));
      GatesFrameInput in{.dt = dt, .unscaled_dt = dt, .drag = run->DragSource(session), .held = true};
      run->Step(in);
      // Stopped so that the scenario's own frames carry the army through the multiply gate.
      bool near = false;
      for (const auto& g : session.World()->Gates)
        if (g->Op == GatesGateOp::Multiply && !g->Passed && g->Pos.y - session.Config().ShipY < session.LevelDef()->ScrollSpeed * 1.1f)
          near = true;
      const bool there = stage == Stage::MultiplyGate ? near || multiplied
                         : stage == Stage::Boss       ? BossInView(session)
                                                      : false;
      if (there && after < 0) after = 1;
      if (after >= 0 && --after <= 0) break;
    }
    if (stage == Stage::Result) {
      GatesRunOutcome shown = *ended;
      shown.GateGems = 12;
      OpenResult(shown, 5);
      run->DragSource = nullptr;
    }
  });
  SceneManager::LoadScene(scene);
}

}  // namespace

ORV_SCENARIO(GatesIntro, "gates-intro", "a gates run paid for and waiting for its first drag, the start hint under the army") {
  Open("Scenario.GatesIntro", Stage::Intro, 3);
}

ORV_SCENARIO(GatesRun, "gates-run", "a gates run mid-level: the army just through a multiply gate, rocks ahead") {
  Open("Scenario.GatesRun", Stage::MultiplyGate, 6);
}

ORV_SCENARIO(GatesBoss, "gates-boss", "the gates boss fight: the army firing into the boss, its health bar in the overlay") {
  Open("Scenario.GatesBoss", Stage::Boss, 5);
}

ORV_SCENARIO(GatesResult, "gates-result", "the gates level result popup after a level played to its end") {
  Open("Scenario.GatesResult", Stage::Result, 1);
}

ORV_SCENARIO(GatesAutoplay, "gates-autoplay", "a gates level played from its start to its result by the autopilot") {
  Open("Scenario.GatesAutoplay", Stage::Autoplay, 1);
}

}  // namespace orv::gates
