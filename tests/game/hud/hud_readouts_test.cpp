// The HUD's readouts against the player state, and the timelines of their holds: gem holds that
// restart, credit count-ups with their punch, time-warp payouts that wait for the shop to close.
#include "tests/game/hud/hud_fixture.h"

#include "game/state/notation.h"
#include "game/state/player_data.h"

namespace orv::gameui::testing {
namespace {

const std::string kGem = ui::kit::SpriteTag(kIconGem);

TEST_F(HudTest, ReadoutsShowTheSeededState) {
  PlayerData::GrantStartingCredits(BigDouble(12345));
  PlayerData::AwardGems(250 - PlayerData::Gems(), "test");
  run::SectorProgress::SetCurrent(7);
  Build();
  auto grid = MakeGrid(340);
  hud->OnPlanetBuilt(grid.get());
  EXPECT_EQ(Text(hud->CellCountText), "0/340");
  Break(*grid, 57);
  Frame();
  EXPECT_EQ(Text(hud->GemText), kGem + "250");
  EXPECT_EQ(Text(hud->CreditText), GameUtilities::FormatCost(PlayerData::Credits()));
  EXPECT_EQ(Text(hud->EnergyText),
            std::to_string(PlayerData::Energy()) + "/" + std::to_string(PlayerData::MaxEnergy));
  EXPECT_EQ(Text(hud->PlanetText), Loc::Planet(7));
  EXPECT_EQ(Text(hud->GalaxyText), Loc::Galaxy(run::SectorProgress::Galaxy()));
  EXPECT_EQ(Text(hud->CellCountText), "57/340");
  EXPECT_EQ(Text(hud->BoostMultiplierText), GameUtilities::FormatMultiplier(CreditEconomy::TotalCreditMultiplier()));

  // The count follows the grid late in the frame; larger planets read in notation.
  Break(*grid, 1);
  Frame();
  EXPECT_EQ(Text(hud->CellCountText), "58/340");
  auto big = MakeGrid(3400);
  hud->OnPlanetBuilt(big.get());
  Break(*big, 1200);
  Frame();
  EXPECT_EQ(Text(hud->CellCountText), Methods::NotateInt(1200, 2) + "/" + Methods::NotateInt(3400, 2));
  // In the dyson layout the count stays as it was.
  hud->SetEventMode(events::EventModeId::Dyson);
  Break(*big, 10);
  Frame();
  EXPECT_EQ(Text(hud->CellCountText), Methods::NotateInt(1200, 2) + "/" + Methods::NotateInt(3400, 2));
}

// A relaunch builds the planet again and lays its saved damage over it: the count goes on from
// the cells broken before, out of the planet's whole cell count.
TEST_F(HudTest, TheCellCountHoldsOverThreeRelaunchesOfOnePlanet) {
  Build();
  std::vector<std::int32_t> idx;
  std::vector<double> hp;
  std::vector<std::uint8_t> kind;
  int broken = 0;
  for (int launch = 0; launch < 4; ++launch) {
    SCOPED_TRACE("launch " + std::to_string(launch + 1));
    auto grid = MakeGrid(1313);
    if (launch > 0) grid->ApplyOverrides(&idx, &hp, &kind);
    hud->OnPlanetBuilt(grid.get());
    Frame();
    EXPECT_EQ(Text(hud->CellCountText), Methods::NotateInt(broken, 2) + "/" + Methods::NotateInt(1313, 2));
    const int more = launch < 3 ? 40 + 300 * launch : 1313 - broken;
    Break(*grid, more);
    broken += more;
    Frame();
    EXPECT_EQ(Text(hud->CellCountText), Methods::NotateInt(broken, 2) + "/" + Methods::NotateInt(1313, 2));
    grid->CaptureDamage(idx, hp, kind);
    hud->ForgetGrid(grid.get());
  }
  EXPECT_EQ(broken, 1313) << "the last launch clears the planet";
}

// The cells pill and the minimap tell the planet being mined: with no planet held (a page's
// screen before any run, a planet dropped) they are hidden instead of showing an empty pill and a
// blank map, and they come back with the next planet.
TEST_F(HudTest, PlanetReadoutsShowOnlyWhileAPlanetIsHeld) {
  Build();
  GameObject* pill = hud->CellCountText->transform()->parent()->gameObject();
  auto* mult = ui::RectTransform::On(hud->BoostMultiplierText->transform()->parent()->gameObject());
  const float pill_x = ui::RectTransform::On(pill)->anchoredPosition().x;
  Frame();
  EXPECT_FALSE(pill->activeSelf()) << "no planet yet";
  EXPECT_FLOAT_EQ(mult->anchoredPosition().x, pill_x) << "the multiplier takes the pill's place";
  EXPECT_FALSE(hud->Minimap->gameObject()->activeSelf()) << "no planet yet";
  auto grid = MakeGrid(340);
  hud->OnPlanetBuilt(grid.get());
  Frame();
  EXPECT_TRUE(pill->activeSelf());
  EXPECT_TRUE(hud->Minimap->gameObject()->activeSelf());
  EXPECT_EQ(Text(hud->CellCountText), "0/340");
  EXPECT_LT(mult->anchoredPosition().x, pill_x - ui::RectTransform::On(pill)->sizeDelta().x) << "beside the pill again";
  hud->ForgetGrid(grid.get());
  Frame();
  EXPECT_FALSE(pill->activeSelf()) << "the planet is gone";
  EXPECT_FALSE(hud->Minimap->gameObject()->activeSelf()) << "the planet is gone";
  auto next = MakeGrid(500);
  hud->OnPlanetBuilt(next.get());
  Frame();
  EXPECT_TRUE(pill->activeSelf());
  EXPECT_EQ(Text(hud->CellCountText), "0/500");
}

TEST_F(HudTest, WalletEventsRedrawCreditsAndEnergyOnceLateInTheFrame) {
  Build();
  const std::string before = Text(hud->CreditText);
  int writes = 0;
  ScopedConnection c = PlayerData::CreditsChanged.Connect([&](const BigDouble&) { ++writes; });
  for (int i = 0; i < 5; ++i) PlayerData::Award(BigDouble(1000));
  EXPECT_EQ(writes, 5);
  EXPECT_EQ(Text(hud->CreditText), before) << "no redraw before the late frame";
  Frame();
  EXPECT_EQ(Text(hud->CreditText), GameUtilities::FormatCost(PlayerData::Credits()));
  PlayerData::AwardEnergy(5);
  Frame();
  EXPECT_EQ(Text(hud->EnergyText),
            std::to_string(PlayerData::Energy()) + "/" + std::to_string(PlayerData::MaxEnergy));
}

// Energy and its cap read in the notation, so a stored amount far past the usual cap (a restored
// save holds up to a billion) keeps to its pill; amounts under a thousand read as they are.
TEST_F(HudTest, EnergyReadsInTheNotation) {
  Build();
  const std::int64_t max_before = PlayerData::MaxEnergy;
  PlayerData::MaxEnergy = PlayerData::kMaxStoredEnergy;
  PlayerData::TrySpendEnergy(PlayerData::Energy());
  const struct {
    std::int64_t energy;
    const char* text;
  } cases[] = {{73, "73/1.00B"}, {999, "999/1.00B"}, {1250, "1.25K/1.00B"}, {1000000000, "1.00B/1.00B"}};
  for (const auto& c : cases) {
    PlayerData::AwardEnergy(c.energy - PlayerData::Energy());
    Frame();
    EXPECT_EQ(Text(hud->EnergyText), c.text) << c.energy;
  }
  PlayerData::MaxEnergy = max_before;
}

TEST_F(HudTest, GemHoldsRestartTheirLifeAndNeverShowBelowZero) {
  PlayerData::AwardGems(1000 - PlayerData::Gems(), "test");
  Build();
  hud->HoldGems(100);
  At(103);
  hud->HoldGems(50);  // 3 s later: both wait 6 s from here
  struct Step {
    double t;
    std::int64_t shown;
  };
  for (const Step& s : {Step{104, 850}, Step{108.9, 850}, Step{109.1, 1000}}) {
    At(s.t);
    EXPECT_EQ(Text(hud->GemText), kGem + GameUtilities::FormatCount(s.shown)) << "at " << s.t;
  }
  // Ignored amounts; a release larger than the hold leaves it at zero.
  hud->HoldGems(0);
  hud->HoldGems(-5);
  EXPECT_EQ(hud->GemHold(), 0);
  hud->HoldGems(30);
  hud->ReleaseGems(10);
  EXPECT_EQ(Text(hud->GemText), kGem + "980");
  hud->ReleaseGems(500);
  EXPECT_EQ(hud->GemHold(), 0);
  EXPECT_EQ(Text(hud->GemText), kGem + "1,000");
  // Gems spent while held: the readout shows zero, not a negative number.
  hud->HoldGems(900);
  ASSERT_TRUE(PlayerData::TrySpendGems(500, "test"));
  EXPECT_EQ(Text(hud->GemText), kGem + "0");
}

TEST_F(HudTest, CreditHoldCountsUpWithAPunchAfterTheRelease) {
  PlayerData::GrantStartingCredits(BigDouble(10000));
  Build();
  const Color base = hud->CreditText->color();
  const BigDouble wallet = PlayerData::Credits();
  hud->HoldCredits(BigDouble(4000));
  EXPECT_EQ(Text(hud->CreditText), GameUtilities::FormatCost(wallet - BigDouble(4000)));
  At(105);
  hud->ReleaseCreditsAnimated();
  EXPECT_TRUE(hud->CreditCountUpRunning());
  At(105.5);
  EXPECT_EQ(Text(hud->CreditText), GameUtilities::FormatCost(wallet - BigDouble(2000))) << "half way up";
  At(105.24);  // the clock may only go forward in play; here it samples the punch's peak
  EXPECT_NEAR(hud->CreditText->transform()->localScale().x, GameplayUI::CreditPunchPeakScale, 0.02);
  At(106.1);
  EXPECT_FALSE(hud->CreditCountUpRunning());
  EXPECT_FALSE(hud->CreditPunchRunning());
  EXPECT_EQ(Text(hud->CreditText), GameUtilities::FormatCost(wallet));
  EXPECT_FLOAT_EQ(hud->CreditText->transform()->localScale().x, 1);
  EXPECT_EQ(hud->CreditText->color(), base);

  // The popup closed more than 8 s after the claim: the hold has ended, the release only redraws.
  hud->HoldCredits(BigDouble(500));
  At(114.5);
  EXPECT_EQ(Text(hud->CreditText), GameUtilities::FormatCost(wallet));
  hud->ReleaseCreditsAnimated();
  EXPECT_FALSE(hud->CreditCountUpRunning());
  EXPECT_FALSE(hud->CreditPunchRunning());
}

TEST_F(HudTest, TimeWarpPayoutWaitsForTheShopToClose) {
  BigDouble balance(50000);
  bool shop_open = true;
  HudHooks::Wallet(events::EventModeId::Dyson).Balance = [&] { return balance; };
  HudHooks::Wallet(events::EventModeId::Dyson).Format = [](const BigDouble& v) { return Methods::NotateInt(v, 2); };
  HudHooks::Wallet(events::EventModeId::Dyson).ShopOpen = [&] { return shop_open; };
  Build();
  ui::Label* label = NewLabel();
  hud->ModeCreditText(events::EventModeId::Dyson) = label;
  GameplayUI::ActiveMode = events::EventModeId::Dyson;

  // Bought with the shop open for 5 s: the payout stays out, then counts up once it closes.
  balance += BigDouble(10000);
  hud->HoldWarp(hud->Warp(events::EventModeId::Dyson), BigDouble(10000));
  At(104);
  EXPECT_EQ(label->text(), Methods::NotateInt(50000, 2));
  shop_open = false;
  At(105);
  At(105.5);
  EXPECT_EQ(label->text(), Methods::NotateInt(55000, 2));
  At(106.2);
  EXPECT_EQ(label->text(), Methods::NotateInt(60000, 2));

  // A second payout during a running count-up: what remains and the new amount count up again
  // from their sum.
  balance += BigDouble(1000);
  hud->HoldWarp(hud->Warp(events::EventModeId::Dyson), BigDouble(1000));
  At(107);
  At(107.5);
  EXPECT_EQ(hud->Warp(events::EventModeId::Dyson).Hold, BigDouble(500));
  balance += BigDouble(1000);
  hud->HoldWarp(hud->Warp(events::EventModeId::Dyson), BigDouble(1000));
  At(107.6);
  EXPECT_EQ(hud->Warp(events::EventModeId::Dyson).Hold, BigDouble(1500));
  EXPECT_EQ(label->text(), Methods::NotateInt(balance - BigDouble(1500), 2));

  // Kept open for 10 s: shown at once after 8 s, with no count-up.
  At(110);
  shop_open = true;
  balance += BigDouble(5000);
  hud->HoldWarp(hud->Warp(events::EventModeId::Dyson), BigDouble(5000));
  At(117.9);
  EXPECT_EQ(label->text(), Methods::NotateInt(balance - BigDouble(5000), 2));
  At(118.1);
  EXPECT_EQ(label->text(), Methods::NotateInt(balance, 2));
  EXPECT_FALSE(hud->Warp(events::EventModeId::Dyson).ReleasePending);
  EXPECT_LT(hud->Warp(events::EventModeId::Dyson).CountStart, 0);
}

}  // namespace
}  // namespace orv::gameui::testing
