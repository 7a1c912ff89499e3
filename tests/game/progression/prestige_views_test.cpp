// The prestige screens headless: the popup's breakdown and gates, a prestige and a travel
// confirmed through the popup with the run driver rebuilding, and the page's rows over a seeded
// state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/input/input.h"
#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/progression/views/prestige_breakdown.h"
#include "game/progression/views/prestige_info_popup.h"
#include "game/progression/views/prestige_page.h"
#include "game/run/screens/galaxy_popup.h"
#include "game/seams/popup_hooks.h"
#include "game/seams/store_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "tests/game/run/driver_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

using progression::PrestigeInfoPopup;
using progression::PrestigePage;
using progression::PrestigePageHooks;

// lo is the value at level 1 and hi the value at max_level; level 0 lies outside the curve and
// reads as neutral. A linear slot upgrade from 1 to 3 over 3 levels therefore gives +1, +2 and +3.
PrestigeConfig::UpgradeDef Upgrade(PrestigeEffectId effect, CurveShape shape, double lo, double hi, std::int32_t max_level) {
  PrestigeConfig::UpgradeDef d;
  d.Effect = effect;
  d.EffectCurve = {shape, lo, hi};
  d.MaxLevel = max_level;
  return d;
}

// Joins the run driver's scene to the prestige screens. The hooks it sets are static and outlive a
// test, so SetUp starts from known values and TearDown drops the ones that capture the fixture or
// a test's locals.
class PrestigeViewsTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    Input::SetScreenSize(720, 1280);
    // The expected texts are English literals with a decimal point, so language and culture are
    // pinned before a screen is built.
    Prefs().SetString("loc_language", "en");
    Loc::ForceInvariantCulture();
    PrestigeSystem::Installed = {};
    // Held by address, so a test can still fill or replace the upgrade list after SetUp.
    PrestigeSystem::Config = &config_;
    PrestigeUpgrades::SetSuspended(false);
    PrestigeUpgrades::Install();
    PrestigePageHooks::Reset();
    widgets::TutorialUI::ResetRegistry();
    // Assigned after the Reset above, so the recorder is not dropped along with the old hooks.
    // Tests read the messages back from warnings.
    PrestigePageHooks::ShowWarning = [this](const std::string& m) { warnings.push_back(m); };
    StoreFront::Purchase = nullptr;
    StoreFront::PriceOf = nullptr;
    PrestigeInfoPopup::ShowRewardedAd = nullptr;
    popups = gameui::GamePopupController::Create();
    // The tab list is needed for the call and then dropped: the page tests build their page
    // directly through PrestigePage::Build.
    std::vector<gameui::TabData> tabs;
    progression::InstallPrestigeScreens(tabs);
  }
  void TearDown() override {
    // The hooks go first because tests bind them to local variables that are already gone here;
    // nothing in the rest of the teardown may call them.
    PrestigePageHooks::Reset();
    PrestigeInfoPopup::ShowRewardedAd = nullptr;
    run::GalaxyTravel::Reset();
    widgets::TutorialUI::ResetRegistry();
    anim::Tweens::Clear();
    // The config stays set while the base fixture tears down its scene, and is cleared afterwards
    // while config_ still exists.
    DriverTest::TearDown();
    PopupFactory::Installed = {};
    PrestigeSystem::Config = nullptr;
    PrestigeSystem::Installed = {};
  }
  // Opens the popup by its kind and runs one frame so that it exists before the search. A target
  // of 0 is the plain prestige, a galaxy number makes the same popup a travel. Returns null if no
  // popup came up, so callers assert on the result before using it.
  PrestigeInfoPopup* OpenPopup(std::int32_t target = 0) {
    closed = 0;
    popups->Open(PrestigeInfoPopup::Kind, [this] { ++closed; }, false, gameui::HandOver(std::int32_t{target}));
    Frames(1);
    auto found = FindObjectsOfType<PrestigeInfoPopup>();
    return found.empty() ? nullptr : found.front();
  }
  // Emits the click signal directly, past hit testing and the interactable flag. A click on a
  // disabled button therefore still reaches its handler, which lets tests check that the handler
  // itself refuses. The assertion returns from this helper alone; the calling test goes on after a
  // missing button.
  static void Click(const Ref<ui::Button>& b) {
    ASSERT_TRUE(b);
    b->onClick.Emit();
  }
  // Looks at the whole parent chain, so an object under a hidden root counts as hidden. A null
  // reference counts as hidden too.
  static bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
  // Keeps the order the player data reports, so comparing with a vector checks count and order as
  // well as the kinds.
  static std::vector<AttackKind> Owned() {
    std::vector<AttackKind> kinds;
    for (const auto& s : PlayerData::GetOwnedAttacksOrdered()) kinds.push_back(s.Kind);
    return kinds;
  }

  PrestigeConfig config_;
  gameui::GamePopupController* popups = nullptr;
  std::vector<std::string> warnings;
  // Close callbacks since the last OpenPopup, which sets it back to zero; a value of 1 shows the
  // popup closed once and not twice.
  int closed = 0;
};

