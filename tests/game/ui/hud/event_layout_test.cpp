// The event-mode layouts: a hide list restores exactly what was shown, the bar goes home and
// swaps for the mode's own, the gates layout keeps only its chain, and the show-the-list button
// of the layout in force is the one shown.
#include "tests/game/ui/hud/hud_fixture.h"

namespace orv::gameui::testing {
namespace {

namespace kit = ui::kit;

// Makes one named object under the given parent. The tests switch off the ones that have to start
// hidden.
GameObject* Obj(kit::Parent parent, const char* name) { return kit::Rect(parent, name).object(); }

// The hide list holds an active object, a null and an object that is already off. Leaving the mode
// may bring back only the first, so the layout has to remember what it switched off itself.
TEST_F(HudTest, DysonLayoutRestoresWhatItHid) {
  Build();
  GameObject* root = hud->gameObject();
  GameObject* shown = Obj(root, "Shown");
  GameObject* hidden = Obj(root, "AlreadyHidden");
  hidden->SetActive(false);
  GameObject* readout = Obj(root, "DysonReadout");
  readout->SetActive(false);
  GameObject* bar = Obj(root, "DysonBar");
  bar->SetActive(false);
  hud->DysonLayout.Hide = {shown, nullptr, hidden};
  hud->DysonLayout.Show = {readout};
  hud->DysonLayout.TabBar = bar;
  // Opens a page so that entering the mode has something to close. The journal is cleared
  // afterwards, so the comparison below sees only the closing steps, in their exact order.
  Tap(TabIds::Inventory);
  journal.clear();

  hud->SetDysonEventMode(true);
  EXPECT_EQ(journal, (J{"page4 hidden", "unmute", "changed 0", "closed"})) << "the page closes first";
  EXPECT_TRUE(GameplayUI::IsDysonEventMode);
  EXPECT_FALSE(shown->activeSelf());
  EXPECT_TRUE(readout->activeSelf());
  EXPECT_TRUE(bar->activeSelf());
  // Neither the regular bar nor the minimap is in the Hide list, yet both go. The bar gives way to
  // TabBar, and both return when the mode ends.
  EXPECT_FALSE(Bar()->gameObject()->activeSelf());
  EXPECT_FALSE(hud->Minimap->gameObject()->activeSelf());

  hud->SetDysonEventMode(false);
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_FALSE(hidden->activeSelf()) << "hidden before, hidden after";
  EXPECT_FALSE(readout->activeSelf());
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_TRUE(Bar()->gameObject()->activeSelf());
  EXPECT_TRUE(Bar()->IsOnMainTab());
  EXPECT_TRUE(hud->Minimap->gameObject()->activeSelf());
  // Off without on restores nothing and does not throw.
  hud->SetExoplanetEventMode(false);
}

TEST_F(HudTest, GatesLayoutKeepsOnlyItsChainAndRestoresExactly) {
  Build();
  GameObject* root = hud->gameObject();
  GameObject* corner = Obj(root, "Corner");
  // Settings and Sibling share a parent. Corner must stay on as the ancestor of Settings, because
  // an inactive parent hides its children whatever their own flags say, while Sibling has to go.
  GameObject* settings = Obj(corner, "Settings");
  GameObject* sibling = Obj(corner, "Sibling");
  GameObject* gates = Obj(root, "GatesButton");
  // The gates button starts off, so the layout has to switch it on and not merely spare it.
  gates->SetActive(false);
  GameObject* gates_bar = Obj(root, "GatesBar");
  GameObject* off = Obj(root, "Off");
  off->SetActive(false);
  hud->SettingsButton = settings;
  hud->GatesButton = gates;
  hud->GatesEventTabBar = gates_bar;

  hud->SetGatesEventMode(true);
  EXPECT_TRUE(GameplayUI::IsAwayFromOwnPlanet());
  for (GameObject* kept : {corner, settings, gates, gates_bar, root}) EXPECT_TRUE(kept->activeSelf()) << kept->name();
  for (GameObject* gone : {sibling, Bar()->gameObject(), hud->Minimap->gameObject()})
    EXPECT_FALSE(gone->activeSelf()) << gone->name();

  hud->SetGatesEventMode(false);
  EXPECT_FALSE(gates_bar->activeSelf());
  EXPECT_TRUE(sibling->activeSelf());
  EXPECT_TRUE(Bar()->gameObject()->activeSelf());
  EXPECT_FALSE(off->activeSelf()) << "not hidden by the layout, not shown by it";
  // Only what the layout hid is put back. The gates button was off before the mode and stays on
  // after it, while the mode's own bar goes off.
  EXPECT_TRUE(gates->activeSelf());
}

TEST_F(HudTest, TheShowListButtonOfTheLayoutInForceIsShown) {
  Build();
  GameObject* main_button = Obj(hud->gameObject(), "ShowMain");
  GameObject* solar_button = Obj(hud->gameObject(), "ShowSolar");
  hud->ShowMainPageElement = main_button;
  hud->SolarLayout.ShowMainPage = solar_button;
  // Hiding the main page brings up the button that shows it again. With no event mode on, that is
  // the HUD's own button and not the solar layout's.
  hud->SetMainPageHidden(true);
  EXPECT_FALSE(Bar()->MainPage->gameObject()->activeSelf());
  EXPECT_TRUE(main_button->activeSelf());
  EXPECT_FALSE(solar_button->activeSelf());
  // The page stays hidden across the change of mode; only the button standing in for it changes,
  // and it changes back when the mode ends.
  hud->SetSolarEventMode(true);
  EXPECT_FALSE(main_button->activeSelf());
  EXPECT_TRUE(solar_button->activeSelf());
  EXPECT_TRUE(hud->Minimap->gameObject()->activeSelf()) << "the solar layout keeps the minimap";
  hud->SetSolarEventMode(false);
  EXPECT_TRUE(main_button->activeSelf());
  hud->OnShowMainPageClicked();
  EXPECT_FALSE(main_button->activeSelf());
  EXPECT_TRUE(Bar()->MainPage->gameObject()->activeSelf());
  EXPECT_FALSE(hud->IsMainPageHidden());
}

}  // namespace
}  // namespace orv::gameui::testing
