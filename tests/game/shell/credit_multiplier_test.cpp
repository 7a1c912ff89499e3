// The rows of the credit multiplier breakdown and the view model that keeps them current.
#include <cmath>
#include <functional>
#include <string>

#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/localization.h"
#include "game/mining/sector_progress.h"
#include "game/seams/drone_hooks.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/satellite_hooks.h"
#include "game/shell/cr_multiplier_info_popup.h"
#include "game/shell/credit_multiplier_breakdown.h"
#include "game/state/balance.h"
#include "game/state/economy.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_view.h"
#include "tests/game/shell/shell_fixture.h"

namespace orv::testing {
namespace {

// Fixes what the expected strings depend on: English, invariant number format, default balance and
// empty caches. The breakdown reads static handlers, so a test sets up a bonus by installing a
// lambda, and TearDown removes them all again.
class CreditMultiplierTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    prefs->SetString("loc_language", "en");
    Loc::ForceInvariantCulture();
    // Boosts granted by one test, such as the lifetime one, would otherwise still be held in
    // memory when the next test counts on a neutral player.
    PlayerData::DropCache();
    // The galaxy is cached for the process: one an earlier test read would hide the one set here.
    run::SectorProgress::DropCache();
    Balance::ResetToDefaults();
  }
  void TearDown() override {
    // These handlers are static and the tests' lambdas often capture locals by reference. Left
    // installed, they would read variables of a finished test.
    DroneHooks::CreditMultPercentHandler = nullptr;
    SatelliteHooks::CreditMultPercentHandler = nullptr;
    InventoryItemStatCalculator::MiningProfitBonusHandler = nullptr;
    SkillBuffs::CreditMultiplierHandler = nullptr;
    PrestigeEffects::Installed = {};
    PlayerData::DropCache();
    run::SectorProgress::DropCache();  // the galaxy travel below is cached for the process
    ShellTest::TearDown();
  }
  // Calls Rows() afresh each time, so the texts reflect the state at the call and not an earlier
  // snapshot.
  static std::vector<std::string> Texts() {
    std::vector<std::string> t;
    for (const auto& r : CreditMultiplierBreakdown::Rows()) t.push_back(r.Text);
    return t;
  }
};

TEST_F(CreditMultiplierTest, NeutralStartShowsOnlyBaseAndTotal) {
  const auto rows = CreditMultiplierBreakdown::Rows();
  // The order matters beyond this test: others pick rows by index, such as 1 for lifetime, 4 for
  // drones, 7 for prestige and 8 for galaxy, and take the last row as the total.
  const std::vector<std::string_view> keys = {
      "Common.BaseMult", "Popups.CrMultiplier.Lifetime", "Popups.CrMultiplier.GemStore",
      "Popups.CrMultiplier.EquippedItems", "Popups.CrMultiplier.EquippedDrones",
      "Popups.CrMultiplier.EquippedSatellites", "Popups.CrMultiplier.SurgeSkill", "Popups.CrMultiplier.Prestige",
      "Popups.CrMultiplier.Galaxy", "Common.TotalMult"};
  ASSERT_EQ(rows.size(), keys.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].HeadingKey, keys[i]);
  const std::string d = "Disabled";
  // Base and total print even at 1; the eight factors between them read Disabled when they change
  // nothing.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"x1.00", d, d, d, d, d, d, d, d, "x1.00"}));
}

// A factor counts as disabled when it is very close to 1, not only when equal. 1.00005 is off by
// 0.00005 and reads Disabled, while 1.0002 is off by 0.0002 and is shown, although two decimals
// round it to x1.00. The always flag skips that check.
TEST_F(CreditMultiplierTest, ValueTextsNearOneReadDisabledUnlessAlwaysShown) {
  struct Case {
    double value;
    bool always;
    const char* text;
  } cases[] = {
      {1.00005, false, "Disabled"}, {0.99995, false, "Disabled"}, {1.0002, false, "x1.00"},
      {1.0, true, "x1.00"},         {2.0, false, "x2.00"},        {12.345, false, "x12.35"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CreditMultiplierBreakdown::ValueText(c.value, c.always), c.text) << c.value;
  // Larger values go through the shared multiplier format, so the expected text is computed with
  // it and not spelled out.
  EXPECT_EQ(CreditMultiplierBreakdown::ValueText(1500, false), GameUtilities::FormatMultiplier(1500));
}

TEST_F(CreditMultiplierTest, FactorRowsMultiplyToTheTotal) {
  // Written straight to the prefs. It takes effect because SetUp dropped the cached galaxy, so the
  // first read comes after this line.
  prefs->SetInt("orvantis.galaxy", 2);
  PlayerData::GrantLifetimeCreditBoost();
  InventoryItemStatCalculator::MiningProfitBonusHandler = [] { return 20.f; };
  DroneHooks::CreditMultPercentHandler = [] { return 10.f; };
  SatelliteHooks::CreditMultPercentHandler = [] { return 5.f; };
  PrestigeEffects::Installed.credit_mult = [] { return 1.5; };
  const auto rows = CreditMultiplierBreakdown::Rows();
  EXPECT_EQ(rows[1].Text, "x2.00") << "lifetime";
  EXPECT_EQ(rows[8].Text, "x5.00") << "galaxy 2 at the default balance";
  EXPECT_EQ(rows[7].Text, "x1.50") << "prestige";
  double product = 1;
  // Stops one short of the end, because the last row is the total itself.
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) product *= rows[i].Value;
  // The tolerance scales with the total, so it stays a relative error of one part in a billion.
  EXPECT_NEAR(product, rows.back().Value, 1e-9 * rows.back().Value);
  // Items, drones and satellites add up before they multiply: 20 + 10 + 5 percent gives 1.35, not
  // 1.2 * 1.1 * 1.05 = 1.386. The total is 2 * 1.35 * 1.5 * 5 = 20.25. As the rows must also
  // multiply to it, those three row values together have to make 1.35.
  EXPECT_NEAR(rows.back().Value, 2 * 1.35 * 1.5 * 5, 1e-6);
}