// Covers the text from two sides: whole "now and next" strings for a configured upgrade, and the
// number format chosen by the effect's kind.
TEST_F(PrestigeViewsTest, EffectTexts) {
  config_.GeneralUpgrades = {Upgrade(PrestigeEffectId::CreditMult, CurveShape::Linear, 1.1, 2, 10),
                             Upgrade(PrestigeEffectId::WeaponSlots, CurveShape::Linear, 1, 3, 3),
                             Upgrade(PrestigeEffectId::EnergyRegen, CurveShape::Linear, 0.25, 1, 4)};
  struct Case {
    std::int32_t index, level;
    const char* text;
  };
  // The left side is the value at the given level, the right side the one after it. Level 0 shows
  // the neutral value, such as a factor of 1. Slots are shown as totals on top of the 3 a player
  // has without the upgrade, so a bonus of 1 reads 4.
  const Case cases[] = {
      {0, 0, "\u00d71 \u2192 \u00d71.1"},
      {1, 0, "3 \u2192 4"},
      {1, 1, "4 \u2192 5"},
      {2, 0, "+0/s \u2192 +0.25/s"},
  };
  for (const Case& c : cases) EXPECT_EQ(progression::BuildEffectString(c.index, c.level), c.text) << c.index;
  // A maxed upgrade shows its value alone.
  PlayerData::SetPrestigeUpgradeLevel(1, 3);
  // At level 3 the bonus is 3, so the total is 3 + 3 = 6 and there is no next value to point at.
  EXPECT_EQ(progression::BuildEffectString(1, 3), "6 (max)");
  // An index past the three entries gives an empty text, not a failure.
  EXPECT_EQ(progression::BuildEffectString(7, 0), "");

  // The value is in hours: 0.5 becomes 1800 seconds and is written as a duration.
  EXPECT_EQ(progression::EffectFmt(0.5, PrestigeEffectId::OfflineCapHours), "+" + Loc::Duration(1800, 2, false, false));
  // 0.004 hours is about 14 seconds, too little to show, so the text falls back to zero hours and
  // is not left blank.
  EXPECT_EQ(progression::EffectFmt(0.004, PrestigeEffectId::OfflineCapHours),
            "+" + Loc::DurationUnit(0, Loc::TimeUnit::Hours));
  // A bonus is written as a percentage and a factor with at most two decimals, so 0.25 reads 25%
  // and 1.256 rounds to 1.26.
  EXPECT_EQ(progression::EffectFmt(0.25, PrestigeEffectId::ComboBonus), "+25%");
  EXPECT_EQ(progression::EffectFmt(1.256, PrestigeEffectId::AttackSpeed), "\u00d71.26");
  EXPECT_EQ(progression::EffectFmt(12, PrestigeEffectId::DamageFlat), "+12");
  // This format differs from the effect texts: a plain letter x, and one decimal even for a whole
  // number.
  EXPECT_EQ(progression::FormatMult(2), "x2.0");
}

// The steps build on each other, since a grant stays in the player data: 35, then x2 = 70, x3 =
// 210 and x2 = 420. Changing their order changes the expected totals.
TEST_F(PrestigeViewsTest, BreakdownShowsEachPackAndNoAdsUpTo420) {
  PlayerData::Award(BigDouble(1e6));  // a base gain of 35
  // A null grant leaves the state as it is, and a null text stands for the localized "disabled"
  // text. The grants are lambdas without captures, so they convert to plain function pointers.
  struct Step {
    void (*grant)();
    const char *starter, *epic, *no_ads, *total_mult, *total;
  };
  const std::string off = Loc::Get("Common.Disabled");
  const Step steps[] = {
      {nullptr, nullptr, nullptr, nullptr, "x1.0", "<sprite=3>35"},
      {[] { PlayerData::GrantPrestigeBoost2(); }, "x2.0", nullptr, nullptr, "x2.0", "<sprite=3>70"},
      {[] { PlayerData::GrantPrestigeBoost3(); }, "x2.0", "x3.0", nullptr, "x6.0", "<sprite=3>210"},
      {[] { PlayerData::GrantNoAds(); }, "x2.0", "x3.0", "x2.0", "x12.0", "<sprite=3>420"},
  };
  for (const Step& s : steps) {
    if (s.grant) s.grant();
    // Taken anew in each step, because the breakdown is a snapshot of the state at the time of the
    // call.
    const auto b = progression::PrestigeBreakdown::Now();
    SCOPED_TRACE(s.total);
    // The base reward must stay at 35 while the packs change the multipliers; a pack folded into
    // the base would count twice in the total.
    EXPECT_EQ(b.BaseReward, "<sprite=3>35");
    EXPECT_EQ(b.StarterMult, s.starter ? s.starter : off);
    EXPECT_EQ(b.EpicMult, s.epic ? s.epic : off);
    EXPECT_EQ(b.NoAdsMult, s.no_ads ? s.no_ads : off);
    EXPECT_EQ(b.TotalMult, s.total_mult);
    EXPECT_EQ(b.TotalReward, s.total);
    EXPECT_FALSE(b.ShowSupernova);
  }
}

