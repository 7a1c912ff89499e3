/*
 * Builds small satellite configurations by hand and runs each test against process-wide satellite
 * state that is reset before and after it. Tests edit the plain "data" member and publish it with
 * Apply, then reach the live objects through Cfg and Star. Unlock must come before buying, because
 * it opens the feature and supplies the currency BuyAll spends. The two builder functions hold no
 * state, so tests without the fixture use them too.
 */
#pragma once
// A fresh save with the satellite system over a small authored sky: "first" (the starter) opens
// "second"; each has an entry, a star, a side star and a keystone; "second" is what the zenith
// follows. Satellites unlock through the galaxy answer the test sets.
#include <memory>
#include <string>

#include "game/satellites/satellite_system.h"
#include "tests/game/run/run_fixture.h"

namespace orv::test {

// Star keys are the constellation id plus a suffix, such as "first.entry", while lines use the
// short ids within the constellation. The side star hangs off the entry and leads nowhere, so the
// keystone is reachable without it.
inline satellites::SkyConstellation SmallConstellation(const std::string& id, std::vector<std::string> opened_by,
                                                       const std::string& satellite, int cost) {
  using namespace satellites;
  SkyConstellation c;
  c.Id = id;
  c.OpenedBy = std::move(opened_by);
  c.SatelliteId = satellite;
  c.Stars = {{"entry", id + ".entry", SkyStarKind::Entry, 0, 0, cost, SkyStarEffect::SatelliteDamage, 10},
             {"star", id + ".star", SkyStarKind::Star, 0, 1, cost, SkyStarEffect::ShipDamage, 5},
             {"side", id + ".side", SkyStarKind::Side, 1, 1, cost, SkyStarEffect::ObservatoryIncome, 50},
             {"key", id + ".key", SkyStarKind::Keystone, 0, 2, cost, SkyStarEffect::Satellite, 0}};
  c.Lines = {{"entry", "star"}, {"entry", "side"}, {"star", "key"}};
  return c;
}

inline satellites::SatelliteDefinition Sat(const std::string& id, const std::string& constellation,
                                           ItemRarity rarity, float share,
                                           satellites::SatelliteFlavour flavour = satellites::SatelliteFlavour::ShipDamage,
                                           float flavour_value = 0, float credit = 0) {
  satellites::SatelliteDefinition s;
  s.Id = id;
  s.ConstellationId = constellation;
  s.Rarity = rarity;
  s.DamageSharePercent = share;
  s.CreditMultPercent = credit;
  s.Flavour = flavour;
  s.FlavourValuePercent = flavour_value;
  return s;
}

class SatelliteTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    satellites::SatelliteSystem::Reset();
    satellites::SatelliteSave::DropCache();
    // Reads the member on every call, so a test moves the player by assigning "galaxy" and then
    // refreshing the unlock.
    satellites::SatelliteSystem::Installed.galaxy_unlocked = [this](std::int32_t g) { return g <= galaxy; };
    data.Satellites = {Sat("a", "first", ItemRarity::Common, 20), Sat("b", "second", ItemRarity::Rare, 30)};
    data.Constellations = {SmallConstellation("first", {}, "a", 10), SmallConstellation("second", {"first"}, "b", 20)};
    data.Zenith.OpensAfter = "second";
    Apply();
  }
  void TearDown() override {
    satellites::SatelliteSystem::Reset();
    satellites::SatelliteSystem::SetConfig(nullptr);
    satellites::SatelliteSave::DropCache();
    RunTest::TearDown();
  }
  void Apply() {
    // Edits to "data" take effect only here. Look up star and satellite pointers again afterwards,
    // since the earlier ones belong to the replaced config.
    satellites::SatelliteSystem::SetConfig(std::make_shared<const satellites::SatelliteConfig>(data));
  }
  const satellites::SatelliteConfig& Cfg() { return *satellites::SatelliteSystem::Config(); }
  const satellites::SkyStar* Star(const std::string& key) { return Cfg().GetStar(key); }
  // Unlocks the feature and gives it currency.
  void Unlock(std::int64_t currency = 1000) {
    galaxy = 3;
    satellites::SatelliteSystem::RefreshUnlock();
    satellites::SatelliteSystem::AwardCurrency(currency, "test");
  }
  void BuyAll(const std::string& constellation) {
    // Bought in link order, leaving out the side star. A failed assertion ends this helper, not
    // the calling test.
    for (const char* s : {".entry", ".star", ".key"})
      ASSERT_TRUE(satellites::SatelliteSystem::TryUnlockStar(Star(constellation + s))) << constellation << s;
  }

  satellites::SatelliteConfigData data;
  std::int32_t galaxy = 1;
};

}  // namespace orv::test