TEST_F(CreditMultiplierTest, ViewModelRefreshesOnEverySourceAndStopsWhenGone) {
  // Declared outside the inner block because the handler still refers to it when the sources fire
  // after the view model is gone.
  float drones = 0;
  DroneHooks::CreditMultPercentHandler = [&] { return drones; };
  Signal<>* sources[] = {&PlayerData::BoostChanged, &PlayerData::InventoryChanged, &DroneHooks::Changed,
                         &SatelliteHooks::Changed, &PrestigeEffects::Changed, &SkillBuffs::Changed,
                         &run::SectorProgress::GalaxyChanged()};
  {
    CreditMultiplierViewModel vm;
    int changed = 0;
    vm.Changed.Connect([&] { ++changed; });
    // The constructor has already refreshed once, before the counter could connect, so that
    // refresh shows here and not in changed.
    EXPECT_EQ(vm.refreshCount(), 1);
    for (Signal<>* s : sources) s->Emit();
    // One notification for each of the seven sources, even though no value has moved yet: a
    // refresh announces itself without comparing old and new rows.
    EXPECT_EQ(changed, 7);
    drones = 25;
    // Changing the variable alone does nothing; the rows are recomputed on the signal. 25 percent
    // becomes 1 + 25 / 100 = 1.25, and the total matches since the other factors are 1.
    DroneHooks::Changed.Emit();
    EXPECT_EQ(vm.rows()[4].Text, "x1.25");
    EXPECT_EQ(vm.rows().back().Text, "x1.25");
    EXPECT_EQ(vm.title(), "Credit Multiplier");
  }
  for (Signal<>* s : sources) s->Emit();  // nothing left listening
}

}  // namespace
}  // namespace orv::testing

