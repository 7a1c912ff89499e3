// Object lifetimes at game scale: toggling a large popup while unrelated routines run, pooled
// objects taken and returned, destroying a few objects of a big world, tearing a scene down.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/pool.h"
#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/platform/log.h"

namespace orv {
namespace {

Routine Forever() {
  for (;;) co_await WaitSeconds{1000.0f};
}

Signal<>& Refresh() {
  static Signal<> s;
  return s;
}

// Every tenth widget listens to a shared signal while enabled, as views of a model do.
class Widget : public Component {
 public:
  explicit Widget(bool listens) : listens_(listens) {}
  void OnEnable() override {
    ++enables;
    if (listens_) Listen(Refresh(), [this] { ++refreshes; });
  }
  void OnDisable() override { ++disables; }
  int enables = 0, disables = 0, refreshes = 0;

 private:
  bool listens_;
};

// A popup of 60 rows with 10 components each, shown and hidden once per iteration, while
// `range(0)` routines of other objects wait.
void BM_PopupToggle(benchmark::State& state) {
  Engine::Reset();
  log::SetSink([](log::Level, const std::string&) {});
  for (int i = 0; i < state.range(0); ++i) {
    auto* host = GameObject::Create("busy")->AddComponent<Component>();
    host->StartRoutine(Forever());
  }
  GameObject* popup = GameObject::Create("popup");
  for (int row = 0; row < 60; ++row) {
    GameObject* r = GameObject::Create("row", popup->transform());
    for (int k = 0; k < 10; ++k) r->AddComponent<Widget>(k == 0);
  }
  Engine::Tick(1.0 / 60);
  for (auto _ : state) {
    popup->SetActive(false);
    popup->SetActive(true);
  }
  state.SetItemsProcessed(state.iterations() * 600);
  Engine::Reset();
  log::SetSink(nullptr);
}
BENCHMARK(BM_PopupToggle)->Arg(0)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

// One spawn and one despawn with `range(0)` objects already in the pool (half of them out).
void BM_PoolTakeReturn(benchmark::State& state) {
  Engine::Reset();
  log::SetSink([](log::Level, const std::string&) {});
  {
    GameObject* storage = GameObject::Create("storage");
    anim::ObjectPool pool(
        [] {
          GameObject* go = GameObject::Create("text");
          GameObject::Create("shadow", go->transform());
          return go;
        },
        storage->transform());
    const int n = static_cast<int>(state.range(0));
    pool.Prewarm(n);
    std::vector<GameObject*> out;
    for (int i = 0; i < n / 2; ++i) out.push_back(pool.Spawn());
    for (auto _ : state) {
      GameObject* go = pool.Spawn();
      pool.Despawn(go);
    }
    for (GameObject* go : out) pool.Despawn(go);
  }
  anim::Tweens::Clear();
  Engine::Reset();
  log::SetSink(nullptr);
}
BENCHMARK(BM_PoolTakeReturn)->Arg(1000)->Unit(benchmark::kMicrosecond);

class Payload : public Component {};

// Builds `n` objects with a component each: as scene roots, or as children of one parent.
std::vector<GameObject*> BuildWorld(int n, bool under_one_parent) {
  std::vector<GameObject*> all;
  all.reserve(n);
  GameObject* parent = under_one_parent ? GameObject::Create("parent") : nullptr;
  for (int i = 0; i < n; ++i) {
    GameObject* go = GameObject::Create("o", parent ? parent->transform() : nullptr);
    go->AddComponent<Payload>();
    all.push_back(go);
  }
  return all;
}

// One frame in which range(1) of 10,000 objects are destroyed (range(0): 0 scene roots, 1 children
// of one parent). With 0 destroys it is the frame alone, to subtract.
void BM_Destroy100Of10000(benchmark::State& state) {
  Engine::Reset();
  const bool siblings = state.range(0) != 0;
  const int destroys = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    Engine::Reset();
    std::vector<GameObject*> all = BuildWorld(10000, siblings);
    Engine::Tick(1.0 / 60);
    for (int i = 0; i < destroys; ++i) Destroy(all[static_cast<size_t>(i) * 97 + 13]);
    state.ResumeTiming();
    Engine::Tick(1.0 / 60);
  }
  Engine::Reset();
}
BENCHMARK(BM_Destroy100Of10000)
    ->Args({0, 0})
    ->Args({0, 100})
    ->Args({1, 0})
    ->Args({1, 100})
    ->Unit(benchmark::kMicrosecond);

// Unloading a scene of `range(0)` objects (single load of an empty scene).
void BM_SceneTeardown(benchmark::State& state) {
  Engine::Reset();
  const int n = static_cast<int>(state.range(0));
  SceneManager::Register("Big", [n](Scene&) { BuildWorld(n, false); });
  SceneManager::Register("Empty", [](Scene&) {});
  for (auto _ : state) {
    state.PauseTiming();
    SceneManager::LoadScene("Big");
    state.ResumeTiming();
    SceneManager::LoadScene("Empty");
  }
  state.SetItemsProcessed(state.iterations() * n);
  Engine::Reset();
}
BENCHMARK(BM_SceneTeardown)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
