// The indicators beside the ship: what each kind's label reads, that a suffix is rebuilt from the
// value every frame rather than added to what is shown, and how the labels stack and glide.
#include <gtest/gtest.h>

#include <cmath>

#include "game/skills/skill_indicators.h"
#include "skills_fixture.h"

namespace orv::test {
namespace {

using skills::SkillIndicators;
using skills::SkillIndicatorStyle;

// Runs the indicator model frame by frame over a ship's skills and reads back the label kept for
// each one. Running makes a skill that is already active, Put hands the list to the ship, and
// Frames feeds it to the model with the look configuration. The model remembers labels between
// updates, so flash, text changes and gliding depend on the frames before. Labels are looked up by
// skill pointer, which is why the tests hold on to their skills.
class SkillIndicatorsTest : public SkillsTest {
 protected:
  // Restores an active state instead of activating the skill, so the tests need no energy and can
  // choose the time left.
  std::shared_ptr<skills::Skill> Running(SkillKind kind, float active = 30) {
    std::shared_ptr<skills::Skill> s = Make(kind);
    s->RestoreState(0, active, active, 0, &ship, &frame, &energy);
    return s;
  }
  // The order of the list becomes the ship's order, and that decides how labels stack. The
  // conversion shares ownership, so a skill outlives its removal from the ship while the test
  // still holds it.
  void Put(std::initializer_list<std::shared_ptr<skills::Skill>> list) {
    std::vector<std::shared_ptr<ShipSkill>> v(list.begin(), list.end());
    ship.SetSkills(std::move(v));
  }
  void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) model.Update(ship.Skills(), config.get(), dt);
  }
  // A function that returns a value cannot use ASSERT, so a missing label is recorded as a failure
  // and an empty item is returned instead of dereferencing null. It is static because the caller
  // receives a reference.
  const SkillIndicators::Item& ItemOf(const std::shared_ptr<skills::Skill>& s) {
    const SkillIndicators::Item* it = model.Find(s.get());
    EXPECT_NE(it, nullptr);
    static const SkillIndicators::Item none;
    return it ? *it : none;
  }
  // GoogleTest builds a new fixture for each test, so a test may edit these entries without
  // affecting the next.
  std::shared_ptr<skills::SkillFxConfig> config = [] {
    auto c = std::make_shared<skills::SkillFxConfig>();
    c->PopulateDefaults();
    return c;
  }();
  SkillIndicators model;
};

TEST(SkillIndicatorFormat, MultipliersRoundToWholeNumbersOnlyWhenClose) {
  // One decimal is kept unless the value lies within about 0.05 of a whole number: 2.04 becomes
  // x2, while 2.06 rounds to x2.1. The 10 guards against trimming a zero that belongs to the
  // number.
  const struct {
    float m;
    const char* text;
  } cases[] = {{2, "x2"}, {1.5f, "x1.5"}, {2.97f, "x3"}, {2.9f, "x2.9"}, {2.04f, "x2"}, {2.06f, "x2.1"}, {10, "x10"}};
  for (const auto& c : cases) EXPECT_EQ(SkillIndicators::FormatMult(c.m), c.text) << c.m;
}

TEST_F(SkillIndicatorsTest, EachKindShowsItsLiveValueAndTheSuffixOnce) {
  auto damage = Running(SkillKind::BaseDamage);
  auto income = Running(SkillKind::IncomeMultiplier);
  auto stacking = Running(SkillKind::StackingDamage);
  auto capital = Running(SkillKind::CapitalYield);
  dynamic_cast<skills::MultiplierSkill&>(*damage).Multiplier = 2;
  dynamic_cast<skills::MultiplierSkill&>(*income).Multiplier = 2;
  auto& stack = dynamic_cast<skills::StackingDamageSkill&>(*stacking);
  Put({damage, income, stacking, capital});

  // Halves round to the even neighbour: 12.5 gives 12 and 13.5 gives 14, where std::round would
  // give 13 for the first. A zero bonus still has a label.
  const struct {
    float bonus;
    const char* text;
  } stacks[] = {{12.5f, "+12%"}, {13.5f, "+14%"}, {0, "+0%"}};
  for (const auto& c : stacks) {
    stack.CurrentBonusPercent = c.bonus;
    // Many frames: a suffix added to the text shown so far would pile up here.
    Frames(120);
    EXPECT_EQ(ItemOf(stacking).shown, c.text);
    EXPECT_EQ(ItemOf(damage).shown, "x2");
    EXPECT_EQ(ItemOf(income).shown, "x2 CR");
    EXPECT_EQ(ItemOf(capital).shown, "$");
  }
  EXPECT_FLOAT_EQ(ItemOf(capital).half_w, 0.32f) << "the dollar sign keeps the label's first size";
  EXPECT_FLOAT_EQ(ItemOf(capital).half_h, 0.2f);

  // A look that gives a valueless kind a suffix shows it once, frame after frame.
  for (auto& e : config->Entries)
    if (e.Kind == SkillKind::CapitalYield) e.IndicatorSuffix = "BANK";
  // A new model builds its labels under the changed look from the first frame, with nothing left
  // from the frames above.
  SkillIndicators fresh;
  for (int i = 0; i < 90; ++i) fresh.Update(ship.Skills(), config.get(), 1.0f / 60);
  EXPECT_EQ(fresh.Find(capital.get())->shown, "$ BANK");
}

