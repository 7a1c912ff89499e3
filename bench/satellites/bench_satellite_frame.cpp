// What two satellites add to a simulation frame of the main run on the largest planet (radius 60):
// the same frame (ship steering, laser and drill lance firing, rewards paid) with and without a
// drill and a bomber satellite orbiting and striking through the grid. Budget: the difference
// between the pair at most 0.1 ms per frame (release).
#include <benchmark/benchmark.h>

#include "bench/run/main_run_fixture.h"
#include "game/satellites/satellite_fleet.h"
#include "game/satellites/satellite_system.h"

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

struct Run : bench::MainRunFixture {
  std::unique_ptr<SatelliteFleet> fleet;

  explicit Run(bool satellites) {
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
    AddLaserAndLance(2000);
  }
  void Build(bool satellites) {
    fleet.reset();
    BuildPlanet();
    if (!satellites) return;
    fleet = std::make_unique<SatelliteFleet>(SatelliteFleet::Inputs{
        .config = SatelliteSystem::Config(), .planet = &frame, .ship_dps = [] { return 2000.0; }, .in_view = {}, .seed = 1});
    fleet->SetDiskRadiusCells(disk_radius);
    fleet->RebuildAgents();
  }
  void Frame() {
    BeginFrame();
    if (fleet) fleet->Tick(kDt);
    EndFrame();
  }
};

void RunFrame(benchmark::State& state, bool satellites) {
  Run r(satellites);
  bench::MeasureFrames(state, r, [&] { r.Frame(); }, [&] { r.Build(satellites); });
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
