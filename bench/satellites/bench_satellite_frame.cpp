// What two satellites add to a simulation frame of the main run on the largest planet (radius 60):
// the same frame (ship steering, laser and drill lance firing, rewards paid) with and without a
// drill and a bomber satellite orbiting and striking through the grid. Budget: the difference
// between the pair at most 0.1 ms per frame (release).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/run/planet_generator.h"
#include "game/run/player_ship.h"
#include "game/run/reward_router.h"
#include "game/satellites/satellite_fleet.h"
#include "game/satellites/satellite_system.h"
#include "game/state/economy.h"
#include "game/state/save_scheduler.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv {
namespace {

using namespace satellites;

std::shared_ptr<const SatelliteConfig> TwoSatelliteSky() {
  SatelliteConfigData d;
  for (auto [id, weapon] : {std::pair{"drill", SatelliteWeaponType::Drill}, std::pair{"bomber", SatelliteWeaponType::Bomber}}) {
    SatelliteDefinition s;
    s.Id = id;
    s.ConstellationId = id;
    s.DamageSharePercent = 50;
    s.Weapon = weapon;
    d.Satellites.push_back(s);
    SkyConstellation c;
    c.Id = id;
    c.SatelliteId = id;
    SkyStar& k = c.Stars.emplace_back();
    k.Id = "k";
    k.Key = std::string(id) + ".k";
    k.Kind = SkyStarKind::Keystone;
    d.Constellations.push_back(c);
  }
  return std::make_shared<const SatelliteConfig>(d);
}

struct Run {
  run::PlanetConfig cfg;
  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  std::unique_ptr<CreditEconomy> credit;
  std::unique_ptr<EnergyEconomy> energy;
  std::unique_ptr<run::RewardRouter> router;
  run::PlayerShip ship;
  std::unique_ptr<SatelliteFleet> fleet;
  double now = 0;

  explicit Run(bool satellites) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetEnabled(false);
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([this] { return now; });
    credit = std::make_unique<CreditEconomy>();
    energy = std::make_unique<EnergyEconomy>();
    SatelliteSystem::Reset();
    SatelliteSave::DropCache();
    SatelliteSystem::SetConfig(satellites ? TwoSatelliteSky() : nullptr);
    if (satellites) {
      SatelliteSystem::Installed.galaxy_unlocked = [](std::int32_t) { return true; };
      SatelliteSystem::RefreshUnlock();
      SatelliteSystem::Data().UnlockedSlots = 2;
      for (const char* k : {"drill.k", "bomber.k"}) SatelliteSystem::TryUnlockStar(SatelliteSystem::Config()->GetStar(k));
      SatelliteSystem::Equip("drill");
      SatelliteSystem::Equip("bomber");
    }
    Build(satellites);
    ship.RepelStrength = 0.02f;
    weapons::AttackLoadoutConfig loadout;
    weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::Basic, true, 1, 2000});
    weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::DrillLance, true, 2, 2000});
  }
  void Build(bool satellites) {
    fleet.reset();
    router.reset();
    grid = std::make_unique<run::MiningGrid>(cfg.GridSize);
    const auto built = run::BuildMainPlanet(*grid, cfg, 1, 9, false);
    frame = run::PlanetFrame(grid.get(), cfg.WorldRadius);
    router = std::make_unique<run::RewardRouter>(grid.get(), credit.get(), energy.get(), 10, 1);
    ship.Init(&frame, credit.get(), energy.get());
    ship.SetState({0, 0.5f + frame.CellSize() * static_cast<float>(built.DiskRadius + 1)}, {0, -1});
    if (!satellites) return;
    fleet = std::make_unique<SatelliteFleet>(SatelliteFleet::Inputs{
        .config = SatelliteSystem::Config(), .planet = &frame, .ship_dps = [] { return 2000.0; }, .in_view = {}, .seed = 1});
    fleet->SetDiskRadiusCells(built.DiskRadius);
    fleet->RebuildAgents();
  }
  void Frame() {
    constexpr float dt = 1.0f / 60;
    now += dt;
    ship.Tick(dt);
    if (fleet) fleet->Tick(dt);
    weapons::WeaponDamageAttribution::Flush();
    SaveScheduler::Tick();
  }
};

void RunFrame(benchmark::State& state, bool satellites) {
  Run r(satellites);
  for (int i = 0; i < 600; ++i) r.Frame();
  for (auto _ : state) {
    if (r.grid->SolidCount() < 50) {
      state.PauseTiming();
      r.Build(satellites);
      for (int i = 0; i < 600; ++i) r.Frame();
      state.ResumeTiming();
    }
    r.Frame();
  }
  if (r.fleet) state.counters["satellites"] = r.fleet->AgentCount();
  SatelliteSystem::Reset();
  SatelliteSystem::SetConfig(nullptr);
}

void BM_RunFrame_NoSatellites(benchmark::State& state) { RunFrame(state, false); }
void BM_RunFrame_TwoSatellites(benchmark::State& state) { RunFrame(state, true); }

BENCHMARK(BM_RunFrame_NoSatellites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrame_TwoSatellites)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
