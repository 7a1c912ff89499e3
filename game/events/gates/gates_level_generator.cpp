/*
 * Walks one level's timeline: Generate derives the level's settings, then calls NextBeat until the
 * boss is near, and each call places one group of spawns and returns the seconds to the next. The
 * builders share one Ctx, whose N, Weapon and Heroes hold the army the plan expects at that
 * moment. Hit points and rewards are sized from those values, and some builders then raise them,
 * so the order of beats shapes everything after. Placed records the occupied regions that FitTime
 * searches, and BuildBoss reads the final totals.
 */
#include "game/events/gates/gates_level_generator.h"

#include <algorithm>
#include <cmath>

namespace orv::gates {
namespace {

// Mixed into the seed beside the level and the generator version; another value gives another set
// of levels.
constexpr std::int32_t kSeedSalt = 27262;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Half to even, then truncated to an integer.
int RoundInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// Stays in double, so large hit points never pass through an int.
double RoundD(double v) { return std::nearbyint(v); }
bool Beam(const GatesConfig& c) { return c.FireMode == GatesFireMode::Beam; }

}  // namespace

// Climbs from 0 at level 1 towards 1: with DifficultyScale 10, level 11 gives 1 - e^-1, about
// 0.63, before spikes.
float GatesLevelGenerator::Difficulty(const GatesConfig& cfg, int level) {
  const int l = std::max(1, level);
  float d = 1.0f - ::expf(static_cast<float>(1 - l) / std::max(cfg.DifficultyScale, 1.0f));
  // With SpikeEvery 5, levels 5 and 10 gain the bonus and levels 6 and 11 lose half of it; level 1
  // is kept out by the l > SpikeEvery test. Values below 2 turn spikes off, which also keeps zero
  // out of the modulo.
  if (cfg.SpikeEvery >= 2) {
    if (l % cfg.SpikeEvery == 0) d += cfg.SpikeBonus;
    else if (l > cfg.SpikeEvery && l % cfg.SpikeEvery == 1) d += cfg.SpikeBonus * -0.5f;
  }
  return Clamp01(d);
}

// A steady linear part plus a part that levels off at ArmyEndGrowth; at level 1 both vanish and
// ArmyEndBase remains.
float GatesLevelGenerator::TargetArmyAtBoss(const GatesConfig& cfg, int level) {
  const float m = static_cast<float>(std::max(0, level - 1));
  return cfg.ArmyEndLinear * m + (cfg.ArmyEndBase + cfg.ArmyEndGrowth * (1.0f - ::expf(-m / std::max(cfg.ArmyEndScale, 1.0f))));
}

GatesLevelDef GatesLevelGenerator::Generate(const GatesConfig& cfg, int level) {
  GatesLevelDef def;
  const int l = std::max(1, level);
  def.Level = l;
  def.TimeLimit = cfg.TimeLimit;
  def.StartArmy = std::max(1, cfg.StartArmy);
  def.StartWeapon = 0;

  const GatesUpgradeLevels assumed = GatesUpgrades::Expected(cfg, l);
  // The context refers to def rather than copying it, so the builders append straight to the
  // returned level.
  Ctx c(cfg, def, GatesRandom(GatesRandom::Seed(l, cfg.GeneratorVersion, kSeedSalt)));
  c.Level = l;
  c.D = Difficulty(cfg, l);
  // The plan starts with the assumed upgrade bonus, while def.StartArmy above leaves it out.
  c.StartArmy = std::max(1, cfg.StartArmy) + GatesUpgrades::StartBonus(cfg, assumed);
  c.FireMul = GatesUpgrades::FireRateMul(cfg, assumed);
  c.DamageMul = GatesUpgrades::DamageMul(cfg, assumed);
  // Rock and boss-minion hit points are multiplied by this, so they grow in step with the damage
  // the assumed upgrades add.
  c.HpMul = c.FireMul * c.DamageMul;
  c.N = static_cast<float>(c.StartArmy);
  c.NEnd = TargetArmyAtBoss(cfg, l);
  c.TEnd = cfg.BossTime;

  // Blend reads c.D, so difficulty must be set first. T is the fall time from entry to the ship's
  // line: a fall of 20 units in 5 seconds scrolls at 4 units a second.
  c.T = Blend(c, cfg.WindowSeconds);
  def.ScrollSpeed = ((cfg.FieldHeight + cfg.SpawnMargin) - cfg.ShipY) / std::max(c.T, 0.5f);
  // A beam reaches only WeaponRange, so its firing window can be shorter than the whole fall.
  c.InRange = Beam(cfg) ? std::min(c.T, (cfg.WeaponRange + 0.5f) / def.ScrollSpeed) : c.T;
  c.Pace = std::clamp(c.T / 5.0f, 0.65f, 1.2f);
  def.Difficulty = c.D;

  // Entries planned for negative times are on the field when the run starts.
  float t = Beam(cfg) ? (c.InRange - c.T) + 0.6f : c.T * -0.35f;
  int beat = 0, since_gate = 0;
  // Pace is at least 0.65 and the shortest beat is 2.6 times that, so t grows by about 1.7 seconds
  // or more each pass and the loop ends.
  while (t < cfg.BossTime - 1.5f) {
    bool gate_row = false;
    t += NextBeat(c, beat, since_gate, t, gate_row);
    beat += 1;
    since_gate = gate_row ? 0 : since_gate + 1;
  }
  // Reads the final N, Weapon and Heroes, so it must follow the last beat.
  BuildBoss(c);
  // Stable, so entries of one time keep the order they were planned in on every build.
  std::stable_sort(def.Spawns.begin(), def.Spawns.end(),
                   [](const GatesSpawn& a, const GatesSpawn& b) { return a.Time < b.Time; });
  return def;
}

float GatesLevelGenerator::Blend(const Ctx& c, GatesPair p) { return p.a + (p.b - p.a) * Clamp01(c.D); }

// Tries the fixed opening first, then one-time events, gate spacing and finally a weighted pick.
// It only ever sets gate_row to true, so the caller must clear it beforehand.
float GatesLevelGenerator::NextBeat(Ctx& c, int beat, int since_gate, float t, bool& gate_row) {
  const GatesConfig& cfg = c.Cfg;
  const auto gate = [&] {
    gate_row = true;
    GateRow(c, t);
    return c.Pace * 3.0f;
  };
  const auto prize = [&](bool with_weapon) {
    PrizeRow(c, t, with_weapon);
    return c.Pace * 3.0f;
  };
  if (beat == 1) return gate();
  if (beat == 0) return prize(false);
  // PrizeRow raises c.Weapon when it places a weapon, which ends this branch.
  if (c.Level >= cfg.WeaponPrizeFrom && c.Weapon == 0) return prize(true);
  if (!c.CoverDone && t >= 4 && c.Level >= cfg.CoverFrom && t <= cfg.BossTime - 7) {
    c.CoverDone = true;
    Cover(c, t);
    return c.Pace * 2.6f;
  }
  // A gate row never directly follows another: one beat later it is a coin toss, and after two it
  // is due, though the weapon prize and the cover above go first.
  if (since_gate >= 2) return gate();
  if (since_gate == 1 && c.Rng.Chance(0.5f)) return gate();
  // The draw stands last in the condition, so it is spent only when a choice is possible;
  // reordering the tests would shift later draws.
  if (!c.ChoiceDone && c.Level >= cfg.ChoiceFrom && c.Rng.Chance(0.6f)) {
    c.ChoiceDone = true;
    Choice(c, t);
    return c.Pace * 3.2f;
  }
  // A zero weight shuts out a kind until its level. With all three open the total is 2.7, so a
  // prize row comes up about 37% of the time.
  const float weights[] = {1.0f, c.Level >= cfg.SwarmFrom ? 0.9f : 0.0f, c.Level >= cfg.BigRocksFrom ? 0.8f : 0.0f};
  switch (c.Rng.PickWeighted(weights)) {
    case 1: Swarm(c, t); return c.Pace * 3.2f;
    case 2: BigRock(c, t); return c.Pace * 3.0f;
    default: return prize(false);
  }
}

// n counts the ship itself, so n = 1 gives the ship's rate alone; drones beyond VisibleDroneCap
// add no shots.
float GatesLevelGenerator::Shots(const Ctx& c, float n) {
  const GatesConfig& cfg = c.Cfg;
  return c.FireMul * (cfg.ShipFireRate + cfg.DroneFireRate * std::clamp(n - 1.0f, 0.0f, static_cast<float>(cfg.VisibleDroneCap)));
}

// The weapon's power multiplies ship and drone shots only; heroes bring their own PowerEstimate.
double GatesLevelGenerator::Dps(const Ctx& c) {
  const GatesConfig& cfg = c.Cfg;
  const GatesWeaponDef& w = cfg.Weapon(c.Weapon);
  float heroes = 0;
  for (int i = 0; i < c.Heroes; ++i) heroes += (cfg.Hero(i).PowerEstimate * cfg.DroneFireRate) * c.FireMul;
  return c.DamageMul * (cfg.ShotDamage * (heroes + Shots(c, c.N) * w.PowerEstimate));
}

// Counts gate points rather than damage, so DamageMul plays no part: 20 shots a second at 4 hits
// per point give 5 points with a FireRateMul of 1.
float GatesLevelGenerator::HitsPerSecond(const Ctx& c) {
  return Shots(c, c.N) * c.Cfg.Weapon(c.Weapon).FireRateMul / static_cast<float>(std::max(1, c.Cfg.HitsPerPoint));
}

double GatesLevelGenerator::ArmyHp(const Ctx& c, float share, bool big) {
  const GatesConfig& cfg = c.Cfg;
  const float power = std::max(cfg.Weapon(c.Weapon).PowerEstimate, 1.0f);
  const float hp = c.N * share * ::powf(power, cfg.WeaponHpExponent);
  const float cap = c.N * (big ? cfg.MaxRockShare.b : cfg.MaxRockShare.a);
  return std::min(static_cast<double>(hp), static_cast<double>(cap)) * static_cast<double>(c.HpMul);
}

// The exponent below 1 puts more of the growth early: from 10 to 110, half the time already gives
// about 67. Negative times count as the start, and an end below the start keeps the target flat.
float GatesLevelGenerator::Target(const Ctx& c, float t) {
  const float s = static_cast<float>(c.StartArmy);
  return s + (std::max(c.NEnd, s) - s) * ::powf(Clamp01(t / std::max(c.TEnd, 1.0f)), 0.8f);
}

// Steers the plan back to its curve: a target of 40 with 30 in hand asks for 10, and an army
// already ahead still gets 1.
float GatesLevelGenerator::PlannedGain(const Ctx& c, float t) { return std::max(1.0f, Target(c, t) - c.N); }

// Drones fill a disc, so the radius grows with the square root of their number, and those beyond
// the visible cap add no width.
float GatesLevelGenerator::FormationWidth(const Ctx& c) {
  const GatesConfig& cfg = c.Cfg;
  const int k = RoundInt(c.N) - 1;
  float half = cfg.ShipSize * 0.5f;
  if (k >= 1)
    half = std::max(half, cfg.DroneSize * 0.5f +
                              cfg.FormationSpacing *
                                  std::sqrt(cfg.FormationHole + static_cast<float>(std::min(k, cfg.VisibleDroneCap))));
  return half * 2.0f;
}

// Classes outside the table fall back to size_class + 3; the sign test must precede the cast to an
// unsigned index.
int GatesLevelGenerator::RockRadius(const Ctx& c, int size_class) {
  const auto& radii = c.Cfg.RockRadii;
  return size_class >= 0 && static_cast<std::size_t>(size_class) < radii.size() ? radii[static_cast<std::size_t>(size_class)]
                                                                                 : size_class + 3;
}

float GatesLevelGenerator::RockWorldRadius(const Ctx& c, int size_class) {
  // The half cell accounts for the centre: radius 3 spans 7 cells, or 3.5 to each side.
  return c.Cfg.CellSize * (static_cast<float>(RockRadius(c, size_class)) + 0.5f);
}

bool GatesLevelGenerator::NextWeaponAvailable(const Ctx& c) {
  return c.Weapon + 1 < static_cast<int>(c.Cfg.Weapons.size());
}

bool GatesLevelGenerator::Overlaps(const Ctx& c, float time, float x_min, float x_max, float hh) {
  const float gap = c.Cfg.SpawnGap;
  for (const Region& r : c.Placed)
    if (x_max + gap > r.XMin && x_min - gap < r.XMax &&
        c.Def.ScrollSpeed * std::fabs(time - r.Time) < gap + (r.HalfHeight + hh))
      return true;
  return false;
}

// Only ever moves a spawn later, in steps of 0.05 seconds up to base + 2.95.
float GatesLevelGenerator::FitTime(const Ctx& c, float base, float x_min, float x_max, float hh) {
  for (int i = 0; i < 60; ++i) {
    const float time = base + static_cast<float>(i) * 0.05f;
    if (!Overlaps(c, time, x_min, x_max, hh)) return time;
  }
  // With no free slot found, this time is used without an overlap test.
  return base + 3.0f;
}

// The returned reference points into def.Spawns, and the next append may invalidate it, so callers
// set the reward before placing anything else.
GatesSpawn& GatesLevelGenerator::Rock(Ctx& c, float time, float x, int size_class, double hp) {
  const float w = c.Cfg.FieldWidth;
  const float r = RockWorldRadius(c, size_class);
  // Keeps the rock 0.2 inside the field's edges; one too wide for the field is centred.
  const float a = std::max(0.0f, (w * 0.5f - r) + -0.2f);
  x = std::clamp(x, -a, a);
  time = FitTime(c, time, x - r, r + x, r);
  c.Placed.push_back({time, x - r, r + x, r});
  GatesSpawn s;
  s.Time = time;
  s.Kind = GatesSpawnKind::Rock;
  s.X = x;
  s.RockRadius = RockRadius(c, size_class);
  s.Hp = std::max(1.0, RoundD(hp));
  c.Def.Spawns.push_back(s);
  return c.Def.Spawns.back();
}

// Spreads the lanes evenly and shifts each by up to 0.4: with d = 4 and three lanes the bases are
// -4, 0 and 4. A single lane starts from the centre.
std::vector<float> GatesLevelGenerator::Lanes(Ctx& c, int count, float r) {
  const float d = (c.Cfg.FieldWidth * 0.5f - r) + -0.3f;
  std::vector<float> lanes;
  lanes.reserve(static_cast<std::size_t>(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    const float b = count == 1 ? 0.5f : Clamp01(static_cast<float>(i) / static_cast<float>(count - 1));
    const float v = c.Rng.Value();
    lanes.push_back(((d + d) * b - d) + (v * 0.8f + -0.4f));
  }
  return lanes;
}

void GatesLevelGenerator::SetPair(GatesSpawn& row, bool good_left, GatesGateDef good, GatesGateDef other) {
  row.Shape = GatesRowShape::Pair;
  row.Left = good_left ? good : other;
  row.Right = good_left ? other : good;
}

void GatesLevelGenerator::PrizeRow(Ctx& c, float t, bool with_weapon) {
  const GatesConfig& cfg = c.Cfg;
  // Aims at the army wanted three seconds later, once the row has fallen for a while.
  const float gain = PlannedGain(c, t + 3.0f);
  // The upper bound is exclusive, so this gives 2 or 3; an army below 4 gets 2 without a draw.
  const int count = c.N < 4 ? 2 : c.Rng.Range(2, 4);
  const double hp = ArmyHp(c, Blend(c, cfg.PrizeShare), false);
  const double dps = Dps(c);
  const int size_class = count < 3 ? 1 : 0;
  const std::vector<float> lanes = Lanes(c, count, RockWorldRadius(c, size_class));
  const float ttk = static_cast<float>(hp / std::max(dps, 0.01));
  // Estimates how many rocks fall in 80% of the firing window: 100 hit points at 50 damage a
  // second take 2 seconds, so a 5-second window allows 2 kills.
  const float kills = std::clamp(c.InRange * 0.8f / std::max(ttk, 0.2f), 1.0f, static_cast<float>(count));
  int weapon_lane = -1;
  if (with_weapon && NextWeaponAvailable(c)) weapon_lane = c.Rng.Range(0, count);
  // The gain is divided among the expected kills, not all the rocks: a gain of 12 over 2 kills at
  // skill 0.8 pays 7.5 per rock.
  const float per_rock = std::max(1.0f, gain / std::max(kills * cfg.AssumedSkill, 0.6f));
  for (int i = 0; i < count; ++i) {
    // One factor scales both hit points and drones, so a tougher rock pays more.
    const float g = c.Rng.Range(0.7f, 1.3f);
    GatesSpawn& rock = Rock(c, t, lanes[static_cast<std::size_t>(i)], size_class, hp * static_cast<double>(g));
    if (i == weapon_lane) {
      rock.Hp = RoundD(rock.Hp * 1.2);
      rock.Reward = {GatesRewardKind::Weapon, c.Weapon + 1, false};
    } else {
      rock.Reward = {GatesRewardKind::Drones, std::max(1, RoundInt(per_rock * g)), false};
      if (c.Level >= cfg.MysteryFrom) rock.Reward.Mystery = c.Rng.Chance(0.25f);
    }
  }
  // The plan takes the weapon as collected, so later rocks are sized for its power.
  if (weapon_lane >= 0) c.Weapon += 1;
  c.N += gain;
}

void GatesLevelGenerator::GateRow(Ctx& c, float t) {
  const GatesConfig& cfg = c.Cfg;
  const float w = cfg.FieldWidth;
  float gain = PlannedGain(c, t + 3.0f);
  const float half = w * 0.5f - cfg.GateGap * 0.5f;
  const float fit = half / std::max(half, FormationWidth(c));
  // The share of shots expected to hit one half of the row: a half of 4 against a formation 8 wide
  // gives 0.5 * 0.85 = 0.425. The floor 0.2975 is 0.35 * 0.85.
  const float aim = fit >= 0.35f ? std::min(fit, 1.0f) * 0.85f : 0.2975f;

  const float n = c.N;
  // HitsPerSecond reads c.N, so the scaled army is swapped in for that call and put back before N
  // is used again.
  c.N = std::max(1.0f, c.N * cfg.GateArmyFactor);
  const float hps = HitsPerSecond(c);
  c.N = n;
  const float hits = hps * c.InRange;
  const float demand = Blend(c, cfg.GateDemand);
  const float hits_fit = hits * aim;
  const float expected = hits_fit * demand;

  // The gate starts short by the points shots should add: a gain of 20 with 26 expected starts it
  // at -6.
  int value = RoundInt(gain - expected);
  // Before RedGatesFrom the value stays positive and at most 40% of the gain, unless that rounds
  // below 1.
  if (c.Level < cfg.RedGatesFrom) value = std::max(1, std::min(value, RoundInt(gain * 0.4f)));
  const int other = RoundInt(std::max(hits_fit * 0.6f + c.N * 0.2f, 3.0f));
  const float wave_share = Blend(c, cfg.WaveShare);

  const bool after_cover = c.CoverDone && t >= c.CoverTime - 1.0f;
  // After a cover the good gate goes to the opposite side, and no draw is spent on it.
  const bool good_left = after_cover ? !c.CoverLeft : c.Rng.Chance(0.5f);
  const float r = c.Rng.Value();

  GatesSpawn row;
  row.Kind = GatesSpawnKind::GateRow;
  const auto single = [&](GatesGateDef g) {
    row.Shape = good_left ? GatesRowShape::LeftOnly : GatesRowShape::RightOnly;
    row.Left = row.Right = g;
  };
  // The first match wins, and a roll whose level test fails falls through: r = 0.2 below
  // FixedGatesFrom, with value not negative, ends at the single gate.
  if (c.Level == 1) {
    single(GatesGateDef::Grow(std::max(1, value)));
  } else if (c.Level >= cfg.FixedGatesFrom && r < 0.3f && gain >= c.N * 0.7f) {
    // Both sides are worth about the same when shot as planned: with N 30 and 12 expected, the
    // growing gate starts at 18 and reaches 30, which equals doubling.
    SetPair(row, good_left, GatesGateDef::Mul(2), GatesGateDef::Grow(RoundInt(c.N - expected)));
    gain = c.N;  // the army is planned to double
  } else if (r < 0.45f && c.Level >= cfg.FixedGatesFrom + 3) {
    SetPair(row, good_left, GatesGateDef::Grow(RoundInt(gain * 0.6f - expected * 0.6f)), GatesGateDef::Div(2));
  } else if (r < 0.5f && c.Level >= cfg.RedGatesFrom && value < 0 && !after_cover) {
    row.Shape = GatesRowShape::Full;
    // A full row has no empty half to shoot past, so the 0.85 share applies without the width fit.
    row.Left = GatesGateDef::Grow(RoundInt(gain - (hits * 0.85f) * demand));
  } else if (r < 0.75f) {
    single(GatesGateDef::Grow(value));
    // Stands on the open side, so skipping the gate still means meeting a rock.
    Rock(c, t - 0.4f, (good_left ? w : -w) * 0.25f, 0, ArmyHp(c, wave_share * 0.35f, false));
  } else {
    SetPair(row, good_left, GatesGateDef::Grow(value),
            GatesGateDef::Grow(c.Level < cfg.RedGatesFrom ? std::max(1, value / 3) : value - other));
  }

  float x_min = w * -0.5f, x_max = w * 0.5f;
  // A single gate claims only its own half, which leaves the other free for rocks at the same
  // time.
  if (row.Shape == GatesRowShape::RightOnly) x_min = cfg.GateGap * 0.5f;
  if (row.Shape == GatesRowShape::LeftOnly) x_max = -cfg.GateGap * 0.5f;
  const float hh = cfg.GateHeight * 0.5f;
  row.Time = FitTime(c, t + 0.6f, x_min, x_max, hh);
  c.Placed.push_back({row.Time, x_min, x_max, hh});
  c.Def.Spawns.push_back(row);

  if (c.Level > 2 && (row.Shape == GatesRowShape::Pair || row.Shape == GatesRowShape::Full)) {
    const float v = c.Rng.Value();
    // On a pair this rock comes down ahead of the better gate, up to one unit off its middle.
    Rock(c, row.Time - 1.1f, (good_left ? -w : w) * 0.25f + ((v + v) - 1.0f), 0, ArmyHp(c, wave_share * 0.25f, false));
  }
  // Added last, so the rocks above are sized for the army before the gate.
  c.N += gain;
}

void GatesLevelGenerator::Cover(Ctx& c, float t) {
  const GatesConfig& cfg = c.Cfg;
  const float w = cfg.FieldWidth;
  const float r = RockWorldRadius(c, 3);
  const bool left = c.Rng.Chance(0.5f);
  const float reach = (w * 0.5f - r) + -0.3f;
  const float x = left ? -reach : reach;
  GatesSpawn cover;
  cover.Kind = GatesSpawnKind::Rock;
  // For a beam the parking height keeps the whole rock in range with half a unit to spare.
  cover.PinY = Beam(cfg) ? ((cfg.ShipY + cfg.WeaponRange) - r) + -0.5f : cfg.FieldHeight + -8.0f;
  cover.Time = FitTime(c, t, x - r, r + x, r);
  c.Placed.push_back({cover.Time, x - r, r + x, r});
  cover.X = x;
  cover.RockRadius = RockRadius(c, 3);
  const float power = ::powf(std::max(cfg.Weapon(c.Weapon).PowerEstimate, 1.0f), cfg.WeaponHpExponent);
  // Unlike ArmyHp, this has no MaxRockShare cap, so a cover can outlast other rocks.
  cover.Hp = std::max(3.0, RoundD(c.HpMul * ((c.N * Blend(c, cfg.CoverShare)) * power)));
  cover.Cover = true;
  c.CoverLeft = left;
  c.CoverTime = cover.Time;

  // A hero comes first, then a weapon, then drones; the chance is drawn only when a hero is
  // allowed.
  if (!c.HeroDone && c.Level >= cfg.HeroesFrom && !cfg.Heroes.empty() && c.Heroes < cfg.MaxHeroes &&
      c.Rng.Chance(0.6f)) {
    c.HeroDone = true;
    cover.Reward = {GatesRewardKind::Hero, c.Rng.Range(0, static_cast<int>(cfg.Heroes.size())), false};
    c.Heroes += 1;
  } else if (NextWeaponAvailable(c)) {
    cover.Reward = {GatesRewardKind::Weapon, c.Weapon + 1, false};
    c.Weapon += 1;
  } else {
    cover.Reward = {GatesRewardKind::Drones, std::max(3, RoundInt(c.N * 0.5f)), false};
    // The plan counts only the skilled share: with N 40 and skill 0.8 the reward is 20 but N rises
    // by 16.
    c.N += (c.N * 0.5f) * cfg.AssumedSkill;
  }
  if (c.Level >= cfg.MysteryFrom) cover.Reward.Mystery = c.Rng.Chance(0.4f);
  c.Def.Spawns.push_back(cover);

  // Two rocks fall behind it at its x: the cover parks and shields them.
  const float behind = cover.Time + 1.2f;
  // Sized after the cover's reward entered the plan, so a new weapon already makes it tougher. Its
  // drones are not added to N.
  GatesSpawn& prize = Rock(c, behind, x, 0, ArmyHp(c, Blend(c, cfg.PrizeShare), false));
  prize.Reward = {GatesRewardKind::Drones, std::max(2, RoundInt(c.N * 0.25f)), false};
  Rock(c, behind + 1.4f, x, 0, ArmyHp(c, Blend(c, cfg.WaveShare) * 0.3f, false));
}

void GatesLevelGenerator::Choice(Ctx& c, float t) {
  const GatesConfig& cfg = c.Cfg;
  const double hp = ArmyHp(c, Blend(c, cfg.PrizeShare) * 1.3f, false);
  const float v = c.Rng.Value();
  const float x = v < 0.5f ? -(cfg.FieldWidth * 0.25f) : cfg.FieldWidth * 0.25f;
  const int amount = std::max(2, RoundInt(c.N * 0.6f));
  // Both rocks have equal hit points and mirror each other across the centre; the first reward
  // must be set before the second Rock call.
  GatesSpawn& first = Rock(c, t, x, 1, hp);
  // The planned weapon does not advance: the player may take the drones.
  first.Reward = NextWeaponAvailable(c) ? GatesReward{GatesRewardKind::Weapon, c.Weapon + 1, false}
                                        : GatesReward{GatesRewardKind::Drones, amount, false};
  GatesSpawn& second = Rock(c, t, -x, 1, hp);
  second.Reward = {GatesRewardKind::Drones, amount, false};
  // Counts half of the offered drones: with N 50 each drone rock offers 30 and the plan adds 15.
  c.N += c.N * 0.3f;
}

void GatesLevelGenerator::Swarm(Ctx& c, float t) {
  const GatesConfig& cfg = c.Cfg;
  const int count = c.Rng.Range(4, 6) + (c.D > 0.5f ? 1 : 0);
  // The wave's hit points are split among its rocks, so a larger count means weaker ones; four
  // rocks arrive 0.6 seconds apart.
  const double base = ArmyHp(c, Blend(c, cfg.WaveShare), false) / count;
  const float h = (cfg.FieldWidth * 0.5f - RockWorldRadius(c, 0)) + -0.3f;
  for (int i = 0; i < count; ++i) {
    const float x = c.Rng.Range(-h, h);
    const float f = c.Rng.Range(0.8f, 1.2f);
    Rock(c, t + (2.4f / static_cast<float>(count)) * static_cast<float>(i), x, 0, base * static_cast<double>(f));
  }
}

void GatesLevelGenerator::BigRock(Ctx& c, float t) {
  const GatesConfig& cfg = c.Cfg;
  const float s = c.Rng.Value();
  const float q = c.Rng.Value();
  const float reach = (cfg.FieldWidth * 0.5f - RockWorldRadius(c, 2)) + -0.5f;
  const float x = (s < 0.5f ? -reach : reach) * (q * 0.7f + 0.3f);
  Rock(c, t, x, 2, ArmyHp(c, Blend(c, cfg.BigShare), true));
  // The smaller rock follows on the other side, and Rock clamps it into the field.
  Rock(c, t + 0.5f, (s < 0.5f ? 1.5f : -1.5f) + x * -0.9f, 0, ArmyHp(c, Blend(c, cfg.WaveShare) * 0.25f, false));
}

void GatesLevelGenerator::BuildBoss(Ctx& c) {
  const GatesConfig& cfg = c.Cfg;
  GatesLevelDef& def = c.Def;
  const double dps = Dps(c);
  const float power = std::max(cfg.Weapon(c.Weapon).PowerEstimate, 1.0f);
  const float r = cfg.CellSize * (static_cast<float>(cfg.BossRadius) + 0.5f);
  const float start_y = (cfg.FieldHeight + r) + 0.5f;
  // Without a beam this exceeds start_y by 2r + 0.5, so the minimum below picks start_y.
  const float engage_y = Beam(cfg) ? r + (((cfg.ShipY + 0.5f) + cfg.WeaponRange) - 0.5f) : r + (((r + start_y) + 1.0f) - 0.5f);
  const float stop_y = std::min(start_y, engage_y);

  GatesBossDef& boss = def.Boss;
  boss.Time = cfg.BossTime;
  boss.Radius = cfg.BossRadius;
  const float dps_f = static_cast<float>(dps);
  // Weapon power counts by its square root: 400 damage a second at power 4 is planned as 200, so a
  // better weapon still shortens the fight.
  boss.Hp = std::max(5.0, RoundD(cfg.AssumedSkill * (((dps_f / power) * std::sqrt(power)) * Blend(c, cfg.BossSeconds))));
  // The time left for the slow advance: a limit of 60, a boss at 40 and a 2-second descent leave
  // 17.7 seconds, and a distance of 8.85 then gives speed 0.5.
  const float travel = std::max(((def.TimeLimit - cfg.BossTime) - std::max(start_y - stop_y, 0.0f) / std::max(def.ScrollSpeed, 0.5f)) + -0.3f, 2.0f);
  const float distance = std::max((stop_y - r) - (cfg.ShipY + (FormationWidth(c) * 0.5f) * cfg.FormationYScale), 1.0f);
  boss.Speed = distance / travel;
  boss.MinionInterval = c.Level >= 2 ? Blend(c, cfg.BossMinionInterval) : 0.0f;
  boss.MinionRadius = std::max(2, RockRadius(c, 0) - 1);
  boss.MinionHp = std::max(1.0, RoundD(ArmyHp(c, cfg.BossMinionShare, false)));
  def.ExpectedArmyAtBoss = RoundInt(c.N);
  def.ExpectedDpsAtBoss = dps;
}

}  // namespace orv::gates
