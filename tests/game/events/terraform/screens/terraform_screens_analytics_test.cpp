// The terraform screens' taps that fell short of the Terra Gems: an upgrade and a boost whose
// button is off for want of them report "currency_short" with the price and the balance; a tap on
// a maxed upgrade reports nothing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/kit/kit.h"
#include "game/analytics/analytics_events.h"
#include "game/events/terraform/screens/terraform_popups.h"
#include "game/events/terraform/screens/terraform_screens_demo.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/ui/disabled_button_tap.h"
#include "game/ui/game_popup_controller.h"
#include "tests/game/analytics/game_analytics_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::events {
namespace {

// Every case starts with an empty Terra Gem balance and works on real popups opened through a
// controller, so a tap meets the same switched-off button a player would. The base fixture
// supplies the recorded events and the helpers that read them.
class TerraformScreensAnalytics : public GameAnalyticsTest {
 protected:
  void SetUp() override {
    GameAnalyticsTest::SetUp();
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    AnalyticsEvents::Attach(c.get());
    test_support::ResetHeadlessUiScene(720, 1280);
    ui::kit::MakeMainCamera();
    // The controller and the demo's event both have to exist before Install, which takes the two
    // together.
    popups = gameui::GamePopupController::Create();
    demo = std::make_unique<TerraformScreensDemo>(TerraformScreensDemo::Options{.terra_gems = 0});
    TerraformPopups::Install(demo->event(), popups);
  }
  void TearDown() override {
    // The popups were installed with the demo's event, so they are uninstalled first, while the
    // demo is still alive.
    TerraformPopups::Uninstall();
    AnalyticsEvents::Attach(nullptr);
    Engine::Reset();
    anim::Tweens::Clear();
    Input::Reset();
    PopupFactory::Installed = {};
    demo.reset();
    GameAnalyticsTest::TearDown();
  }
  // Returns the first open popup of type P, or null when there is none. A refused open is only an
  // EXPECT and does not stop the case, so callers assert on the result.
  template <class P>
  P* OpenNow(bool (*open)()) {
    EXPECT_TRUE(open());
    driver.RunFrames(3);
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }
  // Emits the tap signal directly, with no pointer input. A null button, or one without the
  // component, emits nothing.
  static void Tap(ui::Button* b) {
    if (gameui::DisabledButtonTap* tap = b ? b->GetComponent<gameui::DisabledButtonTap>() : nullptr) tap->Tapped.Emit();
  }
  std::unique_ptr<TerraformScreensDemo> demo;
  gameui::GamePopupController* popups = nullptr;
  // At 30 frames a second, the 3 frames after an opening are 0.1 s and the 30 after a close are a
  // full second.
  FixedStepDriver driver{1.0 / 30.0};
};

TEST_F(TerraformScreensAnalytics, AnUpgradeOrABoostShortOfTerraGemsIsReported) {
  TerraformEconomy& eco = demo->economy();
  auto* up = OpenNow<TerraformUpgradesPopup>(&TerraformPopups::OpenUpgrades);
  ASSERT_TRUE(up && !up->Shown().empty());
  // The kind is read from the first card, so the expected cost follows whichever upgrade is listed
  // there.
  const TerraformUpgradeKind kind = up->Shown()[0].kind;
  // Dropping what the opening recorded leaves only the tap's own events to check.
  service.events.clear();
  Tap(up->Cards[0].Button.get());
  ASSERT_FALSE(service.events.empty());
  EXPECT_EQ(Last().name, "currency_short");
  EXPECT_EQ(Own(Last()), (std::vector<std::string>{"currency=terraform_gem", "sink=upgrade",
                                                   "cost=" + std::to_string(eco.UpgradeNextCost(kind)), "balance=0"}));

  // At its highest level a tap says why and reports nothing.
  const std::size_t lucky = 2;
  ASSERT_EQ(up->Shown()[lucky].kind, TerraformUpgradeKind::LuckyCycle);
  // The level is written straight into the state because the empty balance could not pay for it.
  eco.state().SetUpgradeLevel(TerraformUpgradeKind::LuckyCycle, eco.UpgradeDef(TerraformUpgradeKind::LuckyCycle)->MaxLevel);
  driver.RunFrames(3);
  service.events.clear();
  Tap(up->Cards[lucky].Button.get());
  EXPECT_TRUE(service.events.empty());
  popups->CloseActivePopup(true, {});
  driver.RunFrames(30);

  auto* shop = OpenNow<TerraformShopPopup>(&TerraformPopups::OpenShop);
  ASSERT_TRUE(shop && shop->Cards.size() == 7u);
  service.events.clear();
  // Card 6 is the last of seven, the x5 boost; true asks BoostCost for that one.
  Tap(shop->Cards[6].Button.get());
  ASSERT_FALSE(service.events.empty());
  EXPECT_EQ(Own(Last()), (std::vector<std::string>{"currency=terraform_gem", "sink=boost_x5",
                                                   "cost=" + std::to_string(eco.BoostCost(true)), "balance=0"}));
}

}  // namespace
}  // namespace orv::events