// Walks one open popup through changing state, so it also shows that the popup follows a change
// without being reopened. The steps depend on each other: later ones rely on the planet and packs
// set before.
TEST_F(PrestigeViewsTest, PopupGatesOffersAndTheSupernovaRow) {
  PlayerData::Award(BigDouble(1e6));
  // Planet 2 is one short of the planet 3 that a prestige asks for, so both ways to prestige start
  // disabled while the offer card shows.
  run::SectorProgress::SetCurrent(2);
  PrestigeInfoPopup* p = OpenPopup();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Shown(p->PrestigeRequirementText));
  EXPECT_FALSE(p->PrestigeButton->interactable());
  EXPECT_FALSE(p->Prestige2xAdButton->interactable());
  EXPECT_TRUE(Shown(p->Offer2));
  EXPECT_FALSE(Shown(p->Offer3));
  const float closed_with_offer = p->ContentTransform->sizeDelta().y;
  // The offer card adds to the panel's height; ContentHeightClosed is the height without a card,
  // which the panel must return to once both packs are owned.
  EXPECT_GT(closed_with_offer, p->ContentHeightClosed);

  // Reaching planet 3 while open turns the buttons on within a frame.
  run::SectorProgress::SetCurrent(3);
  Frames(1);
  EXPECT_FALSE(Shown(p->PrestigeRequirementText));
  EXPECT_TRUE(p->PrestigeButton->interactable());

  // The x2 pack bought: the epic card is offered; both: no card and the closed height.
  PlayerData::GrantPrestigeBoost2();
  // No frame runs between the grant and these checks: the popup has to react to the purchase at
  // once.
  EXPECT_FALSE(Shown(p->Offer2));
  EXPECT_TRUE(Shown(p->Offer3));
  EXPECT_EQ(p->StarterMultText->text(), "x2.0");
  PlayerData::GrantPrestigeBoost3();
  EXPECT_FALSE(Shown(p->OffersRoot));
  EXPECT_FLOAT_EQ(p->ContentTransform->sizeDelta().y, p->ContentHeightClosed);

  // A supernova factor shows its row and grows the panel once, not on every refresh.
  PrestigeSystem::Installed.supernova_gain_mult = [] { return 1.5; };
  p->Refresh();
  p->Refresh();
  EXPECT_TRUE(Shown(p->SupernovaRow));
  EXPECT_EQ(p->SupernovaMultText->text(), "x1.5");
  EXPECT_FLOAT_EQ(p->ContentTransform->sizeDelta().y, p->ContentHeightClosed + p->SupernovaRowHeight);
  EXPECT_EQ(p->TotalRewardText->text(), "<sprite=3>315");  // 35 x 6 x 1.5

  // No-ads: only the no-ads button, which prestiges without an ad.
  PlayerData::GrantNoAds();
  p->Refresh();
  EXPECT_FALSE(Shown(p->NormalButtonsRoot));
  EXPECT_TRUE(p->NoAdsPrestigeButton->gameObject()->activeInHierarchy());
}

// Puts headings of growing length into a real row of the popup. The label has to shrink its font
// to stay on one line, as the value stands right beside it.
TEST_F(PrestigeViewsTest, ALongBreakdownHeadingShrinksOnOneLineBesideItsValue) {
  PrestigeInfoPopup* p = OpenPopup();
  ASSERT_NE(p, nullptr);
  ui::Label* heading = nullptr;
  for (ui::Label* l : p->gameObject()->GetComponentsInChildren<ui::Label>())
    if (l->gameObject()->name() == "Heading" && l->gameObject()->activeInHierarchy()) heading = heading ? heading : l;
  ASSERT_NE(heading, nullptr);
  for (const char* text : {"Base reward", "Episches Dunkle-Materie-Paket",
                           "\u30a8\u30d4\u30c3\u30af\u30c0\u30fc\u30af\u30de\u30bf\u30fc\u30d1\u30c3\u30af\u500d\u7387"}) {
    Loc::SetText(*heading, text);
    // The new text is laid out during the frame, so the layout is read after it.
    Frames(1);
    const ui::TextLayout& lay = heading->CurrentLayout();
    EXPECT_EQ(lay.lines.size(), 1u) << text << ": a second line runs out of the row";
    EXPECT_TRUE(lay.fits) << text;
    // Half a unit of slack absorbs float rounding in the measured width.
    EXPECT_LE(lay.width, heading->rectTransform()->rect().width + 0.5f) << text << ": runs into the value";
  }
}

// Runs a whole prestige from the click to the rebuilt ship. It checks the reward, the reset of
// planet, weapons and credits, and the order of the events against the build of the new planet.
TEST_F(PrestigeViewsTest, PrestigeThroughThePopupRebuildsTheRunOnPlanetOneWithTheLaser) {
  run::PlanetMiningSetup* d = StartDriver();
  ASSERT_NE(d->Ship(), nullptr);
  PlayerData::Award(BigDouble(1e6));
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::RotatingStar));
  run::SectorProgress::SetCurrent(5);
  // Rebuilds by hand so that the ship carries both weapons before the reset; otherwise ending with
  // one would prove nothing.
  d->Rebuild();
  Frames(1);
  ASSERT_EQ(d->Ship()->Logic().Attacks().size(), 2u);
  // Counting starts after that rebuild, so the single build expected later belongs to the
  // prestige.
  int builds = 0;
  // The connections are kept in named variables because they last as long as these objects do; a
  // temporary would disconnect at the end of its statement.
  auto c = ScopedConnection(run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer*) { ++builds; }));
  // The listeners of the reset (and the prestige sound) hear it once, in the frame of the reset;
  // the run is built on the next frame.
  std::vector<int> heard;
  // Each listener notes how many builds it has seen, and the second adds 10 to mark itself. The
  // result {0, 10} thus proves three things: each was heard once, in this order, and before a
  // planet was built.
  auto c2 = ScopedConnection(PrestigeSystem::PrestigePerformed.Connect([&] { heard.push_back(builds); }));
  auto c3 = ScopedConnection(PrestigeEffects::Performed.Connect([&] { heard.push_back(10 + builds); }));

  PrestigeInfoPopup* p = OpenPopup();
  ASSERT_NE(p, nullptr);
  Click(p->PrestigeButton);
  // Two frames, as the reset and the build of the new run fall in different ones.
  Frames(2);

  EXPECT_EQ(PlayerData::Prestige(), 35);
  EXPECT_EQ(run::SectorProgress::Current(), 1);
  EXPECT_EQ(Owned(), std::vector<AttackKind>{AttackKind::Basic});
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(heard, (std::vector<int>{0, 10}));
  ASSERT_NE(d->Ship(), nullptr);
  ASSERT_EQ(d->Ship()->Logic().Attacks().size(), 1u);
  EXPECT_TRUE(PlayerData::Credits().IsZero());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(FindObjectsOfType<PrestigeInfoPopup>().empty());
}

