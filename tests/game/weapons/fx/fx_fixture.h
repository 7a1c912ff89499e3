#pragma once
// Effects tests run on engine objects without a GL context, on a clock the test sets.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/random.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::test {

class FxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    weapons::RuntimeFx::ResetToDefaults();
    weapons::RuntimeFx::SetClock([this] { return now; });
    EngineRandom::InitState(7);
  }
  void TearDown() override {
    Engine::Reset();
    weapons::RuntimeFx::ResetToDefaults();
  }

  float now = 10.0f;
};

}  // namespace orv::test
