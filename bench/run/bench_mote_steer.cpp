// The loot pull of a full loot emitter (the dense rock's frames keep thousands of break particles
// in flight): the grouped pass against the one-by-one pass it must match bit for bit. Ages are
// spread over the lifetimes, so some wait out their delay, most fly and a few arrive.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/render/particles.h"
#include "game/run/fx/block_break_fx.h"

namespace {

using orv::Particle;

std::vector<Particle> LootCloud(const orv::run::MoteSteer& s) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<Particle> live(orv::run::BlockBreakFx::kMaxLootParticles);
  for (Particle& q : live) {
    const float r = 0.3f + 8 * unit(rng), a = 6.2831853f * unit(rng);
    q.position = {s.Target.x + r * std::cos(a), s.Target.y + r * std::sin(a), 0};
    q.velocity = {unit(rng) - 0.5f, unit(rng) - 0.5f, 0};
    q.startLifetime = 0.45f + 0.3f * unit(rng);
    q.remainingLifetime = q.startLifetime * unit(rng);
    q.randomSeed = static_cast<std::uint32_t>(rng());
  }
  return live;
}

orv::run::MoteSteer LootSteer() {
  orv::run::MoteSteer s;
  s.Target = {3, -1, 0};
  s.ArriveRadius = orv::run::BlockBreakFx::kCollectArriveRadius;
  s.Dt = 1.0f / 60;
  return s;
}

template <int (*Pass)(std::span<Particle>, const orv::run::MoteSteer&)>
void BM_SteerLoot(benchmark::State& state) {
  const orv::run::MoteSteer s = LootSteer();
  const std::vector<Particle> cloud = LootCloud(s);
  std::vector<Particle> live = cloud;
  for (auto _ : state) {
    state.PauseTiming();
    live = cloud;
    state.ResumeTiming();
    benchmark::DoNotOptimize(Pass(live, s));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cloud.size()));
}
BENCHMARK(BM_SteerLoot<orv::run::SteerMotes>)->Name("BM_SteerLoot/grouped")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteerLoot<orv::run::SteerMotesOneByOne>)->Name("BM_SteerLoot/one_by_one")->Unit(benchmark::kMicrosecond);

}  // namespace
