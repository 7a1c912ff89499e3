/*
 * Simulates one gates level in fixed steps: an army led by the ship shoots rocks and gates that
 * scroll down towards it. Tick runs the phases in a set order, and damage flows from Fire through
 * bullets or instant rays into LandOnRock, DamageRock and KillRock, whose rewards feed back into
 * the army, weapon or heroes. Army equals ActiveArmy plus pending_count_, the drones still waiting
 * to join. Rocks and gates are only marked during a step and erased in Cleanup, so raw pointers to
 * them hold until then. End settles the outcome once and later calls change nothing.
 */
#include "game/events/gates/gates_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv::gates {
namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Frac(float x) { return x - std::floor(x); }
float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// Clamped into [lo, hi], the centre when the range is empty (a field narrower than the thing).
float ClampIn(float v, float lo, float hi) { return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) / 2; }
template <class T>
bool Contains(const std::vector<T>& list, const T& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

// World position of the grid's low corner, from which CellCentre and NearestCell convert between
// cells and world units. Without a grid it is the rock's own position.
Vec2 GatesRock::GridOrigin() const {
  const float half = CellSize * static_cast<float>(Grid ? Grid->Size() : 0) / 2;
  return {Pos.x - half, Pos.y - half};
}

// Shrinks the body used for contacts as hit points fall, down to 45% of the full radius. At half
// health the factor is 0.45 + 0.55 * 0.5 = 0.725.
float GatesRock::RemainingRadius() const {
  if (MaxHp <= 0) return 0.45f * WorldRadius();
  return WorldRadius() * (0.45f + 0.55f * static_cast<float>(HpFraction()));
}

GatesWorld::GatesWorld(const GatesConfig& cfg, const GatesLevelDef& level, const GatesPlayfield& field,
                       GatesUpgradeLevels upgrades)
    : cfg_(cfg), level_(level), field_(field), upgrades_(upgrades) {
  damage_mul_ = GatesUpgrades::DamageMul(cfg, upgrades);
  fire_mul_ = GatesUpgrades::FireRateMul(cfg, upgrades);
  ArmorShare = GatesUpgrades::ArmorShare(cfg, upgrades);
  // At least one drone slot exists, so UnitPos and Fire can index up to cap_. The arrays hold cap_
  // + 1 entries because unit 0 is the ship; its entry in Slots stays unused.
  cap_ = std::max(1, cfg.VisibleDroneCap);
  // The hole keeps the first drones off the ship; the golden spiral fills evenly outwards.
  Slots.resize(static_cast<std::size_t>(cap_) + 1);
  for (int i = 1; i <= cap_; ++i) {
    const float a = static_cast<float>(i) * GoldenAngle;
    const float r = cfg.FormationSpacing * std::sqrt(cfg.FormationHole + static_cast<float>(i));
    Slots[static_cast<std::size_t>(i)] = {std::cos(a) * r, cfg.FormationYScale * (std::sin(a) * r)};
  }
  // Units start out of step so the army's shots are spread.
  cooldown_.resize(static_cast<std::size_t>(cap_) + 1);
  for (int i = 0; i <= cap_; ++i)
    cooldown_[static_cast<std::size_t>(i)] = Phase(i) / std::max(0.1f, cfg.DroneFireRate * fire_mul_);
  // The army starts fully active, with nothing waiting to pour in.
  Army = ActiveArmy = PeakArmy = std::max(1, level.StartArmy) + GatesUpgrades::StartBonus(cfg, upgrades);
  // With an empty weapon list the index is 0.
  WeaponIndex = std::clamp(level.StartWeapon, 0, std::max(0, static_cast<int>(cfg.Weapons.size()) - 1));
  Bullets.resize(MaxBullets);
}

// Spreads neighbouring units over 0 to 1 without random numbers, so a run repeats exactly: units
// 1, 2 and 3 get about 0.618, 0.236 and 0.854.
float GatesWorld::Phase(int unit) const { return Clamp01(Frac(static_cast<float>(unit) * 0.6180339f)); }

// Order matters here. Entities move before bullets, so PrevPos and Pos describe the same step that
// Collide sweeps. Fire runs before MoveBullets, so new bullets already travel in this step.
// Contacts come before gates, so a crash is paid from the army as it was before the gate's gain.
// The time limit is tested last, so a boss killed in the final step still wins.
void GatesWorld::Tick(float target_x) {
  if (!Playing()) return;
  Time += Step;
  SpawnDue();
  MoveShip(target_x);
  Pour();
  MoveEntities();
  BossThrows();
  Fire();
  MoveBullets();
  // A boss killed by a bullet is final: contacts, gates and cleanup wait for nothing.
  if (!Playing()) return;
  Contacts();
  if (!Playing()) return;
  PassGates();
  if (!Playing()) return;
  Cleanup();
  if (Time >= level_.TimeLimit && Playing()) End(GatesOutcome::LostTime);
}

void GatesWorld::End(GatesOutcome outcome) {
  // The first outcome stands, so a win cannot turn into a loss later in the same step.
  if (!Playing() || outcome == GatesOutcome::Playing) return;
  Outcome = outcome;
  Ended.Emit(outcome);
}

// ---- the army

void GatesWorld::GainDrones(int amount, Vec2 from) {
  if (amount < 1 || !Playing()) return;
  // Cuts the gain to the room left below the int maximum, so Army cannot overflow.
  amount = std::min(amount, std::numeric_limits<int>::max() - Army);
  if (amount < 1) return;
  Army += amount;
  // Army counts the newcomers at once, but they shoot only after Pour moves them into ActiveArmy.
  pending_.push_back({from, amount});
  pending_count_ += amount;
  PeakArmy = std::max(PeakArmy, Army);
  if (ArmyGained) ArmyGained(amount, from);
}

// Keeps Army equal to ActiveArmy plus pending_count_. With 10 units, 7 active and 3 waiting, a
// loss of 2 leaves 8, still 7 active, and 1 waiting. A loss of 5 leaves 5 active and none waiting.
void GatesWorld::LoseDrones(int amount, Vec2 at) {
  if (amount < 1 || !Playing()) return;
  amount = std::min(amount, Army);
  Army -= amount;
  if (Army < ActiveArmy) ActiveArmy = Army;
  // Drones still flying in go first, oldest first, so ActiveArmy never exceeds Army.
  while (pending_count_ > Army - ActiveArmy && !pending_.empty()) {
    WaitingRun& w = pending_.front();
    const int drop = std::min(w.Count, pending_count_ - (Army - ActiveArmy));
    w.Count -= drop;
    pending_count_ -= drop;
    if (w.Count == 0) pending_.pop_front();
  }
  ArmyLost.Emit(amount, at);
  // Sent after ArmyLost, so listeners hear of the loss before the end of the run.
  if (Army <= 0) End(GatesOutcome::LostArmy);
}

// Eases towards the target by a fixed share of the remaining gap per step, then limits the move to
// the top speed in either direction. The target is held inside the edge margins first, so the ship
// does not chase a point off the field.
void GatesWorld::MoveShip(float target_x) {
  const float target = ClampIn(target_x, field_.Left() + cfg_.EdgeMargin, field_.Right() - cfg_.EdgeMargin);
  float d = (1.0f - std::exp(-cfg_.ShipFollow * Step)) * (target - ShipX);
  const float most = cfg_.ShipMaxSpeed * Step;
  d = std::clamp(d, -most, most);
  ShipX += d;
}

void GatesWorld::Pour() {
  if (pending_.empty()) {
    // Drops the leftover fraction, so an idle stretch gives the next group no head start.
    pour_acc_ = 0;
    return;
  }
  // The rate grows with the queue, so large gains do not take proportionally longer: at a
  // PourPerSecond of 30, 600 waiting drones start pouring at 600 a second. Fractions carry over to
  // the next step.
  pour_acc_ += std::max(cfg_.PourPerSecond, static_cast<float>(pending_count_)) * Step;
  while (pour_acc_ >= 1 && !pending_.empty()) {
    pour_acc_ -= 1;
    WaitingRun& w = pending_.front();
    const Vec2 from = w.From;
    if (--w.Count == 0) pending_.pop_front();
    --pending_count_;
    // The old count is the newcomer's index, since the ship is unit 0.
    const int u = ActiveArmy;
    ActiveArmy += 1;
    // Units past the cap count in ActiveArmy but have no slot or cooldown of their own, so they
    // are neither announced nor given a phase.
    if (u < cap_ + 1) {
      JustJoined.push_back(from);
      cooldown_[static_cast<std::size_t>(u)] = Phase(u) / std::max(0.1f, cfg_.DroneFireRate * fire_mul_);
    }
  }
}

// Units beyond the cap share the last slot's position.
Vec2 GatesWorld::UnitPos(int unit) const {
  const Vec2 ship{ShipX, cfg_.ShipY};
  if (unit <= 0) return ship;
  const Vec2 slot = Slots[static_cast<std::size_t>(std::min(unit, cap_))];
  return {ship.x + slot.x, ship.y + slot.y};
}

// Even slots sit on the left and odd ones on the right, moving outwards in pairs: slots 0 and 1
// are 1.1 beyond half the ship's size, slots 2 and 3 are 2.2 beyond it.
Vec2 GatesWorld::HeroOffset(int slot) const {
  const float s = static_cast<float>(slot / 2 + 1) * 1.1f + cfg_.ShipSize / 2;
  return slot % 2 == 0 ? Vec2{-s, -0.2f} : Vec2{s, -0.2f};
}

// Repeats the constructor's spiral radius for the outermost visible drone and adds half a drone.
// The ship is one of the units, hence units - 1. A change to the spiral has to be made in both
// places.
float GatesWorld::FormationHalfWidth(int units) const {
  if (units < 2) return cfg_.ShipSize / 2;
  return std::max(cfg_.ShipSize / 2,
                  cfg_.DroneSize / 2 +
                      cfg_.FormationSpacing * std::sqrt(cfg_.FormationHole + static_cast<float>(std::min(cap_, units - 1))));
}

// The half-width that rocks collide with: a configured share of the visible formation, but no less
// than 0.4 of the ship's size, so a lone ship can still be hit.
float GatesWorld::FootprintHalfWidth() const {
  return std::max(0.4f * cfg_.ShipSize, FormationHalfWidth(ActiveArmy) * cfg_.FootprintShare);
}

float GatesWorld::FootprintHalfHeight() const {
  return std::max(0.4f * cfg_.ShipSize, FootprintHalfWidth() * cfg_.FormationYScale);
}

// Bullets live until they pass above the spawn area, while rays end at the weapon's range. The
// same height decides when the boss slows down and which rocks a chain may reach.
float GatesWorld::RangeTop() const {
  return Projectiles() ? field_.Height() + cfg_.SpawnMargin + 20 : cfg_.ShipY + 0.5f + cfg_.WeaponRange;
}

// ---- firing

Vec2 GatesWorld::Direction(int k, int n, float spread_deg) const {
  // A single ray goes straight up; returning here also avoids dividing by n - 1 = 0. Otherwise the
  // rays fan evenly about the vertical: three rays over 30 degrees point at -15, 0 and 15.
  if (n == 1) return {0, 1};
  const float t = Clamp01(static_cast<float>(k) / static_cast<float>(n - 1));
  const float a = -spread_deg / 2, b = spread_deg / 2;
  const float theta = (a + (b - a) * t) * (3.14159265f / 180.0f);
  return {std::sin(theta), std::cos(theta)};
}

void GatesWorld::Fire() {
  const GatesWeaponDef& w = cfg_.Weapon(WeaponIndex);
  // Levels add linearly: with a WeaponLevelBonus of 0.25, level 2 deals 1.5 times the base damage.
  const float damage =
      damage_mul_ * (cfg_.ShotDamage * w.Damage * (cfg_.WeaponLevelBonus * static_cast<float>(WeaponLevel) + 1));
  // Indexes run from the ship, 0, to cap_, so at most cap_ + 1 units shoot however large the army
  // is.
  const int last = std::min(ActiveArmy - 1, cap_);
  for (int u = 0; u <= last; ++u) {
    float& cd = cooldown_[static_cast<std::size_t>(u)];
    cd -= Step;
    if (cd > 0) continue;
    const Vec2 origin = UnitPos(u);
    if (Projectiles()) {
      Volley(w, origin, damage);
    } else if (!Zap(w, origin, damage, -1)) {
      cd = 0;  // tries again next step
      continue;
    }
    const float rate = u == 0 ? cfg_.ShipFireRate : cfg_.DroneFireRate;
    // Varies each wait between 0.9 and 1.1 of the normal one, from the unit and the shot count, so
    // units that fell into step drift apart again.
    const float jitter = 0.9f + 0.2f * Clamp01(Frac(static_cast<float>(u + shot_count_) * 0.6180339f));
    // Added to the leftover rather than assigned, so a shot that came slightly late shortens the
    // next wait and the average rate holds. The 0.1 floor keeps the division finite.
    cd += jitter / std::max(0.1f, rate * w.FireRateMul * fire_mul_);
    // No debt is carried, so a unit fires at most once per step even when its interval is shorter
    // than a step.
    if (cd < 0) cd = 0;
  }
  for (GatesHero& hero : Heroes) {
    const GatesHeroDef& h = cfg_.Hero(hero.DefIndex);
    hero.Cooldown -= Step;
    if (hero.Cooldown > 0) continue;
    const Vec2 off = HeroOffset(hero.Slot);
    const Vec2 origin{ShipX + off.x, cfg_.ShipY + off.y};
    const float hd = damage_mul_ *
                     (cfg_.ShotDamage * h.Weapon.Damage * (cfg_.WeaponLevelBonus * static_cast<float>(hero.Level) + 1));
    // Heroes share the army's damage and fire rate upgrades but scale with their own level. Their
    // slot goes into the shot record, where army units pass -1.
    if (Projectiles()) {
      Volley(h.Weapon, origin, hd);
    } else if (!Zap(h.Weapon, origin, hd, hero.Slot)) {
      hero.Cooldown = 0;
      continue;
    }
    hero.Cooldown += 1 / std::max(0.1f, h.FireRate * fire_mul_);
  }
}

// Live bullets fill the front of the pool, up to BulletCount. A full pool cuts the volley short.
// Bullets keep a pointer to the weapon definition, which must outlive them.
void GatesWorld::Volley(const GatesWeaponDef& w, Vec2 origin, float damage) {
  const int n = std::max(1, w.Rays);
  for (int k = 0; k < n && BulletCount < MaxBullets; ++k) {
    const Vec2 dir = Direction(k, n, w.SpreadDeg);
    GatesBullet& b = Bullets[static_cast<std::size_t>(BulletCount++)];
    b = {};
    b.Pos = {origin.x, origin.y + 0.45f};
    b.Vel = {dir.x * w.BulletSpeed, dir.y * w.BulletSpeed};
    b.Damage = damage;
    b.Pierce = w.Pierce;
    // A volley counts as one gate hit in total: with five rays, each bullet carries 0.2.
    b.GateWeight = 1.0f / static_cast<float>(n);
    b.Def = &w;
  }
  // Counted even when the pool was full: the shot still sounds.
  ShotsFired += 1;
  shot_count_ += 1;
}

// Fires the weapon's rays at once and reports whether anything was struck. A miss counts no shot,
// and Fire then holds the cooldown at zero. The gate list is cleared here and not in Ray, so the
// rays of one shot together count a gate once.
bool GatesWorld::Zap(const GatesWeaponDef& w, Vec2 origin, float damage, int hero) {
  shot_gates_.clear();
  const int n = std::max(1, w.Rays);
  bool hit = false;
  for (int k = 0; k < n; ++k)
    if (Ray(w, {origin.x, origin.y + 0.45f}, Direction(k, n, w.SpreadDeg), damage, hero)) hit = true;
  if (hit) {
    ShotsFired += 1;
    shot_count_ += 1;
  }
  return hit;
}

// Walks along one ray, finding the nearest target, landing on it and continuing from there. Rocks
// are passed until Pierce + 1 of them are hit, so Pierce 2 strikes three. A growing gate stops the
// ray. The recorded shot ends at the last thing struck.
bool GatesWorld::Ray(const GatesWeaponDef& w, Vec2 start, Vec2 dir, float damage, int hero) {
  hit_ids_.clear();
  const Vec2 end{start.x + dir.x * cfg_.WeaponRange, start.y + dir.y * cfg_.WeaponRange};
  const int allowed = std::max(0, w.Pierce) + 1;
  Vec2 p = start, q = end;
  int hits = 0;
  const auto record = [&](Vec2 to) {
    Shots.push_back({start, to, &w, hero, false});
    return true;
  };
  for (;;) {
    float best = std::numeric_limits<float>::infinity();
    GatesGate* gate = nullptr;
    std::optional<RockHitAt> rock_hit;
    for (auto& g : Gates) {
      // Only growing gates that have not been passed stop shots; others are flown through.
      if (!g->Growing || g->Passed) continue;
      const auto t = SegmentBox({p.x - g->Pos.x, p.y - g->Pos.y}, {end.x - g->Pos.x, end.y - g->Pos.y}, g->HalfWidth,
                                g->HalfHeight);
      if (t && *t < best) {
        best = *t;
        gate = g.get();
      }
    }
    for (auto& r : Rocks) {
      if (r->Dead || Contains(hit_ids_, r->Id)) continue;
      // Cheap rejection before the grid is searched: a segment whose two ends lie beyond the same
      // side of this padded box cannot touch the rock.
      const float reach = cfg_.CellSize * (static_cast<float>(r->Radius) + 0.5f) + 0.2f;
      const Vec2 a{p.x - r->Pos.x, p.y - r->Pos.y}, b{end.x - r->Pos.x, end.y - r->Pos.y};
      if ((a.y < -reach && b.y < -reach) || (a.y > reach && b.y > reach) || (a.x < -reach && b.x < -reach) ||
          (a.x > reach && b.x > reach))
        continue;
      // The comparison is strict and gates are tested first, so a gate wins a tie.
      if (auto h = RaycastRock(*r, a, b); h && h->Fraction < best) {
        best = h->Fraction;
        rock_hit = h;
        gate = nullptr;
      }
    }
    if (!gate && !rock_hit) return hits > 0 ? record(q) : false;
    if (gate) {
      const float t = Clamp01(best);
      p = {p.x + (end.x - p.x) * t, p.y + (end.y - p.y) * t};
      // The ray ends at the gate even when another ray of this shot has already counted it.
      if (!Contains(shot_gates_, gate->Id)) {
        shot_gates_.push_back(gate->Id);
        HitGate(*gate, p, 1);
      }
      return record(p);
    }
    GatesRock& rock = *rock_hit->Rock;
    hit_ids_.push_back(rock.Id);
    p = CellCentre(rock, rock_hit->Cell);
    LandOnRock(w, rock, rock_hit->Cell, damage, p, hero);
    hits += 1;
    q = p;
    if (hits >= allowed) return record(q);
  }
}

// Packs survivors towards the front in place. The write index never passes the read index, so no
// unread bullet is overwritten. Bullets also vanish 2 units beyond either side of the field.
void GatesWorld::MoveBullets() {
  const float top = RangeTop();
  int kept = 0;
  for (int i = 0; i < BulletCount; ++i) {
    GatesBullet& b = Bullets[static_cast<std::size_t>(i)];
    b.Age += Step;
    const Vec2 a = b.Pos;
    const Vec2 c{a.x + b.Vel.x * Step, a.y + b.Vel.y * Step};
    const bool alive = Collide(b, a, c);
    b.Pos = c;
    if (alive && c.y < top && c.x > field_.Left() - 2 && c.x < field_.Right() + 2)
      Bullets[static_cast<std::size_t>(kept++)] = b;
  }
  BulletCount = kept;
}

// Sweeps the bullet over the whole step, so a fast one cannot jump across a thin target. Returns
// false when the bullet is used up.
bool GatesWorld::Collide(GatesBullet& b, Vec2 a, Vec2 c) {
  Vec2 p = a;
  for (int passes = 0;;) {
    float best = std::numeric_limits<float>::infinity();
    GatesGate* gate = nullptr;
    std::optional<RockHitAt> rock_hit;
    for (auto& g : Gates) {
      if (!g->Growing || g->Passed) continue;
      // Relative to the gate's motion in this step.
      const auto t = SegmentBox({p.x - g->PrevPos.x, p.y - g->PrevPos.y}, {c.x - g->Pos.x, c.y - g->Pos.y},
                                g->HalfWidth, g->HalfHeight);
      if (t && *t < best) {
        best = *t;
        gate = g.get();
      }
    }
    for (auto& r : Rocks) {
      // A piercing bullet is still inside the rock it just struck, so that rock is skipped, in
      // later steps too, until another one is hit.
      if (r->Dead || r->Id == b.LastHit) continue;
      const float reach = cfg_.CellSize * (static_cast<float>(r->Radius) + 0.5f) + 0.3f;
      const Vec2 s{p.x - r->PrevPos.x, p.y - r->PrevPos.y}, e{c.x - r->Pos.x, c.y - r->Pos.y};
      if ((s.y < -reach && e.y < -reach) || (s.y > reach && e.y > reach) || (s.x < -reach && e.x < -reach) ||
          (s.x > reach && e.x > reach))
        continue;
      if (auto h = RaycastRock(*r, s, e); h && h->Fraction < best) {
        best = h->Fraction;
        rock_hit = h;
        gate = nullptr;
      }
    }
    if (!gate && !rock_hit) return true;
    const float t = Clamp01(best);
    p = {p.x + (c.x - p.x) * t, p.y + (c.y - p.y) * t};
    if (gate) {
      HitGate(*gate, p, b.GateWeight);
      return false;
    }
    GatesRock& rock = *rock_hit->Rock;
    LandOnRock(*b.Def, rock, rock_hit->Cell, b.Damage, CellCentre(rock, rock_hit->Cell), -1);
    // Pierce counts the rocks still to be passed after this one, so a bullet with Pierce 1 hits
    // two.
    if (b.Pierce < 1) return false;
    b.Pierce -= 1;
    b.LastHit = rock.Id;
    if (++passes >= 6) return true;  // goes on next step
  }
}

std::optional<float> GatesWorld::SegmentBox(Vec2 p0, Vec2 p1, float hx, float hy) {
  float entry = 0, exit = 1;
  const float dx = p1.x - p0.x;
  // Movement too small to divide by: on this axis the start has to lie within the box already.
  if (std::fabs(dx) < 1e-6f) {
    if (p0.x < -hx || p0.x > hx) return std::nullopt;
  } else {
    const float t0 = (-hx - p0.x) / dx, t1 = (hx - p0.x) / dx;
    entry = std::max(0.0f, std::min(t0, t1));
    exit = std::min(1.0f, std::max(t0, t1));
    if (entry > exit) return std::nullopt;
  }
  const float dy = p1.y - p0.y;
  if (std::fabs(dy) < 1e-6f) {
    if (p0.y < -hy || p0.y > hy) return std::nullopt;
  } else {
    const float t0 = (-hy - p0.y) / dy, t1 = (hy - p0.y) / dy;
    entry = std::max(entry, std::min(t0, t1));
    if (entry > std::min(exit, std::max(t0, t1))) return std::nullopt;
  }
  return entry;
}

// Takes points relative to the rock's centre and shifts them into cell units; in a grid of 5 the
// centre becomes (2.5, 2.5). The fraction comes from projecting the struck cell's centre onto the
// segment, so it is not the exact point of entry.
std::optional<GatesWorld::RockHitAt> GatesWorld::RaycastRock(GatesRock& rock, Vec2 start, Vec2 end) const {
  const float g = static_cast<float>(rock.Grid->Size()) / 2;
  const Vec2 s{g + start.x / rock.CellSize, g + start.y / rock.CellSize};
  const Vec2 e{g + end.x / rock.CellSize, g + end.y / rock.CellSize};
  const Vec2 dir{e.x - s.x, e.y - s.y};
  const float len2 = dir.x * dir.x + dir.y * dir.y;
  const float len = std::sqrt(len2);
  // Too short to have a direction, and len2 is a divisor below.
  if (len < 1e-5f) return std::nullopt;
  const auto cell = rock.Grid->Raycast(s, dir, len);
  if (!cell) return std::nullopt;
  const float along = (static_cast<float>(cell->x) + 0.5f - s.x) * dir.x + (static_cast<float>(cell->y) + 0.5f - s.y) * dir.y;
  return RockHitAt{&rock, *cell, Clamp01(along / len2)};
}

Vec2 GatesWorld::CellCentre(const GatesRock& rock, run::Cell cell) const {
  const Vec2 o = rock.GridOrigin();
  return {o.x + (static_cast<float>(cell.x) + 0.5f) * rock.CellSize, o.y + (static_cast<float>(cell.y) + 0.5f) * rock.CellSize};
}

run::Cell GatesWorld::NearestCell(const GatesRock& rock, Vec2 point) const {
  const Vec2 o = rock.GridOrigin();
  const Vec2 from{(point.x - o.x) / rock.CellSize, (point.y - o.y) / rock.CellSize};
  if (auto c = rock.Grid->FindNearestSolid(from, -1)) return *c;
  // With no solid cell left, the middle cell stands in; CreateRock puts the centre at Radius + 1.
  return {rock.Radius + 1, rock.Radius + 1};
}

// ---- rocks and gates

std::unique_ptr<GatesRock> GatesWorld::CreateRock(int radius, double hp) {
  auto rock = std::make_unique<GatesRock>();
  const int r = std::max(1, radius);
  // The disc gets an empty border one cell wide. For r = 2 the grid is 7 by 7 with its centre at
  // 3, and cells within a squared distance of 6.25 are filled: 21 of them, a 5 by 5 square without
  // its corners.
  const int n = 2 * r + 3;
  const int centre = r + 1;
  const float reach = (static_cast<float>(r) + 0.5f) * (static_cast<float>(r) + 0.5f);
  run::GridCells cells;
  cells.Hp.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
  cells.Kind.assign(cells.Hp.size(), static_cast<std::uint8_t>(BlockKind::Normal));
  int solid = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const float di = static_cast<float>(i - centre), dj = static_cast<float>(j - centre);
      if (di * di + dj * dj <= reach) {
        cells.Hp[static_cast<std::size_t>(i + j * n)] = 1;
        ++solid;
      }
    }
  rock->Grid = std::make_unique<run::MiningGrid>(n, std::move(cells));
  rock->Grid->Detached = true;
  rock->TotalCells = solid;
  // Rocks and gates draw from the same counter, so no two of them share an id.
  rock->Id = next_id_++;
  rock->Radius = r;
  rock->CellSize = cfg_.CellSize;
  // At least 1, so dividing by MaxHp in DamageRock is sound. These points are the rock's health;
  // the cells only mirror them.
  rock->Hp = rock->MaxHp = std::max(1.0, hp);
  return rock;
}

