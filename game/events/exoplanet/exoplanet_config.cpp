/*
 * Supplies the built-in planets, upgrades, rank bands and star colours, reads JSON over them and
 * bounds the values. The default lists are member initialisers of ExoplanetEventConfigData, so a
 * fresh object is already filled before any text is read. NormaliseExoplanetConfig is reached
 * through ExoplanetConfigTraits, and LoadExoplanetConfig hands ReadExoplanetConfig to the file
 * loader as its parser. The two radius methods derive orbit sizes from the configured first radius
 * and spacing.
 */
#include "game/events/exoplanet/exoplanet_config.h"

#include <algorithm>
#include <cmath>

#include "game/events/framework/config_file.h"
#include "game/events/framework/input_bounds.h"
#include "game/localization/localization.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {

// The server takes open orbits and built planets up to this many.
static_assert(idle_config::kMaxGenerators <= static_cast<std::size_t>(kExoplanetMaxPlanets));

namespace {

constexpr const char* kOwner = "ExoplanetEvent";

using bounds::Bound;
using bounds::Cap;
using idle_config::BoundColor;
using idle_config::kHuge;
using idle_config::kMaxColors;

}  // namespace

const char* ExoplanetUpgradeKindName(ExoplanetUpgradeKind kind) {
  switch (kind) {
    case ExoplanetUpgradeKind::NewOrbit: return "NewOrbit";
    case ExoplanetUpgradeKind::Output: return "Output";
    case ExoplanetUpgradeKind::Storage: return "Storage";
    case ExoplanetUpgradeKind::Speed: return "Speed";
  }
  // Reached when a cast integer matches no enumerator, such as 1; the caller gets an empty string,
  // not null.
  return "";
}

// Tested value by value because the enumeration skips 1; a range test of 0 to 4 would let that gap
// through.
bool IsExoplanetUpgradeKind(std::int32_t v) { return v == 0 || v == 2 || v == 3 || v == 4; }

