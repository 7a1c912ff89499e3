// The welcome-back popup drawn for real (headless GL, 720 x 1280) after ten hours away: the
// panel over the dimmed screen, the four paid hours in the text, the hourly rate in gold and the
// collect button in the claim green beside the plain claim.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "offline_fixture.h"
#include "tests/support/gl_screen.h"
#include "tests/support/image_compare.h"

namespace orv::test {
namespace {

using test_support::Image;
using test_support::Probe;
constexpr int kW = 720, kH = 1280;

class WelcomeBackGlTest : public test_support::HeadlessScreenTest<kW, kH, OfflineTest> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window::IsOpen());
    OfflineTest::SetUp();
    Renderer::Install();
    test_support::AddMainCamera(ui::kit::Theme::Current().palette.backdrop);
  }
  static ui::RectTransform* RectOf(Component* c) { return c->GetComponent<ui::RectTransform>(); }
  static void Bounds(Component* c, int& x0, int& y0, int& x1, int& y1) {
    Vec3 q[4];
    RectOf(c)->GetWorldCorners(q);
    x0 = static_cast<int>(q[0].x), y0 = static_cast<int>(q[0].y), x1 = static_cast<int>(q[2].x), y1 = static_cast<int>(q[2].y);
  }
  static int Count(const Image& img, Component* c, Color colour, int tol) {
    int x0, y0, x1, y1, n = 0;
    Bounds(c, x0, y0, x1, y1);
    for (int y = std::max(0, y0); y < std::min(kH, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kW, x1); ++x)
        if (test_support::ChannelDistance(img.At(x, y), Color32::FromColor(colour)) <= tol) ++n;
    return n;
  }
  static int Area(Component* c) {
    int x0, y0, x1, y1;
    Bounds(c, x0, y0, x1, y1);
    return (x1 - x0) * (y1 - y0);
  }
};

TEST_F(WelcomeBackGlTest, TenHoursAwayShowTheFourPaidHoursTheAmountAndTheRate) {
  PendingFor(10 * 3600);
  progression::OfflineEarningsPopup* p = OpenPopup();
  ASSERT_NE(p, nullptr);
  driver.RunSeconds(0.6);  // past the scale-in
  ui::fonts::FinishRasterising();
  Renderer::RenderFrame();
  const Image shot = test_support::ReadScreen();
  test_support::SavePng(std::string(ORV_BINARY_DIR) + "/welcome_back.png", shot);
  ASSERT_FALSE(shot.empty());

  EXPECT_NE(p->DescriptionText->text().find("4 h 0 min"), std::string::npos);
  const ui::kit::Palette& pal = ui::kit::Theme::Current().palette;
  // The collect button is mostly claim green; the rate reads in gold on its card.
  EXPECT_GT(Count(shot, p->CollectButton.get(), pal.success, 40), Area(p->CollectButton.get()) / 3);
  EXPECT_GT(Count(shot, p->RateText.get(), pal.credits, 40), 150);
  // The highlighted time and amount in the description.
  EXPECT_GT(Count(shot, p->DescriptionText.get(), Color{0xE5 / 255.f, 0xF3 / 255.f, 0x6B / 255.f, 1}, 40), 150);

  int x0, y0, x1, y1;
  Bounds(p->CollectButton.get(), x0, y0, x1, y1);
  const Probe probes[] = {
      {"collect button edge", x0 + 14, (y0 + y1) / 2, Color32::FromColor(pal.success), 40, 3},
      {"dimmed backdrop above the panel", kW / 2, kH - 40, Color32::FromColor(pal.backdrop), 12},
  };
  const auto r = test_support::CheckProbes(shot, probes, std::string(ORV_BINARY_DIR) + "/welcome_back_probes.png");
  EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace
}  // namespace orv::test