// Takes ownership and then announces the rock, so callers fill in its fields beforehand. The rock
// is held by pointer, so the returned reference survives growth of the list.
GatesRock& GatesWorld::AddRock(std::unique_ptr<GatesRock> rock) {
  Rocks.push_back(std::move(rock));
  GatesRock& r = *Rocks.back();
  RockSpawned.Emit(&r);
  return r;
}

void GatesWorld::SpawnDue() {
  const auto& spawns = level_.Spawns;
  // Stops at the first entry not yet due, so the level's spawns must be in order of time.
  while (spawn_index_ < spawns.size() && spawns[spawn_index_].Time <= Time) {
    const GatesSpawn& e = spawns[spawn_index_++];
    // The distance the entry would already have scrolled. At speed 4, an entry due at 2.00 but
    // reached at 2.05 starts 0.2 lower, which keeps the spacing independent of step boundaries.
    const float late = (Time - e.Time) * level_.ScrollSpeed;
    if (e.Kind == GatesSpawnKind::Rock) SpawnRock(e, late);
    else SpawnGateRow(e, late);
  }
  // Boss hit points of 0 mean a level without a boss.
  if (!boss_spawned_ && level_.Boss.Hp > 0 && Time >= level_.Boss.Time) {
    boss_spawned_ = true;
    auto boss = CreateRock(level_.Boss.Radius, level_.Boss.Hp);
    boss->IsBoss = true;
    // Not moved down by lateness.
    boss->Pos = boss->PrevPos = {0, field_.Height() + boss->WorldRadius() + 0.5f};
    minion_timer_ = level_.Boss.MinionInterval;
    Boss = &AddRock(std::move(boss));
    BossSpawned.Emit(Boss);
  }
}

