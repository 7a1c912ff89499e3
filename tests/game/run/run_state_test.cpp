// The run save: round trip, matching the planet, clearing, and stored text that is corrupt.
#include <gtest/gtest.h>

#include <cmath>

#include "game/mining/player_ship.h"
#include "game/state/local_save.h"
#include "run_fixture.h"

namespace orv::test {
namespace {

using run::RunState;

class RunStateTest : public RunTest {
 protected:
  std::unique_ptr<run::MiningGrid> grid = GridWith(8, {{1, 1, 10}, {2, 1, 10}, {3, 1, 10}});
};

// Takes the saved timers as they come; bounding them is the real skills' part.
struct FixedSkill : ShipSkill {
  explicit FixedSkill(SkillKind k) : kind(k) {}
  SkillKind kind;
  float cooldown = 0;
  float active = 0;
  SkillKind Kind() const override { return kind; }
  float CooldownRemaining() const override { return cooldown; }
  float ActiveTimeRemaining() const override { return active; }
  float ActiveFillWindow() const override { return active; }
  std::int32_t ActivationProgress() const override { return 0; }
  bool TryActivate(run::PlayerShip*, const run::PlanetFrame*, EnergyEconomy*) override { return false; }
  void Tick(float) override {}
  void CancelActive() override { active = 0; }
  void RestoreState(float cd, float a, float, std::int32_t, run::PlayerShip*, const run::PlanetFrame*,
                    EnergyEconomy*) override {
    cooldown = cd;
    active = a;
  }
};

TEST_F(RunStateTest, RoundTripRestoresDamagePoseAndSkills) {
  grid->StampPoint(1, 1, 4);
  grid->ForceDestroy(3, 1);
  run::PlayerShip ship;
  ship.SetState({1.5f, -2.25f}, {0, -1});
  auto skill = std::make_shared<FixedSkill>(SkillKind::MoveSpeed);
  skill->cooldown = 12;
  ship.AddSkill(skill);
  RunState::Capture(2, 5, grid.get(), &ship);

  RunState::DropCache();
  EXPECT_TRUE(RunState::HasStateFor(2, 5));
  EXPECT_FALSE(RunState::HasStateFor(1, 5));
  EXPECT_FALSE(RunState::HasStateFor(2, 4));
  EXPECT_EQ(RunState::CellIdx(), (std::vector<std::int32_t>{9, 11}));
  EXPECT_EQ(RunState::CellHp(), (std::vector<double>{6, 0}));
  ASSERT_TRUE(RunState::HasShip());
  EXPECT_EQ(RunState::ShipPosition(), (Vec2{1.5f, -2.25f}));
  EXPECT_EQ(RunState::ShipHeading(), (Vec2{0, -1}));

  auto fresh = GridWith(8, {{1, 1, 10}, {2, 1, 10}, {3, 1, 10}});
  fresh->ApplyOverrides(&RunState::CellIdx(), &RunState::CellHp(), &RunState::CellKind());
  EXPECT_EQ(fresh->SolidCount(), 2);
  EXPECT_EQ(fresh->TotalHp(), 16);

  run::PlayerShip next;
  auto again = std::make_shared<FixedSkill>(SkillKind::MoveSpeed);
  next.AddSkill(again);
  EXPECT_EQ(RunState::RestoreShipSkills(next), 1);
  EXPECT_EQ(again->cooldown, 12);

  const Json j = *ParseJson(store_->GetString(RunState::kKey));
  EXPECT_EQ(j["ComboStreakBlocks"], 0);
  EXPECT_EQ(j["ComboStreakIncome"]["mantissa"], 0);
  EXPECT_EQ(j["ComboStreakIncome"]["exponent"], 0);
}

TEST_F(RunStateTest, GalaxyZeroMatchesGalaxyOneAndClearRemovesTheKey) {
  run::RunStateDto d;
  d.HasState = true;
  d.PlanetIndex = 3;
  d.GalaxyIndex = 0;
  store_->SetString(RunState::kKey, ToJsonText(d));
  EXPECT_TRUE(RunState::HasStateFor(1, 3));
  EXPECT_TRUE(RunState::HasStateFor(-4, 3));
  RunState::Clear();
  EXPECT_FALSE(store_->HasKey(RunState::kKey));
  EXPECT_FALSE(RunState::HasStateFor(1, 3));
}

// A save replaced under a running game (a cloud restore) is what the run reads next.
TEST_F(RunStateTest, AReplacedSaveIsReadAfresh) {
  RunState::Install();  // as the run driver does
  run::RunStateDto d;
  d.HasState = true;
  d.PlanetIndex = 3;
  d.GalaxyIndex = 1;
  store_->SetString(RunState::kKey, ToJsonText(d));
  ASSERT_TRUE(RunState::HasStateFor(1, 3));

  d.PlanetIndex = 7;
  d.GalaxyIndex = 2;
  LocalSaveSnapshot s;
  s.Entries = {LocalSaveEntry::String(RunState::kKey, ToJsonText(d))};
  LocalSave::Apply(s);
  EXPECT_FALSE(RunState::HasStateFor(1, 3));
  EXPECT_TRUE(RunState::HasStateFor(2, 7));
}

// The key travels in cloud saves. Text that is not a record is no state (and is replaced by the
// next save); rows that do not fit are checked where they are used.
TEST_F(RunStateTest, CorruptStoredText) {
  for (const char* text : {"{not json", "[1,2]", R"({"HasState":"yes"})"}) {
    RunState::DropCache();
    store_->SetString(RunState::kKey, text);
    EXPECT_FALSE(RunState::HasStateFor(1, 0)) << text;
  }
  // A cell that cannot be read keeps its place with no HP: the rows stay aligned, the rest holds.
  RunState::DropCache();
  store_->SetString(RunState::kKey, R"({"HasState":true,"PlanetIndex":3,"GalaxyIndex":1,"CellIdx":[4,5],"CellHp":[1,"x"]})");
  EXPECT_TRUE(RunState::HasStateFor(1, 3));
  EXPECT_EQ(RunState::CellHp(), (std::vector<double>{1, 0}));
  RunState::Capture(1, 1, grid.get(), nullptr);
  EXPECT_TRUE(FromJsonText<run::RunStateDto>(store_->GetString(RunState::kKey)).has_value());

  // Rows of unequal lengths, cells outside the grid, HP above its maximum or below zero, huge
  // numbers and unknown kinds, a pose that is not finite and skill timers beyond their lengths.
  RunState::DropCache();
  store_->SetString(RunState::kKey,
                    R"({"HasState":true,"PlanetIndex":1,"GalaxyIndex":1,"CellIdx":[9,10,11,-3,9999],)"
                    R"("CellHp":[50,-1,1e300,2,2],"CellKind":[7,2,1,0,0],"HasShip":true,"ShipX":1e39,"ShipY":0,)"
                    R"("HeadingX":0,"HeadingY":1,"SkillKind":[2,5],"SkillCooldown":[1e9,-3],"SkillActive":[99],)"
                    R"("SkillFillWindow":[1,1],"SkillProgress":[1,1]})");
  ASSERT_TRUE(RunState::HasStateFor(1, 1));
  EXPECT_FALSE(RunState::HasShip()) << "a pose that is not finite is ignored";
  auto g = GridWith(8, {{1, 1, 10}, {2, 1, 10}, {3, 1, 10}});
  g->ApplyOverrides(&RunState::CellIdx(), &RunState::CellHp(), &RunState::CellKind());
  EXPECT_EQ(g->Hp(9), 10);
  EXPECT_EQ(g->KindAt(9), BlockKind::Normal);
  EXPECT_EQ(g->Hp(10), 0);
  EXPECT_EQ(g->Hp(11), 10) << "clamped to its maximum";
  EXPECT_EQ(g->SolidCount(), 2);
  EXPECT_EQ(g->TotalHp(), 20);
  EXPECT_EQ(g->KindAt(11), BlockKind::Explosive);

  run::PlayerShip ship;
  auto skill = std::make_shared<FixedSkill>(SkillKind::MoveSpeed);
  ship.AddSkill(skill);
  EXPECT_EQ(RunState::RestoreShipSkills(ship), 1);
  EXPECT_EQ(skill->cooldown, 1e9f) << "the first saved row of the kind, as saved";
  EXPECT_EQ(skill->active, 99);
}

}  // namespace
}  // namespace orv::test