// Travel comes in two forms: paid from planet 3 on, and unpaid below it. Both reset the run, so
// the test checks the balance and the reset separately.
TEST_F(PrestigeViewsTest, TravelThroughThePopupOrTheBrowserResetsIntoTheTarget) {
  run::PlanetMiningSetup* d = StartDriver();
  PlayerData::Award(BigDouble(1e6));
  run::SectorProgress::UnlockGalaxy(2);
  // Both targets are unlocked up front, since the popup goes to galaxy 2 and the browser then on
  // to galaxy 3.
  run::SectorProgress::UnlockGalaxy(3);
  run::SectorProgress::SetCurrent(4);
  PrestigeInfoPopup* p = OpenPopup(2);
  ASSERT_NE(p, nullptr);
  Click(p->PrestigeButton);
  Frames(2);
  EXPECT_EQ(run::SectorProgress::Galaxy(), 2);
  EXPECT_EQ(run::SectorProgress::Current(), 1);
  // Planet 4 is far enough for a reward, so this travel pays the same 35 as a plain prestige.
  EXPECT_EQ(PlayerData::Prestige(), 35);
  EXPECT_NE(d->Ship(), nullptr);

  // From planet 2 the browser's travel pays nothing but still resets credits and weapons.
  PlayerData::Award(BigDouble(5e5));
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::RotatingStar));
  run::SectorProgress::SetCurrent(2);
  // Planet 2 is below the requirement, so there is no reward to collect, yet the travel further
  // down must still go through.
  EXPECT_FALSE(run::GalaxyTravel::CanPrestige());
  EXPECT_FALSE(run::GalaxyTravel::TravelToGalaxy(2, 1));  // the current galaxy
  ASSERT_TRUE(run::GalaxyTravel::TravelToGalaxy(3, 1));
  EXPECT_EQ(run::SectorProgress::Galaxy(), 3);
  // The balance is unchanged from the first travel, and the flag below tells this case from a paid
  // reset.
  EXPECT_EQ(PlayerData::Prestige(), 35);
  EXPECT_TRUE(PrestigeSystem::LastPrestigeWasUnpaidTravel());
  EXPECT_TRUE(PlayerData::Credits().IsZero());
  EXPECT_EQ(Owned(), std::vector<AttackKind>{AttackKind::Basic});
}

// The fake ad keeps its two callbacks and does not call them, so the test can look at the dialog
// while the ad is still running and then choose how it ends.
TEST_F(PrestigeViewsTest, AdBoostLocksTheDialogUntilTheAdEnds) {
  PlayerData::Award(BigDouble(1e6));
  run::SectorProgress::SetCurrent(3);
  std::function<void()> reward, give_up;
  PrestigeInfoPopup::ShowRewardedAd = [&](std::function<void()> r, std::function<void()> g) {
    reward = std::move(r);
    give_up = std::move(g);
    // Returning true reports the ad as started, which puts the dialog into its pending state.
    return true;
  };
  PrestigeInfoPopup* p = OpenPopup();
  ASSERT_NE(p, nullptr);
  Click(p->Prestige2xAdButton);
  EXPECT_TRUE(p->adPending());
  // While the ad is pending each way out is shut: the dark area, the close button and the plain
  // prestige. A prestige in that time would pay out before the ad's own reward arrives.
  EXPECT_FALSE(p->closeOnClickDark);
  EXPECT_FALSE(p->CloseButton->interactable());
  EXPECT_FALSE(p->PrestigeButton->interactable());
  Click(p->PrestigeButton);  // ignored while the ad runs
  EXPECT_EQ(PlayerData::Prestige(), 0);
  // Giving up unlocks the dialog and pays nothing; the popup stays open, so the player can try
  // again.
  give_up();
  EXPECT_FALSE(p->adPending());
  EXPECT_TRUE(p->PrestigeButton->interactable());

  // The second click hands over fresh callbacks, which replace the first pair. The reward is then
  // 35 x 2 = 70.
  Click(p->Prestige2xAdButton);
  reward();
  Frames(1);
  EXPECT_EQ(PlayerData::Prestige(), 70);
  EXPECT_TRUE(PrestigeSystem::LastPrestigeWasAdBoosted());
  EXPECT_EQ(closed, 1);
}

// Adds three upgrades with different value kinds and maximum levels. The list is filled before a
// page is built; a test that needs other entries changes it before calling Build.
class PrestigePageTest : public PrestigeViewsTest {
 protected:
  void SetUp() override {
    PrestigeViewsTest::SetUp();
    config_.GeneralUpgrades = {Upgrade(PrestigeEffectId::CreditMult, CurveShape::Linear, 1.1, 2, 10),
                               Upgrade(PrestigeEffectId::WeaponSlots, CurveShape::Linear, 1, 2, 2),
                               Upgrade(PrestigeEffectId::DamageFlat, CurveShape::Linear, 5, 50, 10)};
  }
  // Follows the order a page goes through in the game: built, initialized, shown, then one frame
  // for layout. The page needs no host here, and even without one its button can open the popup,
  // as the last test shows.
  PrestigePage* Build() {
    GameObject* go = PrestigePage::Build();
    auto* page = go->GetComponent<PrestigePage>();
    page->Init(nullptr);
    page->OnPageShown();
    Frames(1);
    return page;
  }
};