void GatesWorld::SpawnRock(const GatesSpawn& e, float late) {
  auto rock = CreateRock(e.RockRadius, e.Hp);
  rock->Reward = e.Reward;
  rock->IsCover = e.Cover;
  rock->PinY = e.PinY;
  const float wr = rock->WorldRadius();
  float y = SpawnY() + wr - late;
  // Lateness may already have carried a cover rock past its resting height, so it starts parked
  // there.
  if (rock->IsCover && y <= rock->PinY) {
    y = rock->PinY;
    rock->Parked = true;
  }
  rock->Pos = rock->PrevPos = {ClampIn(e.X, field_.Left() + wr, field_.Right() - wr), y};
  AddRock(std::move(rock));
}

void GatesWorld::SpawnGateRow(const GatesSpawn& e, float late) {
  const int row = next_row_++;
  const float w = field_.Width();
  // Half the width of a gate covering one side. In a field 10 wide with a gap of 1, h is 2.25, so
  // each gate is 4.5 wide and the gap stays open in the middle.
  const float h = (w / 2 - cfg_.GateGap / 2) / 2;
  const float y = SpawnY() + cfg_.GateHeight / 2 - late;
  switch (e.Shape) {
    case GatesRowShape::LeftOnly: AddGate(e.Left, row, {field_.Left() + h, y}, h); break;
    case GatesRowShape::RightOnly: AddGate(e.Right, row, {field_.Right() - h, y}, h); break;
    case GatesRowShape::Full: AddGate(e.Left, row, {0, y}, w / 2); break;
    case GatesRowShape::Pair:
      AddGate(e.Left, row, {field_.Left() + h, y}, h);
      AddGate(e.Right, row, {field_.Right() - h, y}, h);
      break;
  }
}

