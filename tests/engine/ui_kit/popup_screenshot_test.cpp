// The kit's sample popup drawn for real (headless GL) and checked with the screenshot helper:
// probes on the dimmed HUD, the panel, its rim, the title and the two buttons' accents.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "tests/engine/ui_kit/sample_popup.h"
#include "tests/support/gl_screen.h"
#include "tests/support/image_compare.h"

namespace orv::ui::kit {
namespace {

using test_support::Image;
using test_support::Probe;

// Three quarters of the reference: a canvas unit is 0.75 pixels.
constexpr int kW = 540, kH = 960;
// A 540 by 960 screen therefore spans 720 by 1280 canvas units, the space in which the kit's sizes
// are written.
constexpr float kScale = 0.75f;

// Expected colour of a translucent layer over an opaque one: a blend from under to top by top's
// alpha. The blend sees both colours as opaque, so alpha 0 gives under, alpha 1 gives top, and the
// result can serve as the under of the next layer.
Color32 Over(Color top, Color32 under) {
  const Color u = under.ToColor();
  return Color32::FromColor(Color::Lerp(u, top.WithAlpha(1), top.a).WithAlpha(1));
}

// Each test starts from a reset scene with a camera cleared to the theme's backdrop, which the
// expected colours build on. TearDown clears tweens and resets the engine, so a popup animation
// can't run on into the next test.
class PopupScreenshotTest : public test_support::HeadlessScreenTest<kW, kH> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window::IsOpen());
    test_support::ResetUiScene(kW, kH);
    test_support::AddMainCamera(Theme::Current().palette.backdrop);
  }
  void TearDown() override {
    anim::Tweens::Clear();
    Engine::Reset();
  }
  static Image Screen() { return test_support::ReadScreen(); }
  // Screen pixel of a point in reference units from the screen centre.
  static int X(float ref) { return static_cast<int>(kW / 2 + ref * kScale); }
  // Rows count upwards from the bottom, so a negative ref lies in the lower half: Y(-154) is 480 -
  // 115.5, cut to 364.
  static int Y(float ref) { return static_cast<int>(kH / 2 + ref * kScale); }
  FixedStepDriver driver{1.0 / 30.0};
};

