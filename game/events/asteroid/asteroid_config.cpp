/*
 * Supplies the event's built-in content and brings loaded settings into range before other code
 * reads them. ReadAsteroidConfig parses text over the defaults and hands the result to the
 * constructor, which normalises it; SetShips runs the same pass again after swapping the fleet.
 * The lookups build on that pass, count fields from 1, and go on to the deep field, or the last
 * listed one, when a number lies past the list. Solo play gets a single merged ship, which
 * FleetFor builds on demand and caches.
 */
#include "game/events/asteroid/asteroid_config.h"

#include <algorithm>
#include <cmath>

#include "game/events/framework/config_file.h"
#include "game/events/framework/input_bounds.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "AsteroidEvent";

// A region that names no gold value gets -1, which can't be mistaken for a real percentage.
// NormaliseField puts the same number in place of a value that isn't finite.
AsteroidRegion R(const char* name, const char* body, const char* flash, float gold = -1) {
  return {name, AsteroidColor::Html(body), AsteroidColor::Html(flash), gold};
}

// The arguments are positional and neighbouring numbers convert silently, so swapping core and
// gold in a row would still compile.
AsteroidFieldDef F(const char* name, const char* size, AsteroidShape shape, AsteroidFeature feature, double hp,
                   std::int32_t cells, float core, float gold, float explosive, float shading, std::int32_t gems,
                   std::vector<AsteroidRegion> regions) {
  AsteroidFieldDef f;
  f.Name = name;
  f.Size = size;
  f.Shape = shape;
  f.Feature = feature;
  f.TotalHp = hp;
  f.Cells = cells;
  f.CoreToEdgeHpRatio = core;
  f.GoldPercent = gold;
  f.ExplosivePercent = explosive;
  f.Shading = shading;
  f.GemReward = gems;
  f.Regions = std::move(regions);
  return f;
}

using bounds::Cap;

// A number cast from loaded data may match no enumerator. The count passed in has to grow with the
// enum, or a newly added value would be reset to the fallback.
template <typename E>
void EnumIn(E& e, std::int32_t count, E fallback) {
  const auto i = static_cast<std::int32_t>(e);
  if (i < 0 || i >= count) e = fallback;
}
// Has to run before any clamp: std::clamp hands a NaN back unchanged, because both of its
// comparisons are false.
void Finite(float& v, float fallback) {
  if (!std::isfinite(v)) v = fallback;
}
void Finite(double& v, double fallback) {
  if (!std::isfinite(v)) v = fallback;
}

// A default-built field supplies the fallbacks. Only non-finite numbers are replaced here; too
// small a hit point total or cell count is corrected later, in FieldTotalHp and FieldCells.
void NormaliseField(AsteroidFieldDef& f) {
  const AsteroidFieldDef d;
  EnumIn(f.Shape, 7, d.Shape);
  EnumIn(f.Feature, 6, d.Feature);
  Finite(f.TotalHp, d.TotalHp);
  Finite(f.CoreToEdgeHpRatio, d.CoreToEdgeHpRatio);
  Finite(f.GoldPercent, d.GoldPercent);
  Finite(f.ExplosivePercent, d.ExplosivePercent);
  Finite(f.Shading, d.Shading);
  Cap(f.Regions, 16);
  for (AsteroidRegion& r : f.Regions) Finite(r.GoldPercent, -1);
}

}  // namespace

// The table must follow the order of the enum. The strings are also part of the localization keys
// in WeaponName and WeaponDescription, so renaming one breaks its translations. A value out of
// range gets the first name.
const char* AsteroidWeaponKindName(AsteroidWeaponKind kind) {
  static const char* kNames[] = {"CutterBeam",    "GrappleRipper", "SwarmMites",  "ShockMortar", "RicochetDrill",
                                 "Resonator",     "PrismLance",    "ClusterBomb", "Singularity", "AstroLightning"};
  const auto i = static_cast<std::int32_t>(kind);
  return i >= 0 && i < kAsteroidWeaponKindCount ? kNames[i] : "CutterBeam";
}