void GatesWorld::AddGate(const GatesGateDef& def, int row, Vec2 pos, float half_width) {
  auto g = std::make_unique<GatesGate>();
  g->Id = next_id_++;
  g->Row = row;
  g->Pos = g->PrevPos = pos;
  g->HalfWidth = half_width;
  g->HalfHeight = cfg_.GateHeight / 2;
  g->Op = def.Op;
  g->Value = def.Value;
  // Only Add gates can grow, and with Growing off shots ignore the gate.
  g->Growing = def.Growing && def.Op == GatesGateOp::Add;
  Gates.push_back(std::move(g));
  GateSpawned.Emit(Gates.back().get());
}

void GatesWorld::MoveEntities() {
  const float a = level_.ScrollSpeed * Step;
  // Recorded before any movement, parked rocks included; otherwise Collide would sweep against a
  // stale position.
  for (auto& r : Rocks) r->PrevPos = r->Pos;
  for (auto& r : Rocks) {
    if (r->Dead) continue;
    if (r->IsBoss) {
      // The boss scrolls in at the level's speed until its lower edge is half a unit inside weapon
      // range, then advances at its own speed.
      const bool outside = r->Pos.y - r->WorldRadius() > RangeTop() - 0.5f;
      r->Pos.y -= outside ? a : level_.Boss.Speed * Step;
    } else if (r->IsCover) {
      if (r->Parked) continue;
      r->Pos.y -= a;
      if (r->Pos.y <= r->PinY) {
        r->Pos.y = r->PinY;
        r->Parked = true;
      }
    } else {
      r->Pos.y -= a + r->ExtraSpeed * Step;
    }
  }
  for (auto& g : Gates) {
    g->PrevPos = g->Pos;
    g->Pos.y -= a;
  }
}

