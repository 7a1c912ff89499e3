/*
 * Supplies the built-in Dyson configuration, bounds whatever is read over it and looks up stars by
 * number. Text and file loading both go through ReadDysonConfig and the framework's readers, with
 * NormaliseDysonConfig as the step that brings values into range. The star and generator lists are
 * positional: a star's place gives its number and translation key, and a generator's place decides
 * which cells it prices.
 */
#include "game/events/dyson/dyson_config.h"

#include <algorithm>
#include <cmath>

#include "game/events/framework/config_file.h"
#include "game/events/framework/input_bounds.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "DysonEvent";

// Longer than any authored list; a longer one is outside input gone wrong.
constexpr std::size_t kMaxStars = 256;
constexpr std::size_t kMaxHeights = 256;

using bounds::Bound;
using bounds::Cap;
using idle_config::BoundColor;
using idle_config::kHuge;
using idle_config::kMaxColors;

}  // namespace

// The switch has no default, so a value cast from outside the enum falls through to the empty
// name.
const char* DysonUpgradeKindName(DysonUpgradeKind kind) {
  switch (kind) {
    case DysonUpgradeKind::Expand: return "Expand";
    case DysonUpgradeKind::Output: return "Output";
    case DysonUpgradeKind::Storage: return "Storage";
    case DysonUpgradeKind::Speed: return "Speed";
  }
  return "";
}

// Value 1 is a gap in the enum, so a plain 0 to 4 range test would let it in. A new kind has to be
// added here and in the name switch above.
bool IsDysonUpgradeKind(std::int32_t v) { return v == 0 || v == 2 || v == 3 || v == 4; }

// Order matters: the first entry is star 1, and StarName builds the translation key from the
// position. Inserting a star in the middle shifts the translated names of those after it.
std::vector<DysonStarDef> DysonEventConfigData::DefaultStars() {
  const auto star = [](const char* name, DysonColor body, DysonColor glow) { return DysonStarDef{name, body, glow, {}}; };
  return {star("Red Dwarf", {0.19f, 0.05f, 0.05f, 1}, {1, 0.36f, 0.30f, 1}),
          star("Orange Dwarf", {0.17f, 0.07f, 0.03f, 1}, {1, 0.55f, 0.20f, 1}),
          star("Yellow Dwarf", {0.15f, 0.11f, 0.03f, 1}, {1, 0.85f, 0.30f, 1}),
          star("White Star", {0.09f, 0.10f, 0.14f, 1}, {0.90f, 0.93f, 1, 1}),
          star("Blue-White Star", {0.04f, 0.10f, 0.16f, 1}, {0.60f, 0.85f, 1, 1}),
          star("Red Giant", {0.20f, 0.04f, 0.04f, 1}, {1, 0.32f, 0.25f, 1}),
          star("Orange Giant", {0.16f, 0.08f, 0.03f, 1}, {1, 0.60f, 0.25f, 1}),
          star("Blue Giant", {0.05f, 0.07f, 0.20f, 1}, {0.45f, 0.65f, 1, 1}),
          star("Red Supergiant", {0.18f, 0.04f, 0.07f, 1}, {1, 0.30f, 0.40f, 1}),
          star("Blue Supergiant", {0.06f, 0.06f, 0.22f, 1}, {0.50f, 0.55f, 1, 1}),
          star("Wolf-Rayet Star", {0.11f, 0.06f, 0.20f, 1}, {0.75f, 0.45f, 1, 1}),
          star("Hypergiant", {0.13f, 0.11f, 0.04f, 1}, {1, 0.90f, 0.50f, 1})};
}

