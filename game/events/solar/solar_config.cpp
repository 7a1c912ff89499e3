/*
 * Supplies the solar event's built-in stops, weapon skins, ship upgrades and rank bands, bounds
 * every configuration built from them or from JSON, and answers lookups on the result. Both ways
 * into a SolarEventConfig, construction and ApplyOverrides, pass through NormaliseSolarConfig
 * before the data is stored, so the lookups work on bounded values. Stops are numbered from 1, and
 * numbers past the list are supernova stages whose health and name are computed from the stage.
 * The text lookups compare an entry with the built-in tables to choose between a translation and
 * the configured wording. Pointers handed out refer into the stored data.
 */
#include "game/events/solar/solar_config.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "game/events/framework/config_file.h"
#include "game/events/framework/input_bounds.h"
#include "game/seams/record_kinds.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "SolarEvent";

// Longer than any authored list; a longer one is outside input gone wrong.
constexpr std::size_t kMaxStops = 64;
constexpr std::size_t kMaxRegions = 16;
constexpr std::size_t kMaxSatellites = 8;
constexpr std::size_t kMaxRewards = 16;
constexpr std::size_t kMaxUpgrades = 16;
constexpr std::size_t kMaxCosts = 64;
constexpr std::size_t kMaxWeapons = 32;
constexpr std::size_t kMaxBands = 32;
constexpr std::size_t kMaxIcons = 64;
// A finite ceiling far below the largest double (about 1.8e308). A price computed from it can
// still overflow, which CostOfLevel catches.
constexpr double kHuge = 1e300;
constexpr std::int32_t kMaxAmount = 100'000'000;

using bounds::Bound;
using bounds::Cap;

// Shared by the stops and the rank bands, so both kinds of reward list obey the same length and
// amount limits.
void NormaliseRewards(std::vector<SolarReward>& rewards) {
  Cap(rewards, kMaxRewards);
  for (auto& r : rewards) Bound(r.Amount, 0, kMaxAmount);
}

// Used for the named stops and the supernova alike. The last argument of the floating-point bounds
// repeats the member's default in SolarStopDef, so a default changed there has to be changed here
// too.
void NormaliseStop(SolarStopDef& s) {
  // An enum with a fixed underlying type can hold a number that matches none of its names, so the
  // test is made on the integer. A pattern numbered above BandsWithSpot would become Plain until
  // this range is extended.
  const auto pattern = static_cast<std::int32_t>(s.Pattern);
  if (pattern < 0 || pattern > static_cast<std::int32_t>(SolarPlanetPattern::BandsWithSpot))
    s.Pattern = SolarPlanetPattern::Plain;
  Bound(s.RadiusCells, 1, 512);
  Bound(s.TotalHp, 0.0, kHuge, 10000.0);
  Bound(s.CoreToEdgeHpRatio, 0.f, 1000.f, 3.3f);
  Bound(s.GoldPercent, 0.f, 100.f, 0.5f);
  Bound(s.ExplosivePercent, 0.f, 100.f, 0.5f);
  Bound(s.Shading, 0.f, 1.f, 0.08f);
  Bound(s.BandCount, 0.f, 256.f, 7.f);
  Bound(s.RingInner, 0.f, 16.f, 1.35f);
  Bound(s.RingOuter, 0.f, 16.f, 2.15f);
  Bound(s.RingTilt, 0.f, 1.f, 0.36f);
  Bound(s.RingGapAt, 0.f, 1.f, 0.62f);
  Bound(s.RingGapWidth, 0.f, 1.f, 0.07f);
  Cap(s.Regions, kMaxRegions);
  for (auto& r : s.Regions) {
    // The lower bound is -1 and not 0 because a negative percentage means that the region uses the
    // stop's own.
    Bound(r.GoldPercent, -1.f, 100.f, -1.f);
    Bound(r.ExplosivePercent, -1.f, 100.f, -1.f);
  }
  Cap(s.Satellites, kMaxSatellites);
  // Counted after the cap, so that a satellite cannot keep an index to a region that was just cut
  // off.
  const auto regions = static_cast<std::int32_t>(s.Regions.size());
  for (auto& m : s.Satellites) {
    Bound(m.DistanceCells, 0.f, 1024.f, 50.f);
    Bound(m.AngleDeg, -3600.f, 3600.f, 35.f);
    Bound(m.RadiusCells, 1, 128);
    // With five regions the index ends in 0..4. With none, the max keeps the range from becoming
    // 0..-1 and the index is 0, so a reader still has to check that the list has an entry.
    Bound(m.Region, 0, std::max(0, regions - 1));
  }
  NormaliseRewards(s.Rewards);
}

