// Hot paths of the engine core: signal dispatch (a broken block reaches about ten listeners),
// the per-frame component walk, routine resumption, Ref resolution and world matrices.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/core.h"

namespace orv {
namespace {

// Each handler adds 3 to the sum, so at Arg(10) one Emit raises it by 30.
void BM_SignalEmit(benchmark::State& state) {
  Signal<int, int> s;
  long sum = 0;
  for (int i = 0; i < state.range(0); ++i) s.Connect([&sum](int a, int b) { sum += a + b; });
  for (auto _ : state) {
    s.Emit(1, 2);
    benchmark::DoNotOptimize(sum);
  }
  // Items are handler calls, not emits: 10 per iteration at Arg(10). The per-item rate can
  // therefore be compared across the three sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SignalEmit)->Arg(1)->Arg(10)->Arg(100);

// The same with every handler bound to a live owner object (each call checks the owner first).
void BM_SignalEmitOwned(benchmark::State& state) {
  Engine::Reset();
  Signal<int, int> s;
  long sum = 0;
  for (int i = 0; i < state.range(0); ++i) {
    // Each listener gets its own object, so an emit checks as many different owners as there are
    // handlers.
    auto* owner = GameObject::Create("listener")->AddComponent<Component>();
    owner->Listen(s, [&sum](int a, int b) { sum += a + b; });
  }
  for (auto _ : state) {
    s.Emit(1, 2);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The signal is a local and outlives this reset, so the owners are still bound to a live signal
  // when the engine is cleared.
  Engine::Reset();
}
BENCHMARK(BM_SignalEmitOwned)->Arg(1)->Arg(10)->Arg(100);

// The smallest useful update: one virtual call and one transform write per object per frame.
class Spinner : public Component {
 public:
  void Update() override { transform()->Rotate(1.0f); }
};

void BM_FrameWithComponents(benchmark::State& state) {
  Engine::Reset();
  for (int i = 0; i < state.range(0); ++i) GameObject::Create("o")->AddComponent<Spinner>();
  // One untimed frame first, so that work done only on a new component's first frame stays out of
  // the result.
  Engine::Tick(1.0 / 60);
  for (auto _ : state) Engine::Tick(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Engine::Reset();
}
BENCHMARK(BM_FrameWithComponents)->Arg(100)->Arg(1000)->Arg(10000);

// Never finishes, so the number of waiting routines stays constant. It waits before it counts, so
// n rises only on a resumption. The pointer must stay valid as long as the routine can be resumed.
Routine EveryFrame(long* n) {
  for (;;) {
    co_await NextFrame{};
    ++*n;
  }
}

void BM_FrameWithRoutines(benchmark::State& state) {
  Engine::Reset();
  long n = 0;
  auto* c = GameObject::Create("host")->AddComponent<Component>();
  for (int i = 0; i < state.range(0); ++i) c->StartRoutine(EveryFrame(&n));
  for (auto _ : state) Engine::Tick(1.0 / 60);
  benchmark::DoNotOptimize(n);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Engine::Reset();
}
BENCHMARK(BM_FrameWithRoutines)->Arg(100)->Arg(1000);

// Nothing is destroyed during the loop, so this times only references to live objects, and alive
// ends at 1000 each pass.
void BM_RefResolve(benchmark::State& state) {
  Engine::Reset();
  std::vector<Ref<GameObject>> refs;
  for (int i = 0; i < 1000; ++i) refs.emplace_back(GameObject::Create("o"));
  for (auto _ : state) {
    int alive = 0;
    for (const auto& r : refs) alive += r ? 1 : 0;
    benchmark::DoNotOptimize(alive);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  Engine::Reset();
}
BENCHMARK(BM_RefResolve);

// A moving parent with many children: the renderer reads every child's world matrix per frame.
void BM_WorldMatricesUnderMovingParent(benchmark::State& state) {
  Engine::Reset();
  GameObject* parent = GameObject::Create("parent");
  std::vector<Transform*> children;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* c = GameObject::Create("c", parent->transform());
    c->transform()->setLocalPosition({static_cast<float>(i), 0, 0});
    children.push_back(c->transform());
  }
  float x = 0;
  for (auto _ : state) {
    // The parent gets a new position every iteration; were it still, matrices kept from the
    // previous pass could be returned unchanged.
    parent->transform()->setPosition({x += 0.01f, 0, 0});
    float acc = 0;
    for (Transform* t : children) acc += t->localToWorldMatrix().m[12];
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Engine::Reset();
}
BENCHMARK(BM_WorldMatricesUnderMovingParent)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace orv
