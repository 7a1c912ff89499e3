/*
 * Holds the event's built-in tables and the arithmetic that turns them into names, prices and
 * payouts. Both the constructor and ApplyOverrides end in NormaliseTerraformConfig, so the
 * accessors work on bounded numbers but still have to cope with empty lists. Planets count from 1,
 * stations and tiers from 0. A planet past the end of the table borrows the name and stations of
 * an earlier entry through ArtPlanet, while its price factor goes on growing from the last entry.
 * Prices and payouts both build on CapGrowth, so changing a station's level cap moves both.
 */
#include "game/events/terraform/terraform_config.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/format.h"
#include "game/events/framework/config_file.h"
#include "game/events/framework/input_bounds.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "TerraformEvent";

using bounds::Bound;
using bounds::Cap;
using idle_config::BoundColor;
using idle_config::kHuge;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The tables give the colour before the cap, but the struct is filled with the cap before the
// colour. Keep that swap in mind when changing either.
TerraformStationDef S(const char* name, TerraformUnitKind kind, std::uint32_t rgb, std::int32_t cap) {
  return {name, kind, cap, TerraformEventConfigData::FromRgb(rgb)};
}

TerraformPlanetDef P(const char* name, const char* fact, std::uint32_t barren, std::int32_t gems, std::int32_t blocks,
                     float price_mult, std::vector<TerraformStationDef> stations) {
  TerraformPlanetDef p;
  p.Name = name;
  p.Fact = fact;
  // Flash is derived from this colour, so a table row gives one colour for both. For 0x262524 the
  // red is 38/255 = 0.149, and the flash's red becomes 0.149 + 0.851 * 0.32 = 0.421.
  p.Barren = TerraformEventConfigData::FromRgb(barren);
  // The flash is the barren colour a third of the way to white.
  for (int i = 0; i < 3; ++i) p.Flash[i] = p.Barren[i] + (1 - p.Barren[i]) * 0.32f;
  p.Flash[3] = 1;
  p.GemReward = gems;
  p.Blocks = blocks;
  p.Stations = std::move(stations);
  p.CostMultiplier = price_mult;
  return p;
}

}  // namespace

// These strings are part of the localisation keys that UpgradeName and UpgradeDescription build,
// so changing one cuts the upgrade off from its texts. A value outside the enum gives an empty
// string.
const char* TerraformUpgradeKindName(TerraformUpgradeKind kind) {
  switch (kind) {
    case TerraformUpgradeKind::PopMultiplier: return "PopMultiplier";
    case TerraformUpgradeKind::CycleSpeed: return "CycleSpeed";
    case TerraformUpgradeKind::LuckyCycle: return "LuckyCycle";
    case TerraformUpgradeKind::InstantCycle: return "InstantCycle";
    case TerraformUpgradeKind::CollectorCapacity: return "CollectorCapacity";
  }
  return "";
}

// StationName puts this string into its localisation key, so it has to stay in step with the
// language tables.
const char* TerraformUnitKindName(TerraformUnitKind kind) {
  switch (kind) {
    case TerraformUnitKind::Hydro: return "Hydro";
    case TerraformUnitKind::Tecton: return "Tecton";
    case TerraformUnitKind::Seeder: return "Seeder";
    case TerraformUnitKind::Duner: return "Duner";
    case TerraformUnitKind::Cryo: return "Cryo";
    case TerraformUnitKind::Rivulet: return "Rivulet";
    case TerraformUnitKind::Bloomer: return "Bloomer";
    case TerraformUnitKind::Spore: return "Spore";
    case TerraformUnitKind::Crystal: return "Crystal";
    case TerraformUnitKind::Colony: return "Colony";
  }
  return "";
}

// Reads the low three bytes as red, green and blue; a higher byte is ignored and alpha is 1.
// 0x3E9A4A gives 62/255, 154/255 and 74/255, about 0.243, 0.604 and 0.290.
TerraformColor TerraformEventConfigData::FromRgb(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, 1};
}

