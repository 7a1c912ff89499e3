// The quest screens' texts and the popup's tree: the progress and threshold texts, the order of
// the rows, a claim shown in place, the parts hidden by configuration and the HUD button's badge.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/progression/quests/daily_quest_popup.h"
#include "game/ui/widgets/pointers.h"
#include "game/ui/widgets/virtual_scroll_list.h"
#include "tests/game/progression/quests/quest_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

using progression::DailyQuestElementUI;
using progression::DailyQuestPopup;
using progression::QuestFormat;
using progression::QuestSystem;

// Pins the clamping rules. The shown amount is held between 0 and the target, so 150 of 100 reads
// "100/100" and -4 of 10 reads "0/10". A target of 0 is the exception: the amount is shown as it
// is, and the bar jumps from empty to full once the amount is above 0.
TEST(QuestFormatTest, ProgressAndFraction) {
  struct Case { double current, target; const char* text; float fraction; };
  const Case cases[] = {
      {0, 0, "0/0", 0.0f},           // a zero target is empty until its metric moves
      {3, 0, "3/0", 1.0f},
      {150, 100, "100/100", 1.0f},   // never past the target
      {25, 100, "25/100", 0.25f},
      {-4, 10, "0/10", 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuestFormat::Progress(c.current, c.target), c.text) << c.current << "/" << c.target;
    EXPECT_FLOAT_EQ(QuestFormat::Fraction(c.current, c.target), c.fraction) << c.current << "/" << c.target;
  }
  // Only the rarity metric turns its threshold into a localized name, and a fractional 3.7 still
  // finds one. An ordinary metric prints the bare number.
  EXPECT_EQ(QuestFormat::ThresholdArg("max_skill_rarity", 3.7), Loc::RarityName(Rarity::Legendary));
  EXPECT_EQ(QuestFormat::ThresholdArg("today_blocks_destroyed", 300), "300");
  EXPECT_EQ(progression::QuestReward::GemText(25, nullptr), "25<sprite=1>");
  // The keys are joined as prefix, quest id and a ".Name" or ".Desc" ending, so a quest's id is
  // also part of its localization key.
  const auto& keys = QuestFormat::KeysOf(QuestFormat::DailyKeys, "Quests.Daily.", "login");
  EXPECT_EQ(keys.first, "Quests.Daily.login.Name");
  EXPECT_EQ(keys.second, "Quests.Daily.login.Desc");
}

// Adds a clean engine scene and a popup canvas to the quest fixture. A test configures the quests
// first and calls Open afterwards, because the popup's rows and tabs are checked straight after
// Init.
class QuestViewsTest : public QuestTest {
 protected:
  // The canvas comes last: it has to be created after the engine reset to belong to the scene
  // under test, and with the screen size already set.
  void SetUp() override {
    QuestTest::SetUp();
    Engine::Reset();
    Input::SetScreenSize(720, 1280);
    ui::fonts::EnsureSystemFonts();
    canvas_ = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup);
  }
  void TearDown() override {
    Engine::Reset();
    QuestTest::TearDown();
  }
  // Builds a new popup on each call and leaves earlier ones on the canvas, so a test must keep
  // using the pointer it got last. The parent is set before Init, with false so that the popup
  // keeps its local placement under the canvas.
  DailyQuestPopup* Open() {
    GameObject* go = DailyQuestPopup::MakeTemplate()();
    go->transform()->SetParent(canvas_->transform(), false);
    auto* popup = go->GetComponent<DailyQuestPopup>();
    popup->Init({});
    return popup;
  }
  ui::Canvas* canvas_ = nullptr;
};

TEST_F(QuestViewsTest, RowsOrderedByStateAndAClaimShowsInPlace) {
  // The metric moves before the quests are configured and still counts: quest a reads 10 of 10 and
  // can be claimed two steps later.
  Metrics::Add("today_blocks_destroyed", 10);
  QuestSystem::Configure(SixPool());
  // Makes the login quest claimable, which is what puts it at the top of the order below.
  QuestSystem::NotePlayed();
  ASSERT_TRUE(QuestSystem::ClaimDaily("a"));  // a: 10 of 10
  Metrics::Add("today_blocks_destroyed", 14);  // 24: c (30) at 0.8, e (50) at 0.48
  DailyQuestPopup* popup = Open();
  // login claimable, then c, e by progress, ads_watched at 0, then the claimed a.
  EXPECT_EQ(popup->dailyIds(), (std::vector<std::string>{"login", "c", "e", "ads_watched", "a"}));

  widgets::VirtualScrollList* list = popup->DailyList.get();
  ASSERT_NE(list, nullptr);
  // The checks reach rows through the pool, so all five quests need a pooled row of their own.
  // With fewer, poolRow(4) would not stand for the fifth quest.
  ASSERT_GE(list->poolSize(), 5);
  auto row = [&](int i) { return list->poolRow(i)->GetComponent<DailyQuestElementUI>(); };
  DailyQuestElementUI* login = row(0);
  ASSERT_EQ(login->taskId(), "login");
  EXPECT_TRUE(login->ClaimButton->interactable());
  EXPECT_EQ(login->Notification->state(), widgets::NotificationState::Active);
  EXPECT_FALSE(login->ClaimedMark->activeSelf());
  EXPECT_EQ(row(1)->ProgressText->text(), "24/30");
  // The bar is filled by scaling it along x, so 24 of 30 must give a scale of 0.8.
  EXPECT_FLOAT_EQ(row(1)->ProgressFill->transform()->localScale().x, 0.8f);
  EXPECT_FALSE(row(1)->ClaimButton->interactable());
  EXPECT_TRUE(row(4)->ClaimedMark->activeSelf());

  const std::int64_t gems = PlayerData::Gems();
  // Raising the signal directly runs the claim without a pointer event or a layout pass. The same
  // trick below reaches a button that is not interactable.
  login->ClaimButton->onClick.Emit();
  EXPECT_EQ(PlayerData::Gems(), gems + 5);
  EXPECT_TRUE(login->ClaimedMark->activeSelf());
  // Rows stay where they were while the popup is open.
  EXPECT_EQ(popup->dailyIds().front(), "login");
  EXPECT_EQ(row(0)->taskId(), "login");
  // A refused claim changes nothing.
  row(1)->ClaimButton->onClick.Emit();
  // Row 1 stands at 24 of 30, so the quest system itself has to refuse the claim. The disabled
  // button alone would not stop a signal raised by hand.
  EXPECT_EQ(PlayerData::Gems(), gems + 5);
}