TEST_F(PopupScreenshotTest, SamplePopupLooksAsThemed) {
  testing::SamplePopup s;
  testing::BuildSamplePopup(s);
  // The extra 0.2 seconds, six steps of the driver, carry the popup past its entry animation; a
  // shot taken during it would not match the settled colours below.
  driver.RunSeconds(Theme::Current().motion.popup_in + 0.2);
  const Image shot = Screen();
  ASSERT_FALSE(shot.empty());
  const std::string dir = std::string(ORV_BINARY_DIR) + "/";
  ASSERT_TRUE(test_support::SavePng(dir + "kit_sample_popup.png", shot));

  const Palette& p = Theme::Current().palette;
  const Color32 backdrop = Color32::FromColor(p.backdrop);
  // The expected colours are composed in drawing order: the dim layer over the HUD or the backdrop
  // first, then the panel and its rim over that dimmed result. The gold block ends well below the
  // panel, so the panel only needs the dimmed space beneath it.
  const Color32 dimmed_gold = Over(p.dim, Color32::FromColor(p.credits));
  const Color32 dimmed_space = Over(p.dim, backdrop);
  const Color32 panel = Over(p.panel.WithAlpha(p.panel_alpha), dimmed_space);
  const Color32 rim = Over(p.panel_rim.WithAlpha(p.panel_alpha), dimmed_space);
  // Popup 600 x 460 in the centre; buttons at its foot, 32 in from the edges, 16 apart.
  const float button_y = -230 + 32 + 44;
  // The rim probes sit one unit inside their edges: the panel's left edge is pixel 45, and X(-299)
  // is 45.75, cut to 45. The button fills are probed 30 units above the buttons' centre line,
  // clear of the caption, yet still inside a button that reaches 44 units up.
  const Probe probes[] = {
      {"dimmed HUD block", kW / 2, 20, dimmed_gold, 6},
      {"dimmed space", 10, kH / 2, dimmed_space, 4},
      {"panel fill", X(-250), Y(40), panel, 5},
      {"panel rim", X(-299), Y(0), rim, 14, 1},
      {"secondary button rim", X(-300 + 32 + 1), Y(button_y), Color32::FromColor(p.action), 40, 1},
      {"primary button fill", X(150), Y(button_y + 30), Color32::FromColor(p.action), 6},
      {"secondary button fill", X(-150), Y(button_y + 30), Color32::FromColor(p.raised), 6},
  };
  const auto r = test_support::CheckProbes(shot, probes, dir + "kit_sample_popup_probes.png");
  EXPECT_TRUE(r.ok) << r.message;

  // The title draws light glyphs on the panel across its middle, and leaves the panel between them.
  int light = 0, plain = 0;
  // The band is 300 by 52 pixels, or 15600. Both counts are needed: a missing title would leave
  // enough plain pixels, and a solid light block would give enough light ones.
  for (int y = Y(230 - 24 - 70); y < Y(230 - 24); ++y)
    for (int x = X(-200); x < X(200); ++x) {
      const Color32 c = shot.At(x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++light;
      if (test_support::ChannelDistance(c, panel) <= 5) ++plain;
    }
  EXPECT_GT(light, 400);
  EXPECT_GT(plain, 4000);
  // The captions: dark on the cyan button, cyan on the raised one.
  int dark_on_cyan = 0, cyan_on_raised = 0;
  // The sampled strips stay inside the buttons, which span 8 to 268 units either side of the
  // centre. The secondary button's rim has the same accent colour as its caption, so a strip
  // touching it would count rim pixels as text.
  for (int y = Y(button_y - 15); y < Y(button_y + 15); ++y) {
    for (int x = X(60); x < X(240); ++x)
      if (test_support::ChannelDistance(shot.At(x, y), Color32::FromColor(p.text_on_accent)) < 40) ++dark_on_cyan;
    for (int x = X(-240); x < X(-60); ++x)
      if (test_support::ChannelDistance(shot.At(x, y), Color32::FromColor(p.action)) < 40) ++cyan_on_raised;
  }
  EXPECT_GT(dark_on_cyan, 60);
  EXPECT_GT(cyan_on_raised, 60);
}

TEST_F(PopupScreenshotTest, RedrawMatchesTheFirstFrameAndAChangeIsCaught) {
  testing::SamplePopup s;
  testing::BuildSamplePopup(s);
  driver.RunSeconds(Theme::Current().motion.popup_in + 0.2);
  const Image first = Screen();
  // Nothing changes between the two shots, so a difference above the small tolerance means that
  // drawing depends on something other than the scene's state.
  driver.RunFrames(2);
  const Image again = Screen();
  test_support::CompareOptions same;
  same.tolerance = 2;
  const auto r = test_support::CompareImages(again, first, same);
  EXPECT_TRUE(r.ok) << r.message;

  // Disabling the primary button desaturates it: the button's region differs, the title's not.
  s.upgrade.Interactable(false);
  driver.RunFrames(2);
  const Image changed = Screen();
  // A region is left, bottom, width and height in pixels: here 285, 331, 186 and 66. The height is
  // taken from X only as a length, 88 units at the shared scale.
  const test_support::Region button[] = {{"upgrade button", X(20), Y(-230 + 32), X(268) - X(20), X(88) - X(0)}};
  const test_support::Region title[] = {{"title", X(-280), Y(140), X(280) - X(-280), Y(210) - Y(140)}};
  test_support::CompareOptions opts;
  opts.tolerance = 6;
  opts.max_mismatched_fraction = 0.02;
  opts.diff_path = std::string(ORV_BINARY_DIR) + "/kit_disabled_button_diff.png";
  // Both checks use the same options, so the button has to exceed the very allowance that the
  // title stays within. This also shows that the comparison can fail, which the redraw check above
  // can't.
  EXPECT_FALSE(test_support::CompareImages(changed, first, opts, button).ok);
  EXPECT_TRUE(test_support::CompareImages(changed, first, opts, title).ok);
}

// A settings popup with the other controls: switches on and off, a slider, a disabled button and a
// scrolled list, all in the theme's colours.
TEST_F(PopupScreenshotTest, SettingsControlsDrawInTheirThemeColours) {
  InstallIconSheet();
  Canvas* layer = kit::MakeCanvas(CanvasPreset::Popup);
  auto popup = Popup(layer, "Settings", {640, 900});
  const Palette& p = Theme::Current().palette;
  // Builds a label and a switch in one row and returns the switch, so that its track can be
  // located after layout. The label is the flexible part of the row.
  auto row = [&](const char* name, bool on) {
    auto r = Row(popup.body()).Preferred(-1, 72).Expand(false, false).ControlSize(true, false);
    Label(r, name).Flexible(1, -1).Preferred(-1, 60);
    return Toggle(r, on);
  };
  auto music = row("Music", true);
  auto sound = row("Sound", false);
  Label(popup.body(), "Volume", TextStyle::Small).Preferred(-1, 36);
  auto volume = Slider(popup.body(), 0, 1, 0.6f).Preferred(-1, 56);
  auto list = ScrollList(popup.body()).Preferred(-1, 330);
  // Eight cards of 72 units need at least 576, more than the list's 330, so the content overflows
  // and has to scroll.
  for (int i = 0; i < 8; ++i) {
    auto item = Card(list.content(), "Item").Preferred(-1, 72);
    Label(item, SpriteTag(i % 2 ? kIconGem : kIconCredits) + " Reward " + std::to_string(i + 1)).Fill(ui::Padding{16, 16, 0, 0});
  }
  Button(popup.buttons(), "Restore", Accent::Warning, ButtonKind::Secondary).Interactable(false);
  Button(popup.buttons(), "Done", Accent::Success);
  popup.Show();
  driver.RunSeconds(Theme::Current().motion.popup_in + 0.2);
  const Image shot = Screen();
  ASSERT_TRUE(test_support::SavePng(std::string(ORV_BINARY_DIR) + "/kit_settings_popup.png", shot));

  // Turns a fraction of a rect into a screen pixel, using two opposite world corners as pixel
  // positions. A rect from 100 to 160 with at.x 0.3 gives 118. Call it only once frames have run,
  // when the layout has placed the rects.
  auto centre = [&](RectTransform* rt, Vec2 at = {0.5f, 0.5f}) {
    Vec3 c[4];
    rt->GetWorldCorners(c);
    return std::pair<int, int>(static_cast<int>(c[0].x + (c[2].x - c[0].x) * at.x),
                               static_cast<int>(c[0].y + (c[2].y - c[0].y) * at.y));
  };
  // The tracks are sampled off centre, on opposite sides, which leaves room for a knob resting
  // right when on and left when off.
  const auto on_track = centre(music.toggle()->track()->rectTransform(), {0.3f, 0.5f});
  const auto off_track = centre(sound.toggle()->track()->rectTransform(), {0.7f, 0.5f});
  // The middle of the filled part, not of the slider, so the probe stays on the fill if the value
  // changes.
  const auto filled = centre(volume.slider()->fillRect(), {0.5f, 0.5f});
  const Probe probes[] = {
      {"switch on takes the accent", on_track.first, on_track.second, Color32::FromColor(p.action), 8},
      {"switch off stays raised", off_track.first, off_track.second, Color32::FromColor(p.raised), 8},
      {"slider fill", filled.first, filled.second, Color32::FromColor(p.action), 8},
  };
  const auto r = test_support::CheckProbes(shot, probes, std::string(ORV_BINARY_DIR) + "/kit_settings_probes.png");
  EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace
}  // namespace orv::ui::kit