// As with the weapon names, the position in the table is the enum value, and a value out of range
// falls back to the first entry.
const char* AsteroidUpgradeKindName(AsteroidUpgradeKind kind) {
  static const char* kNames[] = {"DamageMultiplier", "AttackSpeed",    "FlightSpeed",
                                 "AcrMultiplier",    "GoldBlockValue", "SpecialBlockFrequency"};
  const auto i = static_cast<std::int32_t>(kind);
  return i >= 0 && i < kAsteroidUpgradeKindCount ? kNames[i] : "DamageMultiplier";
}

AsteroidColor AsteroidColor::Html(std::string_view text) {
  Color c;
  // Text that doesn't parse gives a fully transparent colour rather than an error.
  if (!ParseHtmlColor(text, c)) c = Color::clear();
  return AsteroidColor(c);
}

// One template serves both JSON types, ordered and unordered. It takes an HTML colour string or an
// array of three or four numbers, with alpha 1 when only three are given. A single bad element
// makes the whole colour clear, so a half-read colour doesn't get through.
template <typename J>
static Color ColorFrom(const J& j) {
  if (j.is_string()) return AsteroidColor::Html(j.template get<std::string>()).c;
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float v[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return Color::clear();
      v[i] = j[i].template get<float>();
      if (!std::isfinite(v[i])) return Color::clear();
    }
    return {v[0], v[1], v[2], v[3]};
  }
  return Color::clear();
}
Color AsteroidColorFromJson(const nlohmann::ordered_json& j) { return ColorFrom(j); }
Color AsteroidColorFromJson(const nlohmann::json& j) { return ColorFrom(j); }

// Tells whether the colour survives a round trip through 8-bit channels. A channel of 0.7 would
// need 178.5 out of 255, so a colour holding it fails and can't be written as hex without loss.
bool AsteroidColorIsHex(const Color& c) { return Color32::FromColor(c).ToColor() == c; }

// Level 0 means not bought and returns the neutral factor 1; level 1 returns First itself. By
// default, DamageMultiplier at level 3 is 1.25 * 1.25 * 1.25, about 1.95, while FlightSpeed at
// level 3 is 1.1 + 0.129 * 2, or 1.358.
double AsteroidUpgradeDef::ValueAt(std::int32_t level) const {
  if (level < 1) return 1;
  if (Curve == AsteroidUpgradeCurve::Linear) return First + Step * (level - 1);
  return First * std::pow(Step, level - 1);
}

// The price is for that one level, not the sum up to it. With a base of 90 and growth of 1.5 the
// first three levels cost 90, 135 and 202, the last rounded from 202.5. Base and growth are both
// raised to at least 1, so the price never falls as levels rise.
std::int64_t AsteroidUpgradeDef::CostOfLevel(std::int32_t level) const {
  const double e = level < 2 ? 0 : level - 1;
  const double a = std::max(1.0, BaseCost) * std::pow(std::max(1.0, CostGrowth), e);
  // The limit is 2^63, the first double that no longer fits the integer; casting it or anything
  // larger would be undefined behaviour.
  if (!std::isfinite(a) || a >= 9223372036854775808.0) return kAsteroidUnpayable;
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::nearbyint(a)));  // halves to even
}