// Order matters here. A planet's place in the list, counted from 1, is its number and goes into
// its stations' localisation keys; a station's place picks its row in the tiers, and with it its
// price and pay. Moving an entry therefore changes texts and balance together. The first ten
// planets carry a gem reward, the twelve after them none, and from the eleventh on each price
// multiplier is three times the one before.
std::vector<TerraformPlanetDef> TerraformEventConfigData::DefaultPlanets() {
  using K = TerraformUnitKind;
  return {
      P("Tessa b", "A small grey rock. The first seeds fall here.", 0x262524, 10, 1313, 1.92795f,
        {S("Woodland", K::Seeder, 0x3E9A4A, 150), S("Lake", K::Hydro, 0x2A62B8, 125), S("Meadow", K::Bloomer, 0xC86E9C, 100), S("Villages", K::Colony, 0xA6A6A6, 75)}),
      P("Calyx-11 b", "A small, heavy world of black iron.", 0x1A1A1A, 15, 2217, 1.59685f,
        {S("Badlands", K::Duner, 0xA65A3C, 175), S("Highlands", K::Tecton, 0x7A6658, 150), S("Geode Field", K::Crystal, 0x8C6BD9, 125), S("Fen", K::Spore, 0x66763F, 100), S("Mining Towns", K::Colony, 0xA6A6A6, 75)}),
      P("Kora-12 b", "Cold dust under a dim violet star.", 0x1C1C1F, 20, 2561, 3.40066f,
        {S("Ice Sheet", K::Cryo, 0xCAD8E2, 175), S("Quartz Field", K::Crystal, 0x9A7EE0, 150), S("Highlands", K::Tecton, 0x7E6352, 125), S("Meltwater", K::Rivulet, 0x3FC0DA, 100), S("Research Stations", K::Colony, 0xA6A6A6, 75)}),
      P("Vesper-4 c", "Rust plains that never saw rain.", 0x301F14, 25, 2933, 7.14265f,
        {S("Dune Sea", K::Duner, 0xDDB06A, 200), S("Savanna", K::Bloomer, 0xA3A846, 175), S("Mesa", K::Tecton, 0xB0573A, 150), S("Wadi", K::Rivulet, 0x36B5DA, 125), S("Palm Grove", K::Seeder, 0x3E9A4A, 100), S("Oasis Town", K::Colony, 0xA6A6A6, 75)}),
      P("Draxis-3 e", "Storms of red sand, nothing alive.", 0x2B1A14, 30, 3313, 13.51794f,
        {S("Erg", K::Duner, 0xD3935C, 200), S("Mesa", K::Tecton, 0x9A4630, 175), S("Steppe", K::Bloomer, 0xA3A462, 150), S("Canyon", K::Rivulet, 0x36B5DA, 125), S("Salt Flat", K::Crystal, 0xE6DFD6, 100), S("Outposts", K::Colony, 0xA6A6A6, 75)}),
      P("Halden-9 d", "Old lava fields round one sleeping giant.", 0x131211, 40, 3745, 11.61289f,
        {S("Moor", K::Spore, 0x6E6E46, 225), S("Volcano", K::Tecton, 0x8A5536, 200), S("Cloud Forest", K::Seeder, 0x3D9360, 175), S("Obsidian Field", K::Crystal, 0x2E2840, 150), S("Settlements", K::Colony, 0xA6A6A6, 125), S("Rift River", K::Rivulet, 0x36B5DA, 100), S("Crater Lake", K::Hydro, 0x2C6CC0, 75)}),
      P("Nyssa-5 c", "Dark glass, smooth as a frozen sea.", 0x0E0E0F, 50, 4669, 20.27167f,
        {S("Glacier", K::Cryo, 0xCAD9E2, 225), S("Inland Sea", K::Hydro, 0x1F4F9A, 200), S("Taiga", K::Seeder, 0x2E7D57, 175), S("Massif", K::Tecton, 0x7C5A46, 150), S("Geode Field", K::Crystal, 0x8C6BD9, 125), S("Fjord", K::Rivulet, 0x3FC0DA, 100), S("Domes", K::Colony, 0xA6A6A6, 75)}),
      P("Veyra-22 f", "Salt flats as far as you can see.", 0x332E26, 60, 4905, 25.24791f,
        {S("Salt Flat", K::Crystal, 0xE9E3DA, 250), S("Heath", K::Bloomer, 0xA46BA6, 225), S("Lagoon", K::Hydro, 0x22A79C, 200), S("Badlands", K::Duner, 0xB4704F, 175), S("Mangrove", K::Spore, 0x3F7448, 150), S("Woodland", K::Seeder, 0x3E9A4A, 125), S("Colonies", K::Colony, 0xA6A6A6, 100), S("Estuary", K::Rivulet, 0x3C8FE0, 75)}),
      P("Orrin-7 b", "A wide world of bare grey stone.", 0x2B2B2B, 80, 6221, 116.51347f,
        {S("Ocean", K::Hydro, 0x2259AE, 250), S("Rainforest", K::Seeder, 0x2E8A45, 225), S("Prairie", K::Bloomer, 0xC9A94A, 200), S("Polar Cap", K::Cryo, 0xD0DEE6, 175), S("Mountain Range", K::Tecton, 0x8B5A3A, 150), S("Harbor Towns", K::Colony, 0xA6A6A6, 125), S("Coral Reef", K::Crystal, 0xE07A9B, 100), S("Delta", K::Rivulet, 0x36B5DA, 100), S("Mangrove", K::Spore, 0x3F7448, 100)}),
      P("Aurel Prime", "A giant. Bring it to life and you rule the sector.", 0x2E2117, 100, 10029, 423.25581f,
        {S("Ocean", K::Hydro, 0x2259AE, 250), S("Rainforest", K::Seeder, 0x33914A, 225), S("Savanna", K::Bloomer, 0xBFA544, 200), S("Mountain Range", K::Tecton, 0x8B5A3A, 175), S("Ice Cap", K::Cryo, 0xD3E0E6, 150), S("Desert", K::Duner, 0xDDB877, 125), S("River", K::Rivulet, 0x36B5DA, 100), S("Wetland", K::Spore, 0x5F7D3B, 100), S("Capital", K::Colony, 0xA3A3A3, 100), S("Coral Reef", K::Crystal, 0xE07A9B, 100)}),
      P("Rosk-93 e", "A crater sea in a land of fens.", 0x301F14, 0, 10029, 1269.76744f,
        {S("Steppe", K::Bloomer, 0xA3A462, 250), S("Fen", K::Spore, 0x6B7A45, 225), S("Cloud Forest", K::Seeder, 0x3D9360, 200), S("Crater Sea", K::Hydro, 0x2C6CC0, 175), S("Escarpment", K::Tecton, 0x8B5A3A, 150), S("Ice Cap", K::Cryo, 0xD0DEE6, 125), S("Dust Plains", K::Duner, 0xCDAE6E, 100), S("Gorge", K::Rivulet, 0x36B5DA, 100), S("Settlements", K::Colony, 0xA6A6A6, 100), S("Coral Reef", K::Crystal, 0xE07A9B, 100)}),
      P("Wyre-34 f", "Flower plains, and a delta as wide as a sea.", 0x171414, 0, 10029, 3809.30233f,
        {S("Sea", K::Hydro, 0x2259AE, 250), S("Meadow", K::Bloomer, 0xC07A9C, 225), S("Cloud Forest", K::Seeder, 0x3D9360, 200), S("Massif", K::Tecton, 0x7E5F4B, 175), S("Polar Cap", K::Cryo, 0xD0DEE6, 150), S("Erg", K::Duner, 0xDDB06A, 125), S("Coral Reef", K::Crystal, 0xE07A9B, 100), S("Delta", K::Rivulet, 0x36B5DA, 100), S("Towns", K::Colony, 0xA6A6A6, 100), S("Moor", K::Spore, 0x6E6E46, 100)}),
      P("Ardis-73 g", "A thousand islands ringed with coral.", 0x1A1A1A, 0, 10029, 11427.90698f,
        {S("Open Sea", K::Hydro, 0x2463B4, 250), S("Grove", K::Seeder, 0x4FA34E, 225), S("Palm Savanna", K::Bloomer, 0xC9A94A, 200), S("Ice Sheet", K::Cryo, 0xD0DEE6, 175), S("Coral Reef", K::Crystal, 0xE07A9B, 150), S("Harbor Towns", K::Colony, 0xA6A6A6, 125), S("Dune Sea", K::Duner, 0xDDB06A, 100), S("Mangrove", K::Spore, 0x3F7448, 100), S("Creeks", K::Rivulet, 0x36B5DA, 100), S("Highlands", K::Tecton, 0x8B5A3A, 100)}),
      P("Fenra-14 c", "Jungle from pole to pole, one river through it all.", 0x2B1A14, 0, 10029, 34283.72093f,
        {S("Jungle", K::Seeder, 0x2E8A45, 250), S("Inland Sea", K::Hydro, 0x2259AE, 225), S("Orchid Glades", K::Bloomer, 0xC86E9C, 200), S("Ice Shelf", K::Cryo, 0xD0DEE6, 175), S("Escarpment", K::Tecton, 0x8B5A3A, 150), S("Great River", K::Rivulet, 0x36B5DA, 125), S("Colonies", K::Colony, 0xA6A6A6, 100), S("Mangrove", K::Spore, 0x3F7448, 100), S("Quartz Field", K::Crystal, 0xB39BE6, 100), S("Dune Sea", K::Duner, 0xDDB06A, 100)}),
      P("Kelos-53 d", "Bays and fjords bitten deep into the ice.", 0x301F14, 0, 10029, 102851.16279f,
        {S("Glacier", K::Cryo, 0xCAD9E2, 250), S("Bay", K::Hydro, 0x2463B4, 225), S("Woodland", K::Seeder, 0x3E9A4A, 200), S("Alpine Meadow", K::Bloomer, 0xA9B865, 175), S("Sierra", K::Tecton, 0x7E6352, 150), S("Quartz Field", K::Crystal, 0xB39BE6, 125), S("Fjord", K::Rivulet, 0x3FC0DA, 100), S("Outposts", K::Colony, 0xA6A6A6, 100), S("Sandur", K::Duner, 0xBDAE8A, 100), S("Wetland", K::Spore, 0x5F7D3B, 100)}),
      P("Othis-91 e", "A high plateau split by a long gulf.", 0x171414, 0, 10029, 308553.48838f,
        {S("Steppe", K::Bloomer, 0xA3A462, 250), S("Gulf", K::Hydro, 0x1F6C9E, 225), S("Dune Sea", K::Duner, 0xDDB06A, 200), S("Plateau", K::Tecton, 0x9A4E34, 175), S("Taiga", K::Seeder, 0x2E7D57, 150), S("Ice Shelf", K::Cryo, 0xD0DEE6, 125), S("Wadi", K::Rivulet, 0x36B5DA, 100), S("Crystal Caves", K::Crystal, 0xC35BD6, 100), S("Villages", K::Colony, 0xA6A6A6, 100), S("Moor", K::Spore, 0x6E6E46, 100)}),
      P("Torva-33 f", "Two red continents in a warm sea.", 0x1A1A1A, 0, 10029, 925660.46513f,
        {S("Sea", K::Hydro, 0x2259AE, 250), S("Jungle", K::Seeder, 0x2E8A45, 225), S("Badlands", K::Duner, 0xB4704F, 200), S("Steppe", K::Bloomer, 0xA3A462, 175), S("Quartz Field", K::Crystal, 0xB39BE6, 150), S("Escarpment", K::Tecton, 0x8B5A3A, 125), S("Canyon", K::Rivulet, 0x36B5DA, 100), S("Glacier", K::Cryo, 0xD0DEE6, 100), S("Colonies", K::Colony, 0xA6A6A6, 100), S("Mangrove", K::Spore, 0x3F7448, 100)}),
      P("Xanth-72 b", "Geodes split open across whole continents.", 0x2B1A14, 0, 10029, 2776981.39539f,
        {S("Gulf", K::Hydro, 0x2259AE, 250), S("Geode Field", K::Crystal, 0x8C6BD9, 225), S("Cloud Forest", K::Seeder, 0x3D9360, 200), S("Steppe", K::Bloomer, 0xA3A462, 175), S("Polar Cap", K::Cryo, 0xD0DEE6, 150), S("Mountain Range", K::Tecton, 0x8B5A3A, 125), S("Outposts", K::Colony, 0xA6A6A6, 100), S("Canyon", K::Rivulet, 0x36B5DA, 100), S("Erg", K::Duner, 0xDDB06A, 100), S("Bayou", K::Spore, 0x4E7A4A, 100)}),
      P("Corra-13 c", "Mountains from pole to pole.", 0x301F14, 0, 10029, 8330944.18616f,
        {S("Bay", K::Hydro, 0x2463B4, 250), S("Cloud Forest", K::Seeder, 0x3D9360, 225), S("Heath", K::Bloomer, 0xA46BA6, 200), S("Cordillera", K::Tecton, 0x7E6352, 175), S("Ice Cap", K::Cryo, 0xD0DEE6, 150), S("Badlands", K::Duner, 0xB4704F, 125), S("Canyon", K::Rivulet, 0x36B5DA, 100), S("Mangrove", K::Spore, 0x3F7448, 100), S("Towns", K::Colony, 0xA6A6A6, 100), S("Crystal Caves", K::Crystal, 0xC35BD6, 100)}),
      P("Hesta-52 d", "A boreal world of ten thousand lakes.", 0x211C17, 0, 10029, 24992832.55847f,
        {S("Boreal Forest", K::Seeder, 0x2E7D57, 250), S("Glacier", K::Cryo, 0xCAD9E2, 225), S("Lake District", K::Hydro, 0x2A62B8, 200), S("Quartz Field", K::Crystal, 0xB39BE6, 175), S("Fireweed", K::Bloomer, 0xA87890, 150), S("Plateau", K::Tecton, 0x7E6352, 125), S("Bog", K::Spore, 0x5A6B3E, 100), S("Tundra", K::Duner, 0xABA58A, 100), S("Lake Towns", K::Colony, 0xA6A6A6, 100), S("Streams", K::Rivulet, 0x36B5DA, 100)}),
      P("Lyra-90 f", "Climates in bands, like a painted ball.", 0x0E0E0F, 0, 10029, 74978497.67541f,
        {S("Bay", K::Hydro, 0x2463B4, 250), S("Prairie", K::Bloomer, 0xC9A94A, 225), S("Grove", K::Seeder, 0x4FA34E, 200), S("Dune Sea", K::Duner, 0xDDB06A, 175), S("Permafrost", K::Cryo, 0xD0DEE6, 150), S("Mangrove", K::Spore, 0x3F7448, 125), S("River", K::Rivulet, 0x36B5DA, 100), S("Crystal Caves", K::Crystal, 0xC35BD6, 100), S("Settlements", K::Colony, 0xA6A6A6, 100), S("Plateau", K::Tecton, 0x9A4E34, 100)}),
      P("Quell-32 g", "The last world: a sea at its heart, a city on its shore.", 0x2B2B2B, 0, 10029, 224935493.02623f,
        {S("Inland Sea", K::Hydro, 0x2259AE, 250), S("Meadow", K::Bloomer, 0xC07A9C, 225), S("Boreal Forest", K::Seeder, 0x2E7D57, 200), S("Bayou", K::Spore, 0x4E7A4A, 175), S("Geode Field", K::Crystal, 0x8C6BD9, 150), S("Ice Shelf", K::Cryo, 0xD0DEE6, 125), S("River", K::Rivulet, 0x36B5DA, 100), S("Metropolis", K::Colony, 0xA6A6A6, 100), S("Plateau", K::Tecton, 0x7E6352, 100), S("Erg", K::Duner, 0xDDB06A, 100)}),
  };
}

