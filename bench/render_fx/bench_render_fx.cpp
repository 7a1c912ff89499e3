// Per-frame costs of the effects: particle simulation, line and trail ribbons, icon rasterising
// and clip resampling.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_factory.h"
#include "engine/render/trail_renderer.h"

namespace orv {
namespace {

// A frame of a busy system: 2,000 live particles with gravity, orbital motion and noise.
void BM_ParticleFrame(benchmark::State& state) {
  ParticleSimulation ps;
  ps.useAutoRandomSeed = false;
  ps.main.maxParticles = static_cast<int>(state.range(0));
  ps.main.startLifetime = 1000.f;
  ps.main.gravityModifier = 0.2f;
  ps.velocityOverLifetime.enabled = true;
  ps.velocityOverLifetime.orbitalZ = 1.4f;
  ps.velocityOverLifetime.radial = -0.5f;
  ps.noise.enabled = state.range(1) != 0;
  ps.colorOverLifetime.enabled = true;
  ps.colorOverLifetime.color = Gradient::TwoColors(Color::white(), Color::clear());
  ps.emission.rateOverTime = 0.f;
  ps.Emit(ps.main.maxParticles);
  for (auto _ : state) {
    ps.Advance(1.f / 60.f);
    float sum = 0.f;
    for (const Particle& p : ps.Particles()) sum += ps.CurrentColor(p).a + ps.CurrentSize(p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleFrame)->Args({2000, 0})->Args({2000, 1});

void BM_LineGeometry(benchmark::State& state) {
  std::vector<Vec3> pts;
  for (int i = 0; i < state.range(0); ++i)
    pts.push_back({static_cast<float>(i) * 0.1f, static_cast<float>((i * 7) % 5) * 0.1f, 0.f});
  LineStyle style;
  style.numCornerVertices = 2;
  style.numCapVertices = 4;
  style.SetWidth(1.f, 0.f);
  style.SetColors(Color::white(), Color::clear());
  LineGeometry g;
  for (auto _ : state) {
    BuildLineGeometry(pts, style, g);
    benchmark::DoNotOptimize(g.vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LineGeometry)->Arg(40)->Arg(1000);

void BM_TrailFollow(benchmark::State& state) {
  TrailPath trail;
  trail.time = 0.34f;
  trail.minVertexDistance = 0.05f;
  LineGeometry g;
  float t = 0.f;
  for (auto _ : state) {
    t += 1.f / 60.f;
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
  const AudioClip clip = synth::Noise("n", 0.5f, 0.5f, 2000.f, 3, {}, 22050);
  for (auto _ : state) benchmark::DoNotOptimize(synth::Resample(clip, 1.07f, 44100).data());
}
BENCHMARK(BM_Resample);

}  // namespace
}  // namespace orv
