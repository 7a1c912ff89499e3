// The gameplay scene's HUD as a player who unlocked everything sees it, built from the scene's own
// feature list: the tabs' badges come from the features that own them, and the skill bar never
// lies over a page or a popup, so the page's bottom buttons take the taps.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/ui/events.h"
#include "game/items/views/inventory_page.h"
#include "game/localization/localization.h"
#include "game/progression/battle_pass/battle_pass_popup.h"
#include "game/progression/offline/offline_earnings_controller.h"
#include "game/progression/offline/offline_earnings_popup.h"
#include "game/progression/quests/daily_quest_popup.h"
#include "game/run/screens/block_kind_reveal.h"
#include "game/run/screens/galaxy_popup.h"
#include "game/run/screens/planet_completed_popup.h"
#include "game/mining/sector_progress.h"
#include "game/shell/shell_scenes.h"
#include "game/shell/shell_util.h"
#include "game/skills/views/skill_bar_ui.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/settings_popup.h"
#include "game/weapons/ui/weapon_row_view.h"
#include "tests/game/run/driver_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv {
namespace {

using gameui::TabIds;

class GameplaySceneHud : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    Input::SetScreenSize(720, 1280);
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    ShowEverythingMode::Enabled = true;  // every feature revealed
    run::SectorProgress::SetCurrent(12);
    popups = gameui::GamePopupController::Create();
    RegisterShellScenes();
    SceneManager::LoadScene("GameplayScene");
    // Planet 12 has block kinds to introduce; their popup comes when the run has played long
    // enough, which a later test of the process reaches, and would cover the run under test.
    for (run::SpecialBlockIntroController* c : FindObjectsOfType<run::SpecialBlockIntroController>()) c->setEnabled(false);
    Frames(3);
    hud = gameui::GameplayUI::Instance;
  }
  void TearDown() override {
    // The popup layer outlives scenes: what a test opened must not cover the next one's run.
    if (popups) popups->CloseAllPopups({});
    if (GameObject* f = GameObject::Find("GameplayFeatures")) Destroy(f);
    Frames(1);
    ShowEverythingMode::Enabled = false;
    test::DriverTest::TearDown();
  }
  gameui::TabBarUI* Bar() const { return hud->TabBar.get(); }
  bool Badge(TabIds id) const { return Bar()->ElementFor(id)->IsNotificationShown(); }
  skills::SkillBarUI* SkillBar() const {
    return hud->BottomStrip ? hud->BottomStrip->GetComponent<skills::SkillBarUI>() : nullptr;
  }
  // Points across the skill bar's middle, in screen pixels (the HUD's canvas is screen space).
  std::vector<Vec2> BarPoints() const {
    const Rect r = test_support::WorldBox(hud->BottomStrip.get());
    std::vector<Vec2> at;
    for (float f : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) at.push_back({r.x + r.width * f, r.y + r.height * 0.5f});
    return at;
  }
  static bool Under(const GameObject* hit, const GameObject* root) {
    for (const Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
      if (t->gameObject() == root) return true;
    return false;
  }

  gameui::GamePopupController* popups = nullptr;
  gameui::GameplayUI* hud = nullptr;
};

TEST_F(GameplaySceneHud, TheSkillBarLeavesEveryPageItsTapsAndHidesUnderPopups) {
  ASSERT_NE(hud, nullptr);
  skills::SkillBarUI* bar = SkillBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->Content && bar->Content->activeSelf()) << "revealed and shown on the main screen";
  for (Vec2 p : BarPoints()) EXPECT_TRUE(Under(ui::EventSystem::Raycast(p).gameObject, bar->gameObject())) << "it takes its own taps there";

  for (TabIds tab : {TabIds::Shop, TabIds::Drones, TabIds::Inventory, TabIds::Prestige}) {
    SCOPED_TRACE(static_cast<int>(tab));
    Bar()->OpenTabByTabId(tab);
    Frames(2);
    gameui::TabPageBase* page = Bar()->GetActivePage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(bar->Content->activeSelf());
    for (Vec2 p : BarPoints()) {
      const ui::RaycastResult hit = ui::EventSystem::Raycast(p);
      EXPECT_FALSE(Under(hit.gameObject, bar->gameObject())) << p.x << "," << p.y;
      EXPECT_TRUE(Under(hit.gameObject, page->gameObject())) << "the page takes the tap at " << p.x << "," << p.y;
    }
    Bar()->ClosePageAndActivateMain();
    Frames(2);
    EXPECT_TRUE(bar->Content->activeSelf()) << "back on the main screen";
  }

  popups->Open(gameui::kSettingsPopup, {}, false);
  Frames(2);
  ASSERT_TRUE(popups->IsPopupShowing());
  EXPECT_FALSE(bar->Content->activeSelf()) << "a popup's shade covers the run, the bar with it";
}

