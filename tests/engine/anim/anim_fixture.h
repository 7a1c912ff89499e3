#pragma once
// A fresh engine and tween engine per test, frames of 0.1 s.
#include <gtest/gtest.h>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/platform/log.h"

namespace orv::anim::testing {

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Tweens::Clear();
    log::SetSink([](log::Level, const std::string&) {});
  }
  void TearDown() override {
    Tweens::Clear();
    Engine::Reset();
    log::SetSink(nullptr);
  }
  FixedStepDriver driver{0.1};
};

}  // namespace orv::anim::testing
