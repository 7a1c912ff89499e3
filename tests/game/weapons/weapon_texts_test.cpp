// The upgrade parameter keys of each kind match the counts its star spec asks for.
#include <gtest/gtest.h>

#include <set>

#include "game/weapons/weapon_texts.h"
#include "weapons_fixture.h"

namespace orv::test {
namespace {

// Builds each kind's configured weapon with a count handler that records every count asked for,
// then compares that record with the kind's listed parameters. Set equality fails both ways: on a
// listed count that Build never reads, and on a count it reads that is not listed.
TEST_F(WeaponsTest, ParameterKeysCoverTheCountsEachKindReads) {
  std::set<std::pair<int, WeaponParamId>> asked;
  PrestigeWeaponEffects::CountHandler = [&](std::int32_t kind, WeaponParamId p, std::int32_t base) {
    asked.insert({kind, p});
    // Handing back the base unchanged lets Build go on as if no bonus applied.
    return base;
  };
  weapons::AttackLoadoutConfig loadout;
  for (AttackKind kind : kAllAttackKinds) {
    const auto params = weapons::ParamsOf(kind);
    const weapons::AttackConfig* cfg = loadout.Get(kind);
    if (!cfg) {
      EXPECT_TRUE(params.empty()) << static_cast<int>(kind);
      continue;
    }
    asked.clear();
    cfg->Build();
    std::set<std::pair<int, WeaponParamId>> listed;
    for (WeaponParamId p : params) {
      EXPECT_FALSE(weapons::ParamNameKey(p).empty());
      EXPECT_FALSE(weapons::ParamDescKey(kind, p).empty()) << static_cast<int>(kind);
      // Damage and AttackSpeed are not counts, so they never reach the handler and must stay out
      // of the comparison.
      if (p != WeaponParamId::Damage && p != WeaponParamId::AttackSpeed) listed.insert({static_cast<int>(kind), p});
    }
    EXPECT_EQ(listed, asked) << weapons::Attack::NameOf(kind);
  }
  EXPECT_EQ(weapons::ParamDescKey(AttackKind::ScatterBurst, WeaponParamId::PelletCount),
            "Content.WeaponUpgrade.ScatterBurst.PelletCount.Desc");
  // The Damage text is shared, so its key names no kind.
  EXPECT_EQ(weapons::ParamDescKey(AttackKind::Mortar, WeaponParamId::Damage), "Content.WeaponUpgrade.Damage.Desc");
  EXPECT_TRUE(weapons::ParamDescKey(AttackKind::Mortar, WeaponParamId::BladeCount).empty());
}

}  // namespace
}  // namespace orv::test