// Each row holds base cost, base payout and cycle seconds, and the row's index is the station's.
// Ten rows cover the ten stations of the largest built-in planets. The cycle doubles from row to
// row, while the cost rises about twelvefold from the second row on.
std::vector<TerraformTierDef> TerraformEventConfigData::DefaultTiers() {
  return {{4, 1.5, 1},
          {60, 40, 2},
          {720, 647.44, 4},
          {8640, 12031, 8},
          {103680, 223564, 16},
          {1240000, 4140448, 32},
          {14900000, 77042585, 64},
          {1.79e8, 1433231982, 128},
          {2.15e9, 26657585086, 256},
          {2.58e10, 4.9536e11, 512}};
}

// After kind and curve come first value, step, highest level, base cost and cost growth.
// LuckyCycle thus runs from 0.1 to 0.5 over its five levels, and CollectorCapacity from 60 to 140.
std::vector<TerraformUpgradeDef> TerraformEventConfigData::DefaultUpgrades() {
  using K = TerraformUpgradeKind;
  using C = TerraformUpgradeCurve;
  return {{K::PopMultiplier, C::Geometric, 1.25, 1.25, 0, 90, 1.5},
          {K::CycleSpeed, C::Geometric, 1.1, 1.117, 10, 25, 1.613},
          {K::LuckyCycle, C::Linear, 0.1, 0.1, 5, 100, 2},
          {K::InstantCycle, C::Linear, 0.1, 0.1, 5, 100, 2},
          {K::CollectorCapacity, C::Linear, 60, 20, 5, 80, 2}};
}