// Covers the members that the built-in stops vary. Icon, rings and satellites keep the defaults of
// SolarStopDef, and DefaultStops sets the exceptions afterwards.
SolarStopDef Stop(const char* name, double hp, SolarPlanetPattern pattern, std::int32_t radius, float core, float gold,
                  float explosive, float shading, float bands, std::int32_t gems, std::vector<SolarRegion> regions) {
  SolarStopDef s;
  s.Name = name;
  s.TotalHp = hp;
  s.Pattern = pattern;
  s.RadiusCells = radius;
  s.CoreToEdgeHpRatio = core;
  s.GoldPercent = gold;
  s.ExplosivePercent = explosive;
  s.Shading = shading;
  s.BandCount = bands;
  s.Regions = std::move(regions);
  // Zero gems leave the reward list empty instead of adding a reward of 0; the supernova relies on
  // this.
  if (gems > 0) s.Rewards = {{"SolarGem", gems}};
  return s;
}

// Leaving out the percentages gives -1, the mark for using the stop's own. Saturn's rings pass 3
// for gold, and the Great Red Spot passes -1 and 6 to change only the explosive share.
SolarRegion R(const char* name, const char* body, const char* flash, float gold = -1, float explosive = -1) {
  return {name, body, flash, gold, explosive};
}

// A band is set either by an exact rank or by an upper percentage, with the other left at 0: the
// first three built-in bands use ranks 1 to 3, the rest use percentages. Each pays its gems plus
// one chest.
SolarRankBand Band(const char* id, std::int32_t rank, float to, std::int32_t gems, const char* chest) {
  return {id, rank, to, {{"Gem", gems}, {chest, 1}}};
}

}  // namespace

double SolarShipUpgradeDef::ValueAt(std::int32_t level) const {
  // An upgrade not yet bought has to change nothing: 1 for a factor, 0 for the added weapon slots.
  if (level < 1) return IsMultiplier() ? 1.0 : 0.0;
  if (Curve == SolarUpgradeCurve::Linear) return First + Step * (level - 1);
  return First * std::pow(Step, level - 1);
}

// Takes the level's listed price if there is one above 0, otherwise BaseCost * CostGrowth^(level -
// 1). Levels below 1 are priced as level 1.
std::int64_t SolarShipUpgradeDef::CostOfLevel(std::int32_t level) const {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int32_t i = level < 2 ? 0 : level - 1;
  // The size test comes first, so the index is in range when the entry is read. An entry of 0 or
  // less falls through to the formula, which lets a list override single levels.
  if (Costs.size() >= static_cast<std::size_t>(std::max(level, 1)) && Costs[i] > 0) return Costs[i];
  const double a = std::max(1.0, BaseCost) * std::pow(std::max(1.0, CostGrowth), i);
  // Casting a double of 2^63 or more to a 64-bit integer is undefined, so such prices, and
  // infinite ones, become the maximum before the cast.
  if (!std::isfinite(a) || a >= 9.2233720368547758e18) return kMax;
  // In the default rounding mode nearbyint takes halves to the even neighbour: 90 * 1.5^2 = 202.5
  // costs 202. The floor of 1 keeps a level from being free.
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::nearbyint(a)));
}

