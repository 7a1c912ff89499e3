// Per-frame costs of the effects: particle simulation, line and trail ribbons, icon rasterising
// and clip resampling.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_factory.h"
#include "engine/render/trail_renderer.h"

namespace orv {
namespace {

// A frame of a busy system: 2,000 live particles with gravity, orbital motion and noise.
void BM_ParticleFrame(benchmark::State& state) {
  ParticleSimulation ps;
  // With automatic seeding off, repeated runs can simulate the same particles and their timings
  // stay comparable.
  ps.useAutoRandomSeed = false;
  ps.main.maxParticles = static_cast<int>(state.range(0));
  // At 1/60 s a step, 1000 s is about 60,000 iterations before the burst expires, so the live
  // count holds steady while the loop is timed.
  ps.main.startLifetime = 1000.f;
  ps.main.gravityModifier = 0.2f;
  ps.velocityOverLifetime.enabled = true;
  ps.velocityOverLifetime.orbitalZ = 1.4f;
  ps.velocityOverLifetime.radial = -0.5f;
  // The two registrations differ only in this flag, so the gap between their times is the cost of
  // noise.
  ps.noise.enabled = state.range(1) != 0;
  ps.colorOverLifetime.enabled = true;
  ps.colorOverLifetime.color = Gradient::TwoColors(Color::white(), Color::clear());
  ps.emission.rateOverTime = 0.f;
  // The whole population comes from this one burst: the emission rate is zero, so nothing is added
  // later. maxParticles has to be set first, as it is also the count emitted.
  ps.Emit(ps.main.maxParticles);
  for (auto _ : state) {
    ps.Advance(1.f / 60.f);
    float sum = 0.f;
    // Colour and size over life are worked out per particle on request, so the loop asks for both
    // as a draw would; the sum keeps the calls from being optimised away.
    for (const Particle& p : ps.Particles()) sum += ps.CurrentColor(p).a + ps.CurrentSize(p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleFrame)->Args({2000, 0})->Args({2000, 1});

// Arg 1 (points), Arg 2: 0 a tapering, fading line; 1 a weapon's glow line (one width, one
// colour), read once per build instead of per point.
void BM_LineGeometry(benchmark::State& state) {
  std::vector<Vec3> pts;
  // The heights cycle through 0, 0.2, 0.4, 0.1 and 0.3, so the line bends at four of every five
  // points and the corner vertices get real work.
  for (int i = 0; i < state.range(0); ++i)
    pts.push_back({static_cast<float>(i) * 0.1f, static_cast<float>((i * 7) % 5) * 0.1f, 0.f});
  LineStyle style;
  style.numCornerVertices = 2;
  style.numCapVertices = 4;
  if (state.range(1) == 0) {
    style.SetWidth(1.f, 0.f);
    style.SetColors(Color::white(), Color::clear());
  } else {
    style.widthCurve = AnimationCurve::Constant(0.f, 1.f, 1.f);
    style.SetColors(Color::cyan(), Color::cyan());
  }
  // Declared outside the loop so that every build writes into the same object and can reuse its
  // storage.
  LineGeometry g;
  for (auto _ : state) {
    BuildLineGeometry(pts, style, g);
    benchmark::DoNotOptimize(g.vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LineGeometry)->Args({40, 0})->Args({1000, 0})->Args({40, 1});

// A camera pass over 20 spark systems of 30 particles each that shrink and fade over their life
// (the weapons' impact sparks): bounds and quads, recorded into a DrawRecorder.
void BM_SparkSystemsPass(benchmark::State& state) {
  Input::SetScreenSize(720, 1280);
  GameObject* cam_go = GameObject::Create("Camera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* camera = cam_go->AddComponent<Camera>();
  camera->orthographicSize = 40;
  for (int s = 0; s < 20; ++s) {
    GameObject* go = GameObject::Create("Sparks");
    // Five columns by four rows, 6 units apart and centred on the camera: system 0 sits at (-12,
    // -9), system 19 at (12, 9).
    go->transform()->setPosition({static_cast<float>(s % 5) * 6 - 12, static_cast<float>(s / 5) * 6 - 9, 0});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->useAutoRandomSeed = false;
    ps->main.playOnAwake = false;
    ps->main.startLifetime = 1000.f;
    ps->main.startRotation = MinMaxCurve(0.f, 90.f);
    ps->emission.rateOverTime = 0.f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::TwoColors(Color::white(), Color::clear());
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = MinMaxCurve(1.f, AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f));
    ps->Emit(30);
  }
  DrawRecorder recorder;
  for (auto _ : state) {
    // The tick moves the particles on between passes but is left out of the timing, so only the
    // recording is measured.
    state.PauseTiming();
    Engine::Tick(1.0 / 60);
    state.ResumeTiming();
    recorder.RecordCamera(*camera);
    benchmark::DoNotOptimize(recorder.Vertices().data());
  }
  // The objects live in the engine, not in this function; without the reset they would carry over
  // into later benchmarks.
  Engine::Reset();
}
BENCHMARK(BM_SparkSystemsPass)->Unit(benchmark::kMicrosecond);

void BM_TrailFollow(benchmark::State& state) {
  TrailPath trail;
  trail.time = 0.34f;
  trail.minVertexDistance = 0.05f;
  LineGeometry g;
  float t = 0.f;
  for (auto _ : state) {
    t += 1.f / 60.f;
    // At 3 units a second each frame moves 0.05, right at minVertexDistance, and 0.34 s of path
    // spans about 1.02 units.
    trail.Follow({t * 3.f, 0.f, 0.f}, t);
    trail.Build(g);
    benchmark::DoNotOptimize(g.vertices.data());
  }
}
BENCHMARK(BM_TrailFollow);

void BM_IconRaster(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SpriteFactory::RenderIcon(IconKind::Gear, 128).pixels.data());
}
BENCHMARK(BM_IconRaster);

void BM_Resample(benchmark::State& state) {
  // Made once, outside the loop, so synthesis isn't timed.
  const AudioClip clip = synth::Noise("n", 0.5f, 0.5f, 2000.f, 3, {}, 22050);
  for (auto _ : state) benchmark::DoNotOptimize(synth::Resample(clip, 1.07f, 44100).data());
}
BENCHMARK(BM_Resample);

}  // namespace
}  // namespace orv