void GatesWorld::BossThrows() {
  const GatesBossDef& def = level_.Boss;
  if (!Boss || Boss->Dead || def.MinionInterval <= 0) return;
  // The timer stands still until the boss's lower edge is 4 units below the top of the field.
  if (Boss->Pos.y - Boss->WorldRadius() > field_.Height() - 4) return;
  minion_timer_ -= Step;
  if (minion_timer_ > 0) return;
  // Added to the remainder, so throws keep their average interval.
  minion_timer_ += def.MinionInterval;
  auto minion = CreateRock(def.MinionRadius, def.MinionHp);
  minion->IsMinion = true;
  // Minions fall at 1.4 times the scroll speed.
  minion->ExtraSpeed = 0.4f * level_.ScrollSpeed;
  const float bw = Boss->WorldRadius(), mw = minion->WorldRadius();
  // Aimed at the ship, but leaving from within 80% of the boss's half-width, then kept inside the
  // field.
  float x = ClampIn(ShipX, Boss->Pos.x - 0.8f * bw, Boss->Pos.x + 0.8f * bw);
  x = ClampIn(x, field_.Left() + mw, field_.Right() - mw);
  minion->Pos = minion->PrevPos = {x, Boss->Pos.y - 0.6f * bw};
  AddRock(std::move(minion));
}