// The order is the order of play: field n reads entry n - 1, and its translated name is looked up
// by the same number, so moving a row also moves its name. The last row matters twice, since its
// hit points are the base for the deep field stages. In each row the first three regions are the
// body rock, the crater rim and the crater floor; a fourth belongs to the field's feature.
std::vector<AsteroidFieldDef> AsteroidEventConfigData::DefaultFields() {
  using S = AsteroidShape;
  using X = AsteroidFeature;
  return {
      F("Itokawa", "0.33 km", S::Peanut, X::None, 12000, 1313, 8, 0.6f, 0.3f, 0.07f, 10,
        {R("Regolith", "#2C1E11", "#FFB266"), R("Crater Rim", "#1F120A", "#FF8B3D"),
         R("Crater Floor", "#47361F", "#FFDD99")}),
      F("Bennu", "0.49 km", S::Top, X::Ridge, 220000, 2561, 5, 0.6f, 0.5f, 0.08f, 15,
        {R("Carbon", "#12151F", "#6F8CFF"), R("Crater Rim", "#0B0D16", "#4D63FF"),
         R("Crater Floor", "#1D2233", "#9CB2FF"), R("Ridge", "#283046", "#C2CEFF")}),
      F("Ryugu", "0.9 km", S::Top, X::Ridge, 3.9e6, 2933, 4, 0.6f, 0.5f, 0.06f, 20,
        {R("Charcoal", "#0E1A1B", "#3DF2E0"), R("Crater Rim", "#081112", "#29D9C8"),
         R("Crater Floor", "#182A2C", "#85FFF2"), R("Ridge", "#21393B", "#B0FFF7")}),
      F("Eros", "16.8 km", S::Banana, X::None, 7e7, 3847, 3.5f, 0.5f, 0.5f, 0.08f, 25,
        {R("Ochre", "#3A2208", "#FF9B3D"), R("Crater Rim", "#2A1606", "#FF7A29"),
         R("Crater Floor", "#4B3410", "#FFC870")}),
      F("Ida", "31 km", S::Elongated, X::Moon, 2.8e8, 6221, 3.3f, 0.5f, 0.5f, 0.08f, 30,
        {R("Regolith", "#201E29", "#AC9CDE"), R("Crater Rim", "#14131B", "#866ECF"),
         R("Crater Floor", "#2D2B36", "#BFB3E6")}),
      F("Psyche", "222 km", S::Potato, X::MetalVeins, 1.1e9, 3419, 3.3f, 0.5f, 0.6f, 0.08f, 40,
        {R("Iron", "#172431", "#8FD3FF"), R("Crater Rim", "#0E1822", "#5CB8FF"),
         R("Crater Floor", "#22344A", "#B5E6FF"), R("Metal Vein", "#3A4250", "#E8F4FF", 7)}),
      F("Hygiea", "434 km", S::Round, X::None, 4.5e9, 4846, 3.3f, 0.5f, 0.5f, 0.08f, 50,
        {R("Basalt", "#0D1F17", "#3DFF9E"), R("Crater Rim", "#08140F", "#29E07F"),
         R("Crater Floor", "#183326", "#8CFFC6")}),
      F("Pallas", "512 km", S::Lumpy, X::None, 1.8e10, 4669, 3.3f, 0.5f, 0.5f, 0.08f, 60,
        {R("Azure", "#0B1F40", "#5CA8FF"), R("Crater Rim", "#07152E", "#3D7FFF"),
         R("Crater Floor", "#153056", "#8CCBFF")}),
      F("Vesta", "525 km", S::Round, X::GiantCrater, 7.2e10, 2217, 5, 0.7f, 0.5f, 0.08f, 80,
        {R("Basalt", "#3A1208", "#FF5B29"), R("Crater Rim", "#230906", "#FF291A"),
         R("Crater Floor", "#4A1D10", "#FF8A5C"), R("Rheasilvia", "#1E0704", "#FF4422")}),
      F("Ceres", "940 km", S::Round, X::SaltSpots, 2.9e11, 9990, 6, 0.8f, 0.8f, 0.1f, 100,
        {R("Ice Rock", "#1A1D26", "#B8C4FF"), R("Crater Rim", "#10121A", "#8C99E6"),
         R("Crater Floor", "#262A36", "#D1D9FF"), R("Salt", "#5E7A85", "#F2FFFF")}),
  };
}

// The hit points are 0 here because FieldTotalHp works them out from the last listed field and the
// stage.
AsteroidFieldDef AsteroidEventConfigData::DefaultDeepField() {
  return F("Deep Field", "?", AsteroidShape::Lumpy, AsteroidFeature::None, 0, 10000, 6, 1, 1, 0.12f, 0,
           {R("Nebula Rock", "#1D083A", "#AD5CFF"), R("Crater Rim", "#120524", "#8A3DFF"),
            R("Crater Floor", "#2A0F4D", "#C98CFF")});
}