std::vector<TerraformRankBand> TerraformEventConfigData::DefaultRankBands() {
  return IdleDefaultRankBands<TerraformRankBand>();
}

// Level 1 already gives First, so steps are counted from there. Below level 1 the answer is 1 for
// each kind, including the linear ones that start at 0.1 or 60.
double TerraformUpgradeDef::ValueAt(std::int32_t level) const {
  if (level < 1) return 1;
  // With First 60 and Step 20, level 3 gives 60 + 20 * 2 = 100. On the geometric curve, 1.25 and
  // 1.25 give 1.25 * 1.25^2 = 1.953 at level 3.
  if (Curve == TerraformUpgradeCurve::Linear) return First + Step * (level - 1);
  return First * std::pow(Step, level - 1);
}

std::int64_t TerraformUpgradeDef::CostOfLevel(std::int32_t level) const {
  // Levels 0 and 1 both cost the base. Holding the base and the growth at 1 or more means a higher
  // level never costs less than a lower one.
  const double c = std::max(1.0, BaseCost) * std::pow(std::max(1.0, CostGrowth), level < 2 ? 0 : level - 1);
  // The limit is 2^63. Casting a double that large to a 64-bit integer is undefined, so such
  // prices, and infinite ones, become the largest integer instead.
  if (!std::isfinite(c) || c >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  // Prices are multiples of 5 and at least 5. Base 90 with growth 1.5 gives 202.5 at level 3;
  // 202.5 / 5 = 40.5 rounds to the even 40, so the price is 200.
  return std::max<std::int64_t>(5, static_cast<std::int64_t>(fmt::RoundHalfEven(c / 5)) * 5);
}

// Edits the data in place and rejects nothing: numbers are moved into range, lists are held to
// their largest size and upgrades of unknown kind are dropped. A new field that a formula divides
// by, or uses as an index or exponent, needs its bound here.
void NormaliseTerraformConfig(TerraformEventConfigData& d) {
  Bound(d.PlanetsToUnlock, 0, 1'000'000);
  Bound(d.StartHourUtc, 0, 23);
  // The window itself is bounded by the schedule; these are its authored hours.
  Bound(d.DurationHours, 1, 24 * 7);
  Bound(d.JoinCutoffMinutes, 0, 24 * 60 * 7);
  for (TerraformColor* c : {&d.ThemeColor, &d.LuckyColor}) BoundColor(*c);
  Bound(d.GemSpriteIndex, 0, 10'000);
  Cap(d.Planets, TerraformEventConfig::kMaxPlanets);
  for (auto& p : d.Planets) {
    BoundColor(p.Barren);
    BoundColor(p.Flash);
    Bound(p.GemReward, 0, 1'000'000'000);
    Bound(p.Blocks, 1, 1'000'000);
    // Kept above zero because FirstGeneratorK divides by the first planet's multiplier.
    Bound(p.CostMultiplier, 0.01f, 1e30f, 1.f);
    Cap(p.Stations, TerraformEventConfig::kMaxStations);
    for (auto& s : p.Stations) {
      // The ten kinds are numbered 0 to 9. A kind added to the enum needs this limit raised, or
      // its stations turn into Hydro here.
      if (static_cast<std::int32_t>(s.Kind) < 0 || static_cast<std::int32_t>(s.Kind) > 9) s.Kind = TerraformUnitKind::Hydro;
      Bound(s.LevelCap, 1, 100'000);
      BoundColor(s.Tint);
    }
  }
  Bound(d.FrontierCostGrowth, 1.f, 1e3f, 3.f);
  // Both counts may still exceed the number of planets in the list; ArtPlanet, Lap and RouteCount
  // clamp them to it when they are used.
  Bound(d.LoopPlanets, 1, static_cast<std::int32_t>(TerraformEventConfig::kMaxPlanets));
  Bound(d.RoutePlanets, 1, static_cast<std::int32_t>(TerraformEventConfig::kMaxPlanets));
  Bound(d.GridSize, 8, 1024);
  Bound(d.ViewBottomScreenY, 0.f, 1.f, 0.39f);
  Bound(d.ViewTopScreenY, 0.f, 1.f, 0.88f);
  Bound(d.ViewMargin, 0.f, 1e3f, 4.f);
  Bound(d.OpeningZoom, 0.01f, 100.f, 1.35f);
  Bound(d.PayoutFloatSeconds, 0.f, 60.f, 0.35f);
  Bound(d.CompleteDelaySeconds, 0.f, 60.f, 1.4f);
  Cap(d.Tiers, TerraformEventConfig::kMaxTiers);
  for (auto& t : d.Tiers) {
    // A base cost of 0 is allowed through; LevelCost lifts the final price to at least 1.
    Bound(t.BaseCost, 0.0, kHuge, 4.0);
    Bound(t.BasePayout, 0.0, kHuge, 1.5);
    Bound(t.CycleSeconds, 0.05f, 1e6f, 1.f);
  }
  Bound(d.PayoutDoublingEvery, 1, 1'000'000);
  // LevelGrowth uses this as an exponent, and BasePayout uses it less one. At 0, prices no longer
  // rise with the level.
  Bound(d.PriceGrowthPower, 0.f, 10.f, 1.6f);
  // Stays within 0 and 1 because it splits an exponent between the first station's price and its
  // pay; see FirstGeneratorPriceEase.
  Bound(d.FirstGeneratorPayShare, 0.f, 1.f, 0.5f);
  Bound(d.FirstGeneratorEaseLevels, 1, 1'000'000);
  Bound(d.FastCycleSeconds, 0.f, 1e6f, 0.5f);
  Bound(d.GemsPerMaxedGenerator, 0, 1'000'000);
  d.StartingGems = std::clamp<std::int64_t>(d.StartingGems, 0, 1'000'000'000);
  Bound(d.CollectorMinutesPerGem, 0.1f, 1e6f, 6.f);
  Bound(d.CollectorCap, 1, 1'000'000);
  Bound(d.CollectorRateBonusPerPlanet, 0.f, 100.f, 0.02f);
  Bound(d.BoostX2Multiplier, 1.f, 1e6f, 2.f);
  Bound(d.BoostX5Multiplier, 1.f, 1e6f, 5.f);
  for (std::int32_t* v : {&d.BoostX2Seconds, &d.BoostX5Seconds, &d.BoostX2Cost, &d.BoostX5Cost})
    Bound(*v, 0, 1'000'000'000);
  Bound(d.AdBoostSpeedMultiplier, 1.f, 1e3f, 2.f);
  Bound(d.AdBoostSecondsPerAd, 0, 1'000'000);
  Bound(d.AdBoostMaxSeconds, 0, 1'000'000);
  for (TerraformBundleDef* b : {&d.BundleA, &d.BundleB}) {
    Bound(b->PopMultiplier, 1.0, 1e6, 2.0);
    Bound(b->GemIncomeMultiplier, 1.0, 1e6, 1.5);
    Bound(b->TerraGems, 0, 1'000'000'000);
    Bound(b->Gems, 0, 1'000'000'000);
  }
  for (TerraformGemPackDef* p : {&d.PackSmall, &d.PackMedium, &d.PackLarge}) Bound(p->TerraGems, 0, 1'000'000'000);
  NormaliseIdleBands(d.RankRewardsPreview, d.RewardIcons);
  // A kind no upgrade has would be sold under no name; it is dropped.
  std::erase_if(d.Upgrades, [](const TerraformUpgradeDef& u) {
    return static_cast<std::int32_t>(u.Kind) < 0 || static_cast<std::int32_t>(u.Kind) >= kTerraformUpgradeKinds;
  });
  // Done after the erase, so entries of unknown kind do not use up places that valid ones further
  // down could take.
  Cap(d.Upgrades, idle_config::kMaxUpgrades);
  for (auto& u : d.Upgrades) {
    // A number read into the enum may match neither curve. Here it becomes Geometric, the branch
    // ValueAt would fall into for it anyway.
    if (u.Curve != TerraformUpgradeCurve::Linear) u.Curve = TerraformUpgradeCurve::Geometric;
    Bound(u.First, -1e6, 1e6, 1.0);
    Bound(u.Step, -1e6, 1e6, 1.0);
    Bound(u.MaxLevel, 0, 1'000'000);
    Bound(u.BaseCost, 0.0, kHuge, 90.0);
    Bound(u.CostGrowth, 0.0, 1000.0, 1.5);
  }
}

// Built-in data passes through the same bounds as data from a file, so no configuration object
// starts out unbounded.
TerraformEventConfig::TerraformEventConfig(TerraformEventConfigData data) : data_(std::move(data)) {
  NormaliseTerraformConfig(data_);
}

bool TerraformEventConfig::ApplyOverrides(std::string_view json, std::string* why) {
  // The result is read into a separate value, so when reading fails the present configuration
  // stays as it was. On success the old lists are replaced, and pointers obtained earlier from
  // PlanetDef, Station or Upgrade no longer hold.
  auto next = ReadConfigOver(json, data_, why);
  if (!next) return false;
  data_ = std::move(*next);
  NormaliseTerraformConfig(data_);
  return true;
}

// --- the route ---

std::int32_t TerraformEventConfig::RouteCount() const {
  // The early 1 covers an empty table, where std::clamp would be given an upper limit below its
  // lower one.
  return PlanetCount() < 1 ? 1 : std::clamp(data_.RoutePlanets, 1, PlanetCount());
}

// Maps a planet to the table entry it looks like. Planets past the table cycle through its last
// LoopPlanets entries: with 22 entries and a loop of 5, planet 23 gives 18, planet 27 gives 22 and
// planet 28 gives 18 again. The table must not be empty on that branch, as the clamp needs n to be
// at least 1; PlanetDef checks this before calling.
std::int32_t TerraformEventConfig::ArtPlanet(std::int32_t planet) const {
  const std::int32_t n = PlanetCount();
  if (!IsFrontier(planet)) return std::max(1, planet);
  const std::int32_t loop = std::clamp(data_.LoopPlanets, 1, n);
  return n - loop + 1 + static_cast<std::int32_t>((std::int64_t{planet} - n - 1) % loop);
}

// The table itself is lap 1 and the first repeat is lap 2. With 22 entries and a loop of 5,
// planets 23 to 27 give 0 + 2 = 2, and planet 28 gives 5 / 5 + 2 = 3.
std::int32_t TerraformEventConfig::Lap(std::int32_t planet) const {
  if (!IsFrontier(planet)) return 1;
  const std::int32_t n = PlanetCount();
  return static_cast<std::int32_t>((std::int64_t{planet} - n - 1) / std::clamp(data_.LoopPlanets, 1, n) + 2);
}

// Null means the table is empty; other planet numbers resolve to an entry, which may be one shared
// with an earlier planet.
const TerraformPlanetDef* TerraformEventConfig::PlanetDef(std::int32_t planet) const {
  if (data_.Planets.empty()) return nullptr;
  return &data_.Planets[static_cast<std::size_t>(ArtPlanet(planet) - 1)];
}

std::string TerraformEventConfig::PlanetName(std::int32_t planet) const {
  const TerraformPlanetDef* def = PlanetDef(planet);
  // Uses the planet's real number, not that of the entry it borrows, so two unnamed planets stay
  // distinguishable.
  if (!def || def->Name.empty()) return Loc::Get("Events.Terraform.PlanetNumber", planet);
  // The lap tells repeats apart: the second time round, "Quell-32 g" reads "Quell-32 g II".
  return IsFrontier(planet) ? def->Name + " " + ToRoman(Lap(planet)) : def->Name;
}

std::int32_t TerraformEventConfig::PlanetGemReward(std::int32_t planet) const {
  const TerraformPlanetDef* def = PlanetDef(planet);
  // A repeated planet shares its entry with one that may carry a reward. The frontier test keeps
  // that reward from being given again on later laps.
  return def && !IsFrontier(planet) ? std::max(0, def->GemReward) : 0;
}

std::string TerraformEventConfig::ToRoman(std::int32_t n) {
  // The tens table ends at XXX, so 40 would index past it; numbers outside 1 to 39 come out as
  // digits. 14 is "X" followed by "IV".
  if (n < 1 || n > 39) return std::to_string(n);
  static constexpr const char* kTens[] = {"", "X", "XX", "XXX"};
  static constexpr const char* kUnits[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  return std::string(kTens[n / 10]) + kUnits[n % 10];
}

// --- stations ---

const TerraformStationDef* TerraformEventConfig::Station(std::int32_t planet, std::int32_t station) const {
  const TerraformPlanetDef* def = PlanetDef(planet);
  // An index outside the planet's list gives null, which the accessors below turn into a cap of 1,
  // an empty name or white.
  if (!def || station < 0 || station >= static_cast<std::int32_t>(def->Stations.size())) return nullptr;
  return &def->Stations[static_cast<std::size_t>(station)];
}

std::int32_t TerraformEventConfig::StationCount(std::int32_t planet) const {
  const TerraformPlanetDef* def = PlanetDef(planet);
  return def ? static_cast<std::int32_t>(def->Stations.size()) : 0;
}

std::int32_t TerraformEventConfig::StationCap(std::int32_t planet, std::int32_t station) const {
  const TerraformStationDef* s = Station(planet, station);
  // At least 1 even for a missing station, because CapGrowth divides by the cap.
  return s ? std::max(1, s->LevelCap) : 1;
}

std::vector<std::int32_t> TerraformEventConfig::StationCaps(std::int32_t planet) const {
  std::vector<std::int32_t> caps;
  for (std::int32_t i = 0; i < StationCount(planet); ++i) caps.push_back(StationCap(planet, i));
  return caps;
}

std::string TerraformEventConfig::PackName(std::int32_t size) const {
  // Pointers to members let one row read the same pack from both the live data and the built-in
  // data.
  static constexpr std::pair<const char*, TerraformGemPackDef TerraformEventConfigData::*> kPacks[] = {
      {"Content.Terraform.Pack.Small.Name", &TerraformEventConfigData::PackSmall},
      {"Content.Terraform.Pack.Medium.Name", &TerraformEventConfigData::PackMedium},
      {"Content.Terraform.Pack.Large.Name", &TerraformEventConfigData::PackLarge}};
  if (size < 0 || size > 2) return {};
  static const TerraformEventConfigData kBuiltIn;
  const auto& [key, member] = kPacks[size];
  const std::string& name = (data_.*member).Name;
  // A name equal to the built-in one is looked up in the player's language. A name changed by a
  // configuration file is shown as written, since the language tables would still hold the old
  // one.
  return name == (kBuiltIn.*member).Name ? Loc::GetOr(key, name) : name;
}

std::string TerraformEventConfig::StationName(std::int32_t planet, std::int32_t station) const {
  const TerraformStationDef* s = Station(planet, station);
  if (!s || s->Name.empty()) return {};
  // The tables name the built-in stations by art planet and kind (a planet holds each kind once);
  // a station an operator's file renamed or added keeps its configured name.
  static const std::vector<TerraformPlanetDef> kBuiltIn = TerraformEventConfigData::DefaultPlanets();
  // Going by the art planet lets a repeated planet use the same translated station names as the
  // entry it borrows.
  const std::int32_t art = ArtPlanet(planet);
  // A configuration may hold more planets than the built-in table. Those have no built-in stations
  // to compare with, and this test also keeps the index below in range.
  if (art > static_cast<std::int32_t>(kBuiltIn.size())) return s->Name;
  const auto& built_in = kBuiltIn[static_cast<std::size_t>(art - 1)].Stations;
  const auto same = std::find_if(built_in.begin(), built_in.end(), [s](const TerraformStationDef& b) {
    return b.Kind == s->Kind && b.Name == s->Name;
  });
  if (same == built_in.end()) return s->Name;
  // The first planet's Woodland asks for "Content.Terraform.Station.1.Seeder.Name" and falls back
  // to its configured name.
  return Loc::GetOr("Content.Terraform.Station." + std::to_string(art) + "." + TerraformUnitKindName(s->Kind) + ".Name",
                    s->Name);
}

TerraformColor TerraformEventConfig::StationColor(std::int32_t planet, std::int32_t station) const {
  const TerraformStationDef* s = Station(planet, station);
  if (!s) return {1, 1, 1, 1};
  TerraformColor c = s->Tint;
  // A tint's own alpha is ignored, so stations come out opaque.
  c[3] = 1;
  return c;
}

// Scales the three channels by one number, which keeps their proportions, and limits it so that
// the brightest stops at 1. (0.5, 0.25, 0.1) with factor 3 is scaled by 1 / 0.5 = 2, giving (1,
// 0.5, 0.2). Black has no brightest channel to divide by and stays black.
TerraformColor TerraformEventConfig::Shade(const TerraformColor& c, float factor) {
  const float m = std::max({c[0], c[1], c[2]});
  const float s = m <= 0 ? factor : std::min(factor, 1 / m);
  return {c[0] * s, c[1] * s, c[2] * s, 1};
}

// --- tiers and upgrades ---

TerraformTierDef TerraformEventConfig::Tier(std::int32_t station) const {
  if (data_.Tiers.empty()) return {};
  const auto last = static_cast<std::int32_t>(data_.Tiers.size()) - 1;
  // Stations beyond the last row share that row's figures, so a short tier list still serves a
  // planet with more stations.
  return data_.Tiers[static_cast<std::size_t>(std::clamp(station, 0, last))];
}

float TerraformEventConfig::CycleSecondsAt(std::int32_t station) const {
  return std::max(0.05f, Tier(station).CycleSeconds);
}

std::int32_t TerraformEventConfig::DoublingEvery() const {
  // Never 0, as Doublings, CapGrowth and BasePayout divide by it. Settings below 2 double the pay
  // at each level.
  return data_.PayoutDoublingEvery < 2 ? 1 : data_.PayoutDoublingEvery;
}

std::int32_t TerraformEventConfig::Doublings(std::int32_t level) const {
  // Whole division: when pay doubles every 25 levels, level 24 gives 0, level 25 gives 1 and level
  // 60 gives 2. BasePayout does the same division itself, so a change to the rule belongs in both.
  return level < 1 ? 0 : level / DoublingEvery();
}

// If a kind is listed twice, the first entry counts. Null means the configuration does not have
// the upgrade, so callers have to test the result.
const TerraformUpgradeDef* TerraformEventConfig::Upgrade(TerraformUpgradeKind kind) const {
  for (const auto& u : data_.Upgrades)
    if (u.Kind == kind) return &u;
  return nullptr;
}

std::string TerraformEventConfig::UpgradeName(TerraformUpgradeKind kind) {
  return Loc::Get(std::string("Content.Terraform.Upgrade.") + TerraformUpgradeKindName(kind) + ".Name");
}

std::string TerraformEventConfig::UpgradeDescription(TerraformUpgradeKind kind) {
  return Loc::Get(std::string("Content.Terraform.Upgrade.") + TerraformUpgradeKindName(kind) + ".Desc");
}

// --- the economy's formulas ---

double TerraformEventConfig::PlanetCostMult(std::int32_t planet) const {
  if (data_.Planets.empty()) return 1;
  const std::int32_t n = PlanetCount();
  if (planet <= n) return std::max(0.01, static_cast<double>(data_.Planets[std::max(1, planet) - 1].CostMultiplier));
  const double last = std::max(0.01, static_cast<double>(data_.Planets.back().CostMultiplier));
  // With 22 planets in the table and a growth of 3, planet 24 costs the last multiplier times 3^2.
  // Growth is held at 1 or more, so no planet past the table is cheaper than its last entry.
  return last * std::pow(std::max(1.0, static_cast<double>(data_.FrontierCostGrowth)), planet - n);
}

// How many times dearer a planet is than the first, but at least 1. The built-in third planet
// gives 3.40066 / 1.92795 = 1.76; the second, at 1.59685, would give 0.83 and so counts as 1.
double TerraformEventConfig::FirstGeneratorK(std::int32_t planet) const {
  return std::max(1.0, PlanetCostMult(planet) / PlanetCostMult(1));
}

// Factor of at most 1 on the first station's price, fading to 1 as the level reaches the ease
// levels. With K = 4, a share of 0.5 and 10 ease levels, it is 4^-0.5 = 0.5 at level 0, 4^-0.25 =
// 0.71 at level 5 and 1 from level 10. At level 0 it cuts the planet's K to K^share, the same
// factor BasePayout adds to the first level's pay, so price and pay start in balance on dearer
// planets.
double TerraformEventConfig::FirstGeneratorPriceEase(std::int32_t level, std::int32_t planet) const {
  const double share = std::max(0.0, static_cast<double>(data_.FirstGeneratorPayShare));
  if (share >= 1) return 1;
  const double ease_levels = data_.FirstGeneratorEaseLevels < 2 ? 1 : data_.FirstGeneratorEaseLevels;
  const double t = std::max(0.0, 1 - level / ease_levels);
  return std::pow(FirstGeneratorK(planet), -(1 - share) * t);
}

// The growth per level that, compounded over all the levels up to the cap, equals the cap times
// its doublings. For a cap of 100 doubling every 25 levels: 100 * 2^4 = 1600, and 1600^(1/100) =
// 1.0766. Here c is a double, so c / DoublingEvery() keeps its fraction, unlike the whole division
// in BasePayout.
double TerraformEventConfig::CapGrowth(std::int32_t station, std::int32_t planet) const {
  const double c = StationCap(planet, station);
  return std::pow(c * std::exp2(c / DoublingEvery()), 1 / c);
}

// Raises the growth of pay to the price power: with 1.0766 and a power of 1.6, each level costs
// about 1.125 times the one before.
double TerraformEventConfig::LevelGrowth(std::int32_t station, std::int32_t planet) const {
  return std::pow(CapGrowth(station, planet), static_cast<double>(data_.PriceGrowthPower));
}

// `level` is the level already held, so 0 asks for the price of opening the station. On the
// built-in first planet, station 0 opens at 4 * 1.92795 = 7.71, floored to 7.
double TerraformEventConfig::LevelCost(std::int32_t station, std::int32_t level, std::int32_t planet) const {
  const double base = Tier(station).BaseCost;
  const double ease = station == 0 ? FirstGeneratorPriceEase(level, planet) : 1;
  const double g = std::max(1.0, LevelGrowth(station, planet));
  // Because of the floor, a difference in a product's last bit can move the price by a whole unit.
  // Regrouping these multiplications may therefore change prices.
  const double v = std::max(1.0, std::floor(ease * ((base * std::pow(g, std::max(0, level))) * PlanetCostMult(planet))));
  // Just the opening prices of stations 1 and up are rounded to clean figures; level prices and
  // the first station stay exact. Station 1 on the first planet comes to 60 * 1.92795, floored to
  // 115, and opens at 200.
  return station >= 1 && level <= 0 ? CleanPrice(v) : v;
}

double TerraformEventConfig::CleanPrice(double v) {
  // Written as a negated test so that NaN leaves here too, together with zero and negative values,
  // for which the logarithm below has no use.
  if (!(v > 0)) return v;
  if (!std::isfinite(v)) return kInf;
  // Below 1000 the price goes up to the next hundred. The small subtraction keeps a quotient that
  // lands a hair above a whole number from being pushed up one step further.
  if (v < 1000) return std::ceil(v / 100 - 1e-9) * 100;
  // From 1000 on, two leading digits are kept, rounding up: for 1388 the step p is 10^(3 - 1) =
  // 100, giving 1400, and for 12345 it is 1000, giving 13000.
  const double p = std::pow(10.0, std::floor(std::log10(v)) - 1);
  return p * std::ceil(v / p - 1e-9);
}

double TerraformEventConfig::BasePayout(std::int32_t station, std::int32_t level, std::int32_t planet) const {
  // A station that is not open pays nothing; this also keeps the exponent level - 1 below from
  // going negative.
  if (level < 1) return 0;
  const double bp = Tier(station).BasePayout;
  const double power = data_.PriceGrowthPower;
  // Pay rises in proportion to the level and doubles in steps, as level / DoublingEvery() is a
  // whole division. The last factor gives back the part of LevelGrowth that exceeds CapGrowth, so
  // pay keeps pace with prices on the way to the cap; at a price power of 1 it is 1. Change the
  // power's use here and in LevelGrowth together.
  const double r = (bp * level) * std::exp2(level / DoublingEvery()) *
                   std::pow(CapGrowth(station, planet), (power - 1) * (level - 1));
  if (station != 0) return r;
  const double s = std::clamp(static_cast<double>(data_.FirstGeneratorPayShare), 0.0, 1.0);
  // A flat addition for the first station, so it weighs less as levels rise. With a base payout of
  // 1.5, K = 4 and a share of 0.5, it adds 1.5 * (2 - 1) = 1.5, which doubles the base pay of
  // level 1.
  return r + bp * (std::pow(FirstGeneratorK(planet), s) - 1);
}

std::optional<TerraformEventConfig> ReadTerraformConfig(std::string_view json, std::string* error) {
  return ReadConfigText<TerraformEventConfig>(json, error);
}

// Returns a configuration, not an optional, so the caller has no failure branch to write.
// ReadTerraformConfig is passed along as the step that turns the file's text into a configuration.
TerraformEventConfig LoadTerraformConfig(const std::string& assets_dir) {
  return LoadConfigFile<TerraformEventConfig>(assets_dir + "/events/terraform/terraform.json", kOwner,
                                              "The terraform event configuration", ReadTerraformConfig);
}

}  // namespace orv::events