namespace orv::testing {
namespace {

// The popup through the game's popup factory, and the HUD button that opens it.
class CrMultiplierPopupTest : public CreditMultiplierTest {
 protected:
  // The popup template has to be in the controller's field before anything opens it, and the info
  // component gets its Button before Init runs.
  void SetUp() override {
    CreditMultiplierTest::SetUp();
    popups = gameui::GamePopupController::Create();
    *popups->Field("CrMultiplierInfoPopup") = CrMultiplierInfoPopup::MakeTemplate();
    auto* button_go = ui::CreateUiObject("Info");
    info = button_go->AddComponent<CRMultipliersInfoButtonUI>();
    info->Button = button_go->AddComponent<ui::Button>();
    info->Init();
  }
  // Goes through the real click, then runs a frame before searching for the popup. Returns null
  // when the click produced no multiplier popup, which the solar test relies on.
  CrMultiplierInfoPopup* Open() {
    info->Button->onClick.Emit();
    driver.RunFrames(1);
    auto found = FindObjectsOfType<CrMultiplierInfoPopup>();
    return found.empty() ? nullptr : found.front();
  }
  // Reads the labels of the open popup, not the breakdown, so a popup that failed to update shows
  // up as a difference.
  static std::vector<std::string> Values(CrMultiplierInfoPopup* p) {
    std::vector<std::string> v;
    for (const auto& l : p->ValueTexts) v.push_back(l->text());
    return v;
  }
  gameui::GamePopupController* popups = nullptr;
  CRMultipliersInfoButtonUI* info = nullptr;
};

TEST_F(CrMultiplierPopupTest, ShowsEveryRowAndFollowsAnEquipWhileOpen) {
  float items = 0;
  InventoryItemStatCalculator::MiningProfitBonusHandler = [&] { return items; };
  CrMultiplierInfoPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->TitleText->text(), "Credit Multiplier");
  ASSERT_EQ(popup->HeaderTexts.size(), 10u);
  EXPECT_EQ(popup->HeaderTexts[8]->text(), "Galaxy bonus");
  const std::string d = "Disabled";
  EXPECT_EQ(Values(popup), (std::vector<std::string>{"x1.00", d, d, d, d, d, d, d, d, "x1.00"}));
  items = 50;
  // No frame is run and the popup is not reopened: the labels must be rewritten within the signal
  // itself.
  PlayerData::RaiseInventoryChanged();
  EXPECT_EQ(popup->ValueTexts[3]->text(), "x1.50");
  EXPECT_EQ(popup->ValueTexts[9]->text(), "x1.50");
}

// Keeps the HUD chip and the popup alive together and compares both with the economy's own total
// after each step, so neither can drift from the figure credits are computed with.
TEST_F(CrMultiplierPopupTest, TheHudChipAndTheOpenBreakdownShowOneFigureOverEveryChange) {
  gameui::GameplayUI* hud = gameui::BuildHud();
  hud->Init(nullptr);
  double prestige = 1, items = 0, drones = 0, satellites = 0, surge = 1;
  PrestigeEffects::Installed.credit_mult = [&] { return prestige; };
  InventoryItemStatCalculator::MiningProfitBonusHandler = [&] { return static_cast<float>(items); };
  DroneHooks::CreditMultPercentHandler = [&] { return static_cast<float>(drones); };
  SatelliteHooks::CreditMultPercentHandler = [&] { return static_cast<float>(satellites); };
  SkillBuffs::CreditMultiplierHandler = [&] { return static_cast<float>(surge); };
  CrMultiplierInfoPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  // Each change is announced the way its subsystem announces it; the chip had missed the prestige,
  // drone, satellite and skill ones.
  const Change changes[] = {
      {"prestige upgrade bought", [&] { prestige = 1.8; PrestigeEffects::Changed.Emit(); }},
      {"timed boost", [] { PlayerData::GrantTimedCreditBoost(2.0f, 600, "gem_store"); }},
      {"galaxy travel", [] { run::SectorProgress::UnlockGalaxy(3); run::SectorProgress::TravelTo(3); }},
      {"item equipped", [&] { items = 20; PlayerData::RaiseInventoryChanged(); }},
      {"drone upgraded", [&] { drones = 15; DroneHooks::Changed.Emit(); }},
      {"satellite placed", [&] { satellites = 5; SatelliteHooks::Changed.Emit(); }},
      {"surge skill", [&] { surge = 1.5; SkillBuffs::Changed.Emit(); }},
      {"boost ended", [] { PlayerData::EndTimedBoost("gem_store"); }},
      {"prestige reset of the effects", [&] { prestige = 1; PrestigeEffects::Changed.Emit(); }},
  };
  // Taken before the first change, so that the first step too has a figure to differ from.
  std::string last = hud->BoostMultiplierText->text();
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // The changes pile up in table order. The added percentages, for instance, go from 20 with the
    // item to 35 with the drone and 40 with the satellite, so reordering or removing an entry
    // alters the figures after it.
    c.apply();
    const std::string total = popup->ValueTexts.back()->text();
    EXPECT_EQ(hud->BoostMultiplierText->text(), total);
    EXPECT_EQ(total, GameUtilities::FormatMultiplier(CreditEconomy::TotalCreditMultiplier()));
    // Without this, two readouts that both missed a change could still agree. It compares with the
    // previous step only.
    EXPECT_NE(total, last) << "every change in the table moves the figure";
    last = total;
  }
}

TEST_F(CrMultiplierPopupTest, CloseRunsTheCompletionAndTheRowsStopListening) {
  int closed = 0;
  // Opened through the controller and not the button, because only this way can the test pass its
  // own completion callback.
  popups->Open(CrMultiplierInfoPopup::Kind, [&] { ++closed; }, false);
  driver.RunFrames(1);
  auto found = FindObjectsOfType<CrMultiplierInfoPopup>();
  ASSERT_EQ(found.size(), 1u);
  found.front()->CloseButton->onClick.Emit();
  // The popup is looked for only after these frames, leaving its closing time to finish.
  driver.RunFrames(2);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(FindObjectsOfType<CrMultiplierInfoPopup>().empty());
  PlayerData::RaiseInventoryChanged();  // nothing left to write into
}

TEST_F(CrMultiplierPopupTest, InSolarModeTheButtonOpensTheSolarBoostInfoInstead) {
  int solar = 0;
  *popups->Field("SolarBoostInfoPopup") = Template([&solar] {
    // Counts how often the template is built, so the test can tell one opening from none or two.
    ++solar;
    return ui::CreateUiObject("SolarBoostInfo");
  });
  gameui::GameplayUI::ActiveMode = events::EventModeId::Solar;
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(solar, 1);
  // ActiveMode is static and the fixture does not reset it. The checks above are EXPECTs, which do
  // not return early, so this line is reached even when they fail.
  gameui::GameplayUI::ActiveMode.reset();
}

}  // namespace
}  // namespace orv::testing
