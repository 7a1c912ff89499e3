// The terraform planet-art reader on arbitrary bytes: it never reads past the input, refuses
// without a partial art, and what it accepts the writer gives back byte for byte; accepted planets
// then go through the layout and the icon painter as the game would use them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_quiet_log.h"
#include "game/events/terraform/planet_art.h"
#include "game/events/terraform/planet_icon.h"
#include "game/events/terraform/terraform_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orv::terraform;
  const std::span<const std::uint8_t> bytes(data, size);
  const PlanetArtRead read = ReadPlanetArt(bytes);
  if (read.Refused()) {
    ORV_FUZZ_CHECK(read.planets.empty() && read.consumed == 0 && !read.problem.empty());
    return 0;
  }
  ORV_FUZZ_CHECK(read.consumed <= size);
  ORV_FUZZ_CHECK(read.planets.size() <= static_cast<std::size_t>(kPlanetArtMaxPlanets));
  if (read.status == PlanetArtStatus::NoPlanets) {
    ORV_FUZZ_CHECK(read.planets.empty() && read.consumed == kPlanetArtHeaderBytes);
    return 0;
  }
  const auto again = WritePlanetArt(read.planets);
  ORV_FUZZ_CHECK(again.has_value());
  ORV_FUZZ_CHECK(again->size() == read.consumed);
  ORV_FUZZ_CHECK(std::equal(again->begin(), again->end(), bytes.begin()));

  const PlanetArt art(read.planets);
  for (int k = 1; k <= art.Count(); ++k) {
    const PlanetArtPlanet* p = art.Get(k);
    ORV_FUZZ_CHECK(p && p->Cells() == PlanetDiscCells(p->radius));
    PlanetLayoutRequest request;
    request.planet = k;
    request.caps.assign(static_cast<std::size_t>(p->stations), 10);
    request.grid_size = p->Side() + 2;  // the smallest grid the art fits keeps each input cheap
    const TerraformLayout layout = LayoutFor(p, request);
    std::size_t listed = 0;
    for (int s = 0; s < layout.Stations(); ++s) {
      for (const int cell : layout.Order(s)) ORV_FUZZ_CHECK(layout.StationAt(cell) == s);
      listed += layout.Order(s).size();
    }
    ORV_FUZZ_CHECK(listed == static_cast<std::size_t>(layout.PlanetCells()));
    ORV_FUZZ_CHECK(PaintPlanetIcon(p, p->stations, {}).size() ==
                   static_cast<std::size_t>(kPlanetIconSide * kPlanetIconSide));
  }
  return 0;
}
