// A confirm dialog opened through the popup factory, drawn for real (headless GL): the stack's
// backdrop dims the HUD under it, the panel and both buttons draw in the theme's colours, the
// title's glyphs are there, and a failed open leaves the screen as it was.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/render/layers.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/kit/kit.h"
#include "game/ui/game_popup_controller.h"
#include "tests/support/image_compare.h"

namespace orv::gameui {
namespace {

namespace kit = ui::kit;
using test_support::Image;
using test_support::Probe;

// Renders popups into a headless window and judges the pixels read back. The suite shares one
// window, while SetUp rebuilds the engine state, camera, HUD strip and popup controller for each
// test. A test opens a popup, calls Settle to let the opening animation finish, and then takes the
// Screen image for colour probes or a comparison. Layout positions are given in reference units
// from the screen centre, and X and Y turn them into pixels.
constexpr int kW = 540, kH = 960;  // three quarters of the reference
constexpr float kScale = 0.75f;

// Blends an opaque top colour over what lies under it by alpha. Layers must be applied from the
// bottom up, each result serving as the next call's under.
Color32 Over(Color top, float alpha, Color32 under) {
  return Color32::FromColor(Color::Lerp(under.ToColor(), top.WithAlpha(1), alpha).WithAlpha(1));
}

class PopupScreenshotTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WindowOptions o;
    o.headless = true;
    o.width = kW;
    o.height = kH;
    ASSERT_TRUE(Window::Open(o)) << "no headless GL context";
  }
  static void TearDownTestSuite() { Window::Close(); }
  void SetUp() override {
    // An ASSERT in SetUpTestSuite ends just that function, so each test checks the window again
    // before it touches the renderer.
    ASSERT_TRUE(Window::IsOpen());
    Engine::Reset();
    anim::Tweens::Clear();
    RenderLayers::Reset();
    SortingLayers::Reset();
    Renderer::Install();
    Input::SetScreenSize(kW, kH);
    GameObject* cam_go = GameObject::Create("Main Camera");
    cam_go->setTag("MainCamera");
    cam_go->transform()->setPosition({0, 0, -10});
    cam_go->AddComponent<Camera>()->backgroundColor = kit::Theme::Current().palette.backdrop;
    // A gold strip of HUD at the top, for the backdrop to dim.
    ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
    kit::Box(hud, kit::Theme::Current().palette.credits, "Strip").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, 100);
    popups = GamePopupController::Create();
  }
  void TearDown() override {
    anim::Tweens::Clear();
    Engine::Reset();
  }
  Image Screen() {
    int w = 0, h = 0;
    auto px = Renderer::ReadScreenPixels(&w, &h);
    return Image::FromPixels(w, h, std::move(px));
  }
  static int X(float ref) { return static_cast<int>(kW / 2 + ref * kScale); }
  // Pixel rows count upwards from the foot of the image: Y(40) is 480 + 30 = 510, above the
  // centre.
  static int Y(float ref) { return static_cast<int>(kH / 2 + ref * kScale); }
  // The extra 0.2 s leaves a few frames at 30 per second after the popup's opening motion has
  // ended.
  void Settle() { driver.RunSeconds(kit::Theme::Current().motion.popup_in + 0.2); }

  FixedStepDriver driver{1.0 / 30.0};
  GamePopupController* popups = nullptr;
};

TEST_F(PopupScreenshotTest, ConfirmDialogOverTheDimmedHud) {
  popups->ShowConfirmPopup("Leave the event?", "Your progress is saved.", "Leave", "Stay", {});
  Settle();
  const Image shot = Screen();
  ASSERT_FALSE(shot.empty());
  const std::string dir = std::string(ORV_BINARY_DIR) + "/";
  // Saved before the probes run, so the picture is there to look at when one of them fails.
  ASSERT_TRUE(test_support::SavePng(dir + "confirm_dialog.png", shot));

  const kit::Palette& p = kit::Theme::Current().palette;
  const float a = PopupController::kDarkAlpha;
  const Color32 space = Color32::FromColor(p.backdrop);
  const Color32 dimmed_gold = Over(p.dim, a, Color32::FromColor(p.credits));
  const Color32 dimmed_space = Over(p.dim, a, space);
  // The panel is translucent and lies above the backdrop, so it blends with the dimmed space and
  // not with the plain one.
  const Color32 panel = Over(p.panel, p.panel_alpha, dimmed_space);
  // Centre of the buttons: the foot at -220, plus the inset of 32, plus half of 88, gives -144.
  // The probes sit 30 higher, still inside the half height of 44 but away from the middle of the
  // button.
  const float button_y = -220 + 32 + 44;  // 440 high, buttons 88 high, 32 in from the foot
  const Probe probes[] = {
      {"HUD dimmed by the stack's backdrop", kW / 2, kH - 20, dimmed_gold, 6},
      {"space beside the dialog", 10, kH / 2, dimmed_space, 4},
      {"panel fill", X(-250), Y(40), panel, 5},
      {"confirm button fill", X(150), Y(button_y + 30), Color32::FromColor(p.action), 6},
      {"cancel button fill", X(-150), Y(button_y + 30), Color32::FromColor(p.raised), 6},
  };
  const auto r = test_support::CheckProbes(shot, probes, dir + "confirm_dialog_probes.png");
  EXPECT_TRUE(r.ok) << r.message;

  int light = 0;
  // The title band, 24 to 94 units below the dialog's top edge at 220. It covers pixel rows 574 to
  // 626, where bright pixels are counted as glyphs.
  for (int y = Y(220 - 24 - 70); y < Y(220 - 24); ++y)
    for (int x = X(-220); x < X(220); ++x) {
      const Color32 c = shot.At(x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++light;
    }
  EXPECT_GT(light, 300) << "the title is drawn";
}

TEST_F(PopupScreenshotTest, AFailedOpenLeavesTheScreenAsItWas) {
  Settle();
  const Image before = Screen();
  *popups->Field("GalaxyPopup") = Template([] () -> GameObject* {
    // Leaves a real popup in the scene before the throw, so the open has something to clean up.
    auto popup = kit::Popup(nullptr, "Half built", {600, 600});
    (void)popup;
    throw std::runtime_error("template failed half way");
  });
  popups->Open("GalaxyPopup", {}, false);
  // Gives leftovers of the failed open time to become fully visible; compared at once, a popup
  // still fading in could pass unnoticed.
  Settle();
  test_support::CompareOptions same;
  same.tolerance = 2;
  same.diff_path = std::string(ORV_BINARY_DIR) + "/failed_open_diff.png";
  const auto r = test_support::CompareImages(Screen(), before, same);
  EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace
}  // namespace orv::gameui