// Collects fractional hits and raises the gate's value by one for every HitsPerPoint of them,
// carrying the remainder over. The 0.001 tolerance absorbs rounding, since three hits of a third
// may not add up to exactly 1.
void GatesWorld::HitGate(GatesGate& gate, Vec2 point, float weight) {
  GateHit.Emit(&gate, point);
  gate.PendingHits += weight;
  const float per_point = static_cast<float>(cfg_.HitsPerPoint);
  if (gate.PendingHits >= per_point - 0.001f) {
    gate.PendingHits -= per_point;
    gate.Value += 1;
    if (gate.Value == 0) GateFlipped.Emit(&gate);  // a red gate turned blue
  }
}

// Shared by rays and bullets. The struck rock is passed on so splash and chain leave it out.
// Damage from those two goes directly to DamageRock, so they set off no further splashes or
// chains.
void GatesWorld::LandOnRock(const GatesWeaponDef& w, GatesRock& rock, run::Cell cell, float damage, Vec2 point, int hero) {
  DamageRock(rock, cell, damage, point);
  // Even when the direct hit killed the rock.
  if (w.SplashRadius > 0) Splash(point, w, damage, rock);
  if (w.ChainTargets > 0) Chain(point, w, damage, rock, hero);
}

// Picks the next cell to remove: low rows first, with a pull of 0.3 per column towards the impact.
// For an impact at x 2.5, cell (5, 0) scores -1.4 and goes before (2, 1) at -1.5, but (6, 0) at
// -1.7 goes after it. Returns nothing when no cell is solid.
std::optional<run::Cell> GatesWorld::PeelCandidate(const run::MiningGrid& grid, float impact_x) {
  std::optional<run::Cell> best;
  float best_score = -std::numeric_limits<float>::infinity();
  const int n = grid.Size();
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (!(grid.Hp(grid.Index(x, y)) > 0)) continue;
      const float score = -0.3f * std::fabs(static_cast<float>(x) + 0.5f - impact_x) - (static_cast<float>(y) + 0.5f);
      if (!best || score > best_score) {
        best = run::Cell{x, y};
        best_score = score;
      }
    }
  return best;
}