std::vector<AsteroidShipDef> AsteroidEventConfigData::DefaultShips() {
  auto ship = [](const char* name, const char* color, Rarity rarity, std::int32_t start, std::int64_t unlock,
                 std::vector<std::int64_t> slots) {
    AsteroidShipDef s;
    s.Name = name;
    s.Color = AsteroidColor::Html(color);
    s.Rarity = rarity;
    s.StartSlots = start;
    s.MaxSlots = 3;
    s.UnlockCost = unlock;
    s.SlotCosts = std::move(slots);
    return s;
  };
  // Each ship has a price for each slot between its start slots and the maximum of 3: one for
  // Pioneer, two for the others. An unlock cost of 0 makes a ship part of the starting fleet when
  // MergeSoloFleet joins them.
  return {ship("Pioneer", "#FF70E7", Rarity::Epic, 2, 0, {25}),
          ship("Hauler", "#FFFF6D", Rarity::Legendary, 1, 75, {200, 600}),
          ship("Breaker", "#FF4C4C", Rarity::Ultimate, 1, 1500, {4000, 10000})};
}

std::vector<AsteroidWeaponDef> AsteroidEventConfigData::DefaultWeapons() {
  using K = AsteroidWeaponKind;
  auto w = [](K kind, AsteroidColor c, float interval, bool every = false) {
    return AsteroidWeaponDef{kind, c, interval, every};
  };
  auto h = AsteroidColor::Html;
  // One entry for each weapon kind, in the same order as the table in AsteroidWeaponKindName.
  return {w(K::CutterBeam, Color{0.2f, 1, 1, 1}, 0.5f, true), w(K::GrappleRipper, h("#FFB35C"), 1.6f),
          w(K::SwarmMites, h("#8FDC9A"), 3),     w(K::ShockMortar, h("#FFD23F"), 2.4f),
          w(K::RicochetDrill, h("#FF7A45"), 2),  w(K::Resonator, h("#B9A9FF"), 1.5f),
          w(K::PrismLance, h("#FF8AD8"), 12),    w(K::ClusterBomb, h("#FF6B5E"), 2.2f),
          w(K::Singularity, h("#A99BFF"), 4),    w(K::AstroLightning, Color{0.7f, 0.85f, 1, 1}, 3)};
}

std::vector<AsteroidRankBand> AsteroidEventConfigData::DefaultRankBands() {
  auto band = [](const char* id, std::int32_t rank, float to, std::int32_t gems, const char* chest,
                 std::int32_t chests, std::int32_t sat) {
    return AsteroidRankBand{id, rank, to, {{"Gem", gems}, {chest, chests}, {"SatelliteCurrency", sat}}};
  };
  // A band names either an exact rank with percent 0, or rank 0 with an upper percent. The percent
  // limits rise from 10 to 100, so the last band takes in the rest of the field.
  return {band("first", 1, 0, 800, "ChestTournament", 4, 940),   band("second", 2, 0, 650, "ChestTournament", 3, 765),
          band("third", 3, 0, 500, "ChestTournament", 3, 590),   band("top10", 0, 10, 350, "ChestTournament", 2, 410),
          band("top20", 0, 20, 250, "ChestTournament", 1, 295),  band("top50", 0, 50, 200, "ChestLarge", 1, 235),
          band("bottom50", 0, 100, 100, "ChestSmall", 1, 120)};
}

std::vector<AsteroidUpgradeDef> AsteroidEventConfigData::DefaultUpgrades() {
  using K = AsteroidUpgradeKind;
  using C = AsteroidUpgradeCurve;
  // Step means different things by curve: on geometric rows it is a factor, so 1.117 adds 11.7%
  // per level, and on linear rows it is a fixed amount added each level.
  return {{K::DamageMultiplier, C::Geometric, 1.25, 1.25, 0, 90, 1.5},
          {K::AttackSpeed, C::Geometric, 1.1, 1.117, 10, 90, 1.4},
          {K::FlightSpeed, C::Linear, 1.1, 0.129, 8, 60, 1.5},
          {K::AcrMultiplier, C::Geometric, 1.25, 1.25, 0, 90, 1.5},
          {K::GoldBlockValue, C::Geometric, 1.5, 1.31, 0, 60, 1.5},
          {K::SpecialBlockFrequency, C::Linear, 1.1, 0.18, 6, 60, 1.5}};
}

