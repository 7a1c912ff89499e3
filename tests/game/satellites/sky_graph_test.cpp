// The sky graph's lookups over authored content, and the shipped sky's own rules.
#include <gtest/gtest.h>

#include <set>

#include "game/localization/localization.h"
#include "game/satellites/satellite_config.h"
#include "tests/game/satellites/satellite_fixture.h"

namespace orv::test {
namespace {

using namespace satellites;

TEST(SkyGraphTest, FirstIdWinsAndLaterKeyReplacesAcrossConstellations) {
  SatelliteConfigData d;
  d.Satellites = {Sat("x", "c1", ItemRarity::Common, 1), Sat("x", "c2", ItemRarity::Rare, 2)};
  d.Constellations = {SmallConstellation("c1", {}, "x", 1), SmallConstellation("c1", {}, "y", 1),
                      SmallConstellation("c2", {}, "z", 1)};
  d.Constellations[2].Stars[0].Key = "c1.entry";  // the same key in another constellation
  d.Constellations[2].Lines.push_back({"entry", "nowhere"});
  const SatelliteConfig cfg(d);
  EXPECT_EQ(cfg.GetSatellite("x")->ConstellationId, "c1");
  EXPECT_EQ(cfg.GetConstellation("c1")->SatelliteId, "x");
  const SkyStar* shared = cfg.GetStar("c1.entry");
  EXPECT_EQ(cfg.ConstellationOf(shared)->Id, "c2");
  EXPECT_EQ(cfg.TotalStars(), 8);  // both stars with the shared key count; the repeated id is not indexed
  EXPECT_EQ(cfg.MainStarCount(cfg.GetConstellation("c1")), 3);
  EXPECT_EQ(cfg.KeystoneOf(cfg.GetConstellation("c2"))->Id, "key");
  // The line to a star the constellation lacks is ignored; "star" keeps its one prerequisite.
  EXPECT_EQ(cfg.IncomingOf(cfg.GetStar("c2.star")).size(), 1u);
  SkyStar stray;
  EXPECT_TRUE(cfg.IncomingOf(&stray).empty());
  EXPECT_TRUE(cfg.IncomingOf(nullptr).empty());
}

TEST(SkyGraphTest, EmptyConstellationHasNoKeystoneAndSlotPricesClamp) {
  SatelliteConfigData d;
  d.Constellations.emplace_back().Id = "void";
  SatelliteConfig cfg(d);
  EXPECT_EQ(cfg.MainStarCount(cfg.GetConstellation("void")), 0);
  EXPECT_EQ(cfg.KeystoneOf(cfg.GetConstellation("void")), nullptr);
  struct Case { int slot, price; };
  for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 500}, Case{2, 1000}, Case{99, 1000}})
    EXPECT_EQ(cfg.GetSlotGemCost(c.slot), c.price) << c.slot;
  cfg.Edit().SlotGemCosts.clear();
  EXPECT_EQ(cfg.GetSlotGemCost(1), 0);
  // An edit drops the index: a constellation added afterwards is found.
  cfg.Edit().Constellations.emplace_back().Id = "late";
  EXPECT_NE(cfg.GetConstellation("late"), nullptr);
}

// The shipped sky: every rule the satellite rules rely on, and a path a player can walk.
TEST(SkyGraphTest, ShippedSkyIsWalkableFromTheStarterToEverySatellite) {
  const SatelliteConfig cfg = LoadSatelliteConfig(ORV_SOURCE_DIR "/assets");
  Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
  const auto& d = cfg.Data();
  ASSERT_GE(d.Constellations.size(), 4u);
  ASSERT_NE(cfg.GetConstellation("orion"), nullptr);
  ASSERT_NE(cfg.GetConstellation(d.Zenith.OpensAfter), nullptr);
  EXPECT_TRUE(d.Constellations.front().OpenedBy.empty());
  std::set<std::string> keys;
  for (const auto& c : d.Constellations) {
    int keystones = 0;
    for (const auto& s : c.Stars) {
      EXPECT_TRUE(keys.insert(s.Key).second) << s.Key;
      keystones += s.Kind == SkyStarKind::Keystone;
      EXPECT_EQ(s.Kind == SkyStarKind::Entry, cfg.IncomingOf(&s).empty()) << s.Key;
    }
    EXPECT_EQ(keystones, 1) << c.Id;
    for (const auto& id : c.OpenedBy) EXPECT_NE(cfg.GetConstellation(id), nullptr) << c.Id << " <- " << id;
    const SatelliteDefinition* sat = cfg.GetSatellite(c.SatelliteId);
    ASSERT_NE(sat, nullptr) << c.Id;
    EXPECT_EQ(sat->ConstellationId, c.Id);
    EXPECT_FALSE(Loc::Get("Content.Satellite." + sat->Id).starts_with("Content.")) << sat->Id;
  }
  // Every constellation opens once the ones before it in the list are complete.
  std::set<std::string> complete;
  for (const auto& c : d.Constellations) {
    for (const auto& id : c.OpenedBy) EXPECT_TRUE(complete.contains(id)) << c.Id << " needs " << id;
    complete.insert(c.Id);
  }
}

}  // namespace
}  // namespace orv::test