// Follows one page through a purchase, a refused purchase and a reveal. The balance runs 100, 50,
// 150, 91, and the buttons are checked against it.
TEST_F(PrestigePageTest, RowsFollowTheSeededState) {
  PlayerData::AwardPrestige(100, "test");
  PlayerData::IncrementPrestigeUpgradeUnlockCount();
  PlayerData::IncrementPrestigeUpgradeUnlockCount();
  PlayerData::SetPrestigeUpgradeLevel(1, 2);  // the slot upgrade at its last level
  run::SectorProgress::SetCurrent(2);
  PrestigePage* page = Build();

  // Two reveals give two rows; the third entry stays out of the list until it is revealed.
  ASSERT_EQ(page->rows().size(), 2u);
  EXPECT_FALSE(Shown(page->NoUpgradesText));
  EXPECT_EQ(page->PrestigeBalanceText->text(), "<sprite=3>100");
  EXPECT_FALSE(page->PrestigeButton->interactable());
  EXPECT_TRUE(Shown(page->PrestigeRequirementText));
  EXPECT_FALSE(page->SubTabSelector->gameObject()->activeSelf());  // supernova is off

  const auto* credit = page->rows()[0].get();
  EXPECT_EQ(credit->NameText->text(), "Credit Multiplier");
  // The level shown is one above the stored one, so an upgrade not yet bought reads "Lv. 1".
  EXPECT_EQ(credit->LevelText->text(), "Lv. 1");
  EXPECT_EQ(credit->EffectText->text(), "\u00d71 \u2192 \u00d71.1");
  EXPECT_EQ(credit->CostText->text(), "Upgrade 50<sprite=3>");
  EXPECT_TRUE(credit->UpgradeButton->interactable());
  const auto* slots = page->rows()[1].get();
  // Stored level 2 is this upgrade's maximum, so the price gives way to "Max" and the button is
  // off whatever the balance.
  EXPECT_EQ(slots->CostText->text(), "Max");
  EXPECT_FALSE(slots->UpgradeButton->interactable());
  // The third reveal by the formula: 47 x 1.12^2.
  EXPECT_EQ(page->SummonCostText->text(), "Unlock 59<sprite=3>");
  EXPECT_TRUE(page->SummonButton->interactable());

  // A purchase refreshes the row and every price against the new balance.
  Click(page->rows()[0]->UpgradeButton);
  EXPECT_EQ(PlayerData::Prestige(), 50);
  EXPECT_EQ(page->rows()[0]->LevelText->text(), "Lv. 2");
  EXPECT_EQ(page->rows()[0]->CostText->text(), "Upgrade 64<sprite=3>");
  // With 50 points left, neither the next level at 64 nor the reveal at 59 can be paid, so one
  // purchase turns both buttons off.
  EXPECT_FALSE(page->rows()[0]->UpgradeButton->interactable());
  EXPECT_FALSE(page->SummonButton->interactable());
  EXPECT_EQ(page->PrestigeBalanceText->text(), "<sprite=3>50");
  // The button is disabled, but the helper's click still reaches the handler, which warns and
  // takes no points.
  Click(page->rows()[0]->UpgradeButton);
  EXPECT_EQ(warnings, std::vector<std::string>{"Not enough prestige points"});

  // A reveal adds the next row in place; the last one leaves the button at its maximum.
  PlayerData::AwardPrestige(100, "test");
  Click(page->SummonButton);
  ASSERT_EQ(page->rows().size(), 3u);
  // The new row carries the upgrade's index in the config list, not just its place on the page.
  EXPECT_EQ(page->rows()[2]->index(), 2);
  EXPECT_EQ(page->rows()[2]->NameText->text(), "Hardened Tips");
  EXPECT_EQ(page->SummonCostText->text(), "Max");
  EXPECT_FALSE(page->SummonButton->interactable());
}

// Starts with nothing revealed and no points, then switches outside conditions through the hooks.
// A changed hook value is followed by its signal here, as the page learns of the change from that.
TEST_F(PrestigePageTest, EmptyListFreeRevealAndSupernovaTab) {
  PrestigePage* page = Build();
  EXPECT_TRUE(page->rows().empty());
  EXPECT_TRUE(Shown(page->NoUpgradesText));
  // With no reveals yet the price is the formula's start, 47 x 1.12^0 = 47.
  EXPECT_EQ(page->SummonCostText->text(), "Unlock 47<sprite=3>");
  EXPECT_FALSE(page->SummonButton->interactable());

  // The onboarding chain's free reveal: on with no points, and its pointer plays.
  bool free = true;
  PrestigePageHooks::IsFreeGeneralSummonAvailable = [&] { return free; };
  PrestigePageHooks::OnboardingChanged.Emit();
  EXPECT_EQ(page->SummonCostText->text(), "Unlock free");
  EXPECT_TRUE(page->SummonButton->interactable());
  EXPECT_TRUE(page->SummonTutorial->wantsPlay());
  Click(page->SummonButton);
  EXPECT_EQ(page->rows().size(), 1u);
  // The free reveal leaves the balance at zero and does not push it below.
  EXPECT_EQ(PlayerData::Prestige(), 0);

  // Supernova switched on but locked: the selector shows, a tap on the tab only warns.
  bool enabled = true;
  PrestigePageHooks::SupernovaEnabled = [&] { return enabled; };
  PrestigePageHooks::SupernovaUnlockGalaxy = [] { return 4; };
  PrestigePageHooks::SupernovaEnabledChanged.Emit();
  EXPECT_TRUE(page->SubTabSelector->gameObject()->activeSelf());
  Click(page->SubTabSelector->Tabs[1].Button);
  // Showing the selector and opening the tab are separate conditions: the first needs the feature
  // on, the second also needs it unlocked.
  EXPECT_EQ(page->subTab(), progression::PrestigePageTab::Prestige);
  EXPECT_EQ(warnings.back(), "Supernova unlocks in Galaxy 4");
  // Unlocked: the tab switches; switched off remotely: back to the Prestige sub-tab.
  PrestigePageHooks::SupernovaUnlocked = [] { return true; };
  PrestigePageHooks::SupernovaEnabledChanged.Emit();
  Click(page->SubTabSelector->Tabs[1].Button);
  EXPECT_EQ(page->subTab(), progression::PrestigePageTab::Supernova);
  EXPECT_FALSE(Shown(page->PrestigeRoot));
  enabled = false;
  // The open tab has just lost its feature, so the page must leave it; otherwise it would show a
  // tab that no longer has a selector to get away from.
  PrestigePageHooks::SupernovaEnabledChanged.Emit();
  EXPECT_EQ(page->subTab(), progression::PrestigePageTab::Prestige);
  EXPECT_TRUE(Shown(page->PrestigeRoot));
}