// The order is the order of the trip: index 0 is stop 1, and the last entry's health is the base
// of the supernova stages. Rewards grow from 10 to 100 gems along the way.
std::vector<SolarStopDef> SolarEventConfigData::DefaultStops() {
  using P = SolarPlanetPattern;
  std::vector<SolarStopDef> s = {
      Stop("Pluto", 12000, P::Craters, 20, 8, 0.6f, 0.3f, 0.07f, 7, 10,
           {R("Plains", "#2C1E11", "#FFB266"), R("Crater Rim", "#1F120A", "#FF8B3D"), R("Heart", "#47361F", "#FFDD99")}),
      Stop("Neptune", 220000, P::Bands, 28, 5, 0.6f, 0.5f, 0.08f, 6, 15,
           {R("Deep Blue", "#08123A", "#4D79FF"), R("Azure", "#0B234C", "#66ADFF"), R("Storm", "#060823", "#3D3DFF"),
            R("Haze", "#153656", "#85D6FF")}),
      Stop("Uranus", 3'900'000, P::Bands, 30, 4, 0.6f, 0.5f, 0.05f, 4, 20,
           {R("Cyan", "#07363C", "#3DF2FF"), R("Teal", "#052928", "#29FFED"), R("Pale", "#16424B", "#85EFFF")}),
      Stop("Saturn", 7e7, P::Ringed, 26, 3.5f, 0.5f, 0.5f, 0.08f, 6, 25,
           {R("Cream", "#3F300D", "#FFD452"), R("Ochre", "#301D08", "#FF9933"), R("Sand", "#4B3F16", "#FFE770"),
            R("Ring B", "#5C471F", "#FFE18F", 3), R("Ring A", "#3B2916", "#FFB85C", 3)}),
      Stop("Jupiter", 2.8e8, P::BandsWithSpot, 44, 3.3f, 0.5f, 0.5f, 0.08f, 9, 30,
           {R("Cream Zone", "#453217", "#FFCE7A"), R("Tan Belt", "#311C0C", "#FF9747"),
            R("Brown Belt", "#220F07", "#FF6929"), R("White Zone", "#4C3F24", "#FFE099"),
            R("Great Red Spot", "#450E08", "#FF4133", -1, 6)}),
      Stop("Mars", 1.1e9, P::PolarCaps, 32, 3.3f, 0.5f, 0.6f, 0.08f, 7, 40,
           {R("Rust", "#3A1208", "#FF5B29"), R("Lowlands", "#230906", "#FF291A"), R("Polar Ice", "#24424C", "#ACEAF6")}),
      Stop("Earth", 4.5e9, P::Continents, 38, 3.3f, 0.5f, 0.5f, 0.08f, 7, 50,
           {R("Ocean", "#071D3C", "#3D9EFF"), R("Land", "#0A2E10", "#3DFF57"), R("Ice", "#26454F", "#B6ECF7"),
            R("Moon", "#262831", "#A6B4DD")}),
      Stop("Venus", 1.8e10, P::Swirl, 38, 3.3f, 0.5f, 0.5f, 0.08f, 7, 60,
           {R("Sulfur", "#3A3008", "#FFDF3D"), R("Amber", "#2D1D06", "#FFA229"), R("Pale Cloud", "#494218", "#FFF27A")}),
      Stop("Mercury", 7.2e10, P::Craters, 26, 5, 0.7f, 0.5f, 0.08f, 7, 80,
           {R("Regolith", "#201E29", "#AC9CDE"), R("Crater Rim", "#14131B", "#866ECF"),
            R("Crater Floor", "#2D2B36", "#BFB3E6")}),
      Stop("Sun", 2.9e11, P::Star, 60, 6, 0.8f, 0.8f, 0.1f, 7, 100,
           {R("Core", "#917F08", "#FFF7A3"), R("Radiative", "#745B06", "#FFE066"), R("Convective", "#5C3905", "#FFB13D"),
            R("Photosphere", "#491F04", "#FF7729"), R("Corona", "#3A0C03", "#FF3D1F")}),
  };
  // The adjustments below pick planets by position: 3 is Saturn, 5 Mars, 6 Earth. Inserting or
  // reordering stops above means changing these indices as well.
  SolarStopDef& saturn = s[3];
  saturn.RingInner = 1.4f;
  saturn.RingOuter = 2.3f;
  saturn.RingGapAt = 0.6f;
  saturn.RingGapWidth = 0.08f;
  // The values are distance, angle, radius and region index. Both satellites of Mars use region 1,
  // Lowlands, and Earth's uses region 3, Moon, so the order of those region lists matters too.
  s[5].Satellites = {{44, 30, 4, 1}, {52, 205, 3, 1}};
  s[6].Satellites = {{52, 40, 7, 3}};
  return s;
}

