#pragma once
// A fresh save, a fresh engine and the effects' clock under the test's control, with a fixture
// grid helper whose cells can carry special kinds.
#include <gtest/gtest.h>

#include "../run_fixture.h"
#include "engine/core/engine.h"
#include "engine/platform/random.h"
#include "game/run/fx/block_explosion_runner.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::test {

class FxRunTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    Engine::Reset();
    weapons::RuntimeFx::ResetToDefaults();
    weapons::RuntimeFx::SetClock([this] { return now; });
    EngineRandom::InitState(5);
  }
  void TearDown() override {
    run::ExplosiveBlastFx::DropPool();
    Engine::Reset();
    weapons::RuntimeFx::ResetToDefaults();
    RunTest::TearDown();
  }

  // A size x size grid, every cell solid with HP 1 unless `full` is false (then all empty but the
  // listed specials), plus the listed special cells.
  static std::unique_ptr<run::MiningGrid> Filled(int size, std::initializer_list<std::tuple<int, int, BlockKind>> specials,
                                                 bool full = true) {
    auto g = std::make_unique<run::MiningGrid>(size);
    std::vector<double> hp(static_cast<std::size_t>(size * size), full ? 1.0 : 0.0);
    for (auto [x, y, k] : specials) hp[static_cast<std::size_t>(x + y * size)] = 1.0;
    SubtractiveRandom rng(1);
    g->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    for (auto [x, y, k] : specials) g->MutateKind(x, y, k);
    g->ClearDirty();
    return g;
  }

  template <class T>
  static T* Make(const char* name = "fx") {
    return GameObject::Create(name)->AddComponent<T>();
  }

  float now = 10.0f;
};

}  // namespace orv::test
