// The galaxy browser: stepping through the galaxies, what each shows, travel through a prestige
// or a confirmation, and the HUD button's badge.
#include <gtest/gtest.h>

#include "game/hud/galaxy_button_ui.h"
#include "game/mining/sector_progress.h"
#include "game/ui/confirm_popup.h"
#include "screens_fixture.h"

namespace orv::test {
namespace {

using run::GalaxyPopup;
using run::SectorProgress;

// The prestige popup as the prestige system would open it: it records the target it was given.
class PrestigeProbe final : public gameui::Popup, public gameui::PopupInput<std::int32_t> {
 public:
  // Galaxies count from 1, so 0 means that no input has arrived.
  std::int32_t target = 0;
  void SetInput(const std::int32_t& galaxy) override { target = galaxy; }
  // Keeps the completion callback, which the test later passes to CloseActivePopup to play the
  // popup's closing.
  void Init(Action on_complete) override { SetCallback(std::move(on_complete)); }
};

// Registers the browser's template before a test opens it, and counts in closed how often the
// browser's own completion callback runs.
class GalaxyBrowserTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    *popups->Field("GalaxyPopup") = GalaxyPopup::MakeTemplate();
  }
  GalaxyPopup* OpenBrowser() {
    popups->Open(GalaxyPopup::Kind, [this] { ++closed; }, false);
    return Open<GalaxyPopup>();
  }
  // Starts at 2 because galaxy 1 needs no unlocking: UnlockUpTo(3) unlocks 2 and 3, and
  // UnlockUpTo(1) does nothing.
  static void UnlockUpTo(std::int32_t galaxy) {
    for (std::int32_t g = 2; g <= galaxy; ++g) SectorProgress::UnlockGalaxy(g);
  }
  int closed = 0;
};

TEST_F(GalaxyBrowserTest, StepsUpToTheFirstLockedGalaxyWhichShowsTheLockAndHowToUnlockIt) {
  UnlockUpTo(3);
  GalaxyPopup* p = OpenBrowser();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->TitleText->text(), "Galaxies");
  EXPECT_EQ(p->shownGalaxy(), 1);
  // One past the highest unlocked galaxy, 3 + 1, so that the player can see what comes next.
  EXPECT_EQ(GalaxyPopup::LastBrowsableGalaxy(), 4);
  // Three clicks lead from 1 to 4; the other two must leave the browser there. The way back below
  // has the same two spare clicks.
  for (int i = 0; i < 5; ++i) p->NextGalaxyButton->onClick.Emit();
  EXPECT_EQ(p->shownGalaxy(), 4);
  EXPECT_EQ(p->NameText->text(), "Galaxy 4 <sprite=4>");  // the lock glyph, not the gem at 0
  EXPECT_EQ(p->WarningText->text(), "Clear planet 10 of galaxy 3 to unlock.");
  EXPECT_FALSE(p->TravelButton->interactable());
  EXPECT_FALSE(p->NextGalaxyButton->interactable());
  EXPECT_TRUE(p->PreviousGalaxyButton->interactable());
  for (int i = 0; i < 5; ++i) p->PreviousGalaxyButton->onClick.Emit();
  EXPECT_EQ(p->shownGalaxy(), 1);
  EXPECT_FALSE(p->PreviousGalaxyButton->interactable());
}

TEST_F(GalaxyBrowserTest, EachGalaxyShowsItsMultipliersHighestPlanetAndWarning) {
  UnlockUpTo(3);
  SectorProgress::SetCurrent(6);
  // Completing planet 11 makes 12 the highest reached, hence "Planet 12" below. Galaxy 1 is the
  // current one and shows the current planet, 6; galaxy 3 has no record and shows a dash.
  SectorProgress::NoteCompletedIn(2, 11);
  struct Case {
    std::int32_t galaxy;
    const char* health;
    const char* income;
    const char* highest;
    const char* warning;
    bool travel;
  };
  // Expected although the player stands on planet 6: the choice of warning follows
  // CanPrestigeHandler, not the planet number.
  const char* no_prestige = "No prestige before planet 3: travelling resets your run without prestige points.";
  GalaxyPopup* p = OpenBrowser();
  ASSERT_NE(p, nullptr);
  // Each galaxy multiplies health by 10 and income by 5, so galaxy 3 has 10 * 10 = 100 and 5 * 5 =
  // 25. Galaxy 1 has no warning and no travel because the player is already there.
  for (const Case& c : {Case{1, "x1.00", "x1.00", "Planet 6", "", false},
                        Case{2, "x10.00", "x5.00", "Planet 12", no_prestige, true},
                        Case{3, "x100.00", "x25.00", "-", no_prestige, true}}) {
    SCOPED_TRACE(c.galaxy);
    // Step takes a signed distance, so the difference lands on the wanted galaxy wherever the
    // browser stands.
    p->Step(c.galaxy - p->shownGalaxy());
    EXPECT_EQ(p->NameText->text(), "Galaxy " + std::to_string(c.galaxy));
    EXPECT_EQ(p->HealthMultText->text(), c.health);
    EXPECT_EQ(p->IncomeMultText->text(), c.income);
    EXPECT_EQ(p->HighestReachedText->text(), c.highest);
    EXPECT_EQ(p->WarningText->text(), c.warning);
    EXPECT_EQ(p->TravelButton->interactable(), c.travel);
  }
  run::GalaxyTravel::CanPrestigeHandler = [] { return true; };
  // Swapping the handler changes no progress, so the test redraws by hand. The browser still shows
  // galaxy 3 from the loop.
  p->Render();
  EXPECT_EQ(p->WarningText->text(), "Travelling starts a prestige: your run resets on planet 1 of this galaxy.");
  // The planet moving on while the browser is open shows at once.
  p->Step(1 - p->shownGalaxy());
  SectorProgress::SetCurrent(7);
  Frames(1);
  EXPECT_EQ(p->HighestReachedText->text(), "Planet 7");
}

