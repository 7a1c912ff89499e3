#pragma once
// A popup laid out on every phone shape: its panel on screen and its text at a readable size.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "tests/support/ui_scene.h"

namespace orv::test_support {

// Opens the popup `open` builds under a fresh popup canvas on each phone shape, runs two frames
// and checks that its panel lies on screen and that no shown text is drawn below the theme's
// minimum. `open` returns the popup's root (holding a child "Panel").
inline void ExpectReadableOnEveryShape(const std::function<GameObject*(ui::Canvas*)>& open) {
  const float minimum = ui::kit::Theme::Current().type.minimum;
  for (const ScreenShape shape : kPhoneShapes) {
    ResetHeadlessUiScene(shape.width, shape.height);
    ui::fonts::EnsureSystemFonts();
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup);
    GameObject* root = open(canvas);
    ASSERT_NE(root, nullptr);
    FixedStepDriver{1.0 / 30.0}.RunFrames(2);
    const std::string at = root->name() + " at " + std::to_string(shape.width) + "x" + std::to_string(shape.height);
    Transform* panel = root->transform()->Find("Panel");
    ASSERT_NE(panel, nullptr) << at;
    EXPECT_TRUE(OnScreen(ui::RectTransform::On(panel->gameObject()), shape)) << "the panel, " << at;
    EXPECT_GE(SmallestTextSize(root, canvas->transform()), minimum - 0.01f) << at;
  }
}

}  // namespace orv::test_support
