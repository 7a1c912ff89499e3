// The HUD skill bar's values: slots bound by kind, reduced costs, fills, the override halo and
// the energy readout.
#include <gtest/gtest.h>

#include "game/skills/ship_skills.h"
#include "game/skills/skill_bar_model.h"
#include "skills_fixture.h"

namespace orv::test {
namespace {

using skills::SkillBarModel;

// Reads the HUD bar's values from real player data and a real ship. Equip grants and equips the
// kinds and then builds the ship, after which SkillBarModel::Slot joins the equipped kind, the
// ship's skill and the energy into what a button shows. Fire goes through the same slot index. A
// Slot result is a snapshot, so the tests ask again after firing or ticking.
class SkillBarTest : public SkillsTest {
 protected:
  // The build comes last, once all kinds are equipped, since the ship takes its skills from the
  // equipped set. A failed ASSERT leaves this helper but not the calling test.
  void Equip(std::initializer_list<SkillKind> kinds) {
    SkillKind k;
    bool n;
    for (SkillKind kind : kinds) {
      ASSERT_TRUE(PlayerData::TryGrantSkill(kind, k, n));
      ASSERT_TRUE(PlayerData::TryEquipSkill(kind, -1));
    }
    skills::ShipSkills::Build(ship);
  }
};

TEST_F(SkillBarTest, SlotsShowTheEquippedKindsThenEmpty) {
  Equip({SkillKind::MoveSpeed, SkillKind::BaseDamage, SkillKind::CapitalYield, SkillKind::RevenueProc});
  for (std::int32_t i = 0; i < 6; ++i) {
    const auto s = SkillBarModel::Slot(i, &ship, &energy);
    EXPECT_EQ(s.kind.has_value(), i < 4) << i;
    if (s.kind) {
      EXPECT_EQ(s.skill, ship.FindSkill(*s.kind));
    }
  }
  EXPECT_FALSE(SkillBarModel::Fire(5, &ship)) << "an empty slot fires nothing";
  // Without a ship or an energy source the cost reads as an em dash, and the button stays usable.
  const auto no_run = SkillBarModel::Slot(0, nullptr, nullptr);
  EXPECT_EQ(no_run.CostText(), "\xE2\x80\x94");
  EXPECT_TRUE(no_run.interactable);
}

TEST_F(SkillBarTest, OverrideCutShowsOnOtherSlotsWithTheirHalo) {
  auto cfg = std::make_shared<skills::SkillLoadoutConfig>();
  cfg->SystemicOverride.ReductionBasePercent = 40;
  // Firing the override must be free here, because energy is awarded only after it fires.
  cfg->SystemicOverride.CostBase = 0;
  cfg->MoveSpeed.CostBase = 50;
  cfg->BaseDamage.CostBase = 0;
  cfg->BaseDamage.CostPerLevel = 0;
  skills::SkillLoadoutConfig::Current = cfg;
  Equip({SkillKind::SystemicOverride, SkillKind::MoveSpeed, SkillKind::BaseDamage});
  ASSERT_TRUE(SkillBarModel::Fire(0, &ship));
  // Exactly the reduced price: 50 less 40 % is 30. Checked against the full 50, the slot would
  // read as unaffordable.
  PlayerData::AwardEnergy(30);
  const auto speed = SkillBarModel::Slot(1, &ship, &energy);
  EXPECT_EQ(speed.cost, 30);
  EXPECT_EQ(speed.CostText(), "30");
  EXPECT_TRUE(speed.interactable);
  EXPECT_FALSE(speed.unaffordable);
  EXPECT_TRUE(speed.override_glow);
  EXPECT_FALSE(SkillBarModel::Slot(0, &ship, &energy).override_glow) << "not on the override itself";
  EXPECT_FALSE(SkillBarModel::Slot(2, &ship, &energy).override_glow) << "nor on a free skill";
  const auto over = SkillBarModel::Slot(0, &ship, &energy);
  // No time has passed since firing, so the active overlay is still full.
  EXPECT_FLOAT_EQ(over.fill, 1);
  EXPECT_EQ(over.tint, skills::RarityLook::ActiveOverlay());
  EXPECT_FALSE(over.interactable) << "while active";
}

TEST_F(SkillBarTest, FullReductionIsFreeAndCoolingDrains) {
  auto cfg = std::make_shared<skills::SkillLoadoutConfig>();
  cfg->SystemicOverride.ReductionBasePercent = 100;
  cfg->SystemicOverride.CostBase = 0;
  cfg->MoveSpeed.CooldownSeconds = 40;
  skills::SkillLoadoutConfig::Current = cfg;
  Equip({SkillKind::SystemicOverride, SkillKind::MoveSpeed});
  ASSERT_TRUE(SkillBarModel::Fire(0, &ship));
  auto speed = SkillBarModel::Slot(1, &ship, &energy);
  EXPECT_EQ(speed.cost, 0);
  EXPECT_TRUE(speed.interactable) << "with no energy at all";
  EXPECT_FALSE(speed.unaffordable);
  ASSERT_TRUE(SkillBarModel::Fire(1, &ship));
  // Two ticks are needed. The first ends the active time and its surplus does not run into the
  // cooldown; the second takes 10 of the 40 seconds, leaving a fill of 0.75.
  ship.Tick(1000);
  ship.Tick(10);
  speed = SkillBarModel::Slot(1, &ship, &energy);
  EXPECT_FLOAT_EQ(speed.fill, 30.0f / 40);
  EXPECT_EQ(speed.tint, skills::RarityLook::CooldownOverlay());
  EXPECT_FALSE(speed.interactable);
}

TEST_F(SkillBarTest, EnergyReadoutTreatsNoCapAsOne) {
  // A cap of 0 counts as 1, so 3 energy would fill three times over and is held at 1. The last row
  // exceeds 32 bits, which the amounts must survive in both the fill and the text.
  const struct {
    std::int64_t e, max;
    float fill;
    const char* text;
  } cases[] = {{50, 100, 0.5f, "50/100"}, {3, 0, 1, "3/1"}, {0, 0, 0, "0/1"}, {7000000000, 8000000000, 0.875f, "7000000000/8000000000"}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(SkillBarModel::EnergyFill(c.e, c.max), c.fill) << c.text;
    EXPECT_EQ(SkillBarModel::EnergyText(c.e, c.max), c.text);
  }
  SkillBarModel bar;
  // Two conditions must both hold: the onboarding flag and a sector of at least UnlockSector.
  // Sector 1 is enough by default.
  EXPECT_FALSE(bar.Unlocked(1, false)) << "hidden until onboarding reveals skills";
  EXPECT_TRUE(bar.Unlocked(1, true));
  bar.UnlockSector = 3;
  EXPECT_FALSE(bar.Unlocked(2, true));
}

}  // namespace
}  // namespace orv::test
