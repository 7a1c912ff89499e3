#pragma once
// A fresh player state and run caches, an empty registry of active skills, a small planet with a
// ship over it, and the built-in skill configuration in use.
#include "../run/run_fixture.h"
#include "game/mining/planet_frame.h"
#include "game/mining/player_ship.h"
#include "game/skills/active_skills.h"
#include "game/skills/skill_kinds.h"
#include "game/skills/skill_loadout_config.h"
#include "game/skills/skill_look.h"
#include "game/state/economy.h"

namespace orv::test {

class SkillsTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    skills::ActiveSkills::Reset();
    PlayerData::MaxEnergy = 0;  // no cap
    skills::SkillLoadoutConfig::Current = std::make_shared<skills::SkillLoadoutConfig>();
    skills::SkillRarityConfig::Apply(nullptr);
    grid = GridWith(8, {{1, 1, 10}, {2, 1, 10}, {3, 1, 10}, {4, 4, 10}});
    frame = run::PlanetFrame(grid.get(), 4);
    ship.Init(&frame, &credit, &energy);
  }
  void TearDown() override {
    skills::ActiveSkills::Reset();
    skills::SkillLoadoutConfig::Current.reset();
    skills::SkillRarityConfig::Apply(nullptr);
    PlayerData::MaxEnergy = 100;
    RunTest::TearDown();
  }

  std::unique_ptr<skills::Skill> Make(SkillKind kind, std::int32_t level = 0, float cooldown = 0) {
    auto cfg = std::make_shared<skills::SkillLoadoutConfig>(*skills::SkillLoadoutConfig::Current);
    auto s = cfg->TryBuild(kind, level);
    s->CooldownSeconds = cooldown;
    return s;
  }
  bool Fire(skills::Skill& s) { return s.TryActivate(&ship, &frame, &energy); }

  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  CreditEconomy credit;
  EnergyEconomy energy;
  run::PlayerShip ship;
};

}  // namespace orv::test