// A page closed while the balance moves and the galaxy changes (a prestige, a travel) shows all of
// it as it is once opened again: the balance, the summon's price against it, and the sub-tabs of
// the galaxy it opens in.
TEST_F(PrestigePageTest, AClosedPageOpensOnTheStateItMissed) {
  bool enabled = true;
  PrestigePageHooks::SupernovaEnabled = [&] { return enabled; };
  PrestigePageHooks::SupernovaUnlocked = [] { return true; };
  PrestigePage* page = Build();
  // Leaves the page on the sub-tab that will be gone when it opens again, which is the harder case
  // to recover from.
  Click(page->SubTabSelector->Tabs[1].Button);
  ASSERT_EQ(page->subTab(), progression::PrestigePageTab::Supernova);
  EXPECT_EQ(page->PrestigeBalanceText->text(), "<sprite=3>0");
  EXPECT_FALSE(page->SummonButton->interactable());

  // Hiding calls the page first and then deactivates the object; opening below runs the other way
  // round, so the page is active when it is told that it is shown.
  page->OnPageHidden();
  page->gameObject()->SetActive(false);
  PlayerData::AwardPrestige(100, "test");
  // No signal is sent for this change, so the page has to ask the hook again when it opens.
  enabled = false;
  run::SectorProgress::TravelTo(2);
  page->gameObject()->SetActive(true);
  page->OnPageShown();
  EXPECT_EQ(page->PrestigeBalanceText->text(), "<sprite=3>100");
  EXPECT_EQ(page->SummonCostText->text(), "Unlock 47<sprite=3>");
  EXPECT_TRUE(page->SummonButton->interactable());
  EXPECT_FALSE(page->SubTabSelector->gameObject()->activeSelf());
  EXPECT_EQ(page->subTab(), progression::PrestigePageTab::Prestige);
  EXPECT_TRUE(Shown(page->PrestigeRoot));

  // Open, the page follows at once.
  PlayerData::AwardPrestige(50, "test");
  EXPECT_EQ(page->PrestigeBalanceText->text(), "<sprite=3>150");
  enabled = true;
  // The changed flag is not announced here either; the travel to another galaxy is what makes the
  // open page look again.
  run::SectorProgress::TravelTo(3);
  EXPECT_TRUE(page->SubTabSelector->gameObject()->activeSelf());
}

// Resizes one page from wide to tall, because the two layouts share the same objects: what the
// wide one moves or hides has to be put back.
TEST_F(PrestigePageTest, AWideShortPageLaysTheHeadBesideTheListAndATallOneAboveIt) {
  GameObject* screen = ui::CreateUiObject("Screen");
  auto* screen_rect = screen->GetComponent<ui::RectTransform>();
  screen_rect->setSizeDelta({1280, 720});
  PrestigePage* page = Build();
  // Passing false keeps the page's local placement, so its anchors resolve against the new
  // parent's size.
  page->transform()->SetParent(screen->transform(), false);
  bool enabled = true;
  PrestigePageHooks::SupernovaEnabled = [&] { return enabled; };
  PrestigePageHooks::SupernovaEnabledChanged.Emit();
  Frames(1);
  progression::PrestigeLayerBody* body = page->Body.get();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->Wide());
  EXPECT_FLOAT_EQ(body->List->anchorMin().x, progression::PrestigeLayerBody::kSplit) << "the list in the right column";
  EXPECT_FALSE(body->Title->gameObject()->activeSelf()) << "the sub-tabs take the title's place";
  // The sub-tabs sit in the head's column, left of the list.
  Vec3 tabs[4], list[4];
  body->Tabs->GetWorldCorners(tabs);
  body->List->GetWorldCorners(list);
  EXPECT_LE(tabs[2].x, list[0].x);
  // Without the sub-tabs the title comes back.
  enabled = false;
  PrestigePageHooks::SupernovaEnabledChanged.Emit();
  EXPECT_TRUE(body->Title->gameObject()->activeSelf());

  // Tall: everything back where it was built, the list under the head across the card.
  screen_rect->setSizeDelta({720, 1280});
  // The layout follows the new size during the frame, not inside the resize call.
  Frames(1);
  EXPECT_FALSE(body->Wide());
  EXPECT_FLOAT_EQ(body->List->anchorMin().x, 0);
  EXPECT_TRUE(body->Title->gameObject()->activeSelf());
  // The page is a child of the screen, so it goes with it.
  Destroy(screen);
}