// Works in place and in a fixed order: list lengths are limited before their items are visited,
// and numbers are made finite before they are clamped. SetShips runs it again over the whole
// config, so each step has to leave values that are already valid alone.
void NormaliseAsteroidConfig(AsteroidEventConfigData& d) {
  const AsteroidEventConfigData def;
  d.StartHourUtc = std::clamp(d.StartHourUtc, 0, 23);
  d.DurationHours = std::clamp(d.DurationHours, 1, 24 * 31);
  d.JoinCutoffMinutes = std::clamp(d.JoinCutoffMinutes, 0, 24 * 60);
  Cap(d.Fields, 64);
  for (AsteroidFieldDef& f : d.Fields) NormaliseField(f);
  NormaliseField(d.DeepField);
  // The lower limit matches the minimum of 60 in FieldCells, so capping a field by this value
  // can't take it below that minimum.
  d.MaxFieldCells = std::clamp(d.MaxFieldCells, 60, 50000);
  Cap(d.Ships, 8);
  for (AsteroidShipDef& s : d.Ships) {
    EnumIn(s.Rarity, 5, Rarity::Common);
    s.MaxSlots = std::clamp(s.MaxSlots, 1, 32);
    // The two slot counts are clamped separately, so StartSlots may still be larger than MaxSlots
    // here; MergeSoloFleet reads EffectiveStartSlots and not the raw number.
    s.StartSlots = std::clamp(s.StartSlots, 0, 32);
    s.UnlockCost = std::max<std::int64_t>(0, s.UnlockCost);
    Cap(s.SlotCosts, 32);
    for (std::int64_t& c : s.SlotCosts) c = std::max<std::int64_t>(0, c);
  }
  Cap(d.Weapons, 32);
  for (AsteroidWeaponDef& w : d.Weapons) {
    EnumIn(w.Kind, kAsteroidWeaponKindCount, AsteroidWeaponKind::CutterBeam);
    // Too short an interval becomes 1 rather than the limit of 0.02, so a zero or negative entry
    // doesn't turn into the fastest weapon.
    if (!std::isfinite(w.FireInterval) || w.FireInterval < 0.02f) w.FireInterval = 1;
  }
  Cap(d.Upgrades, 32);
  for (AsteroidUpgradeDef& u : d.Upgrades) {
    EnumIn(u.Kind, kAsteroidUpgradeKindCount, AsteroidUpgradeKind::DamageMultiplier);
    EnumIn(u.Curve, 2, AsteroidUpgradeCurve::Geometric);
    // The fallbacks are the numbers of the default DamageMultiplier row, whichever kind the entry
    // has.
    Finite(u.First, 1.25);
    Finite(u.Step, 1.25);
    Finite(u.BaseCost, 90);
    Finite(u.CostGrowth, 1.5);
  }
  Cap(d.RankRewardsPreview, 32);
  for (AsteroidRankBand& b : d.RankRewardsPreview) {
    Finite(b.ToPercent, 0);
    Cap(b.Rewards, 16);
  }
  Cap(d.RewardIcons, 32);
  // Goes through the floats by address; one added to the config has to be listed here too, or a
  // NaN in it would reach its readers.
  for (float* f : {&d.DeepFieldHpGrowth, &d.ChunkGap, &d.ViewBottomScreenY, &d.ViewTopScreenY, &d.FollowZoomOut,
                   &d.ViewMargin, &d.OpeningOverviewSeconds, &d.MinimapOverviewSeconds, &d.ShipSpeed, &d.ShipReach,
                   &d.ShipStandoff, &d.OrbitCreep, &d.CollectorMinutesPerGem, &d.CollectorRateBonusPerField,
                   &d.BoostX2Multiplier, &d.BoostX5Multiplier, &d.AdBoostSpeedMultiplier})
    Finite(*f, 0);  // replaced below where 0 would break a reader
  if (d.ShipSpeed <= 0) d.ShipSpeed = def.ShipSpeed;
  // Also raises the 0 that a non-finite reach was just given to the minimum of 1.
  d.ShipReach = std::clamp(d.ShipReach, 1.0f, 64.0f);
  d.ExplosiveRadiusCells = std::clamp(d.ExplosiveRadiusCells, 0, 16);
  if (d.GemSpriteIndex < 0 || d.GemSpriteIndex >= kIconCount) d.GemSpriteIndex = def.GemSpriteIndex;
  d.StartingGems = std::max<std::int64_t>(0, d.StartingGems);
  // Negative values become 0, while 0 itself is let through, for instance as a free boost.
  for (std::int32_t* i : {&d.BoostX2Seconds, &d.BoostX5Seconds, &d.BoostX2Cost, &d.BoostX5Cost,
                          &d.AdBoostSecondsPerAd, &d.AdBoostMaxSeconds, &d.GemsPerWeaponStar})
    *i = std::max(0, *i);
}

