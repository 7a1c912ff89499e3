/*
 * Pins the exact strings SupernovaUi gives for amounts, multipliers, upgrade rows and weapon
 * ladder rows. The fixture reads the real assets in English under the invariant culture and fills
 * two SupernovaUi hooks with fixed answers, so the expected texts rest on known base values.
 * TearDown clears the hooks and the asset folder again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/icon_sheet.h"
#include "game/localization/localization.h"
#include "game/supernova/supernova_ui.h"
#include "tests/game/supernova/supernova_fixture.h"

namespace orv::test {
namespace {

class SupernovaUiTest : public SupernovaTest {
 protected:
  void SetUp() override {
    SupernovaTest::SetUp();
    Loc::SetAssetDir((std::filesystem::path(ORV_SOURCE_DIR) / "assets").string());
    Loc::ForceInvariantCulture();
    Loc::SetLanguage("en");
    // This 6 is the left side of the slot row's expected "6 to 7".
    SupernovaUi::PrestigeMaxWeaponSlots = [] { return 6; };
    // Only the black hole's radius has a base, 4; the 0 for everything else makes its first pulse
    // step read 0 to 8.
    SupernovaUi::BaseParamValue = [](AttackKind kind, std::int32_t param) {
      return kind == AttackKind::BlackHole && param == static_cast<std::int32_t>(WeaponParamId::Radius) ? 4 : 0;
    };
  }
  void TearDown() override {
    SupernovaUi::PrestigeMaxWeaponSlots = nullptr;
    SupernovaUi::BaseParamValue = nullptr;
    Loc::SetAssetDir("");
    Loc::ForceInvariantCulture();
    SupernovaTest::TearDown();
  }
};

TEST_F(SupernovaUiTest, AmountsAndMultipliers) {
  // Dark matter has its own glyph and reads in the notation of every other count.
  EXPECT_EQ(SupernovaUi::Amount(1234567), "<sprite=" + std::to_string(kIconDarkMatter) + ">1.23M");
  EXPECT_EQ(SupernovaUi::Amount(2400), "<sprite=" + std::to_string(kIconDarkMatter) + ">2,400");
  struct Case { double v; const char* mult; const char* one; };
  // Multiplier keeps up to two decimals and drops trailing zeros, MultiplierText1 shows exactly
  // one: 2.345 gives 2.35 and 2.3, 48 gives 48 and 48.0.
  for (const auto [v, mult, one] : {Case{1, "\u00d71", "x1.0"}, Case{1.5, "\u00d71.5", "x1.5"}, Case{48, "\u00d748", "x48.0"},
                                    Case{2.345, "\u00d72.35", "x2.3"}}) {
    EXPECT_EQ(SupernovaUi::Multiplier(v), mult) << v;
    EXPECT_EQ(SupernovaUi::MultiplierText1(v), one) << v;
  }
}

TEST_F(SupernovaUiTest, UpgradeRowsShowTheCurrentAndTheNextValue) {
  Open();
  EXPECT_EQ(SupernovaUi::EffectLine(0), "\u00d71 \u2192 \u00d73");
  EXPECT_EQ(SupernovaUi::EffectLine(1), "6 \u2192 7");  // the slot row counts the prestige slots too
  PlayerData::SetSupernovaUpgradeLevel(static_cast<std::int32_t>(SupernovaEffectId::PrestigeGainMult), 5);
  EXPECT_EQ(SupernovaUi::EffectLine(0), Loc::Get("UI.Prestige.EffectMaxed", "\u00d748"));
  // A row index without an upgrade yields the maxed wording around an empty value.
  EXPECT_EQ(SupernovaUi::EffectLine(9), Loc::Get("UI.Prestige.EffectMaxed", ""));
}

TEST_F(SupernovaUiTest, LadderRowsCompareWithTheEarlierStepOrTheBaseValue) {
  struct Case { std::int32_t row; const char* pattern; const char* damage; };
  // A pattern's old value comes from the last earlier row that changed the same parameter: row 3
  // starts at the 8 pulses of row 1, since row 2 raises the radius. Damage changes on each of
  // these rows, so it starts from the row just before.
  for (const auto [row, pattern, damage] : {Case{0, "Radius 4 \u2192 5", "Damage x1 \u2192 x2.4"},
                                            Case{2, "Radius 5 \u2192 6", "Damage x5.6 \u2192 x13"},
                                            Case{3, "Pulses 8 \u2192 10", "Damage x13 \u2192 x32"},
                                            Case{1, "Pulses 0 \u2192 8", "Damage x2.4 \u2192 x5.6"}}) {
    EXPECT_EQ(SupernovaUi::PatternLine(AttackKind::BlackHole, row), pattern) << row;
    EXPECT_EQ(SupernovaUi::DamageLine(row), damage) << row;
  }
  EXPECT_EQ(SupernovaUi::LadderNameKey(AttackKind::Quasar, 1), "Content.WeaponUpgrade.SpinSpeed.Name");
  EXPECT_EQ(SupernovaUi::PatternLine(AttackKind::Quasar, 7), "");
  EXPECT_EQ(SupernovaUi::LadderNameKey(AttackKind::Quasar, 7), "Content.WeaponUpgrade.Damage.Name");
}

}  // namespace
}  // namespace orv::test