// A wide page tall enough for it stands the foot's buttons over the reset button in the head's
// column, so the list runs down the whole right column; a shorter one keeps them under the list.
TEST_F(PrestigePageTest, AWideLayoutPutsTheFootInTheHeadsColumnWhereItHasTheHeight) {
  GameObject* screen = ui::CreateUiObject("Screen");
  auto* screen_rect = screen->GetComponent<ui::RectTransform>();
  PrestigePage* page = Build();
  page->transform()->SetParent(screen->transform(), false);
  // Width alone does not decide: 1280 appears with both outcomes, the foot moving to the left at a
  // height of 720 and staying under the list at 640.
  const struct {
    Vec2 shape;
    bool foot_left;
  } cases[] = {{{1280, 720}, true}, {{1440, 760}, true}, {{1280, 640}, false}};
  for (const auto& c : cases) {
    screen_rect->setSizeDelta(c.shape);
    Frames(2);
    progression::PrestigeLayerBody* body = page->Body.get();
    ASSERT_NE(body, nullptr);
    // The shape goes into the failure messages, since the checks are the same for the three cases.
    const std::string at = std::to_string(int(c.shape.x)) + "x" + std::to_string(int(c.shape.y));
    ASSERT_TRUE(body->Wide()) << at;
    Vec3 list[4], foot[4], button[4], card[4];
    body->List->GetWorldCorners(list);
    body->Foot->GetWorldCorners(foot);
    body->Button->GetWorldCorners(button);
    body->Card->GetWorldCorners(card);
    // Moving the foot must not push it or the reset button past the card's left or bottom edge, so
    // both are checked in either layout.
    for (const Vec3* r : {foot, button}) {
      EXPECT_GE(r[0].x, card[0].x) << at;
      EXPECT_GE(r[0].y, card[0].y) << at << ": inside the card";
    }
    if (c.foot_left) {
      EXPECT_LE(foot[2].x, list[0].x) << at << ": left of the list";
      EXPECT_GE(foot[0].y, button[1].y) << at << ": over the reset button";
      // y grows upward, so a smaller bottom edge means that the list reaches further down than the
      // foot beside it.
      EXPECT_LT(list[0].y, foot[0].y) << at << ": the list runs below the foot";
    } else {
      // One unit of slack on the left edge, since the foot and the list need not line up exactly.
      EXPECT_GE(foot[0].x, list[0].x - 1) << at << ": under the list";
      EXPECT_LE(foot[1].y, list[0].y) << at;
    }
  }
  Destroy(screen);
}

// The list reaches down to the foot on every shape (no gap left above the buttons), and with more
// rows than it shows its cut row shows enough of itself to say the list goes on.
TEST_F(PrestigePageTest, TheUpgradeListFillsToTheFootAndShowsPartOfItsNextRow) {
  // Raises the list from three entries to five, enough to overflow on the three shapes below; the
  // reveal count is raised to match.
  for (PrestigeEffectId e : {PrestigeEffectId::EnergyRegen, PrestigeEffectId::CreditMult})
    config_.GeneralUpgrades.push_back(Upgrade(e, CurveShape::Linear, 1, 2, 10));
  for (int i = 0; i < 5; ++i) PlayerData::IncrementPrestigeUpgradeUnlockCount();
  GameObject* screen = ui::CreateUiObject("Screen");
  auto* screen_rect = screen->GetComponent<ui::RectTransform>();
  PrestigePage* page = Build();
  page->transform()->SetParent(screen->transform(), false);
  using L = progression::PrestigeLayerLayout;
  const ui::kit::Spacing& sp = ui::kit::Theme::Current().spacing;
  // The page's room on each screen: the HUD's bars above and below it stay out.
  for (Vec2 shape : {Vec2{1280, 720}, Vec2{720, 1280}, Vec2{652, 1413}}) {
    screen_rect->setSizeDelta(shape);
    Frames(2);
    progression::PrestigeLayerBody* body = page->Body.get();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->RowCount(), PrestigeUpgrades::VisibleCount());
    const std::string at = std::to_string(int(shape.x)) + "x" + std::to_string(int(shape.y));
    Vec3 list[4], foot[4];
    body->List->GetWorldCorners(list);
    body->Foot->GetWorldCorners(foot);
    // The distance from the list's bottom to the foot's top may be one medium spacing at most,
    // plus half a unit for rounding.
    EXPECT_LE(list[0].y - foot[1].y, sp.m + 0.5f) << at << ": the list ends just above the foot";
    auto* content = body->List->GetComponent<ui::ScrollView>()->content();
    ASSERT_GT(content->transform()->childCount(), 0);
    // Takes the height from the first active row, skipping inactive children.
    float row = 0;
    for (int i = 0; i < content->transform()->childCount() && row <= 0; ++i)
      if (GameObject* r = content->transform()->GetChild(i)->gameObject(); r->activeSelf())
        row = r->GetComponent<ui::LayoutElement>()->preferredHeight;  // what the column lays it out at
    const float gap = content->GetComponent<ui::VerticalLayoutGroup>()->spacing;
    // The rows may give up some height and the gaps may close up to make room for the peek, but
    // both have a limit, or the rows would become cramped.
    EXPECT_GE(row, L::kRowHeight - L::kMaxRowGive) << at;
    EXPECT_GE(gap, L::kMinRowGap) << at;
    const float h = body->List->rect().height;
    const int rows = body->RowCount();
    // n rows take n x (row + gap) - gap, as there is no gap after the last. The peek below has a
    // meaning only if that is more than the list's height.
    ASSERT_GT(rows * (row + gap) - gap, h) << at << ": more rows than the list shows";
    // The floor gives the number of whole rows, and what is left after them and their gaps is the
    // visible part of the next one. With a height of 508, rows of 148 and gaps of 8 that is 3 rows
    // and 508 - 468 = 40.
    const float cut = h - std::floor((h + gap) / (row + gap)) * (row + gap);
    EXPECT_GE(cut, L::kMinPeek - 0.5f) << at << ": the next row's top shows";
    // One size for every row's title, the one the longest fits at.
    std::vector<float> sizes;
    for (int i = 0; i < content->transform()->childCount(); ++i)
      if (Transform* name = content->transform()->GetChild(i)->Find("Name"))
        sizes.push_back(name->gameObject()->GetComponent<ui::Label>()->activeFontSize());
    // Counts the titles first, so that a row without one fails here and does not drop out of the
    // size comparison.
    ASSERT_EQ(static_cast<int>(sizes.size()), rows) << at;
    for (float s : sizes) EXPECT_FLOAT_EQ(s, sizes.front()) << at << ": the titles share a size";
  }
  Destroy(screen);
}