AsteroidEventConfig::AsteroidEventConfig(AsteroidEventConfigData data) : data_(std::move(data)) {
  NormaliseAsteroidConfig(data_);
}

// Field numbers start at 1. Any number outside the list, including 0 and below, gets the deep
// field, or the last listed field if there is no deep one. The result is null only when neither
// exists, and it points into this config, so it must not outlive it.
const AsteroidFieldDef* AsteroidEventConfig::FieldDef(std::int32_t field) const {
  const AsteroidFieldDef* deep = data_.HasDeepField ? &data_.DeepField : nullptr;
  if (data_.Fields.empty()) return deep;
  if (field >= 1 && field <= FieldCount()) return &data_.Fields[field - 1];
  return deep ? deep : &data_.Fields.back();
}

std::string AsteroidEventConfig::ToRoman(std::int32_t n) {
  // The tables reach only to XXX and IX, so 40 and above, as well as 0 and below, are written as
  // plain digits. 14 is put together from X and IV.
  if (n < 1 || n > 39) return std::to_string(n);
  static const char* kTens[] = {"", "X", "XX", "XXX"};
  static const char* kUnits[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  return std::string(kTens[n / 10]) + kUnits[n % 10];
}

std::string AsteroidEventConfig::FieldName(std::int32_t field) const {
  if (IsDeepField(field)) return Loc::Get("Content.Asteroid.DeepField", ToRoman(DeepFieldStage(field)));
  const AsteroidFieldDef* def = FieldDef(field);
  if (!def || def->Name.empty()) return Loc::Get("Events.Asteroid.FieldNumber", field);
  // The translation is looked up by field number, and the name from the config is used when there
  // is none.
  return Loc::GetOr("Content.Asteroid.Field." + std::to_string(field), def->Name);
}

std::int32_t AsteroidEventConfig::FieldCells(std::int32_t field) const {
  const AsteroidFieldDef* def = FieldDef(field);
  // With no definition at all the field gets 600 cells, or fewer if the configured maximum is
  // lower.
  if (!def) return std::min(data_.MaxFieldCells, 600);
  if (def->Cells < 60) return 60;
  return std::min(data_.MaxFieldCells, def->Cells);
}

float AsteroidEventConfig::FieldCoreToEdge(std::int32_t field) const {
  const AsteroidFieldDef* def = FieldDef(field);
  return def ? def->CoreToEdgeHpRatio : 3.3f;
}

BigDouble AsteroidEventConfig::FieldTotalHp(std::int32_t field) const {
  // Has to come first, since the deep field branch reads the last entry of the list.
  if (data_.Fields.empty()) return 10000;
  if (IsDeepField(field)) {
    const BigDouble last = std::max(1.0, data_.Fields.back().TotalHp);
    // Growth is held at 1 or more, so deeper stages never get weaker, even when normalising has
    // set a bad growth value to 0. Stage 2 has the last field's hit points times the growth
    // squared.
    const BigDouble growth = std::max(1.0f, data_.DeepFieldHpGrowth);
    return last * growth.Pow(DeepFieldStage(field));
  }
  const AsteroidFieldDef* def = FieldDef(field);
  return std::max(1.0, def ? def->TotalHp : 10000.0);
}

const AsteroidUpgradeDef* AsteroidEventConfig::Upgrade(AsteroidUpgradeKind kind) const {
  // The first entry of a kind wins if a config lists it twice. Null means the config leaves that
  // upgrade out, so callers have to check.
  for (const AsteroidUpgradeDef& u : data_.Upgrades)
    if (u.Kind == kind) return &u;
  return nullptr;
}

std::string AsteroidEventConfig::RewardIconFor(std::string_view type) const {
  return IconOfType(data_.RewardIcons, type);
}

std::string AsteroidEventConfig::WeaponName(AsteroidWeaponKind kind) {
  return Loc::Get(std::string("Content.Asteroid.Weapon.") + AsteroidWeaponKindName(kind) + ".Name");
}

std::string AsteroidEventConfig::WeaponDescription(AsteroidWeaponKind kind) {
  return Loc::Get(std::string("Content.Asteroid.Weapon.") + AsteroidWeaponKindName(kind) + ".Desc");
}

std::string AsteroidEventConfig::ShipName(std::int32_t ship) const {
  // Ships are numbered from 0, unlike fields, and the same number goes into the translation key.
  // An index outside the fleet gets the plain fallback name.
  const std::string fallback =
      ship >= 0 && ship < static_cast<std::int32_t>(data_.Ships.size()) ? data_.Ships[ship].Name : "Ship";
  return Loc::GetOr("Content.Asteroid.Ship." + std::to_string(ship), fallback);
}

// Turns a fleet into one ship whose slot prices run through all the ships in order. With the
// default ships it starts with 2 slots and charges 25, 75, 200, 600, 1500, 4000 and 10000 for the
// rest, 9 slots in all. A ship that had to be unlocked contributes its unlock price as the price
// of one slot, while a free one adds its start slots at once.
std::vector<AsteroidShipDef> MergeSoloFleet(const std::vector<AsteroidShipDef>& ships) {
  if (ships.size() <= 1) return ships;
  AsteroidShipDef merged = ships[0];
  std::int32_t start = ships[0].EffectiveStartSlots();
  std::vector<std::int64_t> costs;
  for (std::size_t i = 0; i < ships.size(); ++i) {
    const AsteroidShipDef& s = ships[i];
    if (i > 0) {
      if (s.UnlockCost < 1)
        start += s.EffectiveStartSlots();
      else
        costs.push_back(s.UnlockCost);
    }
    // Prices beyond the slots a ship could really gain are left out. Pioneer has room for one more
    // slot, so only its first price would count even if more were listed.
    const std::int32_t extra = std::max(0, s.MaxSlots - s.EffectiveStartSlots());
    for (std::size_t k = 0; k < s.SlotCosts.size() && static_cast<std::int32_t>(k) < extra; ++k)
      costs.push_back(s.SlotCosts[k]);
  }
  merged.StartSlots = start;
  merged.SlotCosts = std::move(costs);
  // Counted from the merged list, so each slot after the starting ones has exactly one price. It
  // must read merged.SlotCosts, because costs has already been moved from.
  merged.MaxSlots = start + static_cast<std::int32_t>(merged.SlotCosts.size());
  merged.UnlockCost = 0;
  return {merged};
}

const std::vector<AsteroidShipDef>& AsteroidEventConfig::FleetFor(bool solo) const {
  if (!solo || data_.Ships.size() <= 1) return data_.Ships;
  // The cache is checked against the full ship list it was built from, so SetShips needs no reset
  // of its own: the next solo call sees the difference and rebuilds. The reference returned points
  // into this config and its contents change with such a rebuild, so it shouldn't be kept across a
  // change of ships.
  if (!solo_valid_ || solo_built_from_ != data_.Ships) {
    solo_ = MergeSoloFleet(data_.Ships);
    solo_built_from_ = data_.Ships;
    solo_valid_ = true;
  }
  return solo_;
}

void AsteroidEventConfig::SetShips(std::vector<AsteroidShipDef> ships) {
  data_.Ships = std::move(ships);
  // New ships may carry values out of range just like loaded ones, so they go through the same
  // limits.
  NormaliseAsteroidConfig(data_);
}

// Returns nothing when the text can't be read, with the reason left to ReadConfigOver through why.
// On success the constructor does the normalising, so no caller gets raw values.
std::optional<AsteroidEventConfig> ReadAsteroidConfig(std::string_view text, std::string* why) {
  auto d = ReadConfigOver(text, AsteroidEventConfigData{}, why);
  if (!d) return std::nullopt;
  return AsteroidEventConfig(std::move(*d));
}

AsteroidEventConfig LoadAsteroidConfig(const std::string& assets_dir) {
  return LoadConfigFile<AsteroidEventConfig>(
      assets_dir + "/events/asteroid/asteroid.json", kOwner, "The asteroid event configuration", ReadAsteroidConfig,
      [] { return AsteroidEventConfig(AsteroidEventConfigData{}); }, /*log_absent=*/true);
}

}  // namespace orv::events
