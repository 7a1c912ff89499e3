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
constexpr std::size_t kMaxGenerators = 32;
constexpr std::size_t kMaxUpgrades = 16;
constexpr std::size_t kMaxStars = 256;
constexpr std::size_t kMaxHeights = 256;
constexpr std::size_t kMaxBands = 32;
constexpr std::size_t kMaxRewards = 16;
constexpr std::size_t kMaxIcons = 64;
constexpr std::size_t kMaxColors = 64;

using bounds::Bound;
using bounds::Cap;

void Bound(DysonColor& c) {
  for (float& x : c) Bound(x, 0.f, 1.f, 1.f);
}
constexpr double kHuge = 1e300;

DysonRankBand Band(const char* id, std::int32_t rank, float to, std::int32_t gems, const char* chest,
                   std::int32_t chests, std::int32_t satellite) {
  return {id, rank, to, {{"Gem", gems}, {chest, chests}, {"SatelliteCurrency", satellite}}};
}

}  // namespace

const char* DysonUpgradeKindName(DysonUpgradeKind kind) {
  switch (kind) {
    case DysonUpgradeKind::Expand: return "Expand";
    case DysonUpgradeKind::Output: return "Output";
    case DysonUpgradeKind::Storage: return "Storage";
    case DysonUpgradeKind::Speed: return "Speed";
  }
  return "";
}

bool IsDysonUpgradeKind(std::int32_t v) { return v == 0 || v == 2 || v == 3 || v == 4; }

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
  return {{K::Expand, "Expand", "+1 cell on your sphere", {}, 1, 1.14, 1, 0},
          {K::Speed, "Speed", "+10% bar speed for all generators", {}, 3, 1.6, 0.1, 0},
          {K::Output, "Output", "+30% of all generators' base DCR", {}, 3, 1.6, 0.3, 0},
          {K::Storage, "Storage", "+15 minutes of DCR stored while away", {}, 1, 1.1892, 0.25, 40}};
}

std::vector<DysonRankBand> DysonEventConfigData::DefaultRankBands() {
  return {Band("first", 1, 0, 800, "ChestTournament", 4, 940),  Band("second", 2, 0, 650, "ChestTournament", 3, 765),
          Band("third", 3, 0, 500, "ChestTournament", 3, 590),  Band("top10", 0, 10, 350, "ChestTournament", 2, 410),
          Band("top20", 0, 20, 250, "ChestTournament", 1, 295), Band("top50", 0, 50, 200, "ChestLarge", 1, 235),
          Band("bottom50", 0, 100, 100, "ChestSmall", 1, 120)};
}

std::vector<DysonColor> DysonEventConfigData::DefaultOtherCellColors() {
  return {{1, 0.38f, 0.38f, 1},    {1, 0.52f, 0.32f, 1}, {0.95f, 0.36f, 0.56f, 1},
          {1, 0.62f, 0.42f, 1},    {0.88f, 0.30f, 0.42f, 1}, {1, 0.46f, 0.50f, 1}};
}

