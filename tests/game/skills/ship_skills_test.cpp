// The ship's skills built from the equipped set: equip order, rarity levels, rebuilds that keep
// what runs, firing by kind across an equip change, and an active skill across a killed process.
#include <gtest/gtest.h>

#include "game/mining/run_state.h"
#include "game/skills/ship_skills.h"
#include "skills_fixture.h"

namespace orv::test {
namespace {

using skills::ShipSkills;

class ShipSkillsTest : public SkillsTest {
 protected:
  void Own(std::initializer_list<SkillKind> kinds) {
    SkillKind k;
    bool is_new;
    for (SkillKind kind : kinds) ASSERT_TRUE(PlayerData::TryGrantSkill(kind, k, is_new));
  }
  void Equip(std::initializer_list<SkillKind> kinds) {
    for (SkillKind kind : kinds) ASSERT_TRUE(PlayerData::TryEquipSkill(kind, -1));
  }
  std::vector<SkillKind> Kinds() const {
    std::vector<SkillKind> out;
    for (const auto& s : ship.Skills()) out.push_back(s->Kind());
    return out;
  }
  std::vector<SkillKind> Equipped() const {
    std::vector<SkillKind> out;
    for (std::int32_t i = 0; auto k = PlayerData::GetEquippedSkillAt(i); ++i) out.push_back(*k);
    return out;
  }
};

TEST_F(ShipSkillsTest, BuildsEquippedKindsInOrderAtTheirRarity) {
  Own({SkillKind::MoveSpeed, SkillKind::BaseDamage, SkillKind::CapitalYield});
  SkillKind k;
  bool n;
  PlayerData::TryGrantSkill(SkillKind::BaseDamage, k, n);  // two copies: Rare
  PlayerData::UpgradeAllSkills();
  Equip({SkillKind::MoveSpeed, SkillKind::BaseDamage, SkillKind::CapitalYield});
  ShipSkills::Build(ship);
  EXPECT_EQ(Kinds(), Equipped());
  EXPECT_EQ(dynamic_cast<skills::Skill*>(ship.FindSkill(SkillKind::BaseDamage))->Level(), 1);
  // A kind the configuration leaves out is skipped; none at all without a configuration.
  auto cfg = std::make_shared<skills::SkillLoadoutConfig>();
  cfg->BaseDamage.Enabled = false;
  skills::SkillLoadoutConfig::Current = cfg;
  ShipSkills::Build(ship);
  EXPECT_EQ(Kinds(), (std::vector<SkillKind>{SkillKind::MoveSpeed, SkillKind::CapitalYield}));
  skills::SkillLoadoutConfig::Current.reset();
  ShipSkills::Build(ship);
  EXPECT_TRUE(ship.Skills().empty());
}

TEST_F(ShipSkillsTest, RebuildKeepsRunningSkillsAndCancelsDroppedOnes) {
  Own({SkillKind::MoveSpeed, SkillKind::IncomeMultiplier});
  Equip({SkillKind::MoveSpeed, SkillKind::IncomeMultiplier});
  ShipSkills::Build(ship);
  PlayerData::AwardEnergy(1000);
  ASSERT_TRUE(ship.TryActivateSkill(SkillKind::MoveSpeed));
  ASSERT_TRUE(ship.TryActivateSkill(SkillKind::IncomeMultiplier));
  ship.Tick(5);
  ShipSkill* speed = ship.FindSkill(SkillKind::MoveSpeed);
  const float left = speed->ActiveTimeRemaining();
  ASSERT_TRUE(PlayerData::UnequipSkill(SkillKind::IncomeMultiplier));
  ShipSkills::Build(ship);
  EXPECT_EQ(ship.FindSkill(SkillKind::MoveSpeed), speed) << "the same skill, running on";
  EXPECT_FLOAT_EQ(speed->ActiveTimeRemaining(), left);
  EXPECT_FLOAT_EQ(skills::ActiveSkills::CreditMultiplier(), 1) << "the unequipped skill ended";
  EXPECT_FLOAT_EQ(skills::ActiveSkills::MoveSpeedMultiplier(), 1.5f);
  // A new rarity rebuilds the kind at its level and carries its activation over.
  SkillKind k;
  bool n;
  PlayerData::TryGrantSkill(SkillKind::MoveSpeed, k, n);
  PlayerData::UpgradeAllSkills();
  ShipSkills::Build(ship);
  ShipSkill* rare = ship.FindSkill(SkillKind::MoveSpeed);
  EXPECT_NE(rare, speed);
  EXPECT_FLOAT_EQ(rare->ActiveTimeRemaining(), left);
  EXPECT_FLOAT_EQ(skills::ActiveSkills::MoveSpeedMultiplier(), 1.7f);
  EXPECT_EQ(skills::ActiveSkills::All().size(), 1u);
}

TEST_F(ShipSkillsTest, FiringByKindFollowsTheEquipChangeMidRun) {
  Own({SkillKind::BaseDamage, SkillKind::MoveSpeed, SkillKind::IncomeMultiplier});
  Equip({SkillKind::BaseDamage, SkillKind::MoveSpeed, SkillKind::IncomeMultiplier});
  ShipSkills::Build(ship);
  PlayerData::AwardEnergy(10000);
  // The configuration drops the first kind mid-run: list index 0 is now MoveSpeed, but the
  // button on slot 0 still shows BaseDamage and must not fire MoveSpeed.
  auto cfg = std::make_shared<skills::SkillLoadoutConfig>();
  cfg->BaseDamage.Enabled = false;
  skills::SkillLoadoutConfig::Current = cfg;
  ASSERT_TRUE(PlayerData::UnequipSkill(SkillKind::IncomeMultiplier));
  ASSERT_TRUE(PlayerData::TryEquipSkill(SkillKind::IncomeMultiplier, -1));
  ShipSkills::Build(ship);
  const auto shown = Equipped();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const bool fired = ship.TryActivateSkill(shown[i]);
    ShipSkill* s = ship.FindSkill(shown[i]);
    if (!s) {
      EXPECT_FALSE(fired) << "button " << i << " has no skill to fire";
      continue;
    }
    EXPECT_TRUE(fired) << i;
    EXPECT_TRUE(s->IsActive()) << "button " << i << " fired the skill it shows";
  }
  EXPECT_EQ(ship.FindSkill(SkillKind::BaseDamage), nullptr);
  EXPECT_FLOAT_EQ(skills::ActiveSkills::DamageMultiplier(), 1);
}

TEST_F(ShipSkillsTest, ActiveSkillSurvivesAKilledProcess) {
  Own({SkillKind::SpecialBlockAmp});
  Equip({SkillKind::SpecialBlockAmp});
  ShipSkills::Build(ship);
  PlayerData::AwardEnergy(1000);
  ASSERT_TRUE(ship.TryActivateSkill(SkillKind::SpecialBlockAmp));
  ship.Tick(30);
  const float left = ship.FindSkill(SkillKind::SpecialBlockAmp)->ActiveTimeRemaining();
  run::RunState::Capture(1, 1, grid.get(), &ship);
  // The process dies here: nothing is torn down, only the store survives.
  run::RunState::DropCache();
  skills::ActiveSkills::Reset();
  run::PlayerShip next;
  next.Init(&frame, &credit, &energy);
  ShipSkills::Build(next);
  ASSERT_TRUE(run::RunState::HasStateFor(1, 1));
  EXPECT_EQ(run::RunState::RestoreShipSkills(next), 1);
  EXPECT_FLOAT_EQ(next.FindSkill(SkillKind::SpecialBlockAmp)->ActiveTimeRemaining(), left);
  EXPECT_FLOAT_EQ(skills::ActiveSkills::SpecialBlockEffectMultiplier(), 1.5f);
}

}  // namespace
}  // namespace orv::test
