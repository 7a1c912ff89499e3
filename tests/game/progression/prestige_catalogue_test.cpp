/*
 * Checks how prestige upgrades and gain constants are read from JSON, both from the project's
 * assets folder and from short inline texts. The loaded asset data is run through the effect
 * curves, the gain and the cost formulas, so a bad edit to the data fails here. The inline texts
 * go through ReadPrestigeConfig, which fills a config the caller already holds, so what a read
 * leaves untouched is checked as well.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/progression/prestige_catalogue.h"
#include "game/progression/prestige_gain.h"

namespace orv::test {
namespace {

TEST(PrestigeCatalogueTest, ShippedFileCoversEveryEffectOnItsCurves) {
  const PrestigeConfig cfg = LoadPrestigeConfig(std::string(ORV_SOURCE_DIR) + "/assets");
  ASSERT_EQ(cfg.GeneralUpgrades.size(), static_cast<std::size_t>(kPrestigeEffectCount));
  std::set<std::int32_t> effects;
  for (const auto& d : cfg.GeneralUpgrades) {
    SCOPED_TRACE(d.Name);
    effects.insert(static_cast<std::int32_t>(d.Effect));
    ASSERT_GE(d.MaxLevel, 1);
    // Every level is worth more than the one before, and a mult upgrade never shrinks a total.
    for (std::int32_t level = 1; level < d.MaxLevel; ++level)
      EXPECT_LT(d.EffectAt(level), d.EffectAt(level + 1)) << "level " << level;
    // The neutral value is 1 for a multiplier and 0 for an additive effect. With the rising values
    // checked above, testing level 1 covers the higher levels too, and it still runs when MaxLevel
    // is 1 and the loop is skipped.
    EXPECT_GT(d.EffectAt(1), IsMultiplicativeEffect(static_cast<std::int32_t>(d.Effect)) ? 1.0 : 0.0);
    if (d.Uncapped) {
      EXPECT_GT(d.EffectAt(d.MaxLevel + 3), d.EffectAt(d.MaxLevel));
    }
  }
  // The list also has exactly this many entries, so equal counts mean that no effect appears
  // twice.
  EXPECT_EQ(effects.size(), static_cast<std::size_t>(kPrestigeEffectCount));
  // The gain keeps the built-in curve, and the smallest first prestige pays the first reveal.
  EXPECT_EQ(PrestigeGain::Preview(PrestigeGain::Base(1e6, &cfg), 1, 1), 35);
  // The formula alone would ask 47 for the first reveal, more than the built-in minimum gain of
  // 30, so the data has to author a lower RevealCost.
  EXPECT_LE(PrestigeCosts::SummonGeneral(&cfg, 0), PrestigeGain::Preview(PrestigeGain::Base(1, &cfg), 1, 1));
  // Later reveals and levels follow the formulas.
  EXPECT_EQ(PrestigeCosts::SummonGeneral(&cfg, 1), 53);
  EXPECT_EQ(PrestigeCosts::GeneralLevel(&cfg, 0, 0), 50);
}

TEST(PrestigeCatalogueTest, ReadsNamesOrNumbersAndRefusesUnknownOnes) {
  struct Case {
    const char* text;
    bool ok;
    PrestigeEffectId effect;
    CurveShape shape;
  };
  const Case cases[] = {
      {R"({"GeneralUpgrades":[{"Effect":"OfflineIncomeMult","EffectCurve":{"Shape":"Exponential","MinValue":1,"MaxValue":2}}]})",
       true, PrestigeEffectId::OfflineIncomeMult, CurveShape::Exponential},
      {R"({"GeneralUpgrades":[{"Effect":14,"EffectCurve":{"Shape":2}}]})", true, PrestigeEffectId::WeaponSlots,
       CurveShape::QuadraticBackLoaded},
      {R"({"GeneralUpgrades":[{"Effect":"CritChance"}]})", false, {}, {}},
      {R"({"GeneralUpgrades":[{"Effect":17}]})", false, {}, {}},
      {R"({"GeneralUpgrades":[{"EffectCurve":{"Shape":"Cubic"}}]})", false, {}, {}},
      {R"({"GeneralUpgrades":{"Effect":1}})", false, {}, {}},
      {"not json", false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PrestigeConfig cfg;
    // An arbitrary marker that none of the texts set, so any change to it comes from the read.
    cfg.GainScaler = 123;
    EXPECT_EQ(ReadPrestigeConfig(c.text, cfg), c.ok);
    EXPECT_EQ(cfg.GainScaler, 123);  // absent members keep what was there
    if (!c.ok) {
      // One bad entry fails the whole read and leaves no partly filled upgrade behind.
      EXPECT_TRUE(cfg.GeneralUpgrades.empty());
      continue;
    }
    ASSERT_EQ(cfg.GeneralUpgrades.size(), 1u);
    EXPECT_EQ(cfg.GeneralUpgrades[0].Effect, c.effect);
    EXPECT_EQ(cfg.GeneralUpgrades[0].EffectCurve.Shape, c.shape);
  }
}

// Converting a double that is out of range to an integer is undefined in C++, so the clamp has to
// come before the cast. Oversized numbers do not make the read fail.
TEST(PrestigeCatalogueTest, HugeAuthoredNumbersClampInsteadOfWrapping) {
  PrestigeConfig cfg;
  ASSERT_TRUE(ReadPrestigeConfig(
      R"({"GainMinimum":1e30,"GeneralUpgrades":[{"MaxLevel":-1e30,"RevealCost":1e300,"LevelCosts":[5e20,-1e40]}]})", cfg));
  EXPECT_EQ(cfg.GainMinimum, std::numeric_limits<std::int32_t>::max());
  const auto& d = cfg.GeneralUpgrades.at(0);
  // The clamp is to the limits of the field's type, so the read itself does not raise a negative
  // MaxLevel to 1.
  EXPECT_EQ(d.MaxLevel, std::numeric_limits<std::int32_t>::lowest());
  EXPECT_EQ(d.RevealCost, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(d.LevelCosts, (std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::max(),
                                                     std::numeric_limits<std::int64_t>::lowest()}));
}

}  // namespace
}  // namespace orv::test
