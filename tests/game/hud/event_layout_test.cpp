// The event-mode layouts: a hide list restores exactly what was shown, the bar goes home and
// swaps for the mode's own, the gates layout keeps only its chain, and the show-the-list button
// of the layout in force is the one shown.
#include "wire/events/mode_descriptor.h"
#include "tests/game/hud/hud_fixture.h"

namespace orv::gameui::testing {
namespace {

namespace kit = ui::kit;

GameObject* Obj(kit::Parent parent, const char* name) { return kit::Rect(parent, name).object(); }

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
  hud->Layout(events::EventModeId::Dyson).Hide = {shown, nullptr, hidden};
  hud->Layout(events::EventModeId::Dyson).Show = {readout};
  hud->Layout(events::EventModeId::Dyson).TabBar = bar;
  Tap(TabIds::Inventory);
  journal.clear();

  hud->SetEventMode(events::EventModeId::Dyson);
  EXPECT_EQ(journal, (J{"page4 hidden", "unmute", "changed 0", "closed"})) << "the page closes first";
  EXPECT_TRUE(GameplayUI::InMode(events::EventModeId::Dyson));
  EXPECT_FALSE(shown->activeSelf());
  EXPECT_TRUE(readout->activeSelf());
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_FALSE(Bar()->gameObject()->activeSelf());
  EXPECT_FALSE(hud->Minimap->gameObject()->activeSelf());