void NormaliseDysonConfig(DysonEventConfigData& d) {
  Bound(d.PlanetsToUnlock, 0, 1'000'000);
  Bound(d.StartHourUtc, 0, 23);
  Bound(d.DurationHours, 1, 24 * 365);
  Bound(d.JoinCutoffMinutes, 0, 24 * 60 * 365);
  Bound(d.BucketSize, 1, 100'000);
  Bound(d.HomeColumns, 1, 10'000);
  Bound(d.GapColumns, 0, 10'000);
  Bound(d.HomePerPlanet, 0.f, 1000.f, 0.f);
  Bound(d.GapPerPlanet, 0.f, 1000.f, 1.f);
  Bound(d.FirstPlanetEnergy, 1.0, kHuge, 8'500'000.0);
  Bound(d.PlanetEnergyExponent, 0.0, 100.0, 2.0);
  Cap(d.PlanetHeights, kMaxHeights);
  for (auto& h : d.PlanetHeights) Bound(h, 1, 10'000);
  if (d.PlanetHeights.empty()) d.PlanetHeights.push_back(4);
  Bound(d.HeightStepAfter, 0, 10'000);
  Cap(d.Stars, kMaxStars);
  for (auto& s : d.Stars) {
    Bound(s.Body);
    Bound(s.Glow);
  }
  Bound(d.StartCells, 0, 10'000);
  Cap(d.Generators, kMaxGenerators);
  for (auto& g : d.Generators) {
    Bound(g.Color);
    Bound(g.UnlockCells, 0, 1'000'000);
    Bound(g.DpPerCell, 0.0, kHuge, 1.0);
    Bound(g.BaseCost, 0.0, kHuge, 4.0);
    Bound(g.CostGrowth, 0.0, 1000.0, 1.07);
    Bound(g.BasePayout, 0.0, kHuge, 1.0);
    Bound(g.CycleSeconds, 1e-3, 1e9, 1.0);
  }
  Bound(d.PayoutDoublingEvery, 0, 1'000'000);
  Bound(d.FastCycleSeconds, 0.f, 1e6f, 0.5f);
  Bound(d.GainScaler, 1.0, kHuge, 100.0);
  Bound(d.GainExponent, 1e-6, 10.0, 0.46);
  // A kind no upgrade has would be sold under no name; it is dropped.
  std::erase_if(d.Upgrades, [](const DysonUpgradeDef& u) { return !IsDysonUpgradeKind(static_cast<std::int32_t>(u.Kind)); });
  Cap(d.Upgrades, kMaxUpgrades);
  for (auto& u : d.Upgrades) {
    Bound(u.BaseCost, 0.0, kHuge, 1.0);
    Bound(u.CostGrowth, 0.0, 1000.0, 1.2);
    Bound(u.Step, -1e6, 1e6, 1.0);
    Bound(u.MaxLevel, 0, 1'000'000);
  }
  Bound(d.StorageBaseHours, 0.f, 24.f * 365, 2.f);
  Bound(d.StoragePopupMinSeconds, 0, 1'000'000'000);
  Bound(d.BoostX2Multiplier, 1.f, 1e6f, 2.f);
  Bound(d.BoostX5Multiplier, 1.f, 1e6f, 5.f);
  Bound(d.BoostX2Seconds, 0, 1'000'000'000);
  Bound(d.BoostX5Seconds, 0, 1'000'000'000);
  Bound(d.BoostX2GemCost, 0, 1'000'000'000);
  Bound(d.BoostX5GemCost, 0, 1'000'000'000);
  for (DysonBundleDef* b : {&d.BundleA, &d.BundleB}) {
    Bound(b->PrestigeMultiplier, 1.0, 1e6, 2.0);
    Bound(b->DysonPoints, 0, 1'000'000'000);
    Bound(b->Gems, 0, 1'000'000'000);
    Bound(b->FreeBoostX2, 0, 10'000);
    Bound(b->FreeBoostX5, 0, 10'000);
  }
  for (float* h : {&d.TimeWarpSmallHours, &d.TimeWarpMediumHours, &d.TimeWarpLargeHours})
    Bound(*h, 0.f, 24.f * 365, 0.f);
  Cap(d.RankRewardsPreview, kMaxBands);
  for (auto& b : d.RankRewardsPreview) {
    Bound(b.Rank, 0, 1'000'000);
    Bound(b.ToPercent, 0.f, 100.f, 100.f);
    Cap(b.Rewards, kMaxRewards);
    for (auto& r : b.Rewards) Bound(r.Amount, 0, 1'000'000'000);
  }
  Cap(d.RewardIcons, kMaxIcons);
  Cap(d.OtherCellColors, kMaxColors);
  for (DysonColor* c : {&d.MyCellColor, &d.MyGlowColor, &d.OtherGlowColor, &d.EmptySlotColor, &d.SurfaceGlowColor,
                        &d.GuideLineColor})
    Bound(*c);
  for (auto& c : d.OtherCellColors) Bound(c);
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

DysonEventConfig::DysonEventConfig(DysonEventConfigData data) : data_(std::move(data)) { Rebuild(); }

void DysonEventConfig::Rebuild() {
  NormaliseDysonConfig(data_);
  std::vector<GeneratorParams> params;
  params.reserve(data_.Generators.size());
  for (const auto& g : data_.Generators) params.push_back({g.BaseCost, g.CostGrowth, g.BasePayout, g.CycleSeconds});
  ladder_ = GeneratorLadder(std::move(params), {data_.PayoutDoublingEvery, data_.FastCycleSeconds});
}

const DysonGeneratorDef* DysonEventConfig::Generator(std::int32_t index) const {
  return index >= 0 && index < GeneratorCount() ? &data_.Generators[index] : nullptr;
}

const DysonUpgradeDef* DysonEventConfig::Upgrade(DysonUpgradeKind kind) const {
  for (const auto& u : data_.Upgrades)
    if (u.Kind == kind) return &u;
  return nullptr;
}

const DysonUpgradeDef* DysonEventConfig::Upgrade(std::int32_t kind_value) const {
  return IsDysonUpgradeKind(kind_value) ? Upgrade(static_cast<DysonUpgradeKind>(kind_value)) : nullptr;
}

const DysonStarDef* DysonEventConfig::Star(std::int32_t number) const {
  if (data_.Stars.empty()) return nullptr;
  const auto last = static_cast<std::int32_t>(data_.Stars.size());
  return &data_.Stars[std::clamp(number, 1, last) - 1];
}

std::string DysonEventConfig::RewardIconFor(std::string_view type) const {
  return IconOfType(data_.RewardIcons, type);
}

std::string DysonEventConfig::GeneratorName(std::int32_t index) const {
  const DysonGeneratorDef* g = Generator(index);
  return Loc::GetOr("Content.Dyson.Generator." + std::to_string(index), g ? g->Name : "Generator");
}

std::string DysonEventConfig::UpgradeName(DysonUpgradeKind kind) const {
  const DysonUpgradeDef* u = Upgrade(kind);
  return Loc::GetOr(std::string("Content.Dyson.Upgrade.") + DysonUpgradeKindName(kind) + ".Name",
                    u ? u->Name : DysonUpgradeKindName(kind));
}

std::string DysonEventConfig::UpgradeDescription(DysonUpgradeKind kind) const {
  const DysonUpgradeDef* u = Upgrade(kind);
  return Loc::GetOr(std::string("Content.Dyson.Upgrade.") + DysonUpgradeKindName(kind) + ".Desc",
                    u ? u->Description : "");
}

std::string DysonEventConfig::StarName(std::int32_t number) const {
  const DysonStarDef* s = Star(number);
  if (!s) return "Star";
  const auto at = static_cast<std::int32_t>(s - data_.Stars.data()) + 1;
  return Loc::GetOr("Content.Dyson.Star." + std::to_string(at), s->Name);
}

std::string DysonEventConfig::BundleName(bool second) const {
  return Loc::GetOr(second ? "Content.Dyson.Bundle.B.Name" : "Content.Dyson.Bundle.A.Name",
                    second ? data_.BundleB.Name : data_.BundleA.Name);
}

std::vector<RankBand> DysonEventConfig::PreviewBands() const { return ToRankBands(data_.RankRewardsPreview); }

bool DysonEventConfig::ApplyOverrides(std::string_view json, std::string* why) {
  auto next = ReadConfigOver(json, data_, why);
  if (!next) return false;
  data_ = std::move(*next);
  Rebuild();
  return true;
}

std::optional<DysonEventConfig> ReadDysonConfig(std::string_view json, std::string* why) {
  return ReadConfigText<DysonEventConfig>(json, why);
}

DysonEventConfig LoadDysonConfig(const std::string& assets_dir) {
  return LoadConfigFile<DysonEventConfig>(assets_dir + "/events/dyson/dyson.json", kOwner,
                                          "The Dyson event configuration", ReadDysonConfig);
}

}  // namespace orv::events