SolarStopDef SolarEventConfigData::DefaultSupernova() {
  // The remnant's flash colour is authored here.
  return Stop("Supernova", 0, SolarPlanetPattern::Star, 60, 6, 1, 1, 0.12f, 7, 0,
              {R("Core", "#216283", "#B8F3FF"), R("Shock", "#0B4065", "#7AD3FF"), R("Plasma", "#081849", "#5C8DFF"),
               R("Nebula", "#1D083A", "#AD5CFF"), R("Remnant", "#370623", "#FF3DB8")});
}

// Entries are found by their kind and not by position, as the jump from 7 to 10 shows. WeaponName
// and WeaponDescription also compare configured text with this table to recognise a built-in skin.
std::vector<SolarWeaponSkin> SolarEventConfigData::DefaultWeapons() {
  // The kinds' values in the weapon enumeration: Basic, RotatingStar, DrillLance, Mortar,
  // OrbitingSaw, ChainArc, ScatterBurst, ShockwaveNova, TreeLightning (10), Shuriken (11).
  return {{0, "Solar Lance", "A searing beam of sunlight."},
          {1, "Solar Tendrils", "Plasma tendrils writhing around a burning seed."},
          {2, "Comet Drill", "A comet that breaks every block in its path."},
          {3, "Meteor Mortar", "An arcing meteor that bursts in a circle."},
          {4, "Flare Lash", "Plasma whips that lash across the rock."},
          {5, "Plasma Arc", "Plasma that jumps between blocks."},
          {6, "Asteroid Burst", "A cone of piercing asteroid shards."},
          {7, "Flare Nova", "An expanding ring of solar fire."},
          {10, "Constellation", "Stars that link up into a constellation."},
          {11, "Crescent Boomerang", "Golden crescents that loop out and back."}};
}

std::vector<SolarShipUpgradeDef> SolarEventConfigData::DefaultShipUpgrades() {
  using K = SolarShipUpgradeKind;
  using C = SolarUpgradeCurve;
  // The numbers after the curve are First, Step, MaxLevel, BaseCost and CostGrowth, then the
  // listed prices. Weapon Slots lists seven prices for its seven levels, so its growth formula is
  // not reached within the cap; a MaxLevel of 0 means no cap.
  return {
      {K::WeaponSlots, "Weapon Slots", "Adds an extra weapon slot.", C::Linear, 1, 1, 7, 90, 1.5,
       {25, 75, 200, 600, 1500, 4000, 10000}},
      {K::DamageMultiplier, "Damage Multiplier", "Multiplies the damage of every weapon.", C::Geometric, 1.25, 1.25, 0, 90,
       1.5, {}},
      {K::AttackSpeed, "Attack Speed", "Fires faster, raises your damage per second.", C::Geometric, 1.1, 1.117, 10, 90,
       1.4, {}},
      {K::MoveSpeed, "Move Speed", "The ship travels between blocks faster.", C::Linear, 1.1, 0.129, 8, 60, 1.5, {}},
      {K::CreditMultiplier, "Credit Multiplier", "Multiplies all SCR you earn from mining.", C::Geometric, 1.25, 1.25, 0,
       90, 1.5, {}},
      {K::GoldBlockValue, "Gold Block Value", "Gold blocks pay out far more SCR.", C::Geometric, 1.5, 1.31, 0, 60, 1.5, {}},
      {K::SpecialBlockFrequency, "Special Block Frequency", "Gold blocks appear more often.", C::Linear, 1.1, 0.18, 6, 60,
       1.5, {}},
  };
}