// Keep UnlockCells rising down the list. DysonEconomy::CellPrice takes the first generator whose
// unlock reaches the cell, and NextLocked reports the first locked one, so an entry out of order
// would misprice cells. The Ion Turbine row reads: unlocks at 5 cells, 1 point per cell in its
// band, costs 720 growing by 1.14, pays 360 every 4 seconds. That is 90 a second, against 20 for
// the Solar Sail before it.
std::vector<DysonGeneratorDef> DysonEventConfigData::DefaultGenerators() {
  const auto gen = [](const char* name, std::int32_t unlock, double dp, double cost, double growth, double payout,
                      double cycle) {
    return DysonGeneratorDef{name, {}, {1, 1, 1, 1}, unlock, dp, cost, growth, payout, cycle};
  };
  return {gen("Photon Collector", 1, 0, 4, 1.07, 1.5, 1),
          gen("Solar Sail", 3, 1, 60, 1.15, 40, 2),
          gen("Ion Turbine", 5, 1, 720, 1.14, 360, 4),
          gen("Plasma Coil", 14, 5, 8'640, 1.13, 2'880, 8),
          gen("Fusion Core", 20, 800, 103'680, 1.12, 34'560, 16),
          gen("Graviton Well", 26, 2'200, 1'240'000, 1.11, 207'360, 32),
          gen("Quark Forge", 33, 2'420, 14'900'000, 1.10, 1'243'733, 64),
          gen("Antimatter Cell", 40, 2'662, 179'000'000, 1.09, 7'466'667, 128),
          gen("Dark Matter Pump", 48, 2'928, 2'150'000'000, 1.075, 44'693'333, 256),
          gen("Stellar Engine", 56, 3'221, 25'800'000'000, 1.07, 413'866'667, 512)};
}

std::vector<DysonUpgradeDef> DysonEventConfigData::DefaultUpgrades() {
  using K = DysonUpgradeKind;
  // Effects are fractions of the unit in the text: 0.1 is +10%, and Storage's 0.25 is a quarter of
  // an hour, the 15 minutes described. Changing the Expand row does not change what a cell costs,
  // since DysonEconomy takes that from the generators' DpPerCell.
  return {{K::Expand, "Expand", "+1 cell on your sphere", {}, 1, 1.14, 1, 0},
          {K::Speed, "Speed", "+10% bar speed for all generators", {}, 3, 1.6, 0.1, 0},
          {K::Output, "Output", "+30% of all generators' base DCR", {}, 3, 1.6, 0.3, 0},
          {K::Storage, "Storage", "+15 minutes of DCR stored while away", {}, 1, 1.1892, 0.25, 40}};
}

std::vector<DysonRankBand> DysonEventConfigData::DefaultRankBands() { return IdleDefaultRankBands<DysonRankBand>(); }

std::vector<DysonColor> DysonEventConfigData::DefaultOtherCellColors() {
  return {{1, 0.38f, 0.38f, 1},    {1, 0.52f, 0.32f, 1}, {0.95f, 0.36f, 0.56f, 1},
          {1, 0.62f, 0.42f, 1},    {0.88f, 0.30f, 0.42f, 1}, {1, 0.46f, 0.50f, 1}};
}

// Works in place: the shared idle rules run first, then the limits on the ring, stars, generators
// and scene values that are Dyson's own.
void NormaliseDysonConfig(DysonEventConfigData& d) {
  NormaliseIdleConfig(d, d.Generators, IsDysonUpgradeKind, &DysonBundleDef::DysonPoints);
  Bound(d.DurationHours, 1, 24 * 365);
  Bound(d.HomeColumns, 1, 10'000);
  Bound(d.GapColumns, 0, 10'000);
  Bound(d.HomePerPlanet, 0.f, 1000.f, 0.f);
  Bound(d.GapPerPlanet, 0.f, 1000.f, 1.f);
  // The lower limit of 1 keeps the first star from having zero or negative energy.
  Bound(d.FirstPlanetEnergy, 1.0, kHuge, 8'500'000.0);
  Bound(d.PlanetEnergyExponent, 0.0, 100.0, 2.0);
  // The cap comes before the loop, so an oversized list costs at most 256 steps.
  Cap(d.PlanetHeights, kMaxHeights);
  for (auto& h : d.PlanetHeights) Bound(h, 1, 10'000);
  // An empty list gets the built-in height of 4, so later code can count on at least one entry.
  // Stars has no such refill below, which is why Star can return null.
  if (d.PlanetHeights.empty()) d.PlanetHeights.push_back(4);
  Bound(d.HeightStepAfter, 0, 10'000);
  Cap(d.Stars, kMaxStars);
  for (auto& s : d.Stars) {
    BoundColor(s.Body);
    BoundColor(s.Glow);
  }
  Bound(d.StartCells, 0, 10'000);
  for (auto& g : d.Generators) {
    // An unlock of 0 is allowed and means the generator is open from the start, because
    // CellsMissing does not go below zero.
    Bound(g.UnlockCells, 0, 1'000'000);
    Bound(g.DpPerCell, 0.0, kHuge, 1.0);
  }
  Cap(d.OtherCellColors, kMaxColors);
  // The single colours are bounded through pointers, so the loop changes the configuration itself
  // and not copies.
  for (DysonColor* c : {&d.MyCellColor, &d.MyGlowColor, &d.OtherGlowColor, &d.EmptySlotColor, &d.SurfaceGlowColor,
                        &d.GuideLineColor})
    BoundColor(*c);
  for (auto& c : d.OtherCellColors) BoundColor(c);
  Bound(d.DrainedDarken, 0.f, 1.f, 0.72f);
  Bound(d.SuctionGap, 0.f, 1e4f, 5.f);
  Bound(d.VisibleColumns, 1.f, 1e4f, 16.f);
  Bound(d.DefaultZoomOut, 1.f, 1e3f, 2.1f);
  Bound(d.EntryZoomOut, 0.f, 1e3f, 1.5f);
  Bound(d.EntryZoomSeconds, 0.f, 60.f, 1.5f);
  Bound(d.PlanetSurfaceScreenY, 0.f, 1.f, 0.47f);
  Bound(d.TopFreeScreenY, 0.f, 1.f, 0.8f);
  for (float* f : {&d.StarLightReach, &d.StarLightIntensity, &d.StarShimmer}) Bound(*f, 0.f, 1e4f, 1.f);
  Bound(d.ShadowStrength, 0.f, 1.f, 0.85f);
  Bound(d.ShadowSoftness, 0.f, 1.f, 0.2f);
}

// With twelve stars, number 0 gives the first and 13 the twelfth. The pointer refers into this
// configuration's list, so it must not outlive the configuration.
const DysonStarDef* DysonEventConfig::Star(std::int32_t number) const {
  if (data().Stars.empty()) return nullptr;
  const auto last = static_cast<std::int32_t>(data().Stars.size());
  return &data().Stars[std::clamp(number, 1, last) - 1];
}

std::string DysonEventConfig::StarName(std::int32_t number) const {
  const DysonStarDef* s = Star(number);
  if (!s) return "Star";
  // Recovers the clamped position from the pointer: number 13 of twelve yields 12 and so the key
  // "Content.Dyson.Star.12". The configured name is the fallback when that key has no text.
  const auto at = static_cast<std::int32_t>(s - data().Stars.data()) + 1;
  std::string name = Loc::GetOr("Content.Dyson.Star." + std::to_string(at), s->Name);
  // Past the last configured star the ring goes round the last one again, numbered: star 13 of
  // twelve is the twelfth's name followed by " 2".
  const auto count = static_cast<std::int32_t>(data().Stars.size());
  if (number > count) name += " " + std::to_string(static_cast<std::int64_t>(number) - count + 1);
  return name;
}

std::optional<DysonEventConfig> ReadDysonConfig(std::string_view json, std::string* why) {
  return ReadConfigText<DysonEventConfig>(json, why);
}

DysonEventConfig LoadDysonConfig(const std::string& assets_dir) {
  return LoadConfigFile<DysonEventConfig>(assets_dir + "/events/dyson/dyson.json", kOwner,
                                          "The Dyson event configuration", ReadDysonConfig);
}

}  // namespace orv::events
