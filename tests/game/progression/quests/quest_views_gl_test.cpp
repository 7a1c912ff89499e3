// The quests popup drawn for real (headless GL, 720 x 1280): the claimable task's live button, a
// claimed task's check on its disabled button, an open task's disabled button and the bonus row's
// own colour.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "game/progression/quests/daily_quest_popup.h"
#include "game/ui/widgets/virtual_scroll_list.h"
#include "tests/game/progression/quests/quest_fixture.h"
#include "tests/support/gl_screen.h"
#include "tests/support/image_compare.h"

namespace orv::test {
namespace {

using progression::DailyQuestElementUI;
using progression::DailyQuestPopup;
using progression::QuestSystem;
using test_support::Image;
using test_support::Probe;
// The probes below are pixel positions, so they hold for this screen size only.
constexpr int kW = 720, kH = 1280;

// Puts the quest fixture on top of a headless screen, so a popup can be drawn over real quest
// state.
class QuestViewsGlTest : public test_support::HeadlessScreenTest<kW, kH, QuestTest> {
 protected:
  void SetUp() override {
    QuestTest::SetUp();
    ASSERT_TRUE(Window::IsOpen());
    test_support::ResetUiScene(kW, kH);
    ui::fonts::EnsureSystemFonts();
    test_support::AddMainCamera(ui::kit::Theme::Current().palette.backdrop);
  }
  void TearDown() override {
    // Tweens are cleared before the engine is reset, and the player state goes last, the reverse
    // of the setup.
    anim::Tweens::Clear();
    Engine::Reset();
    QuestTest::TearDown();
  }
  FixedStepDriver driver{1.0 / 30.0};
};

TEST_F(QuestViewsGlTest, DailyTabShowsEachRowState) {
  // Ten blocks meet the threshold of a exactly, while c needs 30 and e needs 50, so those rows
  // stay open.
  Metrics::Add("today_blocks_destroyed", 10);
  QuestSystem::Configure(SixPool());
  // Meets the login task, which gives the one claimable row.
  QuestSystem::NotePlayed();
  ASSERT_TRUE(QuestSystem::ClaimDaily("a"));
  ui::Canvas* layer = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup);
  GameObject* go = DailyQuestPopup::MakeTemplate()();
  go->transform()->SetParent(layer->transform(), false);
  auto* popup = go->GetComponent<DailyQuestPopup>();
  popup->Init({});
  popup->Show();
  // One simulated second is 30 steps at the driver's rate, drawn before the screen is read.
  driver.RunSeconds(1.0);
  Image shot = test_support::ReadScreen();
  // Saved ahead of the checks, so the picture is there when one of them fails.
  test_support::SavePng(std::string(ORV_BINARY_DIR) + "/quests_daily.png", shot);
  ASSERT_FALSE(shot.empty());

  // login, then the open tasks, then the claimed a.
  ASSERT_EQ(popup->dailyIds().front(), "login");
  ASSERT_EQ(popup->dailyIds().back(), "a");
  widgets::VirtualScrollList* list = popup->DailyList.get();
  auto row = [&](int i) { return list->poolRow(i)->GetComponent<DailyQuestElementUI>(); };
  // Five ids make the last row index 4.
  const int last = static_cast<int>(popup->dailyIds().size()) - 1;
  // Each row up to the last needs a pooled object, because row() reads the pool by index without a
  // check of its own.
  ASSERT_GT(list->poolSize(), last);
  const Vec2 live = test_support::ScreenCentre(row(0)->ClaimButton->GetComponent<ui::RectTransform>());
  const Vec2 open = test_support::ScreenCentre(row(1)->ClaimButton->GetComponent<ui::RectTransform>());
  const Vec2 claimed_mark = test_support::ScreenCentre(row(last)->ClaimedMark->GetComponent<ui::RectTransform>());
  const Vec2 bonus = test_support::ScreenCentre(popup->CompleteAllElement->GetComponent<ui::RectTransform>());
  const ui::kit::Palette& p = ui::kit::Theme::Current().palette;
  // Moves from an element's centre by whole offsets and cuts the fraction: a centre x of 360.5
  // with dx -70 gives 290.
  const auto at = [](Vec2 v, float dx, float dy) { return std::pair<int, int>{static_cast<int>(v.x + dx), static_cast<int>(v.y + dy)}; };
  const auto [lx, ly] = at(live, -70, 24);
  const auto [ox, oy] = at(open, -70, 24);
  // The claimed row is probed twice, on its check and on its button.
  const Vec2 claimed = test_support::ScreenCentre(row(last)->ClaimButton->GetComponent<ui::RectTransform>());
  const auto [mx, my] = at(claimed_mark, 0, 17);
  const auto [cx, cy] = at(claimed, 60, -24);
  const auto [bx, by] = at(bonus, -40, 50);
  // An open and a claimed task share the same disabled button colour, so the check in the success
  // colour is what tells them apart. The bonus row's colour is written out here and not taken from
  // the palette, so a change to that row's look must be made here as well.
  const Probe probes[] = {
      {"claimable button", lx, ly, Color32::FromColor(p.success), 24, 3},
      {"open task's button", ox, oy, Color32::FromColor(ui::kit::Theme::Disabled(p.success)), 40, 3},
      {"claimed check", mx, my, Color32::FromColor(p.success), 30, 2},
      {"claimed task's button", cx, cy, Color32::FromColor(ui::kit::Theme::Disabled(p.success)), 40, 3},
      {"bonus row", bx, by, Color32::FromColor(Color{0.22f, 0.16f, 0.36f, 1}), 16, 2},
  };
  const auto r = test_support::CheckProbes(shot, probes, std::string(ORV_BINARY_DIR) + "/quests_daily_probes.png");
  EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace
}  // namespace orv::test
