/*
 * Brackets a test with a wipe of the static configs, hook handlers and effect state on both sides,
 * so that what one test sets does not reach the next.
 */
#pragma once
// A fresh player state with the supernova layer's statics back at their start and its answers
// installed; `Open` reaches the unlock galaxy.
#include "game/progression/prestige_system.h"
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/supernova/supernova_effects.h"
#include "game/supernova/supernova_system.h"
#include "tests/game/run/run_fixture.h"

namespace orv::test {

class SupernovaTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // The wipe has to come before Install, because it also nulls the hook handlers and would undo
    // the wiring if it ran second.
    Clear();
    SupernovaSystem::Install();
    SupernovaEffects::MarkDirty();
  }
  void TearDown() override {
    Clear();
    RunTest::TearDown();
  }
  static void Clear() {
    SupernovaSystem::ResetForTests();
    SupernovaEffects::ResetForTests();
    PrestigeSystem::Config = nullptr;
    PrestigeSystem::Installed = {};
    SupernovaEffectHooks::WeaponSlotBonusHandler = nullptr;
    SupernovaEffectHooks::AllWeaponDamageMultHandler = nullptr;
    SupernovaEffectHooks::WeaponDamageMultHandler = nullptr;
    SupernovaEffectHooks::FleetDamageMultHandler = nullptr;
    SupernovaEffectHooks::OnInvalidate = nullptr;
  }
  static void Open() {
    // Galaxies are unlocked in ascending order up to 15, after which SupernovaSystem::IsUnlocked
    // turns true.
    for (std::int32_t g = 2; g <= 15; ++g) run::SectorProgress::UnlockGalaxy(g);
  }
  static void GiveDarkMatter(std::int64_t amount) { PlayerData::AwardDarkMatterPackBonus(amount, "test"); }
};

}  // namespace orv::test
