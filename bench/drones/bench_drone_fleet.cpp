// The drones' share of a run frame on the largest planet (radius 60): the run's tick (the ship
// steering and firing the laser and the drill lance, rewards, the attribution flush) alone, and
// with three drones (a beam, a drill and a nova) flying beside the ship and striking the grid.
// Budget: the three drones add at most 0.15 ms to the frame (release); `DronesOnly` is their
// share by itself.
#include <benchmark/benchmark.h>

#include "bench/run/main_run_fixture.h"
#include "game/drones/drone_fleet.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_system.h"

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

struct Run : bench::MainRunFixture {
  std::shared_ptr<drones::DroneConfig> catalogue = Catalogue();
  std::unique_ptr<drones::DroneFleet> fleet;
  bool with_drones;

  explicit Run(bool drones_on) : MainRunFixture(7), with_drones(drones_on) {
    drones::DroneSystem::SetConfig(catalogue);
    drones::DroneMiningSave::DropCache();
    drones::DroneMiningData& d = drones::DroneMiningSave::Get();
    d.UnlockedDroneSlots = 3;
    d.OwnedDrones = {{"beam", 1}, {"drill", 1}, {"nova", 1}};
    d.EquippedDroneIds = {"beam", "drill", "nova"};
    ship.AttackSpeed = 2;
    AddLaserAndLance(2000);
    Build();
  }
  void Build() {
    fleet.reset();
    BuildPlanet();
    if (!with_drones) return;
    // Strong enough to break a cell in a few hits, like the ship's weapons here.
    fleet = std::make_unique<drones::DroneFleet>(
        catalogue.get(), &frame,
        drones::FleetShip{[this] { return ship.Position(); }, [this] { return ship.EffectiveMoveSpeed(); },
                          [] { return 4.0e4; }});
    fleet->RebuildAgents(static_cast<float>(now));
  }
  void Frame(bool run_tick = true) {
    BeginFrame(run_tick);
    if (fleet) fleet->Tick(kDt, static_cast<float>(now));
    EndFrame();
  }
};

void RunFrame(benchmark::State& state, bool drones_on, bool run_tick) {
  Run r(drones_on);
  double hp0 = 0;
  bench::MeasureFrames(
      state, r, [&] { r.Frame(run_tick); }, [&] { r.Build(); },
      [&] { hp0 = weapons::WeaponDamageAttribution::FleetDamage(weapons::FleetSource::Drones).ToDouble(); });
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
