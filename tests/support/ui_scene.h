#pragma once
// The clean scene an interface suite starts each test from without a window: no objects, tweens,
// input or layers left from the last test, and the input screen at the suite's size.
// Header-only so a suite links only the engine parts it already uses.
#include "engine/anim/tween.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/layers.h"

namespace orv::test_support {

inline void ResetHeadlessUiScene(int width, int height) {
  Engine::Reset();
  anim::Tweens::Clear();
  Input::Reset();
  Input::SetScreenSize(width, height);
  RenderLayers::Reset();
  SortingLayers::Reset();
}

}  // namespace orv::test_support