void GatesWorld::DamageRock(GatesRock& rock, run::Cell cell, float damage, Vec2 point) {
  if (damage <= 0 || rock.Dead) return;
  rock.Hp -= damage;
  // The small margin treats a rounding remainder as dead. A killing blow sends RockKilled and not
  // RockHit.
  if (rock.Hp <= 1e-6) {
    rock.Hp = 0;
    KillRock(rock);
    return;
  }
  // Cells are peeled from the bottom so the body shows what is left.
  const double left = rock.Hp / rock.MaxHp * rock.TotalCells;
  // With 21 cells and half the health, left is 10.5 and keep is 11, so ten cells go. A living rock
  // keeps at least one.
  const int keep = std::max(1, static_cast<int>(std::ceil(left)));
  run::MiningGrid& grid = *rock.Grid;
  const float impact_x = static_cast<float>(cell.x) + 0.5f;
  for (int i = 0; i < 512 && grid.SolidCount() > keep; ++i) {
    const auto c = PeelCandidate(grid, impact_x);
    if (!c) break;
    grid.ForceDestroy(c->x, c->y);
  }
  if (const auto c = PeelCandidate(grid, impact_x)) {
    // The share of the last counted cell that still stands, 0.5 in that example; the lower bound
    // keeps it from reaching zero.
    const float f = std::clamp(static_cast<float>(left - (keep - 1)), 0.05f, 1.0f);
    const double hp = grid.Hp(grid.Index(c->x, c->y));
    grid.StampPoint(c->x, c->y, std::max(hp - f, 0.0001));
  }
  RockHit.Emit(&rock, point, damage);
}

// Gathers the rocks in reach before damaging them, so the set is fixed when kills and their events
// begin. Distance is taken to the full outer radius, even for a rock already worn down.
void GatesWorld::Splash(Vec2 point, const GatesWeaponDef& w, float damage, const GatesRock& direct) {
  Blasted.Emit(point, w.SplashRadius, w.Tint);
  scratch_.clear();
  for (auto& r : Rocks) {
    if (r->Dead || r.get() == &direct) continue;
    if (Length({r->Pos.x - point.x, r->Pos.y - point.y}) - r->WorldRadius() <= w.SplashRadius) scratch_.push_back(r.get());
  }
  for (GatesRock* r : scratch_) {
    const run::Cell cell = NearestCell(*r, point);
    DamageRock(*r, cell, damage * 0.7f, CellCentre(*r, cell));
  }
}

// Jumps from the last struck cell to the nearest rock edge within ChainRange, without visiting a
// rock twice, and stops early when none is in range. Damage does not fade along the way: 10 damage
// with a ChainDamage of 0.5 deals 5 at every jump.
void GatesWorld::Chain(Vec2 point, const GatesWeaponDef& w, float damage, const GatesRock& direct, int hero) {
  std::vector<const GatesRock*> chained;
  Vec2 at = point;
  const float top = RangeTop();
  for (int k = 0; k < w.ChainTargets; ++k) {
    GatesRock* next = nullptr;
    float nearest = w.ChainRange;
    for (auto& r : Rocks) {
      if (r->Dead || r.get() == &direct || Contains(chained, static_cast<const GatesRock*>(r.get()))) continue;
      // Skips rocks lying wholly above the range.
      if (r->Pos.y > top + r->WorldRadius()) continue;
      const float edge = Length({r->Pos.x - at.x, r->Pos.y - at.y}) - r->WorldRadius();
      if (edge < nearest) {
        nearest = edge;
        next = r.get();
      }
    }
    if (!next) return;
    const run::Cell cell = NearestCell(*next, at);
    const Vec2 centre = CellCentre(*next, cell);
    Shots.push_back({at, centre, &w, hero, true});
    at = centre;
    chained.push_back(next);
    DamageRock(*next, cell, damage * w.ChainDamage, centre);
  }
}

// The reward comes before End, because GainDrones ignores calls once the run is over. The rock
// stays in the list until Cleanup. Rocks that crash into the army do not come through here, so
// they give no kill and no reward.
void GatesWorld::KillRock(GatesRock& rock) {
  rock.Dead = true;
  Kills += 1;
  RockKilled.Emit(&rock);
  GrantReward(rock.Reward, rock.Pos);
  if (rock.IsBoss) End(GatesOutcome::Won);
}

void GatesWorld::GrantReward(const GatesReward& reward, Vec2 point) {
  switch (reward.Kind) {
    case GatesRewardKind::Drones: GainDrones(reward.Amount, point); break;
    case GatesRewardKind::Weapon:
      // An older or the same weapon levels the current one up instead of switching back.
      if (reward.Amount > WeaponIndex) {
        WeaponIndex = std::min(reward.Amount, std::max(0, static_cast<int>(cfg_.Weapons.size()) - 1));
        WeaponLevel = 0;
      } else {
        WeaponLevel += 1;
      }
      WeaponChanged.Emit(WeaponIndex, WeaponLevel, point);
      break;
    case GatesRewardKind::Hero: {
      auto same = std::find_if(Heroes.begin(), Heroes.end(), [&](const GatesHero& h) { return h.DefIndex == reward.Amount; });
      // A hero already present gains a level instead of a second place.
      if (same != Heroes.end()) {
        same->Level += 1;
        HeroJoined.Emit(*same, point);
      } else if (static_cast<int>(Heroes.size()) < cfg_.MaxHeroes) {
        GatesHero h;
        h.DefIndex = reward.Amount;
        // The order of joining fixes the hero's place beside the ship.
        h.Slot = static_cast<int>(Heroes.size());
        Heroes.push_back(h);
        HeroJoined.Emit(Heroes.back(), point);
      } else if (!Heroes.empty()) {
        HeroJoined.Emit(Heroes.back(), point);
      }
      break;
    }
    case GatesRewardKind::None: break;
  }
}

