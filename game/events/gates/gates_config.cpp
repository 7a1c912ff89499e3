/*
 * Supplies the built-in weapon and hero tables, the upgrade price and effect formulas, and the fit
 * of the playfield to the screen. Gem spending runs as a chain: ExpectedSpend turns a level number
 * into a gem budget, and Greedy turns that budget into upgrade levels, pricing each purchase with
 * Cost. Step, ArmorShare and StartBonus then turn upgrade levels into multipliers, a share and
 * extra drones. The formulas depend on their arguments alone; GatesPlayfield is the one type here
 * that keeps results between calls.
 */
#include "game/events/gates/gates_config.h"

#include <algorithm>
#include <cmath>

namespace orv::gates {
namespace {

// Pierce, rays, splash and chain values keep the record's defaults, so a caller sets the ones its
// style needs on the returned weapon.
GatesWeaponDef MakeWeapon(AttackKind kind, GatesShotStyle style, Color tint, float fire_rate_mul, float damage,
                      float bullet_speed, Vec2 bullet_size, float beam_width, float beam_duration, float power) {
  GatesWeaponDef w;
  w.Kind = kind;
  w.Style = style;
  w.Tint = tint;
  w.FireRateMul = fire_rate_mul;
  w.Damage = damage;
  w.BulletSpeed = bullet_speed;
  w.BulletSize = bullet_size;
  w.BeamWidth = beam_width;
  w.BeamDuration = beam_duration;
  w.PowerEstimate = power;
  return w;
}

template <class T>
const T& Clamped(const std::vector<T>& list, int index) {
  // The empty list must be handled first, because clamping to an upper bound of -1 is undefined.
  // Otherwise the reference points into the list and lasts only until the list is changed.
  static const T fresh{};
  if (list.empty()) return fresh;
  return list[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1))];
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

std::string GatesWeaponDef::NameKey() const {
  // Indexed by the numeric value of GatesShotStyle, so the order must match the enum. A value past
  // the end falls back to "Single".
  static const char* const kStyles[] = {"Single", "Lance", "Scatter", "Chain", "Mortar"};
  const auto i = static_cast<std::size_t>(Style);
  return std::string("Content.Gates.Weapon.") + (i < std::size(kStyles) ? kStyles[i] : "Single");
}

int GatesUpgradeLevels::Get(GatesUpgradeTrack t) const {
  switch (t) {
    case GatesUpgradeTrack::StartingDrones: return StartingDrones;
    case GatesUpgradeTrack::Damage: return Damage;
    case GatesUpgradeTrack::FireRate: return FireRate;
    default: return Armor;
  }
}

void GatesUpgradeLevels::Set(GatesUpgradeTrack t, int level) {
  switch (t) {
    case GatesUpgradeTrack::StartingDrones: StartingDrones = level; break;
    case GatesUpgradeTrack::Damage: Damage = level; break;
    case GatesUpgradeTrack::FireRate: FireRate = level; break;
    default: Armor = level; break;
  }
}

std::string GatesUpgradeLevels::Text() const {
  return "D" + std::to_string(StartingDrones) + "/Dm" + std::to_string(Damage) + "/F" + std::to_string(FireRate) +
         "/A" + std::to_string(Armor);
}

// Rewards and a level's StartWeapon refer to weapons by position, so reordering this list changes
// what existing level records mean.
std::vector<GatesWeaponDef> GatesConfig::DefaultWeapons() {
  std::vector<GatesWeaponDef> w;
  w.push_back(MakeWeapon(AttackKind::Basic, GatesShotStyle::Single, {0.2f, 1, 1, 1}, 1, 1, 30, {0.16f, 0.5f}, 0.06f,
                     0.08f, 1));
  w.push_back(MakeWeapon(AttackKind::ScatterBurst, GatesShotStyle::Scatter, {1, 0.8f, 0.15f, 1}, 1, 0.85f, 30,
                     {0.16f, 0.42f}, 0.05f, 0.09f, 2));
  w.back().Rays = 3;
  w.back().SpreadDeg = 16;
  w.push_back(MakeWeapon(AttackKind::DrillLance, GatesShotStyle::Lance, {1, 0.45f, 0.05f, 1}, 0.85f, 3, 38, {0.24f, 1},
                     0.1f, 0.12f, 2.8f));
  w.back().Pierce = 2;
  w.push_back(MakeWeapon(AttackKind::Mortar, GatesShotStyle::Mortar, {1, 0.72f, 0.1f, 1}, 0.6f, 5, 24, {0.45f, 0.45f},
                     0.09f, 0.12f, 3.6f));
  w.back().SplashRadius = 1.9f;
  w.push_back(MakeWeapon(AttackKind::ChainArc, GatesShotStyle::Chain, {0.4f, 0.7f, 1, 1}, 1, 2.8f, 42, {0.18f, 0.62f},
                     0.05f, 0.12f, 4.2f));
  w.back().ChainTargets = 2;
  w.back().ChainRange = 4.5f;
  w.back().ChainDamage = 0.6f;
  return w;
}

std::vector<GatesHeroDef> GatesConfig::DefaultHeroes() {
  std::vector<GatesHeroDef> h(2);
  h[0].NameKey = "Events.Gates.Hero.Bolt";
  h[0].Tint = {1, 1, 1, 1};
  h[0].FireRate = 3;
  h[0].PowerEstimate = 6;
  h[0].Weapon = MakeWeapon(AttackKind::TreeLightning, GatesShotStyle::Chain, {0.7f, 0.85f, 1, 1}, 1, 2.5f, 44,
                       {0.2f, 0.7f}, 0.045f, 0.1f, 1);
  h[0].Weapon.ChainTargets = 1;
  h[0].Weapon.ChainRange = 5;
  h[0].Weapon.ChainDamage = 0.7f;
  h[1].NameKey = "Events.Gates.Hero.Lance";
  h[1].Tint = {1, 1, 1, 1};
  h[1].FireRate = 2.5f;
  h[1].PowerEstimate = 6;
  h[1].Weapon = MakeWeapon(AttackKind::DrillLance, GatesShotStyle::Lance, {1, 0.45f, 0.05f, 1}, 1, 3, 40, {0.26f, 1.1f},
                       0.08f, 0.12f, 1);
  h[1].Weapon.Pierce = 3;
  return h;
}

const GatesWeaponDef& GatesConfig::Weapon(int index) const { return Clamped(Weapons, index); }
const GatesHeroDef& GatesConfig::Hero(int index) const { return Clamped(Heroes, index); }

int GatesUpgrades::StartBonus(const GatesConfig& c, const GatesUpgradeLevels& u) {
  return std::max(0, u.StartingDrones) * c.UpgradeDronesPerLevel;
}

// Grows geometrically from 1 at level 0 to `at_cap` at the cap, so each level multiplies by the
// same factor. With 3 at cap 25, level 5 gives 3^(5/25), about 1.25, and levels above 25 stay at
// 3.
float GatesUpgrades::Step(float at_cap, int level, int cap) {
  const int c = std::max(1, cap);
  const float share = static_cast<float>(std::clamp(level, 0, c)) / static_cast<float>(c);
  return ::powf(std::max(1.0f, at_cap), share);
}

float GatesUpgrades::DamageMul(const GatesConfig& c, const GatesUpgradeLevels& u) {
  return Step(c.UpgradeDamageAtCap, u.Damage, c.UpgradeCap);
}

float GatesUpgrades::FireRateMul(const GatesConfig& c, const GatesUpgradeLevels& u) {
  return Step(c.UpgradeFireRateAtCap, u.FireRate, c.UpgradeCap);
}

float GatesUpgrades::ArmorShare(const GatesConfig& c, const GatesUpgradeLevels& u) {
  // UpgradeCap isn't applied here, only the limit of 1. The default 0.016 per level gives 0.4 at
  // level 25.
  return Clamp01(c.UpgradeArmorPerLevel * static_cast<float>(std::max(0, u.Armor)));
}

int GatesUpgrades::ReducedLoss(float armor_share, int loss) {
  if (armor_share <= 0 || loss < 1) return loss;
  const float kept = (1.0f - armor_share) * static_cast<float>(loss);
  // Armor never cancels a hit entirely: at share 0.4 a loss of 10 becomes 6, while a loss of 1
  // rounds from 0.6 and stays 1.
  return std::max(1, static_cast<int>(std::nearbyint(kept)));
}

// The price of reaching `next_level`, counted from 1. By default level 3 costs 10 * 1.15^2 = 13.2,
// so 13; fire rate is multiplied before rounding, 19.8, so 20.
int GatesUpgrades::Cost(const GatesConfig& c, GatesUpgradeTrack track, int next_level) {
  float cost = c.UpgradeBaseCost * ::powf(c.UpgradeCostGrowth, static_cast<float>(std::max(0, next_level - 1)));
  if (track == GatesUpgradeTrack::FireRate) cost = cost * c.UpgradeFireRateCostMul;
  return std::max(1, static_cast<int>(std::nearbyint(cost)));
}

float GatesUpgrades::ExpectedSpend(const GatesConfig& c, int level) {
  const float k = static_cast<float>(std::max(0, level - c.ExpectedUpgradesFrom));
  // Zero up to ExpectedUpgradesFrom, then quadratic: level 30 by default gives 1.2 * 6 * 6 = 43.2
  // gems. Regrouping the product could change the last bit of the float.
  return (c.ExpectedSpendScale * k) * k;
}

// With 43.2 gems and the defaults it buys drones, damage and armor at 10 each, then a second drone
// level at 12, and stops with 1.2 left: D2/Dm1/F0/A1.
GatesUpgradeLevels GatesUpgrades::Greedy(const GatesConfig& c, float gems) {
  static constexpr GatesUpgradeTrack kOrder[] = {GatesUpgradeTrack::StartingDrones, GatesUpgradeTrack::Damage,
                                                 GatesUpgradeTrack::FireRate, GatesUpgradeTrack::Armor};
  GatesUpgradeLevels u;
  const int cap = std::max(1, c.UpgradeCap);
  for (;;) {
    bool found = false;
    GatesUpgradeTrack best = GatesUpgradeTrack::StartingDrones;
    int best_cost = 0;
    for (GatesUpgradeTrack t : kOrder) {
      if (u.Get(t) >= cap) continue;
      const int cost = Cost(c, t, u.Get(t) + 1);
      if (!found || cost < best_cost) {
        found = true;
        best = t;
        best_cost = cost;
      }
    }
    // If the cheapest level is too dear, so are the others. The loop ends because each pass raises
    // one track towards the cap.
    if (!found || gems < static_cast<float>(best_cost)) return u;
    u.Set(best, u.Get(best) + 1);
    gems -= static_cast<float>(best_cost);
  }
}

GatesUpgradeLevels GatesUpgrades::Expected(const GatesConfig& c, int level) {
  return Greedy(c, ExpectedSpend(c, level));
}

GatesPlayfield::GatesPlayfield(float width, float height) : width_(std::max(1.0f, width)), height_(std::max(1.0f, height)) {}

void GatesPlayfield::FitCamera(GatesCamera& camera, Vec2 screen, Rect safe, float top_reserve, float bottom_reserve,
                               float drop) {
  const float w = std::max(1.0f, screen.x), h = std::max(1.0f, screen.y);
  if (safe.width <= 0 || safe.height <= 0) safe = Rect(0, 0, w, h);
  const float bottom = Clamp01(bottom_reserve) * safe.height;
  const float avail = std::max(1.0f, safe.height - Clamp01(top_reserve) * safe.height - bottom);
  // The tighter direction sets the scale, so the whole field fits undistorted. A 1080x1920 screen,
  // all of it usable, with the default field and reserves gives min(1080/18, 1632/32) = 51 pixels
  // per unit.
  const float ppu = std::min(safe.width / width_, avail / height_);
  pixels_per_unit_ = ppu;
  const float centre_y = bottom + safe.y + avail / 2 - Clamp01(drop) * safe.height;
  const float centre_x = safe.width / 2 + safe.x;
  screen_rect_ = Rect(centre_x - width_ * ppu / 2, centre_y - height_ * ppu / 2, width_ * ppu, height_ * ppu);
  camera.OrthographicHalfHeight = h / (2 * ppu);
  camera.Position.x = (w / 2 - centre_x) / ppu;
  // The field spans 0 to its height in world y, hence the added half height. Placing it lower on
  // the screen means raising the camera.
  camera.Position.y = (h / 2 - centre_y) / ppu + height_ / 2;
}

}  // namespace orv::gates