std::vector<ExoplanetGeneratorDef> ExoplanetEventConfigData::DefaultPlanets() {
  using S = ExoplanetPlanetStyle;
  const auto planet = [](const char* name, S style, bool rings, double orbit, double cost, double growth,
                         double payout, double cycle, float radius, ExoplanetColor color, ExoplanetColor body) {
    // Filled by position, so the order has to follow the struct's members; the five doubles in a
    // row could trade places without a compile error. Icon stays empty.
    return ExoplanetGeneratorDef{name, {}, color, body, orbit, cost, growth, payout, cycle, style, radius, rings};
  };
  // A planet's place in the list is its orbit index, so moving a row changes which OrbitCost is
  // charged next. Ember's is 0 because one orbit is open from the start. Each body channel is 0.3
  // times the colour channel plus 0.052: Ember's red is 0.25 * 0.3 + 0.052 = 0.127.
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

// The descriptions are fixed text and have to be edited along with the numbers: 0.1 is shown as
// +10%, 0.3 as +30%, and 0.25 hours as +15 min.
std::vector<ExoplanetUpgradeDef> ExoplanetEventConfigData::DefaultUpgrades() {
  using K = ExoplanetUpgradeKind;
  // NewOrbit's price is the next planet's OrbitCost and its cap the planet count; its own base,
  // growth and cap are not used.
  return {{K::NewOrbit, "New Orbit", "Opens one more orbit", {}, 1, 1.2, 1, 0},
          {K::Speed, "Speed", "+10% orbit speed", {}, 3, 1.6, 0.1, 0},
          {K::Output, "Output", "+30% planet ECR", {}, 3, 1.6, 0.3, 0},
          {K::Storage, "Storage", "+15 min away storage", {}, 1, 1.1892, 0.25, 40}};
}

std::vector<ExoplanetRankBand> ExoplanetEventConfigData::DefaultRankBands() {
  return IdleDefaultRankBands<ExoplanetRankBand>();
}

std::vector<ExoplanetColor> ExoplanetEventConfigData::DefaultStarColors() {
  return {{0.72f, 0.8f, 1, 1}, {0.88f, 0.86f, 1, 1},  {1, 0.86f, 0.95f, 1},  {1, 0.62f, 0.85f, 1},
          {0.82f, 0.58f, 1, 1}, {0.62f, 0.66f, 1, 1}, {0.95f, 0.93f, 1, 1}};
}

void NormaliseExoplanetConfig(ExoplanetEventConfigData& d) {
  // The shared pass runs first, so the planet loop below works on the list as that pass leaves it.
  NormaliseIdleConfig(d, d.Planets, IsExoplanetUpgradeKind, &ExoplanetBundleDef::ExoplanetPoints);
  // The window itself is bounded by the schedule (1 to 168 hours); these are its authored hours.
  Bound(d.DurationHours, -100'000, 100'000);
  for (auto& g : d.Planets) {
    BoundColor(g.Body);
    Bound(g.OrbitCost, 0.0, kHuge, 0.0);
    // The enumeration's fixed underlying type can hold any 32-bit integer, so the number itself is
    // tested: 7 becomes Rocky. The 5 is Crystal, the last style, and has to rise when a style is
    // added.
    if (static_cast<std::int32_t>(g.Style) < 0 || static_cast<std::int32_t>(g.Style) > 5)
      g.Style = ExoplanetPlanetStyle::Rocky;
    Bound(g.Radius, 0.f, 100.f, 0.5f);
  }
  // The last argument of the float calls from here on repeats the member's initialiser in the
  // header, so a new default is changed in both places; the two radii bounded in one loop share
  // 0.5 instead.
  Bound(d.DustMultiplier, 0.f, 1e3f, 4.f);
  Bound(d.ArmInnerRadius, 0.f, 1e6f, 150.f);
  // The limits stop short of 0 and 90 degrees, where a tangent is zero or has no finite value.
  Bound(d.ArmPitchDegrees, 0.1f, 89.f, 8.f);
  Bound(d.SlotSpacing, 0.f, 1e5f, 38.f);
  Bound(d.FieldStars, 0, 100'000);
  Bound(d.FieldStarSpread, 0.f, 1e5f, 24.f);
  // Goes through pointers because a braced list of the floats themselves would hold copies,
  // leaving the members unbounded.
  for (float* f : {&d.BlackHoleRadius, &d.AccretionDiskRadius}) Bound(*f, 0.f, 1e3f, 0.5f);
  Bound(d.AccretionSpin, -1e3f, 1e3f, 0.35f);
  Bound(d.FarGalaxies, 0, 1000);
  for (ExoplanetColor* c : {&d.ArmColor, &d.ArmOuterColor, &d.CoreColor, &d.BlackHoleRingColor, &d.DiskHotColor,
                            &d.DiskWarmColor, &d.OrbitColor, &d.LockedOrbitColor, &d.MyStarColor, &d.MyLabelColor,
                            &d.OtherLabelColor})
    BoundColor(*c);
  Cap(d.StarColors, kMaxColors);
  for (auto& c : d.StarColors) BoundColor(c);
  Bound(d.StarRadius, 0.f, 1e3f, 1.35f);
  Bound(d.FirstOrbitRadius, 0.f, 1e3f, 3.1f);
  Bound(d.OrbitSpacing, 0.f, 1e3f, 1.25f);
  Bound(d.ViewBottomScreenY, 0.f, 1.f, 0.39f);
  Bound(d.ViewTopScreenY, 0.f, 1.f, 0.88f);
  // This height and CloseZoomIn start at 0.01, so neither can be zero, unlike the view edges and
  // EntryZoomOut.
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

float ExoplanetEventConfig::OrbitRadius(float index) const {
  // A fractional index gives a radius between two orbits: with the defaults, 2.5 gives 3.1 + 1.25
  // * 2.5 = 6.225. The finite test is needed because std::max alone would pass positive infinity
  // on.
  return data().FirstOrbitRadius + data().OrbitSpacing * std::max(0.f, std::isfinite(index) ? index : 0.f);
}

float ExoplanetEventConfig::SystemRadius() const {
  // The ten default planets end at index 9, so 3.1 + 1.25 * 9 = 14.35; an empty list gives the
  // first orbit's radius.
  return OrbitRadius(static_cast<float>(std::max(0, GeneratorCount() - 1)));
}

std::optional<ExoplanetEventConfig> ReadExoplanetConfig(std::string_view json, std::string* error) {
  return ReadConfigText<ExoplanetEventConfig>(json, error);
}

ExoplanetEventConfig LoadExoplanetConfig(const std::string& assets_dir) {
  // The path is plain concatenation, so an empty assets_dir yields one that starts at the root.
  return LoadConfigFile<ExoplanetEventConfig>(assets_dir + "/events/exoplanet/exoplanet.json", kOwner,
                                              "The exoplanet event configuration", ReadExoplanetConfig);
}

}  // namespace orv::events
