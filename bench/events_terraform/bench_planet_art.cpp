// The terraform planets: reading the shipped art file (once per run, on first use; at most 5 ms),
// laying out the largest planet from it (once per planet), and a frame of that planet's field with
// its stations levelling and cells coming alive (every frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/platform/log.h"
#include "game/events/terraform/planet_art_files.h"
#include "game/events/terraform/terraform_field.h"
#include "game/events/terraform/terraform_layout.h"

namespace orv::terraform {
namespace {

const PlanetArtPlanet& Largest(const PlanetArt& art) {
  const PlanetArtPlanet* best = art.Get(1);
  for (const auto& p : art.Planets())
    if (p.Cells() > best->Cells()) best = &p;
  return *best;
}

void BM_ReadShippedPlanetArt(benchmark::State& state) {
  const std::string path = PlanetArtFiles::BuildTreePath();
  for (auto _ : state) {
    PlanetArtFile file = PlanetArtFiles::Load(path);
    if (file.refused) state.SkipWithError("the shipped planet art did not read");
    benchmark::DoNotOptimize(file.art.Count());
  }
}
BENCHMARK(BM_ReadShippedPlanetArt)->Unit(benchmark::kMillisecond);

void BM_LayoutLargestPlanet(benchmark::State& state) {
  const PlanetArtFile file = PlanetArtFiles::Load(PlanetArtFiles::BuildTreePath());
  if (file.art.Count() == 0) return state.SkipWithError("no shipped planet art");
  const PlanetArtPlanet& p = Largest(file.art);
  for (auto _ : state) benchmark::DoNotOptimize(TerraformLayout::FromArt(p, 128, p.stations).PlanetCells());
}
BENCHMARK(BM_LayoutLargestPlanet)->Unit(benchmark::kMicrosecond);

// Each frame every station gains a level, the pace of a player buying levels in bulk: a frame
// wakes about one cell a station. The planet is rebuilt, off the clock, once it is full.
void BM_FieldFrameLargestPlanet(benchmark::State& state) {
  log::SetEnabled(false);
  const PlanetArtFile file = PlanetArtFiles::Load(PlanetArtFiles::BuildTreePath());
  if (file.art.Count() == 0) return state.SkipWithError("no shipped planet art");
  const PlanetArtPlanet& p = Largest(file.art);
  const std::vector<int> caps(static_cast<std::size_t>(p.stations), 1000);
  std::vector<int> levels(caps.size(), 0);
  const TerraformLayout layout = TerraformLayout::FromArt(p, 128, p.stations);
  auto field = TerraformField::Build(1, layout, caps, levels);
  int landed = 0;
  auto listen = [&] { field->BlockLanded.Connect([&](int, Vec2) { ++landed; }); };
  listen();
  for (auto _ : state) {
    if (levels[0] >= 1000) {
      state.PauseTiming();
      std::fill(levels.begin(), levels.end(), 0);
      field = TerraformField::Build(1, layout, caps, levels);
      listen();
      state.ResumeTiming();
    }
    for (int& l : levels) ++l;
    field->Step(1, levels);
    benchmark::DoNotOptimize(field->TakePainted());
  }
  benchmark::DoNotOptimize(landed);
}
BENCHMARK(BM_FieldFrameLargestPlanet)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::terraform
