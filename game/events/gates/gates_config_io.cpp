/*
 * Turns JSON text into a gates configuration with its values held to fixed ranges, or refuses it
 * with a reason. ReadGatesEventConfig merges the text over a base, bounds the merged copy in place
 * and only then checks that the completion curves pay something; LoadGatesEventConfig takes the
 * same path for the shipped file, with the defaults as the base. Bounding works from the event
 * record down through the gameplay record to weapons, heroes, bundles and rewards. Order matters
 * inside the gameplay record, because some limits are read from fields bounded a few lines
 * earlier.
 */
#include "game/events/gates/gates_config_io.h"

#include <algorithm>
#include <cmath>

#include "game/events/framework/config_file.h"
#include "game/events/framework/input_bounds.h"

namespace orv::gates {
namespace {

using events::bounds::Bound;
using events::bounds::Cap;

constexpr const char* kOwner = "GatesEvent";
constexpr std::int32_t kMaxAmount = 1'000'000;
constexpr std::size_t kMaxWeapons = 32, kMaxHeroes = 16, kMaxRockRadii = 16, kMaxBands = 64, kMaxRewards = 16;
constexpr std::size_t kMaxText = 128;

void Text(std::string& s) {
  // The limit is in bytes, not characters, so text outside ASCII is cut after fewer than 128
  // letters.
  if (s.size() > kMaxText) s.resize(kMaxText);
}

void Tint(Color& c) {
  // Channels may go above 1, up to 64. One that is not finite becomes 1, so a broken alpha reads
  // as opaque rather than invisible.
  for (float* v : {&c.r, &c.g, &c.b, &c.a}) Bound(*v, 0.f, 64.f, 1.f);
}

// An enumeration out of range is not pulled to the nearest end but reset to E{}, the value 0: with
// last = 3, a 4 becomes 0, not 3. The check assumes values running from 0 to `last` without gaps,
// so an enumerator added after the one a caller passes is reset until that call names the new last
// one.
template <typename E>
void Enum(E& e, int last) {
  const int v = static_cast<int>(e);
  if (v < 0 || v > last) e = E{};
}

// Both ends are bounded separately and their order is left alone: a may stay greater than b.
void Pair(GatesPair& p, const GatesPair& d, float lo, float hi) {
  Bound(p.a, lo, hi, d.a);
  Bound(p.b, lo, hi, d.b);
}

void Weapon(GatesWeaponDef& w) {
  const GatesWeaponDef d;
  // Membership in the list decides here, not a numeric range, so a new kind is accepted only once
  // kAllAttackKinds holds it.
  if (std::find(kAllAttackKinds.begin(), kAllAttackKinds.end(), w.Kind) == kAllAttackKinds.end()) w.Kind = d.Kind;
  Enum(w.Style, static_cast<int>(GatesShotStyle::Mortar));
  Tint(w.Tint);
  Bound(w.FireRateMul, 0.01f, 100.f, d.FireRateMul);
  Bound(w.Damage, 0.f, 1e6f, d.Damage);
  Bound(w.Pierce, 0, 64);
  Bound(w.Rays, 1, 32);
  Bound(w.SpreadDeg, 0.f, 180.f, d.SpreadDeg);
  Bound(w.SplashRadius, 0.f, 32.f, d.SplashRadius);
  Bound(w.ChainTargets, 0, 32);
  Bound(w.ChainRange, 0.f, 64.f, d.ChainRange);
  Bound(w.ChainDamage, 0.f, 100.f, d.ChainDamage);
  Bound(w.BulletSpeed, 0.1f, 1000.f, d.BulletSpeed);
  Bound(w.BulletSize.x, 0.01f, 16.f, d.BulletSize.x);
  Bound(w.BulletSize.y, 0.01f, 16.f, d.BulletSize.y);
  Bound(w.BeamWidth, 0.f, 16.f, d.BeamWidth);
  Bound(w.BeamDuration, 0.f, 10.f, d.BeamDuration);
  Bound(w.PowerEstimate, 0.f, 1e6f, d.PowerEstimate);
}

void Rewards(std::vector<events::Reward>& rewards) {
  Cap(rewards, kMaxRewards);
  for (events::Reward& r : rewards) {
    Text(r.type);
    Bound(r.amount, 0, kMaxAmount);
  }
}

void Bundle(GatesBundleDef& b, const GatesBundleDef& d) {
  Text(b.Name);
  Bound(b.Tokens, 0, kMaxAmount);
  // The lower limit of 1 means that owning a bundle cannot reduce what a run pays.
  Bound(b.GateGemMultiplier, 1.0, 100.0, d.GateGemMultiplier);
  Bound(b.Gems, 0, kMaxAmount);
}

// Negative values are let through on purpose of range: a curve may start below zero or fall with
// the level, and only one that pays nothing at both ends is refused later.
float Curve(float v, float d) {
  Bound(v, -1e6f, 1e6f, d);
  return v;
}

}  // namespace

GatesEventConfig DefaultGatesEventConfig() {
  GatesEventConfig c;
  c.Retired = false;
  // A first clear of level 1 pays 10 gems and 20 satellite currency, level 11 pays 18 and 55; a
  // loss a quarter of that (at least 1 of each).
  c.CompletionGemBase = 10;
  // The figures above fit base + growth × (level − 1)^exponent: at level 11 that is 10 + 2 ×
  // 10^0.6 ≈ 17.96 gems and 20 + 7 × 10^0.7 ≈ 55.08 satellite currency.
  c.CompletionGemGrowth = 2;
  c.CompletionGemExponent = 0.6f;
  c.CompletionSatelliteBase = 20;
  c.CompletionSatelliteGrowth = 7;
  c.CompletionSatelliteExponent = 0.7f;
  c.LoseRewardShare = 0.25f;
  return c;
}

void NormaliseGatesConfig(GatesConfig& c) {
  const GatesConfig d;
// The float form passes the built-in value of the same field for numbers that are not finite;
// integers have no such values, so their form needs only the limits.
#define GATES_F(f, lo, hi) Bound(c.f, lo, hi, d.f)
#define GATES_I(f, lo, hi) Bound(c.f, lo, hi)
  GATES_F(WorldPanelScale, 0.01f, 100.f);
  GATES_F(BeamWidthScale, 0.f, 100.f);
  for (Color* t : {&c.BackgroundColor, &c.Accent, &c.ShipColor, &c.DroneColor, &c.GateBlue, &c.GateRed, &c.PrizeColor,
                   &c.BossBody, &c.BossFlash, &c.DangerColor, &c.ArmyGainColor, &c.ArmyLossColor})
    Tint(*t);
  GATES_F(DustDrift, 0.f, 100.f);
  GATES_F(FieldWidth, 4.f, 200.f);
  GATES_F(FieldHeight, 8.f, 400.f);
  // Needs FieldHeight already bounded. A text with height 500 and ShipY 450 ends at 400 for both;
  // checked the other way round, the ship would stay at 450, outside the field.
  GATES_F(ShipY, 0.f, c.FieldHeight);
  GATES_F(SpawnMargin, 0.f, 100.f);
  // With 0.45 as the limit of each, the two reserves cannot add up to more than 0.9.
  GATES_F(HudTopReserve, 0.f, 0.45f);
  GATES_F(HudBottomReserve, 0.f, 0.45f);
  GATES_F(FieldDrop, 0.f, 1.f);
  GATES_F(DragSensitivity, 0.f, 100.f);
  GATES_F(ShipFollow, 0.f, 1000.f);
  GATES_F(ShipMaxSpeed, 0.f, 1000.f);
  GATES_F(EdgeMargin, 0.f, c.FieldWidth / 2);
  Enum(c.FireMode, static_cast<int>(GatesFireMode::Beam));
  GATES_F(ShipFireRate, 0.01f, 120.f);
  GATES_F(DroneFireRate, 0.01f, 120.f);
  GATES_F(WeaponRange, 0.1f, 1000.f);
  GATES_F(WeaponLevelBonus, 0.f, 100.f);
  GATES_F(ShotDamage, 0.f, 1e6f);
  GATES_F(FormationSpacing, 0.01f, 100.f);
  GATES_F(FormationHole, 0.f, 1000.f);
  GATES_F(FormationYScale, 0.01f, 100.f);
  GATES_F(FootprintShare, 0.01f, 1.f);
  GATES_I(VisibleDroneCap, 1, 2000);
  GATES_F(PourPerSecond, 0.1f, 10000.f);
  GATES_F(ShipSize, 0.01f, 100.f);
  GATES_F(ShipDrawScale, 0.01f, 100.f);
  GATES_F(DroneSize, 0.01f, 100.f);
  Cap(c.Weapons, kMaxWeapons);
  // An empty list is filled before the loop, so the built-in weapons pass through the same bounds
  // as authored ones. Heroes and rock radii follow the same order.
  if (c.Weapons.empty()) c.Weapons = GatesConfig::DefaultWeapons();
  for (GatesWeaponDef& w : c.Weapons) Weapon(w);
  Cap(c.Heroes, kMaxHeroes);
  if (c.Heroes.empty()) c.Heroes = GatesConfig::DefaultHeroes();
  for (GatesHeroDef& h : c.Heroes) {
    // Fallbacks come from a plain GatesHeroDef, not from the built-in hero at the same position in
    // the list.
    const GatesHeroDef hd;
    Text(h.NameKey);
    Tint(h.Tint);
    Bound(h.FireRate, 0.01f, 120.f, hd.FireRate);
    Weapon(h.Weapon);
    Bound(h.PowerEstimate, 0.f, 1e6f, hd.PowerEstimate);
  }
  GATES_I(MaxHeroes, 0, static_cast<int>(kMaxHeroes));
  GATES_I(UpgradeCap, 1, 1000);
  GATES_I(UpgradeDronesPerLevel, 0, 1000);
  GATES_F(UpgradeDamageAtCap, 1.f, 1000.f);
  GATES_F(UpgradeFireRateAtCap, 1.f, 1000.f);
  GATES_F(UpgradeArmorPerLevel, 0.f, 1.f);
  GATES_F(UpgradeBaseCost, 0.f, 1e6f);
  GATES_F(UpgradeCostGrowth, 1.f, 10.f);
  GATES_F(UpgradeFireRateCostMul, 0.f, 100.f);
  GATES_F(CellSize, 0.05f, 10.f);
  Cap(c.RockRadii, kMaxRockRadii);
  if (c.RockRadii.empty()) c.RockRadii = d.RockRadii;
  for (int& r : c.RockRadii) r = std::clamp(r, 1, 64);
  GATES_F(SpawnGap, 0.f, 100.f);
  GATES_F(GateHeight, 0.1f, 100.f);
  GATES_I(HitsPerPoint, 1, 1000);
  GATES_F(GateGap, 0.f, 100.f);
  GATES_I(BossRadius, 1, 128);
  GATES_I(GeneratorVersion, 0, 1000);
  GATES_F(TimeLimit, 1.f, 600.f);
  // Reads the TimeLimit bounded just above, so the boss time cannot lie past the end of the level.
  GATES_F(BossTime, 0.f, c.TimeLimit);
  GATES_F(DifficultyScale, 0.01f, 1e6f);
  GATES_I(SpikeEvery, 0, 1000);
  GATES_F(SpikeBonus, 0.f, 10.f);
  Pair(c.WindowSeconds, d.WindowSeconds, 0.1f, 100.f);
  GATES_I(StartArmy, 1, 100000);
  GATES_F(ArmyEndBase, 0.f, 1e6f);
  GATES_F(ArmyEndGrowth, 0.f, 1e6f);
  GATES_F(ArmyEndScale, 0.01f, 1e6f);
  GATES_F(ArmyEndLinear, 0.f, 1e6f);
  GATES_F(AssumedSkill, 0.01f, 1.f);
  Pair(c.GateDemand, d.GateDemand, 0.f, 10.f);
  GATES_F(GateArmyFactor, 0.f, 10.f);
  Pair(c.MaxRockShare, d.MaxRockShare, 0.f, 10.f);
  Pair(c.WaveShare, d.WaveShare, 0.f, 10.f);
  Pair(c.PrizeShare, d.PrizeShare, 0.f, 10.f);
  Pair(c.BigShare, d.BigShare, 0.f, 10.f);
  Pair(c.CoverShare, d.CoverShare, 0.f, 10.f);
  GATES_F(WeaponHpExponent, 0.f, 4.f);
  Pair(c.BossSeconds, d.BossSeconds, 0.1f, 600.f);
  Pair(c.BossMinionInterval, d.BossMinionInterval, 0.f, 600.f);
  GATES_F(BossMinionShare, 0.f, 10.f);
  for (int* from : {&c.RedGatesFrom, &c.WeaponPrizeFrom, &c.BigRocksFrom, &c.CoverFrom, &c.ChoiceFrom, &c.SwarmFrom,
                    &c.MysteryFrom, &c.FixedGatesFrom, &c.HeroesFrom, &c.ExpectedUpgradesFrom})
    *from = std::clamp(*from, 1, 100000);
  GATES_F(ExpectedSpendScale, 0.f, 1000.f);
#undef GATES_F
#undef GATES_I
}

void NormaliseGatesEventConfig(GatesEventConfig& c) {
  // Fallbacks are taken from the defaults with paying curves, not from a bare GatesEventConfig, so
  // a completion value that is not finite is replaced by one that pays.
  const GatesEventConfig d = DefaultGatesEventConfig();
  // The window's numbers stay as authored within sane bounds; they are clamped where used.
  Bound(c.PlanetsToUnlock, 0, 100000);
  Bound(c.StartIsoWeekdayUtc, -1000, 1000);
  Bound(c.StartHourUtc, -1000, 1000);
  Bound(c.DurationHours, -100000, 100000);
  Bound(c.JoinCutoffMinutes, -100000, 100000);
  NormaliseGatesConfig(c.Gameplay);
  Bound(c.StartTokens, 0, 10000);
  Bound(c.MaxTokens, 1, 10000);
  Bound(c.TokenRegenMinutes, 1, 7 * 24 * 60);
  Bound(c.AdTokens, 1, 1000);
  Bound(c.DailyAdLimit, 0, 1000);
  Bound(c.RunGateGems, 0, kMaxAmount);
  Bundle(c.CheapBundle, d.CheapBundle);
  Bundle(c.DeluxeBundle, d.DeluxeBundle);
  for (GatesTokenPackDef* p : {&c.PackSmall, &c.PackMedium, &c.PackLarge}) {
    Text(p->Name);
    Bound(p->Tokens, 0, kMaxAmount);
  }
  c.CompletionSatelliteBase = Curve(c.CompletionSatelliteBase, d.CompletionSatelliteBase);
  c.CompletionSatelliteGrowth = Curve(c.CompletionSatelliteGrowth, d.CompletionSatelliteGrowth);
  // An exponent of 0 or more keeps the curve running in one direction over the levels, which
  // CompletionPaysNothing relies on.
  Bound(c.CompletionSatelliteExponent, 0.f, 4.f, d.CompletionSatelliteExponent);
  c.CompletionGemBase = Curve(c.CompletionGemBase, d.CompletionGemBase);
  c.CompletionGemGrowth = Curve(c.CompletionGemGrowth, d.CompletionGemGrowth);
  Bound(c.CompletionGemExponent, 0.f, 4.f, d.CompletionGemExponent);
  Bound(c.LoseRewardShare, 0.f, 1.f, d.LoseRewardShare);
  Cap(c.RankRewardsPreview, kMaxBands);
  for (events::RankBand& b : c.RankRewardsPreview) {
    Text(b.id);
    Bound(b.rank, 0, 1'000'000);
    Bound(b.to_percent, 0.f, 100.f, 0.f);
    Rewards(b.rewards);
  }
}

bool CompletionPaysNothing(const GatesEventConfig& c) {
  // Each curve is monotonic in the level: nothing at the first and the last level is nothing at all.
  constexpr std::int32_t kFarLevel = 100000;
  // Both ends are needed: a falling curve may pay only at the low levels, a rising one with a
  // negative base only at the high ones.
  return c.CompletionRewards(1).empty() && c.CompletionRewards(kFarLevel).empty();
}

std::optional<GatesEventConfig> ReadGatesEventConfig(std::string_view text, const GatesEventConfig& over,
                                                     std::string* why) {
  auto next = events::ReadConfigOver(text, over, why);
  if (!next) return std::nullopt;
  // Bounding comes before the payout check, so the check judges the numbers the game would really
  // use. `over` is untouched either way, and a refusal leaves the caller's configuration in force.
  NormaliseGatesEventConfig(*next);
  if (CompletionPaysNothing(*next)) {
    if (why) *why = "its completion rewards read zero at every level";
    return std::nullopt;
  }
  return next;
}

GatesEventConfig LoadGatesEventConfig(const std::string& assets_dir) {
  // The defaults are used twice: inside the reader as the base for members the file leaves out,
  // and as the last argument for when there is no usable file.
  return events::LoadConfigFile<GatesEventConfig>(
      assets_dir + "/events/gates/gates.json", kOwner, "The gates event configuration",
      [](std::string_view text, std::string* why) { return ReadGatesEventConfig(text, DefaultGatesEventConfig(), why); },
      DefaultGatesEventConfig);
}

}  // namespace orv::gates
