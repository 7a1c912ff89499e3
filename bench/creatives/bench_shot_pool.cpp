// What keeping the creatives' shots in the engine's object pool would cost against the slots they
// live in: 1,500 shots in flight (the busiest creative after minutes of play), each moved every
// frame, a twentieth of them ending and replaced. `Slots` is ProjectilePool's frame without a
// field or gates; `PooledObjects` is the same churn over ObjectPool's game objects, moving each
// one's transform, before anything is drawn.
#include <benchmark/benchmark.h>

#include <vector>

#include "creatives/combat.h"
#include "engine/anim/pool.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace orv::creatives {
namespace {

constexpr int kShots = 1500;
constexpr float kDt = 1.0f / 30;

Vec2 Velocity(int i) { return {static_cast<float>(i % 7) - 3, 12 + static_cast<float>(i % 5)}; }

// Each shot lives 20 frames; the first ones are staggered so a twentieth ends every frame.
float FirstLife(int i) { return kDt * static_cast<float>(1 + i % 20) - kDt / 2; }
constexpr float kLife = 20 * kDt - kDt / 2;

void BM_Shots_Slots(benchmark::State& state) {
  ProjectilePool pool;
  for (int i = 0; i < kShots; ++i)
    pool.Launch({0, 0}, Velocity(i), 1, 0.1f, 0, FirstLife(i), Color::white(), 0.2f, HitAction{});
  int next = 0;
  for (auto _ : state) {
    pool.Tick(kDt, nullptr, nullptr, nullptr);
    while (pool.Live() < kShots)
      pool.Launch({0, 0}, Velocity(next++), 1, 0.1f, 0, kLife, Color::white(), 0.2f, HitAction{});
  }
  state.counters["live"] = pool.Live();
}

void BM_Shots_PooledObjects(benchmark::State& state) {
  log::SetEnabled(false);
  Engine::Reset();
  {
    anim::ObjectPool pool([] { return GameObject::Create("Shot"); });
    pool.Prewarm(kShots);
    struct Shot {
      GameObject* go;
      Vec2 pos, vel;
      float life;
    };
    std::vector<Shot> shots;
    for (int i = 0; i < kShots; ++i) shots.push_back({pool.Spawn(Vec3(0, 0, 0), 0), {0, 0}, Velocity(i), FirstLife(i)});
    int next = 0;
    for (auto _ : state) {
      for (Shot& s : shots) {
        s.life -= kDt;
        if (s.life <= 0) {
          pool.Despawn(s.go);
          s = {pool.Spawn(Vec3(0, 0, 0), 0), {0, 0}, Velocity(next++), kLife};
          continue;
        }
        s.pos += s.vel * kDt;
        s.go->transform()->setPosition({s.pos.x, s.pos.y, 0});
      }
    }
    state.counters["live"] = pool.CountActive();
  }
  Engine::Reset();
}

BENCHMARK(BM_Shots_Slots)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shots_PooledObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::creatives
