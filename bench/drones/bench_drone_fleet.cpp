// The drones' share of a run frame on the largest planet (radius 60): the run's tick (the ship
// steering and firing the laser and the drill lance, rewards, the attribution flush) alone, and
// with three drones (a beam, a drill and a nova) flying beside the ship and striking the grid.
// Budget: the three drones add at most 0.15 ms to the frame (release); `DronesOnly` is their
// share by itself.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/drones/drone_fleet.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_system.h"
#include "game/run/planet_generator.h"
#include "game/run/player_ship.h"
#include "game/run/reward_router.h"
#include "game/state/economy.h"
#include "game/state/save_scheduler.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv {
namespace {

std::shared_ptr<drones::DroneConfig> Catalogue() {
  auto cfg = std::make_shared<drones::DroneConfig>();
  for (auto [id, weapon, rarity] : {std::tuple{"beam", drones::DroneWeaponType::Beam, ItemRarity::Legendary},
                                    std::tuple{"drill", drones::DroneWeaponType::Drill, ItemRarity::Legendary},
                                    std::tuple{"nova", drones::DroneWeaponType::Nova, ItemRarity::Legendary}}) {
    drones::DroneDefinition d;
    d.Id = id;
    d.Weapon = weapon;
    d.Rarity = rarity;
    d.DroneDamagePercentBase = 40;
    cfg->Drones.push_back(d);
  }
  return cfg;
}

struct Run {
  run::PlanetConfig cfg;
  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  std::unique_ptr<CreditEconomy> credit;
  std::unique_ptr<EnergyEconomy> energy;
  std::unique_ptr<run::RewardRouter> router;
  run::PlayerShip ship;
  std::shared_ptr<drones::DroneConfig> catalogue = Catalogue();
  std::unique_ptr<drones::DroneFleet> fleet;
  double now = 0;
  bool with_drones;

  explicit Run(bool drones_on) : with_drones(drones_on) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetEnabled(false);
    EngineRandom::InitState(7);
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([this] { return now; });
    credit = std::make_unique<CreditEconomy>();
    energy = std::make_unique<EnergyEconomy>();
    drones::DroneSystem::SetConfig(catalogue);
    drones::DroneMiningSave::DropCache();
    drones::DroneMiningData& d = drones::DroneMiningSave::Get();
    d.UnlockedDroneSlots = 3;
    d.OwnedDrones = {{"beam", 1}, {"drill", 1}, {"nova", 1}};
    d.EquippedDroneIds = {"beam", "drill", "nova"};
    ship.AttackSpeed = 2;
    ship.RepelStrength = 0.02f;
    weapons::AttackLoadoutConfig loadout;
    weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::Basic, true, 1, 2000});
    weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::DrillLance, true, 2, 2000});
    Build();
  }
  void Build() {
    router.reset();
    fleet.reset();
    grid = std::make_unique<run::MiningGrid>(cfg.GridSize);
    const auto built = run::BuildMainPlanet(*grid, cfg, 1, 9, false);
    frame = run::PlanetFrame(grid.get(), cfg.WorldRadius);
    router = std::make_unique<run::RewardRouter>(grid.get(), credit.get(), energy.get(), 10, 1);
    ship.Init(&frame, credit.get(), energy.get());
    const float cell = frame.CellSize();
    ship.SetState({0, 0.5f + cell * static_cast<float>(built.DiskRadius + 1)}, {0, -1});
    if (!with_drones) return;
    // Strong enough to break a cell in a few hits, like the ship's weapons here.
    fleet = std::make_unique<drones::DroneFleet>(
        catalogue.get(), &frame,
        drones::FleetShip{[this] { return ship.Position(); }, [this] { return ship.EffectiveMoveSpeed(); },
                          [] { return 4.0e4; }});
    fleet->RebuildAgents(static_cast<float>(now));
  }
  void Frame(bool run_tick = true) {
    constexpr float dt = 1.0f / 60;
    now += dt;
    if (run_tick) ship.Tick(dt);
    if (fleet) fleet->Tick(dt, static_cast<float>(now));
    weapons::WeaponDamageAttribution::Flush();
    SaveScheduler::Tick();
  }
};

void RunFrame(benchmark::State& state, bool drones_on, bool run_tick) {
  Run r(drones_on);
  for (int i = 0; i < 600; ++i) r.Frame();
  const double hp0 = weapons::WeaponDamageAttribution::FleetDamage(weapons::FleetSource::Drones).ToDouble();
  for (auto _ : state) {
    if (r.grid->SolidCount() < 50) {
      state.PauseTiming();
      r.Build();
      for (int i = 0; i < 600; ++i) r.Frame();
      state.ResumeTiming();
    }
    r.Frame(run_tick);
  }
  // The drones' damage per frame, so a fleet that stopped striking shows here and not as speed.
  state.counters["drone_hp_per_frame"] =
      (weapons::WeaponDamageAttribution::FleetDamage(weapons::FleetSource::Drones).ToDouble() - hp0) /
      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

void BM_RunFrame_NoDrones(benchmark::State& state) { RunFrame(state, false, true); }
void BM_RunFrame_ThreeDrones(benchmark::State& state) { RunFrame(state, true, true); }
// The fleet's tick alone beside a ship that holds still over the planet.
void BM_ThreeDrones_DronesOnly(benchmark::State& state) { RunFrame(state, true, false); }

BENCHMARK(BM_RunFrame_NoDrones)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrame_ThreeDrones)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeDrones_DronesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