void GatesWorld::Contacts() {
  const float hw = FootprintHalfWidth(), hh = FootprintHalfHeight();
  const Vec2 ship{ShipX, cfg_.ShipY};
  for (std::size_t i = 0; i < Rocks.size(); ++i) {
    GatesRock& rock = *Rocks[i];
    // Cover rocks stop shots but do not collide with the army.
    if (rock.Dead || rock.IsCover) continue;
    const float r = rock.RemainingRadius();
    const float x = rock.Pos.x, y = rock.RemainingCentreY();
    if (rock.IsBoss) {
      // The boss needs no overlap sideways: once its lower edge reaches the top of the army's
      // footprint, the run is lost.
      if (y - r <= ship.y + hh) {
        RockCrashed.Emit(&rock, Army);
        // Cleared directly and not through LoseDrones, which would end the run as LostArmy.
        Army = ActiveArmy = 0;
        pending_.clear();
        pending_count_ = 0;
        End(GatesOutcome::LostBoss);
        return;
      }
      continue;
    }
    // Treats the footprint as an ellipse widened by the rock's radius; a sum below 1 means they
    // touch.
    const float u = (x - ship.x) / (hw + r), v = (y - ship.y) / (hh + r);
    if (u * u + v * v >= 1) continue;
    // A rock costs as many units as it has hit points left.
    const double left = std::ceil(rock.Hp - 1e-6);
    const int hp_units = left >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(left);
    const int loss = GatesUpgrades::ReducedLoss(ArmorShare, std::max(1, hp_units));
    // Marked before the events, so this rock cannot crash twice.
    rock.Dead = true;
    RockCrashed.Emit(&rock, loss);
    const Vec2 to{rock.Pos.x - ship.x, rock.Pos.y - ship.y};
    const float dist = Length(to);
    // Places the loss on the line towards the rock, at most hw away from the ship; with both
    // centres equal it is the ship itself.
    const float reach = std::min(hw, dist);
    const Vec2 at = dist > 0 ? Vec2{ship.x + to.x / dist * reach, ship.y + to.y / dist * reach} : ship;
    LoseDrones(loss, at);
    if (!Playing()) return;
  }
}

// A row takes effect when a gate's centre reaches the ship's height. TakeRow marks the whole row,
// so the partner gate is skipped here.
void GatesWorld::PassGates() {
  for (std::size_t i = 0; i < Gates.size(); ++i) {
    GatesGate& g = *Gates[i];
    if (g.Passed || g.Pos.y > cfg_.ShipY) continue;
    TakeRow(g.Row);
    if (!Playing()) return;
  }
}

void GatesWorld::TakeRow(int row) {
  GatesGate* pick = nullptr;
  float best = 0;
  int open = 0;
  for (auto& g : Gates) {
    if (g->Row != row || g->Passed) continue;
    ++open;
    // Sideways distance to the gate's edge, negative when the ship is inside. With gates centred
    // at -2.75 and 2.75, 2.25 half-wide, a ship at 0.2 is 0.7 from the left one and 0.3 from the
    // right, so it takes the right.
    const float d = std::fabs(g->Pos.x - ShipX) - g->HalfWidth;
    if (!pick || d < best) {
      pick = g.get();
      best = d;
    }
  }
  // Beside a lone gate the ship misses it; of a pair it always takes one.
  if (open == 1 && best > LaneTolerance) pick = nullptr;
  // The row closes even when the ship missed it, so it cannot be taken later.
  for (auto& g : Gates)
    if (g->Row == row) g->Passed = true;
  if (!pick) return;
  pick->Taken = true;
  const int before = Army;
  const Vec2 at{ShipX, cfg_.ShipY};
  const Vec2 above{ShipX, cfg_.ShipY + 1.5f};
  int change = 0;
  switch (pick->Op) {
    case GatesGateOp::Divide: {
      // A divisor below 1 counts as 1, which costs nothing. Ten units divided by 3 round up to 4,
      // a loss of 6 before armour.
      const int v = std::max(1, pick->Value);
      const int remaining = static_cast<int>(std::ceil(static_cast<float>(Army) / static_cast<float>(v)));
      LoseDrones(GatesUpgrades::ReducedLoss(ArmorShare, Army - remaining), at);
      change = Army - before;
      break;
    }
    case GatesGateOp::Multiply: {
      // Computed in 64 bits, since the product may exceed an int. Ten units times 3 gain 20.
      // GainDrones may still cut the gain, so the change is measured from Army.
      const std::int64_t gain = static_cast<std::int64_t>(std::max(0, pick->Value - 1)) * Army;
      GainDrones(static_cast<int>(std::min<std::int64_t>(gain, std::numeric_limits<int>::max())), above);
      change = Army - before;
      break;
    }
    case GatesGateOp::Add:
      if (pick->Value > 0) {
        GainDrones(pick->Value, above);
        // Here the change is the gate's own figure after armour, not a measured difference. A
        // value of 0 does nothing but is still reported as taken.
        change = pick->Value;
      } else if (pick->Value < 0) {
        const int loss = GatesUpgrades::ReducedLoss(ArmorShare, -pick->Value);
        LoseDrones(loss, at);
        change = -loss;
      }
      break;
  }
  // Also sent when the loss ended the run, and then it arrives after Ended.
  GateTaken.Emit(pick, change);
}

// The only place that erases rocks and gates. It walks backwards, so an erase does not shift
// entries still to be visited, and it sends the removal events while the objects still exist.
void GatesWorld::Cleanup() {
  for (std::size_t i = Rocks.size(); i-- > 0;) {
    GatesRock& r = *Rocks[i];
    // A rock that has sunk out of view leaves without a kill or a reward.
    if (!r.Dead && r.Pos.y + r.WorldRadius() < -2) r.Dead = true;
    if (!r.Dead) continue;
    RockRemoved.Emit(&r);
    // Cleared before the erase, so Boss does not dangle.
    if (Boss == &r) Boss = nullptr;
    Rocks.erase(Rocks.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (std::size_t i = Gates.size(); i-- > 0;) {
    GatesGate& g = *Gates[i];
    if (g.Pos.y + g.HalfHeight > -2) continue;
    GateRemoved.Emit(&g);
    Gates.erase(Gates.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Lets leftover bullets fly on without testing for hits, so neither army nor rocks change, and
// discards recorded shots. It applies the same limits as MoveBullets but advances by the caller's
// dt.
void GatesWorld::DrainBullets(float dt) {
  const float top = RangeTop();
  int kept = 0;
  for (int i = 0; i < BulletCount; ++i) {
    GatesBullet& b = Bullets[static_cast<std::size_t>(i)];
    b.Pos = {b.Pos.x + b.Vel.x * dt, b.Pos.y + b.Vel.y * dt};
    b.Age += dt;
    if (b.Pos.y < top && b.Pos.x > field_.Left() - 2 && b.Pos.x < field_.Right() + 2)
      Bullets[static_cast<std::size_t>(kept++)] = b;
  }
  BulletCount = kept;
  Shots.clear();
}

}  // namespace orv::gates
