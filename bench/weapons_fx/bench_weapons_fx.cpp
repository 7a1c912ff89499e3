// The weapons' effects in a busy frame: the engine's own CPU (effect updates, particle
// simulation and the camera pass recorded into a DrawRecorder, no GL), plus the bolt geometry.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv {
namespace {

using weapons::BeamFx;
using weapons::BoltPath;
using weapons::ImpactFx;
using weapons::PolyBeamFx;
using weapons::RuntimeFx;

Vec3 RandomPoint(float r) {
  const auto p = EngineRandom::InsideUnitCircle();
  return {p.x * r, p.y * r, 0};
}

// Every kind of the game firing at once around a planet in view: 20 straight beams (laser,
// lance, scatter pellets), 10 bolts of 6 nodes with their wraps (chain arcs, tree branches), and
// per frame 3 new beam shots, 1 new bolt and 1 burst of 12 sparks, each beam shot with its
// flashes and dust. About 900 impact particles are alive at the steady state.
void BM_BusyEffectsFrame(benchmark::State& state) {
  Engine::Reset();
  RuntimeFx::ResetToDefaults();
  EngineRandom::InitState(3);
  Input::SetScreenSize(720, 1280);
  GameObject* cam_go = GameObject::Create("Camera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = 8;
  GameObject* ship = GameObject::Create("Ship");
  std::vector<std::unique_ptr<BeamFx>> beams;
  std::vector<std::unique_ptr<PolyBeamFx>> bolts;
  for (int i = 0; i < 20; ++i)
    beams.push_back(std::make_unique<BeamFx>(ship->transform(), "Beam", Color{0.6f, 0.95f, 1, 1}, 0.06f, 0.12f));
  for (int i = 0; i < 10; ++i)
    bolts.push_back(std::make_unique<PolyBeamFx>(ship->transform(), "Bolt", Color{0.55f, 0.6f, 1, 1}, 0.05f, 0.3f, 0,
                                                 true, true));
  FixedStepDriver driver(1.0 / 60.0);
  std::size_t next_beam = 0, next_bolt = 0;
  Vec3 nodes[6];
  DrawRecorder rec;
  auto frame = [&] {
    for (int s = 0; s < 3; ++s) beams[next_beam++ % beams.size()]->Show(RandomPoint(1), RandomPoint(6));
    for (int n = 0; n < 6; ++n) nodes[n] = RandomPoint(6);
    bolts[next_bolt++ % bolts.size()]->Show(nodes);
    ImpactFx::Burst(RandomPoint(6), {1, 0.85f, 0.3f, 1}, 1, 12);
    for (auto& b : beams) b->Tick(1.0f / 60);
    for (auto& b : bolts) b->Tick(1.0f / 60);
    driver.RunFrames(1);  // the spark systems simulate in LateUpdate
    rec.RecordCamera(*cam);
  };
  for (int i = 0; i < 120; ++i) frame();  // the steady state
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(rec.Vertices().data());
  }
  state.counters["particles"] = ImpactFx::FlashSystem()->ParticleCount() + ImpactFx::DustSystem()->ParticleCount();
  state.counters["draw_calls"] = rec.DrawCalls();
  state.counters["vertices"] = rec.VertexCount();
  beams.clear();
  bolts.clear();
  Engine::Reset();
  RuntimeFx::ResetToDefaults();
}
BENCHMARK(BM_BusyEffectsFrame)->Unit(benchmark::kMillisecond);

void BM_BoltPath(benchmark::State& state) {
  std::vector<Vec3> base;
  for (int i = 0; i < state.range(0); ++i) base.push_back({static_cast<float>(i), static_cast<float>(i % 3), 0});
  std::vector<Vec3> out;
  std::int32_t seed = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BoltPath::Build(base, out, 0.14f, 3, seed++));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_BoltPath)->Arg(6)->Arg(32);

}  // namespace
}  // namespace orv