  hud->SetEventMode(std::nullopt);
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_FALSE(hidden->activeSelf()) << "hidden before, hidden after";
  EXPECT_FALSE(readout->activeSelf());
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_TRUE(Bar()->gameObject()->activeSelf());
  EXPECT_TRUE(Bar()->IsOnMainTab());
  EXPECT_TRUE(hud->Minimap->gameObject()->activeSelf());
  // Off without on restores nothing and does not throw.
  hud->SetEventMode(std::nullopt);
}

TEST_F(HudTest, GatesLayoutKeepsOnlyItsChainAndRestoresExactly) {
  Build();
  GameObject* root = hud->gameObject();
  GameObject* corner = Obj(root, "Corner");
  GameObject* settings = Obj(corner, "Settings");
  GameObject* sibling = Obj(corner, "Sibling");
  GameObject* gates = Obj(root, "GatesButton");
  gates->SetActive(false);
  GameObject* gates_bar = Obj(root, "GatesBar");
  GameObject* off = Obj(root, "Off");
  off->SetActive(false);
  hud->SettingsButton = settings;
  hud->Layout(events::EventModeId::Gates).Keep = {gates};
  hud->Layout(events::EventModeId::Gates).TabBar = gates_bar;

  hud->SetEventMode(events::EventModeId::Gates);
  EXPECT_TRUE(GameplayUI::IsAwayFromOwnPlanet());
  for (GameObject* kept : {corner, settings, gates, gates_bar, root}) EXPECT_TRUE(kept->activeSelf()) << kept->name();
  for (GameObject* gone : {sibling, Bar()->gameObject(), hud->Minimap->gameObject()})
    EXPECT_FALSE(gone->activeSelf()) << gone->name();

  hud->SetEventMode(std::nullopt);
  EXPECT_FALSE(gates_bar->activeSelf());
  EXPECT_TRUE(sibling->activeSelf());
  EXPECT_TRUE(Bar()->gameObject()->activeSelf());
  EXPECT_FALSE(off->activeSelf()) << "not hidden by the layout, not shown by it";
  EXPECT_TRUE(gates->activeSelf());
}

TEST_F(HudTest, TheShowListButtonOfTheLayoutInForceIsShown) {
  Build();
  GameObject* main_button = Obj(hud->gameObject(), "ShowMain");
  GameObject* solar_button = Obj(hud->gameObject(), "ShowSolar");
  hud->ShowMainPageElement = main_button;
  hud->Layout(events::EventModeId::Solar).ShowMainPage = solar_button;
  hud->SetMainPageHidden(true);
  EXPECT_FALSE(Bar()->MainPage->gameObject()->activeSelf());
  EXPECT_TRUE(main_button->activeSelf());
  EXPECT_FALSE(solar_button->activeSelf());
  hud->SetEventMode(events::EventModeId::Solar);
  EXPECT_FALSE(main_button->activeSelf());
  EXPECT_TRUE(solar_button->activeSelf());
  EXPECT_TRUE(hud->Minimap->gameObject()->activeSelf()) << "the solar layout keeps the minimap";
  hud->SetEventMode(std::nullopt);
  EXPECT_TRUE(main_button->activeSelf());
  hud->OnShowMainPageClicked();
  EXPECT_FALSE(main_button->activeSelf());
  EXPECT_TRUE(Bar()->MainPage->gameObject()->activeSelf());
  EXPECT_FALSE(hud->IsMainPageHidden());
}

// One mode at a time: the mode switch's hook reaches the HUD, entering a mode straight from
// another restores the first one's layout before the second one hides, and the HUD's end lets
// the hook go.
TEST_F(HudTest, OneActiveModeSetByTheModeSwitch) {
  using events::EventModeId;
  Build();
  GameObject* root = hud->gameObject();
  GameObject* shown = Obj(root, "Shown");
  GameObject* dyson_readout = Obj(root, "DysonReadout");
  GameObject* asteroid_readout = Obj(root, "AsteroidReadout");
  dyson_readout->SetActive(false);
  asteroid_readout->SetActive(false);
  hud->Layout(EventModeId::Dyson).Hide = {shown};
  hud->Layout(EventModeId::Dyson).Show = {dyson_readout};
  hud->Layout(EventModeId::Asteroid).Show = {asteroid_readout};
  ASSERT_TRUE(events::EventModeHooks::SetHudMode.Installed());

  events::EventModeHooks::SetHudMode(EventModeId::Dyson);
  EXPECT_TRUE(GameplayUI::InMode(EventModeId::Dyson));
  EXPECT_FALSE(shown->activeSelf());
  events::EventModeHooks::SetHudMode(EventModeId::Asteroid);
  EXPECT_EQ(GameplayUI::ActiveMode, EventModeId::Asteroid);
  EXPECT_TRUE(shown->activeSelf()) << "the dyson layout gave back what it hid";
  EXPECT_FALSE(dyson_readout->activeSelf());
  EXPECT_TRUE(asteroid_readout->activeSelf());
  EXPECT_TRUE(hud->Icons->Latched());
  events::EventModeHooks::SetHudMode(std::nullopt);
  EXPECT_FALSE(asteroid_readout->activeSelf());
  EXPECT_FALSE(GameplayUI::IsAwayFromOwnPlanet());
  EXPECT_FALSE(hud->Icons->Latched());
  hud->SetEventMode(static_cast<EventModeId>(99));
  EXPECT_EQ(GameplayUI::ActiveMode, std::nullopt) << "an unknown mode changes nothing";
  // The tournament plays on the main run's layout: it has none to switch to, from either side.
  hud->SetEventMode(EventModeId::Tournament);
  EXPECT_EQ(GameplayUI::ActiveMode, std::nullopt);
  EXPECT_FALSE(hud->Icons->Latched());
  hud->SetEventMode(EventModeId::Dyson);
  hud->SetEventMode(EventModeId::Tournament);
  EXPECT_EQ(GameplayUI::ActiveMode, EventModeId::Dyson);
  EXPECT_FALSE(shown->activeSelf()) << "the dyson layout stays on";
  hud->SetEventMode(std::nullopt);

  Destroy(hud->gameObject()->transform()->root()->gameObject());
  Frame();
  EXPECT_FALSE(events::EventModeHooks::SetHudMode.Installed());
}

// Listeners of the layout hear each mode (named here by its descriptor), the one left before the one
// entered.
TEST_F(HudTest, ALayoutChangeIsToldByTheMode) {
  using events::EventModeId;
  Build();
  std::vector<std::string> told;
  HudHooks::EventLayoutChanged = [&told](EventModeId mode, bool on) {
    told.push_back(std::string(events::ModeDescriptors::Of(mode).Name()) + (on ? " on" : " off"));
  };

  hud->SetEventMode(EventModeId::Dyson);
  hud->SetEventMode(EventModeId::Gates);
  hud->SetEventMode(EventModeId::Tournament);  // no layout of its own: nothing told
  hud->SetEventMode(std::nullopt);
  EXPECT_EQ(told, (std::vector<std::string>{"dyson on", "dyson off", "gates on", "gates off"}));
}

}  // namespace
// Each mode answers its own wallets; the HUD shows the active mode's only, follows their values
// each frame, and hides the row outside the modes (or for a mode without wallets).
TEST_F(HudTest, TheActiveModeShowsItsOwnWallets) {
  using events::EventModeId;
  Build();
  std::int64_t points = 12;
  HookHandle dyson = HudHooks::ModeWallets.Install(EventModeId::Dyson, [&] {
    return std::vector<HudHooks::ModeWallet>{{kIconCredits, Color::white(), [] { return std::string("4.2K"); }},
                                             {kIconPrestige, Color::white(), [&] { return std::to_string(points); }}};
  });
  HookHandle exo = HudHooks::ModeWallets.Install(EventModeId::Exoplanet, [] {
    return std::vector<HudHooks::ModeWallet>{{kIconPlanet, Color::white(), [] { return std::string("7"); }}};
  });
  ASSERT_TRUE(dyson.connected() && exo.connected());
  auto texts = [&] {
    std::vector<std::string> out;
    for (const Ref<ui::Label>& l : hud->ModeWalletTexts())
      if (l) out.push_back(l->text());
    return out;
  };
  auto tagged = [](int glyph, const std::string& text) { return ui::kit::SpriteTag(glyph) + " " + text; };
  EXPECT_FALSE(hud->ModeWalletRow->gameObject()->activeSelf());
  hud->SetEventMode(EventModeId::Dyson);
  EXPECT_TRUE(hud->ModeWalletRow->gameObject()->activeSelf());
  EXPECT_EQ(texts(), (std::vector<std::string>{tagged(kIconCredits, "4.2K"), tagged(kIconPrestige, "12")}));
  points = 13;
  Frame();
  EXPECT_EQ(texts().back(), tagged(kIconPrestige, "13"));
  hud->SetEventMode(EventModeId::Exoplanet);
  EXPECT_EQ(texts(), (std::vector<std::string>{tagged(kIconPlanet, "7")}));
  hud->SetEventMode(EventModeId::Asteroid);
  EXPECT_TRUE(texts().empty());
  EXPECT_FALSE(hud->ModeWalletRow->gameObject()->activeSelf()) << "a mode without wallets shows none";
  hud->SetEventMode(std::nullopt);
  EXPECT_FALSE(hud->ModeWalletRow->gameObject()->activeSelf());
}

}  // namespace orv::gameui::testing