TEST_F(QuestViewsTest, SwitchedOffPartsAreHidden) {
  auto cfg = SixPool();
  cfg->CompleteAllDailyEnabled = false;
  QuestSystem::Configure(cfg);
  DailyQuestPopup* popup = Open();
  EXPECT_FALSE(popup->AchievementsTabButton->gameObject()->activeSelf());
  // Looks at the whole parent chain, so it holds whether the element itself or a container around
  // it was switched off.
  EXPECT_FALSE(popup->CompleteAllElement->gameObject()->activeInHierarchy());
  EXPECT_TRUE(popup->achievements().empty());

  auto on = SixPool();
  progression::AchievementDef a;
  a.GroupId = "blocks";
  a.MetricKey = "lifetime_blocks_destroyed";
  a.Tiers = {{1, "", "", 1, 2}};
  on->Achievements.push_back(a);
  // The list took a copy of the first definition, so the same variable can be altered and pushed
  // again as a second, hidden group.
  a.GroupId = "secret";
  a.Hidden = true;
  on->Achievements.push_back(a);
  QuestSystem::Configure(on);
  QuestSystem::AchievementsEnabled = true;
  // The first popup was built under the old configuration, so the new one is checked on a fresh
  // popup.
  DailyQuestPopup* second = Open();
  EXPECT_TRUE(second->AchievementsTabButton->gameObject()->activeSelf());
  EXPECT_TRUE(second->CompleteAllElement->gameObject()->activeInHierarchy());
  ASSERT_EQ(second->achievements().size(), 1u) << "the hidden one waits for its first tier";
  second->SelectTab(DailyQuestPopup::Tab::Achievements);
  EXPECT_FALSE(second->DailyRoot->activeSelf());
  EXPECT_TRUE(second->AchievementsRoot->activeSelf());
}

TEST_F(QuestViewsTest, TheHudButtonBadgeFollowsTheClaims) {
  QuestSystem::Configure(SixPool());
  ui::Canvas* hud = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  progression::DailyQuestButtonUI* button = progression::BuildDailyQuestButton(hud->transform());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Notification->state(), widgets::NotificationState::NotActive);
  QuestSystem::NotePlayed();
  // The badge is read after a metrics tick here, while the claim below clears it with no tick in
  // between.
  Metrics::Tick();
  EXPECT_EQ(button->Notification->state(), widgets::NotificationState::Active);
  ASSERT_TRUE(QuestSystem::ClaimDaily("login"));
  EXPECT_EQ(button->Notification->state(), widgets::NotificationState::NotActive);
}

TEST_F(QuestViewsTest, TitleTabsAndCloseStayOnEveryPhoneShape) {
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    // The scene is rebuilt for each shape, so the canvas from SetUp is replaced before Open
    // attaches a popup to it.
    test_support::ResetHeadlessUiScene(shape.width, shape.height);
    ui::fonts::EnsureSystemFonts();
    canvas_ = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup);
    DailyQuestPopup* popup = Open();
    // Gives the layout two frames to settle before positions are measured.
    FixedStepDriver{1.0 / 30.0}.RunFrames(2);
    const std::string at = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    // The three parts have different types. The casts bring them to one base so that a single list
    // can hold them.
    for (const Component* c : {static_cast<const Component*>(popup->TitleText.get()),
                               static_cast<const Component*>(popup->CloseButton.get()),
                               static_cast<const Component*>(popup->DailyTabButton.get())})
      EXPECT_TRUE(test_support::OnScreen(ui::RectTransform::On(c->gameObject()), shape)) << c->gameObject()->name() << " at " << at;
    auto* panel = ui::RectTransform::On(popup->transform()->Find("Panel")->gameObject());
    EXPECT_TRUE(test_support::OnScreen(panel, shape)) << "the panel's foot at " << at;
  }
}

}  // namespace
}  // namespace orv::test