// The welcome-back popup opens while the player may be tapping a weapon row's buy button: its ad
// button must not lie over one, or that tap starts an ad.
TEST_F(GameplaySceneHud, TheWelcomeBacksAdButtonLiesOverNoWeaponBuyButton) {
  // Two weapon rows, as after the first minutes.
  PlayerData::GrantStartingCredits(BigDouble(1e7));
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::DrillLance));
  Frames(5);
  ASSERT_NE(progression::OfflineEarningsController::Instance, nullptr);
  progression::OfflineEarningsController::Instance->DebugSimulate(10);
  progression::OfflineEarningsPopup* popup = nullptr;
  for (int i = 0; i < 30 && !popup; ++i) {
    Frames(1);
    popup = FindObjectOfType<progression::OfflineEarningsPopup>();
  }
  ASSERT_NE(popup, nullptr);
  Frames(30);  // its opening settled
  ASSERT_TRUE(popup->CollectButton);
  const Rect collect = test_support::WorldBox(popup->CollectButton.get());
  int rows = 0;
  for (weapons::WeaponRowView* row : FindObjectsOfType<weapons::WeaponRowView>()) {
    if (!row->UpgradeButton || !row->UpgradeButton->gameObject()->activeInHierarchy()) continue;
    ++rows;
    const Rect buy = test_support::WorldBox(row->UpgradeButton.get());
    const bool overlap = collect.x < buy.x + buy.width && buy.x < collect.x + collect.width &&
                         collect.y < buy.y + buy.height && buy.y < collect.y + collect.height;
    EXPECT_FALSE(overlap) << "collect " << collect.x << "," << collect.y << " " << collect.width << "x" << collect.height
                          << " over buy " << buy.x << "," << buy.y << " " << buy.width << "x" << buy.height;
  }
  EXPECT_GT(rows, 0) << "the weapon rows are on screen";
}

TEST_F(GameplaySceneHud, ThePrestigeAndFreeChestBadgesShowInPlay) {
  ASSERT_NE(hud, nullptr);
  // Planet 12 can prestige; today's free chest was never claimed.
  EXPECT_TRUE(Badge(TabIds::Prestige));
  EXPECT_TRUE(Badge(TabIds::Shop));
  // A visit dismisses the prestige badge for good.
  Bar()->OpenTabByTabId(TabIds::Prestige);
  Frames(1);
  Bar()->ClosePageAndActivateMain();
  Frames(1);
  EXPECT_TRUE(PlayerData::PrestigeBadgeDismissed());
}

TEST_F(GameplaySceneHud, WhatTheEntriesPlaceAndInstallEndsWithTheScene) {
  ASSERT_NE(hud, nullptr);
  const std::string kinds[] = {run::GalaxyPopup::Kind.id(), run::PlanetCompletedNoRewardsPopup::Kind.id(),
                               run::SpecialBlockInfoPopup::Kind.id()};
  for (const std::string& id : kinds) EXPECT_TRUE(popups->IsLive(id)) << id;
  EXPECT_TRUE(items::InventoryPage::SkillsPage.Installed());
  // Both column buttons are placed in play by their own features.
  ASSERT_NE(hud->Icons->Button(progression::kQuestIconSlot), nullptr);
  EXPECT_NE(hud->Icons->Button(progression::kQuestIconSlot)->GetComponent<progression::DailyQuestButtonUI>(), nullptr);
  ASSERT_NE(hud->Icons->Button(progression::kBattlePassIconSlot), nullptr);
  EXPECT_NE(hud->Icons->Button(progression::kBattlePassIconSlot)->GetComponent<progression::BattlePassButtonUI>(), nullptr);

  Destroy(GameObject::Find("GameplayFeatures"));
  Frames(1);
  for (const std::string& id : kinds) EXPECT_FALSE(popups->IsLive(id)) << id << " outlived its entry";
  EXPECT_FALSE(items::InventoryPage::SkillsPage.Installed());
  EXPECT_EQ(gameui::HudIcons::Of(progression::kQuestIconSlot), nullptr);
  EXPECT_EQ(gameui::HudIcons::Of(progression::kBattlePassIconSlot), nullptr);
  for (TabIds tab : {TabIds::Shop, TabIds::Prestige, TabIds::Drones, TabIds::Inventory})
    EXPECT_FALSE(gameui::HudTabs::BadgeShown(tab)) << static_cast<int>(tab);
}

}  // namespace
}  // namespace orv