std::vector<SolarRankBand> SolarEventConfigData::DefaultRankBands() {
  // What the server's shipped schedule pays, so the preview is what a window pays.
  return {Band("first", 1, 0, 800, "ChestTournament"),  Band("second", 2, 0, 650, "ChestTournament"),
          Band("third", 3, 0, 500, "ChestTournament"),  Band("top10", 0, 10, 350, "ChestTournament"),
          Band("top20", 0, 20, 250, "ChestTournament"), Band("top50", 0, 50, 200, "ChestLarge"),
          Band("bottom50", 0, 100, 100, "ChestSmall")};
}

namespace {

// One channel that is not finite replaces the whole colour, because a mix of configured and
// fallback channels would be a colour nobody chose. The check must precede the clamp, which lets
// NaN through. A finite {2, 0.5, -1, 1} becomes {1, 0.5, 0, 1}.
void BoundColor(Color& c, Color fallback) {
  for (float* v : {&c.r, &c.g, &c.b, &c.a})
    if (!std::isfinite(*v)) {
      c = fallback;
      return;
    }
  c = {std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f), std::clamp(c.a, 0.f, 1.f)};
}

// The weapons' look and timing: colours in [0, 1], sizes and times positive and finite.
void NormaliseWeaponSet(SolarWeaponSet& w) {
  // A default-constructed set supplies the fallbacks, so the weapons' defaults stay in
  // SolarWeaponSet alone.
  const SolarWeaponSet k;
  // Each pair holds a pointer to the member to bound and its fallback, so the loop writes into w.
  // The first entry names std::pair because the bare braces after it take their type from it.
  for (auto [c, f] : {std::pair{&w.TendrilCore, k.TendrilCore}, {&w.TendrilEdge, k.TendrilEdge}, {&w.LashCore, k.LashCore},
                      {&w.LashEdge, k.LashEdge}, {&w.CometHead, k.CometHead}, {&w.CometTail, k.CometTail},
                      {&w.BoomerangColor, k.BoomerangColor}, {&w.BoomerangGlow, k.BoomerangGlow},
                      {&w.StarColor, k.StarColor}, {&w.ConstellationLine, k.ConstellationLine}})
    BoundColor(*c, f);
  Bound(w.TendrilWidth, 0.f, 10.f, k.TendrilWidth);
  Bound(w.TendrilCurl, -720.f, 720.f, k.TendrilCurl);
  Bound(w.TendrilWrithe, -360.f, 360.f, k.TendrilWrithe);
  Bound(w.LashWidth, 0.f, 10.f, k.LashWidth);
  // The lash time and the comet speed below have a floor above 0, while a rest of 0 between lashes
  // is allowed.
  Bound(w.LashSeconds, 0.05f, 600.f, k.LashSeconds);
  Bound(w.LashRest, 0.f, 600.f, k.LashRest);
  Bound(w.LashSweepDegrees, 0.f, 360.f, k.LashSweepDegrees);
  Bound(w.LashSeparation, 0, 512);
  Bound(w.CometCellsPerSecond, 0.5f, 10'000.f, k.CometCellsPerSecond);
  Bound(w.CometSize, 0.f, 10.f, k.CometSize);
  Bound(w.BoomerangLoopWidth, 0.f, 10.f, k.BoomerangLoopWidth);
  Bound(w.ConstellationSpread, 0.f, 360.f, k.ConstellationSpread);
  Bound(w.ConstellationJitter, 0.f, 360.f, k.ConstellationJitter);
}

}  // namespace

