// The runtime skill's life cycle, the registry's combined values and cross-skill rules, and the
// kinds' own behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "skills_fixture.h"

namespace orv::test {
namespace {

using skills::ActiveSkills;

// Walks one skill through ready, active, cooling and ready again with hand-fed ticks, so the times
// are exact. The energy tells refused from accepted activations: 250 less one cost of 100 leaves
// 150, and the refusals before and during the activation leave no trace in it.
TEST_F(SkillsTest, ActivationSpendsOnceThenRunsActiveThenCools) {
  auto s = Make(SkillKind::BaseDamage, 0, 30);
  PlayerData::AwardEnergy(250);
  ASSERT_EQ(s->EnergyCost, 100);
  // A missing ship or planet refuses the activation before the cost is paid; had either call
  // charged 100, the balance after the real activation would not be 150.
  EXPECT_FALSE(s->TryActivate(nullptr, &frame, &energy)) << "no ship";
  EXPECT_FALSE(s->TryActivate(&ship, nullptr, &energy)) << "no planet";
  EXPECT_TRUE(Fire(*s));
  EXPECT_EQ(PlayerData::Energy(), 150);
  EXPECT_FALSE(Fire(*s)) << "while active";
  EXPECT_EQ(PlayerData::Energy(), 150) << "a refused activation takes nothing";
  EXPECT_FLOAT_EQ(ActiveSkills::DamageMultiplier(), 1.5f);
  EXPECT_FLOAT_EQ(s->ActiveFraction01(), 1);
  // Base damage runs for 60 s, so 30 s leaves half of the fill.
  s->Tick(30);
  EXPECT_FLOAT_EQ(s->ActiveFraction01(), 0.5f);
  // A frame longer than the time left ends the activation and starts the whole cooldown.
  s->Tick(45);
  // 30 s were left and the tick was 45 s. The 15 s of overshoot are dropped, not taken from the
  // cooldown, which therefore reads 30 and not 15.
  EXPECT_FALSE(s->IsActive());
  EXPECT_FLOAT_EQ(s->CooldownRemaining(), 30);
  EXPECT_FLOAT_EQ(ActiveSkills::DamageMultiplier(), 1);
  EXPECT_FALSE(Fire(*s)) << "while cooling";
  s->Tick(10);
  EXPECT_FLOAT_EQ(s->CooldownFraction01(), 20.0f / 30);
  // 20 s of cooldown were left, so a tick of 25 s ends it; the 150 energy still held pays for
  // another activation.
  s->Tick(25);
  EXPECT_FALSE(s->IsOnCooldown());
  EXPECT_TRUE(Fire(*s));
}

// Covers the two ends of the price check: a balance that is too small is refused and left whole,
// and a cost below 1 skips the economy altogether, so a null one is accepted.
TEST_F(SkillsTest, ActivationRefusedWithoutEnergyAndFreeBelowOne) {
  auto s = Make(SkillKind::MoveSpeed);
  PlayerData::AwardEnergy(49);
  EXPECT_FALSE(s->CanActivate(&energy));
  EXPECT_FALSE(Fire(*s));
  EXPECT_EQ(PlayerData::Energy(), 49);
  // A cost pushed below 1 is free, with or without an economy.
  skills::SkillLoadoutConfig cfg;
  // The level's cost is base plus level times step: 100 + 4 * -40 = -60. The build keeps the
  // negative figure as it is; the activation is what treats it as free.
  cfg.BaseDamage.CostBase = 100;
  cfg.BaseDamage.CostPerLevel = -40;
  auto free = cfg.TryBuild(SkillKind::BaseDamage, 4);
  EXPECT_EQ(free->EnergyCost, -60);
  EXPECT_TRUE(free->CanActivate(nullptr));
  EXPECT_TRUE(free->TryActivate(&ship, &frame, nullptr));
  // A negative cost is not paid out either: the balance stays at 49 and does not become 109.
  EXPECT_EQ(PlayerData::Energy(), 49);
}

// CancelActive ends a running activation straight into the ready state, which is why the second
// Fire succeeds without a tick between. On a skill that has already run out it must change
// nothing, or cancelling would become a way to skip the cooldown.
TEST_F(SkillsTest, CancelEndsWithoutCooldownAndLeavesCoolingAlone) {
  auto s = Make(SkillKind::IncomeMultiplier, 0, 50);
  PlayerData::AwardEnergy(500);
  ASSERT_TRUE(Fire(*s));
  s->CancelActive();
  EXPECT_FALSE(s->IsActive());
  EXPECT_FALSE(s->IsOnCooldown());
  EXPECT_FLOAT_EQ(ActiveSkills::CreditMultiplier(), 1);
  ASSERT_TRUE(Fire(*s));
  s->Tick(100);
  const float cd = s->CooldownRemaining();
  s->CancelActive();
  EXPECT_FLOAT_EQ(s->CooldownRemaining(), cd);
}

// The registry refers to running skills that it does not keep alive, so a skill has to take itself
// out when it is destroyed. Otherwise the multipliers would be worked out from a dead object.
TEST_F(SkillsTest, SkillDestroyedWhileActiveLeavesTheRegistry) {
  PlayerData::AwardEnergy(1000);
  auto s = Make(SkillKind::BaseDamage);
  ASSERT_TRUE(Fire(*s));
  int changed = 0;
  // Connected after the activation, which raises Changed itself, so the count holds just what the
  // destruction raises.
  ScopedConnection l = SkillBuffs::Changed.Connect([&] { ++changed; });
  s.reset();
  EXPECT_TRUE(ActiveSkills::All().empty());
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(ActiveSkills::DamageMultiplier(), 1);
  // Clearing after the skill is gone must not reach for it through a leftover entry.
  ActiveSkills::ClearActive();
}

// Saved timers are untrusted numbers. Finite ones are held to a range, while NaN and infinity
// become 0: a cooldown of 300 s is cut to 120, but an infinite one is dropped. A skill joins the
// registry when some active time is left after that.
TEST_F(SkillsTest, RestoreBoundsSavedTimers) {
  // The window is the length that counts as a full bar, so the wanted fraction is active over
  // window: 20 / 40 = 0.5. A window shorter than the active time is raised to it, which is why 30
  // s in a window of 10 reads 1 and not 3.
  struct Case {
    const char* what;
    float cooldown, active, window;
    float want_cooldown, want_active, want_fraction;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Base damage at level 0: 60 s active, cooldown 120 s here.
  const Case cases[] = {
      {"as saved", 50, 20, 40, 50, 20, 0.5f},
      {"cooldown longer than the present one", 300, 0, 0, 120, 0, 0},
      {"negative", -3, -5, 10, 0, 0, 0},
      {"not numbers", nan, nan, nan, 0, 0, 0},
      {"infinite", inf, inf, 1, 0, 0, 0},
      {"fill window below the active time", 0, 30, 10, 0, 30, 1},
      {"active time past any extension", 0, 1e9f, 1e9f, 0, 120, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty registry, because the size is compared with exactly 0 or 1.
    ActiveSkills::Reset();
    auto s = Make(SkillKind::BaseDamage, 0, 120);
    s->RestoreState(c.cooldown, c.active, c.window, 0, &ship, &frame, &energy);
    EXPECT_FLOAT_EQ(s->CooldownRemaining(), c.want_cooldown);
    EXPECT_FLOAT_EQ(s->ActiveTimeRemaining(), c.want_active);
    EXPECT_FLOAT_EQ(s->ActiveFraction01(), c.want_fraction);
    EXPECT_EQ(ActiveSkills::All().size(), c.want_active > 0 ? 1u : 0u);
  }
}

// A running override does two things to the other skills: it lowers what they cost and lengthens
// their activations, both those already running and those fired later.
TEST_F(SkillsTest, OverrideCutsOthersCostAndLengthensThem) {
  // The worked cuts at 15 %: 127.5 and 110.5 round to the even neighbour.
  auto over = Make(SkillKind::SystemicOverride);
  PlayerData::AwardEnergy(10000);
  auto dmg = Make(SkillKind::BaseDamage);
  ASSERT_TRUE(Fire(*dmg));
  dmg->Tick(dmg->ActiveTimeRemaining() - 10);  // 10 s left
  ASSERT_TRUE(Fire(*over));
  EXPECT_EQ(PlayerData::Energy(), 10000 - 100 - 200) << "the override pays its own full cost";
  EXPECT_FLOAT_EQ(dmg->ActiveTimeRemaining(), 20) << "extended by 10 s at level 0";
  // The window has to grow with the extension, or the remaining time would be larger than a full
  // bar.
  EXPECT_GE(dmg->ActiveFillWindow(), 20);
  // With 15 % off, 150 gives 127.5 and rounds to 128, 130 gives 110.5 and rounds to 110, and 1
  // gives 0.85 and rounds back to 1. Costs of 0 and below pass through unscaled, so -5 stays -5.
  const struct {
    std::int64_t raw, want;
  } cuts[] = {{150, 128}, {130, 110}, {0, 0}, {-5, -5}, {1, 1}};
  for (const auto& c : cuts) EXPECT_EQ(ActiveSkills::ApplyCostReduction(dmg.get(), c.raw), c.want) << c.raw;
  EXPECT_EQ(ActiveSkills::ApplyCostReduction(over.get(), 150), 150) << "never its own";
  auto speed = Make(SkillKind::MoveSpeed);
  ASSERT_TRUE(Fire(*speed));
  EXPECT_FLOAT_EQ(speed->ActiveTimeRemaining(), 60 + 10) << "fired while the override runs";
  // Reductions add up: 15 % and 90 % make everything else free.
  auto other = std::make_unique<skills::SystemicOverrideSkill>();
  other->ReductionBasePercent = 90;
  other->SetLevel(0);
  ASSERT_TRUE(Fire(*other));
  // 15 + 90 = 105 %, held at 100: a cost of 500 becomes 0 and not -25.
  EXPECT_EQ(ActiveSkills::ApplyCostReduction(dmg.get(), 500), 0);
}

// Each multiplier reads 1 while nothing runs, so callers can multiply by it without asking first.
// Three kinds that feed three different multipliers then run together.
TEST_F(SkillsTest, RegistryMultipliersEventsAndClearing) {
  EXPECT_EQ(ActiveSkills::DamageMultiplier(), 1);
  EXPECT_EQ(ActiveSkills::MoveSpeedMultiplier(), 1);
  EXPECT_EQ(ActiveSkills::CreditMultiplier(), 1);
  EXPECT_EQ(ActiveSkills::SpecialBlockEffectMultiplier(), 1);
  PlayerData::AwardEnergy(10000);
  auto a = Make(SkillKind::MoveSpeed, 2);
  auto b = Make(SkillKind::IncomeMultiplier, 1);
  auto c = Make(SkillKind::SpecialBlockAmp, 4);
  int changed = 0;
  ScopedConnection l = SkillBuffs::Changed.Connect([&] { ++changed; });
  ASSERT_TRUE(Fire(*a) && Fire(*b) && Fire(*c));
  EXPECT_EQ(changed, 3);
  EXPECT_FLOAT_EQ(ActiveSkills::MoveSpeedMultiplier(), 1.9f);
  EXPECT_FLOAT_EQ(ActiveSkills::CreditMultiplier(), 2.5f);
  EXPECT_FLOAT_EQ(ActiveSkills::SpecialBlockEffectMultiplier(), 2.5f);
  ActiveSkills::ClearActive();
  EXPECT_EQ(changed, 4) << "once for the whole clear";
  EXPECT_FALSE(a->IsActive() || a->IsOnCooldown());
  ActiveSkills::ClearActive();
  EXPECT_EQ(changed, 4) << "nothing to clear";
  int procs = 0;
  ScopedConnection p = ActiveSkills::RevenueProc.Connect([&](Vec2, float) { ++procs; });
  // Nothing is active here, so Reset raises no change of its own; the fifth change counted below
  // comes from the explicit Emit.
  ActiveSkills::Reset();
  ActiveSkills::RevenueProc.Emit({}, 1);
  SkillBuffs::Changed.Emit();
  EXPECT_EQ(procs, 0) << "Reset drops the proc listeners";
  EXPECT_EQ(changed, 5) << "and keeps the change listeners";
}

// Blocks reach the skills through the one grid bound at a time. Binding another must drop the
// first, or breaks in a grid no longer in play would still feed the stacks.
TEST_F(SkillsTest, BrokenBlocksReachActiveSkillsOfTheBoundGridOnly) {
  PlayerData::AwardEnergy(10000);
  auto stack = std::make_unique<skills::StackingDamageSkill>();
  stack->BlockThreshold = 2;
  stack->SetLevel(0);
  ASSERT_TRUE(Fire(*stack));
  auto other = GridWith(8, {{5, 5, 1}});
  ActiveSkills::BindGrid(grid.get());
  grid->ForceDestroy(1, 1);
  grid->ForceDestroy(2, 1);
  EXPECT_EQ(stack->BlocksMinedThisActivation, 2);
  // Two blocks at a threshold of 2 complete one stack, worth 0.5 %.
  EXPECT_FLOAT_EQ(stack->CurrentBonusPercent, 0.5f);
  ActiveSkills::BindGrid(other.get());
  grid->ForceDestroy(3, 1);
  EXPECT_EQ(stack->BlocksMinedThisActivation, 2) << "the first grid is let go";
  other->ForceDestroy(5, 5);
  EXPECT_EQ(stack->BlocksMinedThisActivation, 3);
}

// The bonus is the number of whole chunks times 0.5 %, held at the cap: 250 blocks at 100 a chunk
// make 2 chunks and 1.0 %. The cap stops the bonus but not the count, so 5000 blocks at a
// threshold of 1 are still counted. A threshold of 0 turns counting off, so nothing is divided by
// zero.
TEST_F(SkillsTest, StackingDamageGrowsByWholeChunksUpToItsCap) {
  PlayerData::AwardEnergy(10000);
  struct Case {
    std::int32_t threshold, blocks;
    float cap;
    std::int32_t want_counted;
    float want_bonus;
  };
  const Case cases[] = {
      {100, 99, 100, 99, 0}, {100, 100, 100, 100, 0.5f}, {100, 250, 100, 250, 1.0f},
      {1, 5000, 2, 5000, 2}, {0, 50, 100, 0, 0},
  };
  for (const Case& c : cases) {
    ActiveSkills::Reset();
    auto s = std::make_unique<skills::StackingDamageSkill>();
    s->BlockThreshold = c.threshold;
    s->CapBasePercent = c.cap;
    s->SetLevel(0);
    ASSERT_TRUE(Fire(*s));
    // Calls the skill directly instead of breaking blocks, so the count does not depend on how
    // many the grid holds.
    for (int i = 0; i < c.blocks; ++i) s->OnCellDestroyed(0, 0, 1, BlockKind::Normal);
    EXPECT_EQ(s->BlocksMinedThisActivation, c.want_counted) << c.threshold << " " << c.blocks;
    EXPECT_FLOAT_EQ(s->CurrentBonusPercent, c.want_bonus) << c.threshold << " " << c.blocks;
    EXPECT_FLOAT_EQ(s->DamageMultiplierContribution(), 1 + c.want_bonus / 100);
  }
}

// Breaking a block rolls the proc and leaves a multiplier pending; the payout collects it once,
// and the value falls back to 1. That keeps one block's proc from paying for the next.
TEST_F(SkillsTest, RevenueProcPaysTheBlockItWasRolledFor) {
  PlayerData::AwardEnergy(10000);
  auto s = std::make_unique<skills::RevenueProcSkill>();
  s->ChanceBasePercent = 101;  // always
  s->SetLevel(0);
  ASSERT_TRUE(Fire(*s));
  EXPECT_EQ(skills::RevenueProcSkill::ActiveInstance, s.get());
  std::vector<Vec2> at;
  ScopedConnection l = ActiveSkills::RevenueProc.Connect([&](Vec2 p, float) { at.push_back(p); });
  s->OnCellDestroyed(1, 1, 5, BlockKind::Normal);
  EXPECT_EQ(s->ConsumePendingProcMultiplier(), 10);
  EXPECT_EQ(s->ConsumePendingProcMultiplier(), 1) << "one block only";
  s->OnCellDestroyed(1, 1, 5, BlockKind::Energy);
  EXPECT_EQ(s->ConsumePendingProcMultiplier(), 1) << "no roll for a special block";
  // One event for two broken blocks: the special block neither left a multiplier nor raised the
  // proc event.
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], frame.CellCenterToWorld(1, 1));
  s->CancelActive();
  EXPECT_EQ(skills::RevenueProcSkill::ActiveInstance, nullptr);
}

// The bonus is a share of the base that rises with the bank toward the cap. For a base of 10 the
// limit is 5: a bank of 10000 gives half of it, 2.5, and 1e12 comes close to 5. An empty bank, or
// a base of zero or less, gives 0.
TEST_F(SkillsTest, CapitalYieldGrowsWithTheWallet) {
  auto s = std::make_unique<skills::CapitalYieldSkill>();
  s->SetLevel(0);  // cap x0.5
  const struct {
    double base, bank, want;
  } cases[] = {{10, 0, 0}, {0, 1e6, 0}, {10, 10000, 2.5}, {-4, 100, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(s->ComputeBonus(c.base, c.bank).ToDouble(), c.want, 1e-9) << c.base << " " << c.bank;
  EXPECT_GT(s->ComputeBonus(10, 1e12).ToDouble(), 4.99);
}

// Each conversion has two stages, a cast and a landing after its travel time. The count limits
// both, so 20 s of ticks with a chance that cannot miss still give 2 casts and 2 conversions.
TEST_F(SkillsTest, SpecialBlockGenConvertsNearbyNormalBlocksUpToItsCount) {
  PlayerData::AwardEnergy(10000);
  auto s = std::make_unique<skills::SpecialBlockGenSkill>();
  s->ConvertChancePercent = 101;
  s->CountBase = 2;
  s->SetLevel(0);
  ship.SetState(frame.CellCenterToWorld(2, 2), {0, 1});
  ASSERT_TRUE(Fire(*s));
  int casts = 0;
  int landed = 0;
  ScopedConnection a = ActiveSkills::SpecialConvertCast.Connect([&](Vec2, float) { ++casts; });
  ScopedConnection b = ActiveSkills::SpecialBlockConverted.Connect([&](Vec2, BlockKind k) {
    EXPECT_NE(k, BlockKind::Normal);
    ++landed;
  });
  for (int i = 0; i < 20; ++i) s->Tick(1.0f);
  EXPECT_EQ(casts, 2);
  EXPECT_EQ(landed, 2);
  EXPECT_EQ(s->ConvertedThisActivation, 2);
  int special = 0;
  // Cells with no hit points left are passed over, so the count is of special blocks still
  // standing.
  for (int i = 0; i < 64; ++i) special += grid->KindAt(i) != BlockKind::Normal && grid->Hp(i) > 0;
  EXPECT_EQ(special, 2);
  // Travel time follows distance at 7 units a second between two bounds: 3.5 gives 0.5 s, 0.5
  // would give 0.07 and is raised to 0.15, and 20 would give 2.86 and is lowered to 1.2.
  const struct {
    float distance, want;
  } travel[] = {{0.5f, 0.15f}, {20, 1.2f}, {3.5f, 0.5f}};
  for (const auto& t : travel) EXPECT_FLOAT_EQ(skills::SpecialBlockGenSkill::TravelTime(t.distance), t.want);
}

// The target can break while a cast is in flight. The landing must then convert nothing and must
// not count toward the activation's conversions.
TEST_F(SkillsTest, SpecialBlockGenCastAtABrokenBlockFizzles) {
  PlayerData::AwardEnergy(10000);
  auto s = std::make_unique<skills::SpecialBlockGenSkill>();
  s->ConvertChancePercent = 101;
  s->SpawnRadius = 1;
  s->SetLevel(0);
  ship.SetState(frame.CellCenterToWorld(4, 4), {0, 1});
  ASSERT_TRUE(Fire(*s));
  s->Tick(1.0f);  // cast at the one cell in reach
  ASSERT_EQ(s->Pending().size(), 1u);
  grid->ForceDestroy(4, 4);
  s->Tick(1.0f);
  EXPECT_EQ(s->ConvertedThisActivation, 0);
  EXPECT_TRUE(s->Pending().empty()) << "nothing left in reach to cast at";
}

}  // namespace
}  // namespace orv::test