TEST_F(GalaxyBrowserTest, InsideTheEventEconomyNoGalaxyCanBeTravelledTo) {
  UnlockUpTo(3);
  gameui::GamePopupController::InEventEconomy = [] { return true; };
  GalaxyPopup* p = OpenBrowser();
  ASSERT_NE(p, nullptr);
  // Galaxies 2 and 3 carry the test, since 1 is the current galaxy and 4 is locked, which bars
  // travel anyway.
  for (std::int32_t g = 1; g <= 4; ++g) {
    p->Step(g - p->shownGalaxy());
    EXPECT_FALSE(p->TravelButton->interactable()) << g;
  }
  // Calling Travel directly goes past the disabled button, so Travel itself has to refuse.
  p->Travel(2, true);
  EXPECT_EQ(SectorProgress::Galaxy(), 1);
}

TEST_F(GalaxyBrowserTest, WithoutAPrestigeTravelAsksFirstAndCancelLeavesTheRunAsItWas) {
  UnlockUpTo(2);
  SectorProgress::SetCurrent(2);
  GalaxyPopup* p = OpenBrowser();
  ASSERT_NE(p, nullptr);
  p->NextGalaxyButton->onClick.Emit();
  p->TravelButton->onClick.Emit();
  auto* confirm = Open<gameui::ConfirmPopup>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->titleText->text(), "Travel");
  EXPECT_EQ(confirm->bodyText->text(),
            "You cannot prestige before planet 3. Travel anyway? Your run starts again on planet 1 without prestige "
            "points.");
  confirm->cancelButton->onClick.Emit();
  Frames(2);
  EXPECT_EQ(SectorProgress::Galaxy(), 1);
  EXPECT_EQ(SectorProgress::Current(), 2);
  EXPECT_EQ(Count<GalaxyPopup>(), 1);

  // The browser still shows galaxy 2 after the cancel, so the same button asks again. The
  // confirmation must be fetched anew, as the earlier pointer belongs to the closed popup.
  p->TravelButton->onClick.Emit();
  confirm = Open<gameui::ConfirmPopup>();
  ASSERT_NE(confirm, nullptr);
  confirm->confirmButton->onClick.Emit();
  Frames(3);
  EXPECT_EQ(SectorProgress::Galaxy(), 2);
  EXPECT_EQ(SectorProgress::Current(), 1);
  EXPECT_EQ(SectorProgress::BestCompletedIn(1), 1);  // planet 1 was behind the player
  EXPECT_EQ(Count<GalaxyPopup>(), 0);
  // One call in total: the cancelled attempt must not have completed the browser.
  EXPECT_EQ(closed, 1);
}

TEST_F(GalaxyBrowserTest, WithAPrestigeThePrestigePopupTravelsAndTheBrowserFollows) {
  UnlockUpTo(2);
  run::GalaxyTravel::CanPrestigeHandler = [] { return true; };
  *popups->Field("PrestigeInfoPopup") = gameui::TemplateRef([] {
    GameObject* go = ui::CreateUiObject("Prestige");
    go->AddComponent<PrestigeProbe>();
    return go;
  });
  GalaxyPopup* p = OpenBrowser();
  ASSERT_NE(p, nullptr);
  p->Travel(2, false);
  auto* prestige = Open<PrestigeProbe>();
  ASSERT_NE(prestige, nullptr);
  // The target reaches the popup through SetInput, so the prestige knows which galaxy to go to.
  EXPECT_EQ(prestige->target, 2);
  // Closed without a prestige: the browser stays.
  PopupFactory::CloseActivePopup(true, prestige->Callback());
  Frames(2);
  EXPECT_EQ(Count<GalaxyPopup>(), 1);

  p->Travel(2, false);
  prestige = Open<PrestigeProbe>();
  ASSERT_NE(prestige, nullptr);
  // Must come before the close: the browser tells a prestige from a plain dismissal by the galaxy
  // having changed. Above, it was still 1 and the browser stayed.
  SectorProgress::TravelTo(2);  // what the prestige does
  PopupFactory::CloseActivePopup(true, prestige->Callback());
  Frames(3);
  EXPECT_EQ(Count<GalaxyPopup>(), 0);
  EXPECT_EQ(closed, 1);
}

TEST_F(GalaxyBrowserTest, TheButtonIsBadgedUntilTheBrowserHasBeenOpened) {
  GameObject* go = ui::CreateUiObject("GalaxyButton");
  auto* button = go->AddComponent<gameui::GalaxyButtonUI>();
  button->Button = go->AddComponent<ui::Button>();
  button->Notification = ui::CreateUiObject("Badge", go->transform());
  // The button and badge are assigned by hand first, as Init works on them.
  button->Init();
  Frames(1);
  EXPECT_FALSE(button->Notification->activeSelf());
  SectorProgress::UnlockGalaxy(2);
  // No frame runs between the unlock and this check, so the badge has to react to the unlock
  // itself. The click below must clear it just as directly.
  EXPECT_TRUE(button->Notification->activeSelf());
  button->Button->onClick.Emit();
  ASSERT_NE(Open<GalaxyPopup>(), nullptr);
  EXPECT_FALSE(button->Notification->activeSelf());
}

}  // namespace
}  // namespace orv::test