TEST_F(SkillIndicatorsTest, AChangedValuePopsTheLabel) {
  auto income = Running(SkillKind::IncomeMultiplier);
  auto& m = dynamic_cast<skills::MultiplierSkill&>(*income);
  m.Multiplier = 2;
  Put({income});
  // One second, enough for the flash of a newly shown label to end. Otherwise the flash measured
  // below could be left over from it.
  Frames(60);
  EXPECT_FLOAT_EQ(ItemOf(income).flash, 0) << "the appearing flash has died away";
  m.Multiplier = 2.5f;
  // A single frame, so that the change is caught in the update that notices it and before the
  // flash decays far.
  Frames(1);
  EXPECT_TRUE(ItemOf(income).changed);
  EXPECT_GE(ItemOf(income).flash, 0.7f);
  EXPECT_GE(SkillIndicators::Scale(ItemOf(income)), 1.196f);
  Frames(12);
  EXPECT_NEAR(ItemOf(income).flash, 0, 1e-4f) << "gone within 0.2 s";
}

TEST_F(SkillIndicatorsTest, ActiveLabelsStackInShipOrderAndGlideUpWhenOneEnds) {
  auto damage = Running(SkillKind::BaseDamage, 30);
  auto speed = Running(SkillKind::MoveSpeed, 30);  // no indicator in the built-in looks
  // Half a second left, so the one-second tick further down ends it while the others run on.
  auto stacking = Running(SkillKind::StackingDamage, 0.5f);
  std::shared_ptr<skills::Skill> idle_shared = Make(SkillKind::CapitalYield);  // equipped, not running
  auto income = Running(SkillKind::IncomeMultiplier, 30);
  Put({damage, speed, stacking, idle_shared, income});
  Frames(1);
  EXPECT_EQ(model.Find(speed.get()), nullptr) << "a look without an indicator has none";
  EXPECT_FALSE(ItemOf(idle_shared).active) << "an idle skill takes no slot";
  // Five skills give three slots: damage 0, stacking 1 and income 2. Speed has no indicator and
  // the idle skill is passed over, so neither leaves a gap.
  EXPECT_FLOAT_EQ(ItemOf(damage).slot_smoothed, 0);
  EXPECT_FLOAT_EQ(ItemOf(stacking).slot_smoothed, 1);
  EXPECT_FLOAT_EQ(ItemOf(income).slot_smoothed, 2) << "placed straight in its slot";
  const Vec2 a = SkillIndicators::AnchorOffset(config.get()), step = SkillIndicators::StackStep(config.get());
  const Vec2 third = SkillIndicators::Offset(ItemOf(income), config.get());
  EXPECT_FLOAT_EQ(third.y, a.y + 2 * step.y);

  // The middle one ends: the lower one glides up at 14 per second.
  stacking->Tick(1);
  const float dt = 0.05f;
  model.Update(ship.Skills(), config.get(), dt);
  EXPECT_FALSE(ItemOf(stacking).active);
  // The target slot drops from 2 to 1. One step of 0.05 s covers 1 - exp(-0.7), about half the
  // way, so the label stands near 1.5. The exponential form makes the glide independent of the
  // frame rate.
  const float expect = 2 + (1 - 2) * (1 - std::exp(-14 * dt));
  EXPECT_NEAR(ItemOf(income).slot_smoothed, expect, 1e-5f);
  Frames(120);
  EXPECT_NEAR(ItemOf(income).slot_smoothed, 1, 1e-3f);

  // A skill gone from the ship loses its label.
  Put({damage});
  Frames(1);
  EXPECT_EQ(model.Items().size(), 1u);
  // The test still owns the income skill, so its address remains a valid key; the label is gone
  // because the ship no longer lists it.
  EXPECT_EQ(model.Find(income.get()), nullptr);
}

}  // namespace
}  // namespace orv::test
