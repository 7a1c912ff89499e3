// What the skills add to a simulation frame of the main run: the default ship mining the largest
// planet without skills, then with six equipped skills all active (their ticks, the registry's
// products read per shot, per move and per paid block, the broken blocks passed to the stacking,
// revenue and conversion kinds) plus the HUD skill bar's six slots and energy readout computed
// as its late frame does. Budget: the skills add at most 0.1 ms to a frame (release).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/run/planet_generator.h"
#include "game/run/player_ship.h"
#include "game/run/reward_router.h"
#include "game/skills/ship_skills.h"
#include "game/skills/skill_bar_model.h"
#include "game/skills/skill_buffs.h"
#include "game/skills/skill_loadout_config.h"
#include "game/state/economy.h"
#include "game/state/player_data.h"
#include "game/state/save_scheduler.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv {
namespace {

struct Run {
  run::PlanetConfig cfg;
  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  std::unique_ptr<CreditEconomy> credit;
  std::unique_ptr<EnergyEconomy> energy;
  std::unique_ptr<run::RewardRouter> router;
  run::PlayerShip ship;
  bool skills = false;
  double now = 0;

  explicit Run(bool with_skills) : skills(with_skills) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetEnabled(false);
    EngineRandom::InitState(5);
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([this] { return now; });
    PlayerData::EnsureLoaded();
    skills::SkillBuffs::Install();
    credit = std::make_unique<CreditEconomy>();
    energy = std::make_unique<EnergyEconomy>();
    Build();
    ship.RepelStrength = 0.02f;
    weapons::AttackLoadoutConfig loadout;
    weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::Basic, true, 1, 2000});
    weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::DrillLance, true, 2, 2000});
    if (!skills) return;
    // Six kinds that last the whole measurement, so every frame has six active skills.
    auto cfg_skills = std::make_shared<skills::SkillLoadoutConfig>();
    for (auto* c : {&cfg_skills->BaseDamage, &cfg_skills->MoveSpeed, &cfg_skills->IncomeMultiplier})
      c->DurationBase = 1e9f;
    cfg_skills->StackingDamage.DurationBase = 1e9f;
    cfg_skills->RevenueProc.DurationBase = 1e9f;
    cfg_skills->SpecialBlockGen.DurationBase = 1e9f;
    cfg_skills->SpecialBlockGen.CountBase = 1000000;
    skills::SkillLoadoutConfig::Current = cfg_skills;
    SkillKind k;
    bool n;
    for (SkillKind kind : {SkillKind::BaseDamage, SkillKind::StackingDamage, SkillKind::MoveSpeed,
                           SkillKind::RevenueProc, SkillKind::IncomeMultiplier, SkillKind::SpecialBlockGen}) {
      PlayerData::TryGrantSkill(kind, k, n);
      PlayerData::TryEquipSkill(kind, -1);
    }
    skills::ShipSkills::Build(ship);
    PlayerData::MaxEnergy = 0;
    PlayerData::AwardEnergy(1000000);
    for (SkillKind kind : {SkillKind::BaseDamage, SkillKind::StackingDamage, SkillKind::MoveSpeed,
                           SkillKind::RevenueProc, SkillKind::IncomeMultiplier, SkillKind::SpecialBlockGen})
      ship.TryActivateSkill(kind);
  }
  void Build() {
    router.reset();
    grid = std::make_unique<run::MiningGrid>(cfg.GridSize);
    const auto built = run::BuildMainPlanet(*grid, cfg, 1, 9, false);
    frame = run::PlanetFrame(grid.get(), cfg.WorldRadius);
    // The registry hears a break before the router pays it, as in the run.
    if (skills) skills::SkillBuffs::BindGrid(grid.get());
    router = std::make_unique<run::RewardRouter>(grid.get(), credit.get(), energy.get(), 10, 1);
    ship.Init(&frame, credit.get(), energy.get());
    const float cell = frame.CellSize();
    ship.SetState({0, 0.5f + cell * static_cast<float>(built.DiskRadius + 1)}, {0, -1});
  }
  void Frame() {
    constexpr float dt = 1.0f / 60;
    now += dt;
    ship.Tick(dt);
    weapons::WeaponDamageAttribution::Flush();
    SaveScheduler::Tick();
    if (!skills) return;
    // The bar's late frame.
    for (std::int32_t i = 0; i < PlayerData::kMaxEquippedSkills; ++i)
      benchmark::DoNotOptimize(skills::SkillBarModel::Slot(i, &ship, energy.get()));
    benchmark::DoNotOptimize(skills::SkillBarModel::EnergyText(PlayerData::Energy(), PlayerData::MaxEnergy));
  }
};

void RunFrame(benchmark::State& state, bool with_skills) {
  Run r(with_skills);
  for (int i = 0; i < 600; ++i) r.Frame();
  for (auto _ : state) {
    if (r.grid->SolidCount() < 50) {
      state.PauseTiming();
      r.Build();
      for (int i = 0; i < 600; ++i) r.Frame();
      state.ResumeTiming();
    }
    r.Frame();
  }
  state.counters["active_skills"] = static_cast<double>(skills::SkillBuffs::ActiveSkills().size());
}

void BM_RunFrame_NoSkills(benchmark::State& state) { RunFrame(state, false); }
void BM_RunFrame_SixActiveSkillsAndBar(benchmark::State& state) { RunFrame(state, true); }

BENCHMARK(BM_RunFrame_NoSkills)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrame_SixActiveSkillsAndBar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
