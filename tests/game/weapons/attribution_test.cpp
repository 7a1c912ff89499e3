// Damage attribution: what a scope counts, batching per kind, nesting and the flush.
#include <gtest/gtest.h>

#include "weapons_fixture.h"

namespace orv::test {
namespace {

using weapons::WeaponDamageAttribution;

class AttributionTest : public WeaponsTest {};

TEST_F(AttributionTest, ScopesCountRemovedHpNotOverkill) {
  MakeGrid(4, {{0, 0, 40}, {1, 0, 100}, {2, 0, 5}});
  WeaponDamageAttribution::Begin(AttackKind::ChainArc);
  grid->StampPoint(0, 0, 40);
  WeaponDamageAttribution::End();
  WeaponDamageAttribution::Begin(AttackKind::ChainArc);
  grid->StampPoint(1, 0, 70);
  grid->StampPoint(2, 0, 30);  // 5 HP left: counts 5
  WeaponDamageAttribution::End();
  int changed = 0;
  ScopedConnection c = WeaponDamageAttribution::Changed().Connect([&] { ++changed; });
  WeaponDamageAttribution::Flush();
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Metrics::GetBig(MetricKeys::WeaponLifetimeDamage(AttackKind::ChainArc)), BigDouble(115));
  EXPECT_EQ(Metrics::GetBig(MetricKeys::WeaponBestHit(AttackKind::ChainArc)), BigDouble(75));
  // Outside a scope nothing is counted; an empty scope leaves no trace.
  grid->StampPoint(1, 0, 1);
  WeaponDamageAttribution::ReportCellDestroyed();
  WeaponDamageAttribution::Begin(AttackKind::Basic);
  WeaponDamageAttribution::End();
  WeaponDamageAttribution::Flush();
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(WeaponDamageAttribution::Damage(AttackKind::Basic), BigDouble(0));
}

TEST_F(AttributionTest, DetachedGridsReportNothing) {
  MakeGrid(4, {{0, 0, 40}});
  grid->Detached = true;
  WeaponDamageAttribution::Begin(AttackKind::Basic);
  grid->StampPoint(0, 0, 10);
  WeaponDamageAttribution::End();
  EXPECT_EQ(WeaponDamageAttribution::Damage(AttackKind::Basic), BigDouble(0));
}

// An inner scope (an effect stamping inside another weapon's shot) is credited to its own kind,
// and the outer weapon keeps counting after the inner End.
TEST_F(AttributionTest, ScopesNest) {
  MakeGrid(4, {{0, 0, 100}});
  WeaponDamageAttribution::Begin(AttackKind::DrillLance);
  grid->StampPoint(0, 0, 10);
  {
    weapons::AttributionScope inner(AttackKind::Mortar);
    EXPECT_EQ(WeaponDamageAttribution::ActiveKind(), AttackKind::Mortar);
    grid->StampPoint(0, 0, 20);
    WeaponDamageAttribution::ReportCellDestroyed();
  }
  EXPECT_EQ(WeaponDamageAttribution::ActiveKind(), AttackKind::DrillLance);
  grid->StampPoint(0, 0, 5);
  WeaponDamageAttribution::End();
  EXPECT_FALSE(WeaponDamageAttribution::Active());
  WeaponDamageAttribution::End();  // unbalanced: nothing
  EXPECT_EQ(WeaponDamageAttribution::Damage(AttackKind::DrillLance), BigDouble(15));
  EXPECT_EQ(WeaponDamageAttribution::Damage(AttackKind::Mortar), BigDouble(20));
  EXPECT_EQ(WeaponDamageAttribution::BlocksDestroyed(AttackKind::Mortar), 1);
  EXPECT_EQ(WeaponDamageAttribution::BlocksDestroyed(AttackKind::DrillLance), 0);
}

TEST_F(AttributionTest, RampBreaksCountTheRestOfTheShare) {
  MakeGrid(4, {{0, 0, 100}, {1, 0, 100}, {2, 0, 100}});
  grid->SetBreakRamp(0.1, 20);
  WeaponDamageAttribution::Begin(AttackKind::Basic);
  grid->StampPoint(0, 0, 4);
  grid->StampPoint(0, 0, 50);  // breaks at a share of 10: the remaining 6 count
  WeaponDamageAttribution::End();
  EXPECT_EQ(WeaponDamageAttribution::Damage(AttackKind::Basic), BigDouble(10));
}

}  // namespace
}  // namespace orv::test
