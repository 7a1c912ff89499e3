// The astronomy sky's mesh: every constellation, wire, line and star of the shipped sky at the
// scale of a 720-wide screen, rebuilt as on a selection change or during a blocked flash (every
// frame for 1.2 s). Budget: 1 ms (release).
#include <benchmark/benchmark.h>

#include "game/localization/localization.h"
#include "game/satellites/sky_layout.h"

namespace orv {
namespace {

struct AllOpen final : satellites::SkyStates {
  int State(const satellites::SkyStar*) const override { return 1; }
  bool Complete(const satellites::SkyConstellation*) const override { return false; }
  int ZenithCount() const override { return 0; }
  bool ZenithOpen() const override { return true; }
};

void SkyMeshBuild(benchmark::State& state) {
  const satellites::SatelliteConfig config = satellites::LoadSatelliteConfig(Loc::AssetDir());
  const satellites::SkyLayout layout(config);
  const AllOpen states;
  satellites::SkyBlocked blocked;
  blocked.pulse = 0.5f;
  satellites::SkyMeshData mesh;
  const auto& first = config.Data().Constellations.front();
  for (auto _ : state) {
    mesh.Clear();
    satellites::SkyDraw::Build(mesh, config, layout, {0, 0}, 1.4f, states,
                               satellites::SkySelection::Of(&first.Stars.front()), blocked);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["quads"] = static_cast<double>(mesh.vertices.size() / 4);
}
BENCHMARK(SkyMeshBuild);

}  // namespace
}  // namespace orv
