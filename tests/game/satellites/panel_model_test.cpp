// The satellites panel's decisions and texts: slot looks and prices, cards in and out of the
// slot-pick mode, taps and their toasts, the observatory's rows, stat lines and the next offer,
// and the orbit ring's geometry.
#include <gtest/gtest.h>

#include "game/satellites/satellite_orbit_ring.h"
#include "game/satellites/satellite_texts.h"
#include "game/satellites/satellites_panel_model.h"
#include "tests/game/satellites/satellite_fixture.h"

namespace orv::test {
namespace {

using namespace satellites;
using Sys = SatelliteSystem;
using K = PanelAction::Kind;

// Slot and TapQuickEquip are called on the class, while TapSlot, Card and TapCard go through the
// model, which holds the slot-pick mode between taps.
class PanelModelTest : public SatelliteTest {
 protected:
  void SetUp() override {
    SatelliteTest::SetUp();
    data.Constellations[1].OpenedBy.clear();
    Apply();
    Unlock(1000);
  }
  // The lookup is dereferenced unchecked, so the id must name a satellite in the applied config.
  const SatelliteDefinition& Def(const char* id) { return *Cfg().GetSatellite(id); }
  SatellitesPanelModel model;
};

TEST_F(PanelModelTest, OnlyTheNextLockedSlotIsSoldAndOnlyWhenAffordable) {
  struct Case { int slot; std::int64_t gems; SlotState::Look look; bool interactable; };
  // Slot 1 costs 500, so 499 shows it as buyable but not tappable. Slot 2 stays locked even with
  // 5000 gems, because slot 1 has to be bought first.
  for (const Case c : {Case{0, 0, SlotState::Look::Empty, true}, Case{1, 499, SlotState::Look::Buyable, false},
                       Case{1, 500, SlotState::Look::Buyable, true}, Case{2, 5000, SlotState::Look::Locked, false}}) {
    const SlotState s = SatellitesPanelModel::Slot(c.slot, c.gems);
    EXPECT_EQ(s.look, c.look) << c.slot << " " << c.gems;
    EXPECT_EQ(s.interactable, c.interactable) << c.slot << " " << c.gems;
  }
  EXPECT_EQ(SatellitesPanelModel::Slot(1, 0).price, 500);
  // Slot takes the gems as an argument, but TapSlot spends the player's real balance, so the price
  // has to be awarded before the tap.
  PlayerData::AwardGems(500, "test");
  EXPECT_EQ(model.TapSlot(1).kind, K::Bought);
  // Buying slot 1 makes slot 2 the next one for sale, whatever the balance.
  EXPECT_EQ(SatellitesPanelModel::Slot(2, 0).look, SlotState::Look::Buyable);
  EXPECT_EQ(model.TapSlot(2).kind, K::None);  // short of gems: nothing happens
}

TEST_F(PanelModelTest, EmptySlotTapsToastUntilASatelliteCanGoThere) {
  EXPECT_EQ(model.TapSlot(0).toast_key, "Messages.NoSatellites");
  EXPECT_EQ(SatellitesPanelModel::TapQuickEquip().toast_key, "Messages.NoSatellites");
  BuyAll("first");  // the starter's satellite goes to slot 0
  EXPECT_EQ(model.TapSlot(0).kind, K::OpenInfo);
  // Opens slot 1 directly, without a purchase.
  Sys::Data().UnlockedSlots = 2;
  // The toast differs from the first one because a satellite is now owned, but it is already in
  // orbit in slot 0.
  EXPECT_EQ(model.TapSlot(1).toast_key, "Messages.NoSatelliteToEquip");
}

TEST_F(PanelModelTest, SlotPickModeEquipsTheNextOwnedCardAndLeavesOnAnyTap) {
  Sys::Data().UnlockedSlots = 2;
  BuyAll("first");
  BuyAll("second");
  EXPECT_TRUE(model.Card(Def("b")).is_new);
  // The tap on the empty slot 1 is remembered by the model, and the card tapped next goes there.
  ASSERT_EQ(model.TapSlot(1).kind, K::StartPick);
  EXPECT_FALSE(model.Card(Def("a")).interactable);  // already equipped
  EXPECT_TRUE(model.Card(Def("b")).interactable);
  const PanelAction a = model.TapCard(Def("b"));
  EXPECT_EQ(a.kind, K::Equipped);
  EXPECT_EQ(a.slot, 1);
  EXPECT_FALSE(model.InPickMode());
  EXPECT_EQ(Sys::GetEquippedId(1), "b");
  // The new mark, set before the tap, is gone once the satellite has been equipped.
  EXPECT_FALSE(model.Card(Def("b")).is_new);
  // Outside the mode a card opens its info, owned or not.
  EXPECT_EQ(model.TapCard(Def("a")).kind, K::OpenInfo);
  EXPECT_EQ(SatellitesPanelModel::TapQuickEquip().kind, K::None);  // both in place already
  // Empties slot 0 while b stays in slot 1, so quick equip has one gap to fill and one satellite
  // to fill it with.
  Sys::Unequip("a");
  EXPECT_EQ(SatellitesPanelModel::TapQuickEquip().kind, K::QuickEquipped);
  EXPECT_EQ(Sys::GetEquippedId(0), "a");
}

TEST_F(PanelModelTest, TextsOfTheObservatoryAndTheInfoPopup) {
  struct Case { double seconds; KeyText text; };
  // Seconds are rounded up, 45.2 to 46, while minutes keep a fraction: 90 / 60 = 1.5.
  for (const Case& c : {Case{720, {"Popups.Observatory.IntervalMinutes", {"12"}}},
                        Case{45.2, {"Popups.Observatory.IntervalSeconds", {"46"}}},
                        Case{90, {"Popups.Observatory.IntervalMinutes", {"1.5"}}}})
    EXPECT_EQ(SatelliteTexts::Interval(c.seconds), c.text) << c.seconds;
  // A multiplier this close to 1 counts as no bonus and shows the disabled text instead of x1.00.
  EXPECT_EQ(SatelliteTexts::OfferMultiplier(1.00005).key, "Common.Disabled");
  EXPECT_EQ(SatelliteTexts::OfferMultiplier(2).args, std::vector<std::string>{"x2.00"});
  // The two flags tell which offers are already owned: the large one follows the first, and with
  // both there is nothing left to offer.
  EXPECT_EQ(SatelliteTexts::NextOffer(false, false), OfferPopupKind::SatelliteOffer);
  EXPECT_EQ(SatelliteTexts::NextOffer(true, false), OfferPopupKind::LargeSatelliteOffer);
  EXPECT_EQ(SatelliteTexts::NextOffer(true, true), std::nullopt);
  SatelliteDefinition s = Sat("x", "first", ItemRarity::Common, 12.5f, SatelliteFlavour::ObservatoryIncome, 7.25f, 3);
  const auto lines = SatelliteTexts::Stats(s);
  // Stops the test here if a line is missing, since lines[2] is read below.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (KeyText{"Popups.Satellite.StatDamage", {"+12.5%"}}));
  EXPECT_EQ(lines[2], (KeyText{"Popups.Satellite.StatObservatory", {"+7.25%"}}));
  s.Flavour = SatelliteFlavour::Credits;
  // The observatory line depends on the flavour, so changing that alone drops it.
  EXPECT_EQ(SatelliteTexts::Stats(s).size(), 2u);
}

TEST(OrbitRingTest, DashesFollowTheRadiusWithEightAtLeast) {
  const SatelliteConfigData cfg;
  // Radius 15 has a circumference of 94.2, and 63 dashes put them about 1.5 apart. At that spacing
  // radius 1 would get about 4, so the minimum of 8 applies.
  for (const auto& [radius, dashes] : {std::pair{1.0f, 8}, std::pair{15.0f, 63}}) {
    const OrbitRingGeometry g = BuildOrbitRing(cfg, radius);
    EXPECT_EQ(g.dashes, dashes) << radius;
    // A dash is 7 rows of 3 vertices, 21 in all. The 6 gaps between rows hold 2 quads each, and 6
    // * 2 * 6 indices = 72.
    EXPECT_EQ(g.positions.size(), 21u * static_cast<std::size_t>(dashes));
    EXPECT_EQ(g.indices.size(), 72u * static_cast<std::size_t>(dashes));
    // Soft across the band, faded at both ends of a dash, brightest in its middle.
    EXPECT_EQ(g.colors[0].a, 0);
    EXPECT_EQ(g.colors[1].a, 0);
    // Index 1 + 3 * 3 is the middle vertex of the fourth of seven rows, the centre of the first
    // dash; index 1 is the middle vertex of its first row.
    EXPECT_NEAR(g.colors[1 + 3 * 3].a, cfg.OrbitDashColor.a, 1e-6);
  }
}

}  // namespace
}  // namespace orv::test
