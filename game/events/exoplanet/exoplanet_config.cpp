#include "game/events/exoplanet/exoplanet_config.h"

#include <algorithm>
#include <cmath>

#include "game/events/framework/config_file.h"
#include "game/events/framework/input_bounds.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "ExoplanetEvent";

// Longer than any authored list; a longer one is outside input gone wrong.
constexpr std::size_t kMaxPlanets = 32;
constexpr std::size_t kMaxUpgrades = 16;
constexpr std::size_t kMaxBands = 32;
constexpr std::size_t kMaxRewards = 16;
constexpr std::size_t kMaxIcons = 64;
constexpr std::size_t kMaxColors = 64;
constexpr double kHuge = 1e300;

using bounds::Bound;
using bounds::Cap;

void Bound(ExoplanetColor& c) {
  for (float& x : c) Bound(x, 0.f, 1.f, 1.f);
}

ExoplanetRankBand Band(const char* id, std::int32_t rank, float to, std::int32_t gems, const char* chest,
                       std::int32_t chests, std::int32_t satellite) {
  return {id, rank, to, {{"Gem", gems}, {chest, chests}, {"SatelliteCurrency", satellite}}};
}

}  // namespace

const char* ExoplanetUpgradeKindName(ExoplanetUpgradeKind kind) {
  switch (kind) {
    case ExoplanetUpgradeKind::NewOrbit: return "NewOrbit";
    case ExoplanetUpgradeKind::Output: return "Output";
    case ExoplanetUpgradeKind::Storage: return "Storage";
    case ExoplanetUpgradeKind::Speed: return "Speed";
  }
  return "";
}

bool IsExoplanetUpgradeKind(std::int32_t v) { return v == 0 || v == 2 || v == 3 || v == 4; }

std::vector<ExoplanetGeneratorDef> ExoplanetEventConfigData::DefaultPlanets() {
  using S = ExoplanetPlanetStyle;
  const auto planet = [](const char* name, S style, bool rings, double orbit, double cost, double growth,
                         double payout, double cycle, float radius, ExoplanetColor color, ExoplanetColor body) {
    return ExoplanetGeneratorDef{name, {}, color, body, orbit, cost, growth, payout, cycle, style, radius, rings};
  };
  return {planet("Ember", S::Molten, false, 0, 4, 1.07, 1.5, 1, 0.36f, {0.25f, 0.92f, 0.82f, 1}, {0.127f, 0.328f, 0.298f, 1}),
          planet("Ferros", S::Rocky, false, 2, 60, 1.15, 40, 2, 0.40f, {1, 0.42f, 0.38f, 1}, {0.352f, 0.178f, 0.166f, 1}),
          planet("Aquara", S::Ocean, false, 2, 720, 1.14, 360, 4, 0.48f, {0.38f, 0.72f, 1, 1}, {0.166f, 0.268f, 0.352f, 1}),
          planet("Verdis", S::Ocean, false, 45, 8'640, 1.13, 2'880, 8, 0.50f, {0.42f, 0.95f, 0.5f, 1},
                 {0.178f, 0.337f, 0.202f, 1}),
          planet("Dunara", S::Rocky, false, 4'800, 103'680, 1.12, 34'560, 16, 0.52f, {1, 0.8f, 0.48f, 1},
                 {0.352f, 0.292f, 0.196f, 1}),
          planet("Glacia", S::Icy, false, 13'200, 1'240'000, 1.11, 207'360, 32, 0.55f, {0.78f, 0.93f, 1, 1},
                 {0.286f, 0.331f, 0.352f, 1}),
          planet("Zephyr", S::Banded, false, 16'940, 14'900'000, 1.10, 1'243'733, 64, 0.82f, {1, 0.58f, 0.78f, 1},
                 {0.352f, 0.226f, 0.286f, 1}),
          planet("Aurelia", S::Banded, true, 18'634, 1.79e8, 1.09, 7'466'667, 128, 0.74f, {1, 0.88f, 0.45f, 1},
                 {0.352f, 0.316f, 0.187f, 1}),
          planet("Crystara", S::Crystal, false, 23'424, 2.15e9, 1.075, 44'693'333, 256, 0.60f, {0.86f, 0.55f, 1, 1},
                 {0.31f, 0.217f, 0.352f, 1}),
          planet("Nyx", S::Banded, true, 25'768, 2.58e10, 1.07, 413'866'667, 512, 0.90f, {0.55f, 0.5f, 1, 1},
                 {0.217f, 0.202f, 0.352f, 1})};
}

std::vector<ExoplanetUpgradeDef> ExoplanetEventConfigData::DefaultUpgrades() {
  using K = ExoplanetUpgradeKind;
  // NewOrbit's price is the next planet's OrbitCost and its cap the planet count; its own base,
  // growth and cap are not used.
  return {{K::NewOrbit, "New Orbit", "Opens the next orbit for a new planet", {}, 1, 1.2, 1, 0},
          {K::Speed, "Speed", "+10% orbit speed for all planets", {}, 3, 1.6, 0.1, 0},
          {K::Output, "Output", "+30% of all planets' base ECR", {}, 3, 1.6, 0.3, 0},
          {K::Storage, "Storage", "+15 minutes of ECR stored while away", {}, 1, 1.1892, 0.25, 40}};
}