// The rows' descriptions share one size at which each stands on one line, every effect's
// included, on each phone shape; and that size keeps clear of the floor (a tenth over it), so a
// slightly longer text or narrower row does not drop them to two lines.
TEST_F(PrestigePageTest, RowDescriptionsShareASizeOnOneLine) {
  ui::fonts::EnsureSystemFonts();  // the shipped faces' widths
  config_.GeneralUpgrades.clear();
  // Casts the numbers from 0 up to the count, so the effects have to be numbered without holes; a
  // new effect then joins this test by itself.
  for (std::int32_t e = 0; e < kPrestigeEffectCount; ++e)
    config_.GeneralUpgrades.push_back(Upgrade(static_cast<PrestigeEffectId>(e), CurveShape::Linear, 1, 2, 10));
  for (std::int32_t i = 0; i < kPrestigeEffectCount; ++i) PlayerData::IncrementPrestigeUpgradeUnlockCount();
  // A real HUD canvas takes the place of the plain screen object, so the sizes come from the
  // canvas's scaling of each phone shape.
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  PrestigePage* page = Build();
  page->transform()->SetParent(canvas->transform(), false);
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    Input::SetScreenSize(shape.width, shape.height);
    Frames(3);
    const std::string at = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    auto* content = page->Body->List->GetComponent<ui::ScrollView>()->content();
    std::vector<float> sizes;
    bool head_start = false;
    for (int i = 0; i < content->transform()->childCount(); ++i) {
      Transform* row = content->transform()->GetChild(i);
      Transform* d = row->gameObject()->activeSelf() ? row->Find("Description") : nullptr;
      auto* label = d ? d->gameObject()->GetComponent<ui::Label>() : nullptr;
      // Inactive rows and empty texts are passed over here; the count after the loop makes sure
      // that no effect was lost that way.
      if (!label || label->text().empty()) continue;
      head_start |= label->text() == Loc::Get("Content.Upgrade.StartingIncome.Desc");
      sizes.push_back(label->activeFontSize());
      EXPECT_EQ(label->CurrentLayout().lines.size(), 1u) << at << ": " << label->text() << " at " << label->activeFontSize();
    }
    // Proves that the starting income's description was among the rows measured, so the result
    // does not rest on other texts alone.
    ASSERT_TRUE(head_start) << at;
    EXPECT_EQ(static_cast<std::int32_t>(sizes.size()), kPrestigeEffectCount) << at;
    for (float s : sizes) {
      EXPECT_FLOAT_EQ(s, sizes.front()) << at << ": the descriptions share a size";
      EXPECT_GE(s, ui::kit::Theme::Current().type.minimum * 1.1f) << at;
    }
  }
  Destroy(canvas->gameObject());
}

// Tests the row fitting as plain arithmetic, without a scene. One step is a row and its gap, 148 +
// 8 = 156, and a cut row has to show at least 30.
TEST(PrestigeLayerLayoutTest, FitRowsClosesUpSoTheCutRowShows) {
  using L = progression::PrestigeLayerLayout;
  const float row = 148, gap = 8, step = 156;
  const struct {
    const char* name;
    float room;
    int rows;
    float row, gap;
  } cases[] = {
      {"every row shows", 500, 3, row, gap},
      {"the cut row shows enough already", 3 * step + 40, 5, row, gap},
      {"10 short: the gaps close up", 3 * step + 20, 5, row, gap - 10.f / 3},
      {"ends in the gap after three rows: gaps, then rows", 3 * step - 4, 5, row - (34.f / 3 - 6), L::kMinRowGap},
      {"two rows and their gap: too far to close up", 2 * step, 5, row, gap},
      {"no rows", 300, 0, row, gap},
  };
  for (const auto& c : cases) {
    const L::RowFit fit = L::FitRows(c.room, c.rows, row, gap);
    EXPECT_NEAR(fit.row, c.row, 1e-3f) << c.name;
    EXPECT_NEAR(fit.gap, c.gap, 1e-3f) << c.name;
    // An untouched result is not checked for its peek, because there either the peek was enough,
    // no row is cut, or closing up would have cost too much. For two rows it would take 15 from
    // each step, 9 of it from the row.
    if (fit.row != row || fit.gap != gap) {
      const int full = static_cast<int>((c.room + fit.gap) / (fit.row + fit.gap));
      EXPECT_NEAR(c.room - full * (fit.row + fit.gap), L::kMinPeek, 1e-3f) << c.name << ": the cut row shows its peek";
    }
  }
}

// The page's pointer must not play behind the popup that the page itself opened, and has to start
// again once that popup is closed.
TEST_F(PrestigePageTest, TheOwnPopupQuietsThePointers) {
  PrestigePageHooks::IsFreeGeneralSummonAvailable = [] { return true; };
  // Planet 3 meets the prestige requirement, so the button is live and the click can open the
  // popup.
  run::SectorProgress::SetCurrent(3);
  PrestigePage* page = Build();
  ASSERT_TRUE(page->SummonTutorial->wantsPlay());
  Click(page->PrestigeButton);
  Frames(1);
  EXPECT_TRUE(page->ownPopupOpen());
  EXPECT_FALSE(page->SummonTutorial->wantsPlay());
  auto found = FindObjectsOfType<PrestigeInfoPopup>();
  ASSERT_EQ(found.size(), 1u);
  found.front()->Close();
  // The page notices the closing within a frame, so its state is read after one.
  Frames(1);
  EXPECT_FALSE(page->ownPopupOpen());
  EXPECT_TRUE(page->SummonTutorial->wantsPlay());
}

}  // namespace
}  // namespace orv::test