// Changes the data in place and reports nothing: values out of range are adjusted, not refused.
// Lists are capped before their entries are visited, which also limits the work an oversized list
// can cause.
void NormaliseSolarConfig(SolarEventConfigData& d) {
  Bound(d.PlanetsToUnlock, 0, 1'000'000);
  Bound(d.StartHourUtc, 0, 23);
  Bound(d.DurationHours, 1, 168);
  // The limit is the longest window, 168 hours, in minutes. JoinCutoffSeconds limits it further to
  // the configured window.
  Bound(d.JoinCutoffMinutes, 0, 168 * 60);
  Cap(d.Stops, kMaxStops);
  for (auto& s : d.Stops) NormaliseStop(s);
  NormaliseStop(d.Supernova);
  Bound(d.SupernovaHpGrowth, 1.f, 1000.f, 3.f);
  Bound(d.WeaponSlots, 1, 32);
  Cap(d.Weapons, kMaxWeapons);
  NormaliseWeaponSet(d.EventWeapons);
  Bound(d.GemsPerWeaponStar, 0, 1'000'000);
  Bound(d.SolarGemSpriteIndex, 0, 1024);
  Bound(d.CollectorMinutesPerGem, 0.1f, 100'000.f, 6.f);
  Bound(d.CollectorCap, 1, 1'000'000);
  Bound(d.CollectorRateBonusPerStop, 0.f, 100.f, 0.02f);
  // Known kinds only; the first of a kind is the one read.
  Cap(d.ShipUpgrades, kMaxUpgrades);
  // The cap has already run, so entries of unknown kinds count towards the 16. Repeated kinds stay
  // in the list, and ShipUpgrade returns the earliest.
  std::erase_if(d.ShipUpgrades, [](const SolarShipUpgradeDef& u) {
    const auto k = static_cast<std::int32_t>(u.Kind);
    return k < 0 || k >= kSolarShipUpgradeKinds;
  });
  for (auto& u : d.ShipUpgrades) {
    // Makes the stored value agree with ValueAt, which treats every curve other than Linear as
    // geometric.
    if (u.Curve != SolarUpgradeCurve::Linear) u.Curve = SolarUpgradeCurve::Geometric;
    Bound(u.First, -1e6, 1e6, 1.0);
    Bound(u.Step, -1e6, 1e6, 1.0);
    Bound(u.MaxLevel, 0, 100'000);
    Bound(u.BaseCost, 1.0, kHuge, 90.0);
    // With a growth of at least 1, the computed prices never fall from one level to the next.
    Bound(u.CostGrowth, 1.0, 1e6, 1.5);
    Cap(u.Costs, kMaxCosts);
  }
  Bound(d.BoostX2Multiplier, 1.f, 1000.f, 2.f);
  Bound(d.BoostX5Multiplier, 1.f, 1000.f, 5.f);
  Bound(d.BoostX2Seconds, 1, 7 * 86400);
  Bound(d.BoostX5Seconds, 1, 7 * 86400);
  Bound(d.BoostX2Cost, 0, kMaxAmount);
  Bound(d.BoostX5Cost, 0, kMaxAmount);
  for (SolarBundleDef* b : {&d.BundleA, &d.BundleB}) {
    // A multiplier below 1 would make a bought bundle lower the player's income.
    Bound(b->ScrMultiplier, 1.0, 1e6, 1.0);
    Bound(b->SolarGemIncomeMultiplier, 1.0, 1e6, 1.0);
    Bound(b->SolarGems, 0, kMaxAmount);
    Bound(b->Gems, 0, kMaxAmount);
  }
  for (SolarGemPackDef* p : {&d.PackSmall, &d.PackMedium, &d.PackLarge}) Bound(p->SolarGems, 0, kMaxAmount);
  Cap(d.RankRewardsPreview, kMaxBands);
  for (auto& b : d.RankRewardsPreview) {
    Bound(b.Rank, 0, 1'000'000);
    Bound(b.ToPercent, 0.f, 100.f, 0.f);
    NormaliseRewards(b.Rewards);
  }
  Cap(d.RewardIcons, kMaxIcons);
}

// Normalises its own copy, so the caller's data is untouched. As data_ is private and read through
// const access, the bounds hold from here on.
SolarEventConfig::SolarEventConfig(SolarEventConfigData data) : data_(std::move(data)) { NormaliseSolarConfig(data_); }

std::int32_t SolarEventConfig::StartHour() const { return std::clamp(data_.StartHourUtc, 0, 23); }

std::int64_t SolarEventConfig::DurationSeconds() const {
  return static_cast<std::int64_t>(std::clamp(data_.DurationHours, 1, 168)) * 3600;
}

std::int64_t SolarEventConfig::JoinCutoffSeconds() const {
  // The 64-bit factor makes the product 64-bit before it is compared. The default 30 minutes give
  // 1800 s; 600 minutes in a one-hour window give 3600 s, the window's whole length.
  return std::min<std::int64_t>(std::max(0, data_.JoinCutoffMinutes) * std::int64_t{60}, DurationSeconds());
}

// With the ten built-in stops, stop 10 is still named and stop 11 is the first stage.
bool SolarEventConfig::IsSupernova(std::int32_t stop) const {
  return !data_.Stops.empty() && stop > static_cast<std::int32_t>(data_.Stops.size());
}

// The pointer refers into this object's data: a successful ApplyOverrides or the end of the object
// makes it invalid, so look it up again instead of keeping it.
const SolarStopDef* SolarEventConfig::StopDef(std::int32_t stop) const {
  const auto n = static_cast<std::int32_t>(data_.Stops.size());
  if (stop >= 1 && stop <= n) return &data_.Stops[stop - 1];
  return &data_.Supernova;
}

// Joins a tens part and a units part, each empty for 0: 24 is XX + IV, 30 is XXX alone. Numbers
// outside 1..39 are given in digits, which also keeps both table indices in range.
std::string SolarEventConfig::Roman(std::int32_t n) {
  if (n < 1 || n > 39) return std::to_string(n);
  static const char* kTens[] = {"", "X", "XX", "XXX"};
  static const char* kUnits[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  return std::string(kTens[n / 10]) + kUnits[n % 10];
}

std::string SolarEventConfig::StopName(std::int32_t stop) const {
  if (IsSupernova(stop)) {
    // Stages count from 1 after the last named stop: with ten stops, stop 12 is stage II.
    const std::string stage = Roman(stop - static_cast<std::int32_t>(data_.Stops.size()));
    return Loc::Get("Content.Solar.Supernova", stage);
  }
  const SolarStopDef* def = StopDef(stop);
  if (!def || def->Name.empty()) return Loc::Get("Events.Solar.StopNumber", stop);
  // The key is built from the stop's number, and the configured name is the fallback.
  return Loc::GetOr("Content.Solar.Stop." + std::to_string(stop), def->Name);
}

// The result is a BigDouble because stages have no upper limit and the growth is exponential. With
// the defaults, stage 1 has 2.9e11 * 3 = 8.7e11 health and stage 2 has 2.61e12. An empty list
// gives a flat 10000, which also keeps back() below from being called on an empty vector.
BigDouble SolarEventConfig::StopTotalHp(std::int32_t stop) const {
  if (data_.Stops.empty()) return 10000;
  if (IsSupernova(stop)) {
    const double stage = stop - static_cast<double>(data_.Stops.size());
    return BigDouble(std::max(1.0, data_.Stops.back().TotalHp)) *
           BigDouble(std::max(1.0f, data_.SupernovaHpGrowth)).Pow(stage);
  }
  return std::max(1.0, StopDef(stop)->TotalHp);
}

// Null when the configuration lists no upgrade of this kind, which happens when a file's list
// replaces the default one and leaves it out.
const SolarShipUpgradeDef* SolarEventConfig::ShipUpgrade(SolarShipUpgradeKind kind) const {
  for (const auto& u : data_.ShipUpgrades)
    if (u.Kind == kind) return &u;
  return nullptr;
}

// Entries without a name are passed over, so a later named entry of the same kind can be the one
// found.
const SolarWeaponSkin* SolarEventConfig::Weapon(std::int32_t kind) const {
  for (const auto& w : data_.Weapons)
    if (w.Kind == kind && !w.Name.empty()) return &w;
  return nullptr;
}

std::string SolarEventConfig::WeaponName(std::int32_t kind) const {
  const SolarWeaponSkin* skin = Weapon(kind);
  if (!skin) return {};
  // The tables name the built-in skins; one an operator's file renamed or added keeps its name.
  static const std::vector<SolarWeaponSkin> kBuiltIn = SolarEventConfigData::DefaultWeapons();
  // Kind and name must both match a built-in skin. Kind 0 as "Solar Lance" is looked up in the
  // tables; under another name it is shown as configured in every language.
  const bool built_in = std::any_of(kBuiltIn.begin(), kBuiltIn.end(), [skin](const SolarWeaponSkin& b) {
    return b.Kind == skin->Kind && b.Name == skin->Name;
  });
  const std::string_view key = AttackKindName(static_cast<AttackKind>(kind));
  return built_in && !key.empty() ? Loc::GetOr("Content.Solar.Weapon." + std::string(key) + ".Name", skin->Name)
                                  : skin->Name;
}

std::string SolarEventConfig::WeaponDescription(std::int32_t kind) const {
  // Searches by kind alone, unlike Weapon. If a kind's first entry has only a description and its
  // second has a name, the description comes from the first and the name from the second.
  const auto entry = std::find_if(data_.Weapons.begin(), data_.Weapons.end(), [kind](const SolarWeaponSkin& w) { return w.Kind == kind; });
  if (entry == data_.Weapons.end()) return {};
  // As with the names: the tables translate the built-in descriptions, an operator's own stays.
  static const std::vector<SolarWeaponSkin> kBuiltIn = SolarEventConfigData::DefaultWeapons();
  // The description is compared separately from the name, so a skin that was only renamed keeps
  // its translated description.
  const bool built_in = std::any_of(kBuiltIn.begin(), kBuiltIn.end(), [&](const SolarWeaponSkin& b) {
    return b.Kind == entry->Kind && b.Description == entry->Description;
  });
  const std::string_view key = AttackKindName(static_cast<AttackKind>(kind));
  if (entry->Description.empty()) return {};
  return built_in && !key.empty() ? Loc::GetOr("Content.Solar.Weapon." + std::string(key) + ".Desc", entry->Description)
                                  : entry->Description;
}

// The pointer to member lets one index pick the same pack in the configured data and in the
// built-in data, so the two names can be compared without a branch per size.
std::string SolarEventConfig::PackName(std::int32_t size) const {
  // The tables name the built-in packs; a pack an operator's file renamed keeps its name.
  static constexpr std::pair<const char*, SolarGemPackDef SolarEventConfigData::*> kPacks[] = {
      {"Content.Solar.Pack.Small.Name", &SolarEventConfigData::PackSmall},
      {"Content.Solar.Pack.Medium.Name", &SolarEventConfigData::PackMedium},
      {"Content.Solar.Pack.Large.Name", &SolarEventConfigData::PackLarge}};
  // Must come before kPacks is indexed, as the table has entries for 0 to 2 only.
  if (size < 0 || size > 2) return {};
  static const SolarEventConfigData kBuiltIn;
  const auto& [key, member] = kPacks[size];
  const std::string& name = (data_.*member).Name;
  return name == (kBuiltIn.*member).Name ? Loc::GetOr(key, name) : name;
}

std::string SolarEventConfig::RewardIconFor(std::string_view type) const {
  return type.empty() ? std::string() : IconOfType(data_.RewardIcons, type);
}

std::vector<RankBand> SolarEventConfig::PreviewBands() const { return ToRankBands(data_.RankRewardsPreview); }

// Reads into a separate value and normalises it before replacing data_, so a refused text leaves
// the current configuration whole. Calls build on each other: a second text is read over the
// result of the first. Success invalidates pointers obtained from StopDef, ShipUpgrade and Weapon.
bool SolarEventConfig::ApplyOverrides(std::string_view json, std::string* why) {
  auto next = ReadConfigOver(json, data_, why);
  if (!next) return false;
  NormaliseSolarConfig(*next);
  data_ = std::move(*next);
  return true;
}

std::optional<SolarEventConfig> ReadSolarConfig(std::string_view json, std::string* why) {
  return ReadConfigText<SolarEventConfig>(json, why);
}

// Hands ReadSolarConfig over as the reader, so the file's text is parsed just as text given to
// that function directly.
SolarEventConfig LoadSolarConfig(const std::string& assets_dir) {
  return LoadConfigFile<SolarEventConfig>(assets_dir + "/events/solar/solar.json", kOwner,
                                          "The solar event configuration", ReadSolarConfig);
}

}  // namespace orv::events