std::vector<ExoplanetRankBand> ExoplanetEventConfigData::DefaultRankBands() {
  return {Band("first", 1, 0, 800, "ChestTournament", 4, 940),  Band("second", 2, 0, 650, "ChestTournament", 3, 765),
          Band("third", 3, 0, 500, "ChestTournament", 3, 590),  Band("top10", 0, 10, 350, "ChestTournament", 2, 410),
          Band("top20", 0, 20, 250, "ChestTournament", 1, 295), Band("top50", 0, 50, 200, "ChestLarge", 1, 235),
          Band("bottom50", 0, 100, 100, "ChestSmall", 1, 120)};
}

std::vector<ExoplanetColor> ExoplanetEventConfigData::DefaultStarColors() {
  return {{0.72f, 0.8f, 1, 1}, {0.88f, 0.86f, 1, 1},  {1, 0.86f, 0.95f, 1},  {1, 0.62f, 0.85f, 1},
          {0.82f, 0.58f, 1, 1}, {0.62f, 0.66f, 1, 1}, {0.95f, 0.93f, 1, 1}};
}

void NormaliseExoplanetConfig(ExoplanetEventConfigData& d) {
  Bound(d.PlanetsToUnlock, 0, 1'000'000);
  Bound(d.StartHourUtc, 0, 23);
  // The window itself is bounded by the schedule (1 to 168 hours); these are its authored hours.
  Bound(d.DurationHours, -100'000, 100'000);
  Bound(d.JoinCutoffMinutes, 0, 24 * 60 * 365);
  Bound(d.BucketSize, 1, 100'000);
  Cap(d.Planets, kMaxPlanets);
  for (auto& g : d.Planets) {
    Bound(g.Color);
    Bound(g.Body);
    Bound(g.OrbitCost, 0.0, kHuge, 0.0);
    Bound(g.BaseCost, 0.0, kHuge, 4.0);
    Bound(g.CostGrowth, 0.0, 1000.0, 1.07);
    Bound(g.BasePayout, 0.0, kHuge, 1.0);
    Bound(g.CycleSeconds, 1e-3, 1e9, 1.0);
    if (static_cast<std::int32_t>(g.Style) < 0 || static_cast<std::int32_t>(g.Style) > 5)
      g.Style = ExoplanetPlanetStyle::Rocky;
    Bound(g.Radius, 0.f, 100.f, 0.5f);
  }
  Bound(d.PayoutDoublingEvery, 0, 1'000'000);
  Bound(d.FastCycleSeconds, 0.f, 1e6f, 0.5f);
  Bound(d.GainScaler, 1.0, kHuge, 100.0);
  Bound(d.GainExponent, 1e-6, 10.0, 0.46);
  // A kind no upgrade has would be sold under no name; it is dropped.
  std::erase_if(d.Upgrades,
                [](const ExoplanetUpgradeDef& u) { return !IsExoplanetUpgradeKind(static_cast<std::int32_t>(u.Kind)); });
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
  for (ExoplanetBundleDef* b : {&d.BundleA, &d.BundleB}) {
    Bound(b->PrestigeMultiplier, 1.0, 1e6, 2.0);
    Bound(b->ExoplanetPoints, 0, 1'000'000'000);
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
  Bound(d.DustMultiplier, 0.f, 1e3f, 4.f);
  Bound(d.ArmInnerRadius, 0.f, 1e6f, 150.f);
  Bound(d.ArmPitchDegrees, 0.1f, 89.f, 8.f);
  Bound(d.SlotSpacing, 0.f, 1e5f, 38.f);
  Bound(d.FieldStars, 0, 100'000);
  Bound(d.FieldStarSpread, 0.f, 1e5f, 24.f);
  for (float* f : {&d.BlackHoleRadius, &d.AccretionDiskRadius}) Bound(*f, 0.f, 1e3f, 0.5f);
  Bound(d.AccretionSpin, -1e3f, 1e3f, 0.35f);
  Bound(d.FarGalaxies, 0, 1000);
  for (ExoplanetColor* c : {&d.ArmColor, &d.ArmOuterColor, &d.CoreColor, &d.BlackHoleRingColor, &d.DiskHotColor,
                            &d.DiskWarmColor, &d.OrbitColor, &d.LockedOrbitColor, &d.MyStarColor, &d.MyLabelColor,
                            &d.OtherLabelColor})
    Bound(*c);
  Cap(d.StarColors, kMaxColors);
  for (auto& c : d.StarColors) Bound(c);
  Bound(d.StarRadius, 0.f, 1e3f, 1.35f);
  Bound(d.FirstOrbitRadius, 0.f, 1e3f, 3.1f);
  Bound(d.OrbitSpacing, 0.f, 1e3f, 1.25f);
  Bound(d.ViewBottomScreenY, 0.f, 1.f, 0.39f);
  Bound(d.ViewTopScreenY, 0.f, 1.f, 0.88f);
  Bound(d.SystemScreenHeight, 0.01f, 1.f, 0.36f);
  Bound(d.CloseZoomIn, 0.01f, 1e3f, 2.2f);
  Bound(d.EntryZoomOut, 0.f, 1e3f, 1.6f);
  Bound(d.EntryZoomSeconds, 0.f, 60.f, 1.4f);
  Bound(d.FirstEntrySeconds, 0.f, 60.f, 3.2f);
  Bound(d.PayoutTextPx, 1.f, 500.f, 16.f);
  Bound(d.PayoutTextSeconds, 0.f, 60.f, 0.9f);
  Bound(d.PayoutRisePx, 0.f, 1e4f, 14.f);
  Bound(d.NameTextPx, 1.f, 500.f, 14.f);
}

ExoplanetEventConfig::ExoplanetEventConfig(ExoplanetEventConfigData data) : data_(std::move(data)) { Rebuild(); }

void ExoplanetEventConfig::Rebuild() {
  NormaliseExoplanetConfig(data_);
  std::vector<GeneratorParams> params;
  params.reserve(data_.Planets.size());
  for (const auto& g : data_.Planets) params.push_back({g.BaseCost, g.CostGrowth, g.BasePayout, g.CycleSeconds});
  ladder_ = GeneratorLadder(std::move(params), {data_.PayoutDoublingEvery, data_.FastCycleSeconds});
}

const ExoplanetGeneratorDef* ExoplanetEventConfig::Generator(std::int32_t index) const {
  return index >= 0 && index < GeneratorCount() ? &data_.Planets[index] : nullptr;
}

const ExoplanetUpgradeDef* ExoplanetEventConfig::Upgrade(ExoplanetUpgradeKind kind) const {
  for (const auto& u : data_.Upgrades)
    if (u.Kind == kind) return &u;
  return nullptr;
}

const ExoplanetUpgradeDef* ExoplanetEventConfig::Upgrade(std::int32_t kind_value) const {
  return IsExoplanetUpgradeKind(kind_value) ? Upgrade(static_cast<ExoplanetUpgradeKind>(kind_value)) : nullptr;
}

std::string ExoplanetEventConfig::RewardIconFor(std::string_view type) const {
  return IconOfType(data_.RewardIcons, type);
}

float ExoplanetEventConfig::OrbitRadius(float index) const {
  return data_.FirstOrbitRadius + data_.OrbitSpacing * std::max(0.f, std::isfinite(index) ? index : 0.f);
}

float ExoplanetEventConfig::SystemRadius() const {
  return OrbitRadius(static_cast<float>(std::max(0, GeneratorCount() - 1)));
}

std::string ExoplanetEventConfig::PlanetName(std::int32_t index) const {
  const ExoplanetGeneratorDef* g = Generator(index);
  return Loc::GetOr("Content.Exoplanet.Generator." + std::to_string(index), g ? g->Name : "Planet");
}

std::string ExoplanetEventConfig::UpgradeName(ExoplanetUpgradeKind kind) const {
  const ExoplanetUpgradeDef* u = Upgrade(kind);
  return Loc::GetOr(std::string("Content.Exoplanet.Upgrade.") + ExoplanetUpgradeKindName(kind) + ".Name",
                    u ? u->Name : ExoplanetUpgradeKindName(kind));
}

std::string ExoplanetEventConfig::UpgradeDescription(ExoplanetUpgradeKind kind) const {
  const ExoplanetUpgradeDef* u = Upgrade(kind);
  return Loc::GetOr(std::string("Content.Exoplanet.Upgrade.") + ExoplanetUpgradeKindName(kind) + ".Desc",
                    u ? u->Description : "");
}

std::string ExoplanetEventConfig::BundleName(bool second) const {
  return Loc::GetOr(second ? "Content.Exoplanet.Bundle.B.Name" : "Content.Exoplanet.Bundle.A.Name",
                    second ? data_.BundleB.Name : data_.BundleA.Name);
}

std::vector<RankBand> ExoplanetEventConfig::PreviewBands() const { return ToRankBands(data_.RankRewardsPreview); }

bool ExoplanetEventConfig::ApplyOverrides(std::string_view json, std::string* error) {
  auto next = ReadConfigOver(json, data_, error);
  if (!next) return false;
  data_ = std::move(*next);
  Rebuild();
  return true;
}

std::optional<ExoplanetEventConfig> ReadExoplanetConfig(std::string_view json, std::string* error) {
  return ReadConfigText<ExoplanetEventConfig>(json, error);
}

ExoplanetEventConfig LoadExoplanetConfig(const std::string& assets_dir) {
  return LoadConfigFile<ExoplanetEventConfig>(assets_dir + "/events/exoplanet/exoplanet.json", kOwner,
                                              "The exoplanet event configuration", ReadExoplanetConfig);
}

}  // namespace orv::events
