/*
 * Simulates the shooter's side of a creative: movement, muzzles, weapons, projectiles, multiplying
 * gates and lingering effects that carve a destructible field. Shooter::Tick moves the body,
 * places the muzzles and hands each weapon a context, from which the weapon either carves at once
 * or launches into the shared CreativeEffects. Projectiles then advance in ProjectilePool::Tick,
 * which tests terrain first and gates second, and turns some hits into stars or blasts that
 * CreativeEffects::Tick carries on. A shooter needs ApplySettings before Init, since Init measures
 * the muzzles that ApplySettings creates. Weapons read their configs through plain pointers, so a
 * config has to outlive the weapon built on it.
 */
#include "creatives/combat.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/ease.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/platform/math.h"

namespace orv::creatives {

namespace {
Vec2 Dir(float degrees) { return Turn(Vec2(1, 0), degrees); }
// Degrees from the positive x axis, within -180 to 180: (0, 1) gives 90.
float AngleDeg(Vec2 v) {
  return static_cast<float>(std::atan2(static_cast<double>(v.y), static_cast<double>(v.x))) * kRad2Deg;
}
Vec3 At(Vec2 v) { return {v.x, v.y, 0}; }
}  // namespace

// ---- gates ----

Vec2 IdleMover::Offset() const {
  // A sine drift around the rest position, with speed in cycles per unit of t. At speed 0.5, phase
  // 0 and t 0.5 the sine is at its peak, so the offset is the full amplitude. A custom direction
  // too short to normalize falls back to the x axis.
  if (!enabled) return {};
  Vec2 axis_dir{1, 0};
  if (axis == DriftAxis::Vertical) axis_dir = {0, 1};
  if (axis == DriftAxis::Custom) axis_dir = custom_dir.sqrMagnitude() > 0.000001f ? custom_dir.normalized() : Vec2(1, 0);
  return axis_dir * (amplitude * static_cast<float>(std::sin(2 * kPi * speed * (t + phase))));
}

// Tests one step of movement against the gate's line. The signed distances b (before) and a
// (after) along the gate's up tell whether the step changes sides, and the point where it does
// must lie within half_width of the centre.
bool Gate::Crosses(Vec2 prev, Vec2 next) const {
  // The turn is worked out again only when the rotation changes, as this runs for many projectile
  // and gate pairs per frame.
  if (rotation != turned_rotation_) {
    turned_rotation_ = rotation;
    turn_ = FixedTurn::By(rotation);
  }
  const Vec2 up = turn_(Vec2(0, 1)), right = turn_(Vec2(1, 0));
  const float a = Vec2::Dot(next - position, up), b = Vec2::Dot(prev - position, up);
  // A point exactly on the line counts as the front side, so a step that ends on it crosses and
  // the next one onward doesn't cross again.
  if (forward_only ? !(b < 0 && a >= 0) : (b < 0) == (a < 0)) return false;
  // The fraction of the step at which the line is met: b = -1 and a = 3 give 0.25.
  const float t = std::fabs(a - b) < 0.000001f ? 0.0f : math::Clamp01(-b / (a - b));
  const Vec2 p = prev + (next - prev) * t;
  return std::fabs(Vec2::Dot(p - position, right)) <= half_width;
}

// Gives the gate the lowest free slot. The slot number doubles as its bit in each projectile's
// gates_used mask, which is what keeps a projectile from being multiplied twice by one gate.
bool GateRegistry::Activate(Gate* gate) {
  for (int i = 0; i < kSlots; ++i) {
    if (slots_[i]) continue;
    slots_[i] = gate;
    gate->bit = i;
    ++live_;
    return true;
  }
  log::Warn("Gate", "More than 32 gates are active; this one won't multiply.");
  return false;
}

void GateRegistry::Deactivate(Gate* gate) {
  // The slot must still hold this very gate. After Clear a gate keeps its old bit, and without
  // this check a late Deactivate could free another gate's slot or count live_ down twice.
  if (gate->bit >= 0 && gate->bit < kSlots && slots_[gate->bit] == gate) {
    slots_[gate->bit] = nullptr;
    --live_;
  }
  gate->bit = -1;
}

void GateRegistry::Clear() {
  slots_.fill(nullptr);
  live_ = 0;
}

// ---- projectiles ----

Projectile* ProjectilePool::Take() {
  if (live_ >= kMaxLive) {
    ++refused_;
    return nullptr;
  }
  ++live_;
  if (!free_.empty()) {
    const int i = free_.back();
    free_.pop_back();
    return &slots_[i];
  }
  slots_.emplace_back();
  return &slots_.back();
}

void ProjectilePool::Recycle(int i) {
  Projectile& p = slots_[i];
  // Makes a second Recycle of the same slot do nothing; otherwise its index would be in free_
  // twice and two projectiles would share it.
  if (!p.alive) return;
  p.alive = false;
  p.on_hit = {};
  free_.push_back(i);
  --live_;
  // The dropped-copies warning is armed again only once half the cap is free, so hovering around
  // the cap doesn't log each time.
  if (live_ <= kMaxLive / 2) dropping_ = false;
}

Projectile* ProjectilePool::Launch(Vec2 pos, Vec2 vel, float damage, float impact, float hit_radius, float life,
                                   Color color, float size, HitAction on_hit) {
  Projectile* p = Take();
  if (!p) return nullptr;
  *p = Projectile{pos, vel, life, damage, impact, hit_radius, color, size, std::move(on_hit), 0, true};
  return p;
}

void ProjectilePool::Clear() {
  slots_.clear();
  free_.clear();
  live_ = 0;
  dropping_ = false;
}

// Fans one projectile out into count, the original taking the first angle and copies the others.
// At count 3 and spread 30 they fly at -15, 0 and 15 degrees from the old heading, all at the old
// speed.
void ProjectilePool::Multiply(int index, int count, float spread, std::uint32_t bit) {
  // Marked before copying, so the copies inherit the bit and don't trigger the same gate. A count
  // below 2 also stops after marking.
  slots_[index].gates_used |= bit;
  if (count < 2) return;
  const float speed = slots_[index].vel.magnitude();
  const float theta = AngleDeg(slots_[index].vel);
  for (int i = 0; i < count; ++i) {
    const float angle = theta + math::Lerp(-spread / 2, spread / 2, static_cast<float>(i) / (count - 1));
    if (i == 0) {
      slots_[index].vel = Dir(angle) * speed;
      continue;
    }
    const Projectile src = slots_[index];  // Take may grow the slots
    Projectile* copy = Launch(src.pos, Dir(angle) * speed, src.damage, src.impact_radius, src.hit_radius, src.life,
                              src.color, src.size, src.on_hit);
    if (copy) {
      copy->gates_used = src.gates_used;
      continue;
    }
    // Once one copy is refused the rest would be too, so they are counted together. With count 4
    // and the refusal at i = 2, two copies are dropped: Take has counted one and the other is
    // added here.
    const int dropped = count - i;
    dropped_copies_ += dropped;
    refused_ += dropped - 1;  // the first was counted by Take
    if (!dropping_) {
      dropping_ = true;
      log::Warn("Gate", "The cap of " + std::to_string(kMaxLive) + " live projectiles is reached: a gate dropped " +
                            std::to_string(dropped) + " of its " + std::to_string(count - 1) +
                            " copies, and copies are dropped until half the cap is free.");
    }
    return;
  }
}

void ProjectilePool::Tick(float dt, IDestructibleField* field, GateRegistry* gates, CreativeEffects* fx) {
  // Copies made at a gate this frame start moving next frame.
  const int n = static_cast<int>(slots_.size());
  for (int i = 0; i < n; ++i) {
    if (!slots_[i].alive) continue;
    Projectile& p = slots_[i];
    p.life -= dt;
    if (field) {
      // The ray covers this frame's travel plus one cell and is cast before moving, so a fast shot
      // can't jump over thin terrain. Speed 10, dt 0.02 and cells of 0.1 give 0.3.
      const float reach = dt * p.vel.magnitude() + field->UnitWorld();
      Vec3 hit;
      bool hits = field->RaycastWorld(At(p.pos), p.vel, reach, &hit);
      // When the centre ray misses, two parallel rays at the projectile's edges give it width.
      if (!hits && p.hit_radius > 0.0001f) {
        const Vec2 side = Vec2(-p.vel.y, p.vel.x).normalized() * p.hit_radius;
        hits = field->RaycastWorld(At(p.pos + side), p.vel, reach, &hit) ||
               field->RaycastWorld(At(p.pos - side), p.vel, reach, &hit);
      }
      if (hits) {
        const HitAction& act = p.on_hit;
        if (act.kind == HitAction::Kind::Carve) {
          // Radius and damage were copied at launch, so this hit needs nothing from the weapon
          // that fired it. The other kinds read the weapon's config, hence the disposed check
          // below.
          field->CarveWorld(hit, p.impact_radius, p.damage);
        } else if (act.config && !(act.disposed && *act.disposed) && fx) {
          const WeaponConfig& c = *act.config;
          if (act.kind == HitAction::Kind::SpinStar) {
            SpinStar s;
            s.pos = {hit.x, hit.y};
            s.arms = std::max(1, c.StarArmCount);
            s.arm_offset = c.StarArmAngleOffset;
            s.radius_cells = std::max(1.0f, c.StarRadiusCells);
            s.spin = c.StarSpinDegPerSec;
            s.duration = std::max(0.1f, c.StarDuration);
            // Scale and grow time fall back to positive values because CreativeEffects::Tick
            // divides by both.
            s.max_scale = c.StarMaxScale > 0 ? c.StarMaxScale : 1.0f;
            s.grow_time = c.StarScaleUpTime > 0 ? c.StarScaleUpTime : 0.18f;
            s.color = c.Color;
            fx->stars.push_back(s);
          } else {
            MortarBlast b;
            b.pos = {hit.x, hit.y};
            b.radius = std::max(0.0f, c.ExplosionRadiusCells) * field->UnitWorld();
            b.delay = std::max(0.0f, c.ExplosionCarveDelay);
            // The blast must outlive its own delay, or it would be erased before it carved. A
            // delay of 3 with a lifetime of 2 gives 3.05.
            b.life = std::max(c.ExplosionFxLifetime > 0 ? c.ExplosionFxLifetime : 2.0f, b.delay + 0.05f);
            b.color = c.Color;
            fx->blasts.push_back(b);
          }
        }
        // Comes after the hit is handled, because Recycle clears the on_hit that act refers to.
        Recycle(i);
        continue;
      }
    }
    const Vec2 prev = p.pos;
    p.pos += p.vel * dt;
    if (gates && gates->Live() > 0) {
      for (int g = 0; g < GateRegistry::kSlots; ++g) {
        Gate* gate = gates->Slot(g);
        if (!gate || !gate->active) continue;
        const std::uint32_t bit = 1u << g;
        if ((slots_[i].gates_used & bit) || !gate->Crosses(prev, slots_[i].pos)) continue;
        // Multiply may grow slots_ and leave p dangling, so from here on the projectile is reached
        // through slots_[i].
        Multiply(i, gate->multiplier, gate->spread_degrees, bit);
        // With many projectiles crossing together, the cooldown keeps the punch animation from
        // restarting at each one.
        if (gate->pulse_on_hit && gate->pulse_cd <= 0) {
          gate->pulse_cd = 0.22f;
          gate->punch_t = 0;
          gate->punch_amount = 0.12f;
          gate->punch_time = 0.18f;
        }
      }
    }
    if (slots_[i].life <= 0) Recycle(i);
  }
}

// ---- effects ----

void CreativeEffects::Tick(float dt, IDestructibleField* field) {
  if (dt <= 0) return;
  for (auto& s : stars) {
    s.angle += dt * s.spin;
    // OutBack overshoots its end value, so the scale briefly passes max_scale while growing. The
    // reach below is clamped and never exceeds the star's radius.
    s.scale = s.max_scale * anim::Evaluate(anim::Ease::OutBack, math::Clamp01(s.t / s.grow_time));
    if (field) {
      const float reach = math::Clamp01(s.scale / s.max_scale) * s.radius_cells * field->UnitWorld();
      // Nothing is carved while the arms are shorter than half a cell. Four arms are cast 90
      // degrees apart from the star's centre.
      if (reach >= field->UnitWorld() / 2)
        for (int k = 0; k < s.arms; ++k)
          field->CarveRayWorld(At(s.pos), Dir(360.0f / s.arms * k + s.angle + s.arm_offset), reach, 0, 0);
    }
    s.t += dt;
  }
  std::erase_if(stars, [](const SpinStar& s) { return s.t >= s.duration; });
  for (auto& b : blasts) {
    if (b.pending) {
      b.delay -= dt;
      // The carve happens once, in the tick that uses up the delay; the blast then stays on until
      // its life ends.
      if (b.delay <= 0) {
        if (field) field->CarveWorld(At(b.pos), b.radius, 0);
        b.pending = false;
      }
    }
    b.age += dt;
  }
  std::erase_if(blasts, [](const MortarBlast& b) { return b.age >= b.life; });
  std::erase_if(fragments, [dt](FallingFragment& f) { return !f.Tick(dt); });
}

void CreativeEffects::Clear() {
  projectiles.Clear();
  stars.clear();
  blasts.clear();
  sparks.clear();
  fragments.clear();
}

bool CreativeEffects::Empty() const {
  return projectiles.Live() == 0 && stars.empty() && blasts.empty() && sparks.empty() && fragments.empty();
}

// ---- weapons ----

void CreativeWeapon::Tick(float dt, const WeaponContext& ctx) {
  if (dt <= 0 || !config_ || config_->FireRate <= 0 || ctx.muzzles.empty()) return;
  cd_ -= dt;
  // At most four shots per tick, so a long frame can't release a flood. At 100 shots a second and
  // dt 0.1, four are fired and the rest of the debt is dropped below.
  for (int shots = 0; cd_ <= 0 && shots < 4; ++shots) {
    cd_ += 1.0f / config_->FireRate;
    Fire(ctx);
  }
  if (cd_ < 0) cd_ = 0;
}

// Fades the lines from the last shot over BeamDuration and switches them off at the end. Fire sets
// flash_ to start the fade.
void CreativeWeapon::TickVisuals(float dt) {
  if (flash_ <= 0 || !config_) return;
  flash_ -= dt;
  SetAlpha(math::Clamp01(flash_ / std::max(0.0001f, config_->BeamDuration)));
  if (flash_ <= 0)
    for (auto& l : lines_) l.enabled = false;
}

// Raises the flag that this weapon's star and mortar projectiles carry. Those still in flight then
// vanish on impact without reading a config that may be gone.
void CreativeWeapon::Dispose() {
  *disposed_ = true;
  lines_.clear();
}

// The order field tells the lines apart: 61 is the core, 60 the wide faint glow, 62 a lightning
// bolt that fades without changing width. With BeamWidth 0.1 at full alpha the core is 0.16 wide
// and the glow 0.512; both narrow as they fade.
void CreativeWeapon::SetAlpha(float a) {
  for (auto& l : lines_) {
    if (l.order == 62) {
      l.alpha = a;
      continue;
    }
    const float w = (0.9f * a + 0.7f) * config_->BeamWidth;
    l.alpha = l.order == 61 ? a : 0.3f * a;
    l.width = l.order == 61 ? w : 3.2f * w;
  }
}

// Grows the list on demand, which can move the lines, so a returned reference holds only until the
// next call.
FlashLine& CreativeWeapon::Line(std::size_t i) {
  if (lines_.size() <= i) lines_.resize(i + 1);
  return lines_[i];
}

float CreativeWeapon::ImpactRadiusWorld(const IDestructibleField& field, float cells) {
  // The first cell adds no radius: 3 cells of 0.1 give 0.2, and 1 or less gives 0.
  return std::max(0.0f, cells - 1) * field.UnitWorld();
}

void CreativeWeapon::SpawnProjectile(const WeaponContext& ctx, Vec2 pos, Vec2 dir, const WeaponConfig& c,
                                     const HitAction& on_hit) {
  if (!ctx.fx || !ctx.field) return;
  // Without a hit radius of its own, the projectile uses half its drawn size.
  const float hit_radius = c.ProjectileHitRadius > 0 ? c.ProjectileHitRadius : c.ProjectileSize / 2;
  ctx.fx->projectiles.Launch(pos, dir.normalized() * c.ProjectileSpeed, c.Damage,
                             ImpactRadiusWorld(*ctx.field, c.ImpactRadiusCells), hit_radius, c.Lifetime, c.Color,
                             c.ProjectileSize, on_hit);
}

void CreativeWeapon::FireFan(const WeaponContext& ctx, Vec2 pos, Vec2 dir, int n, float spread, const WeaponConfig& c,
                             const HitAction& on_hit) {
  const float theta = AngleDeg(dir);
  // A single shot goes straight along dir; it also keeps the division by n - 1 below from meeting
  // zero. Five shots over 40 degrees leave at -20, -10, 0, 10 and 20.
  if (n < 2) {
    SpawnProjectile(ctx, pos, Dir(theta), c, on_hit);
    return;
  }
  for (int i = 0; i < n; ++i)
    SpawnProjectile(ctx, pos, Dir(theta + math::Lerp(-spread / 2, spread / 2, static_cast<float>(i) / (n - 1))), c,
                    on_hit);
}

namespace {

// Gun, Spread, FlameMissile, SpinStar, Mortar: a fan of projectiles per muzzle.
class ProjectileWeapon final : public CreativeWeapon {
 public:
  using CreativeWeapon::CreativeWeapon;
  void Fire(const WeaponContext& ctx) override {
    const WeaponConfig& c = *config_;
    int n = 1;
    float spread = 0;
    HitAction act;
    switch (c.Kind) {
      case WeaponKind::Spread: n = std::max(1, c.PelletCount); spread = c.SpreadDegrees; break;
      case WeaponKind::FlameMissile: n = std::max(1, c.MissileCount); spread = 24; break;
      // Star and mortar shots carry the config and the disposed flag, since their effect is built
      // only on impact.
      case WeaponKind::SpinStar: act = {HitAction::Kind::SpinStar, config_, disposed_}; break;
      case WeaponKind::Mortar: act = {HitAction::Kind::Mortar, config_, disposed_}; break;
      default: n = c.ShotCount; spread = c.ShotSpreadDegrees; break;
    }
    for (const MuzzlePoint& m : ctx.muzzles) FireFan(ctx, {m.position.x, m.position.y}, m.direction, n, spread, c, act);
  }
};

// Beam and Railgun: a line flashed from each muzzle.
class HitscanWeapon final : public CreativeWeapon {
 public:
  using CreativeWeapon::CreativeWeapon;
  // Uses ctx.field unchecked, as the pulse and lightning weapons do; Shooter::Tick returns early
  // when there is no field.
  void Fire(const WeaponContext& ctx) override {
    const WeaponConfig& c = *config_;
    const std::size_t n = ctx.muzzles.size();
    for (std::size_t i = 0; i < n; ++i) {
      const MuzzlePoint& m = ctx.muzzles[i];
      const float range = c.BeamRangeCells * ctx.field->UnitWorld();
      const Vec2 d = m.direction.normalized();
      Vec3 end = m.position + At(d * range);
      const float radius = ImpactRadiusWorld(*ctx.field, c.BeamImpactRadiusCells);
      if (c.Kind == WeaponKind::Railgun) {
        // The railgun carves along its whole range and its line is drawn full length, while the
        // beam stops at the first solid hit.
        ctx.field->CarveRayWorld(m.position, m.direction, range, radius, c.Damage);
      } else {
        Vec3 hit;
        if (ctx.field->RaycastWorld(m.position, m.direction, range, &hit)) {
          ctx.field->CarveWorld(hit, radius, c.Damage);
          end = hit;
        }
      }
      for (int layer = 0; layer < 2; ++layer) {
        FlashLine& l = Line(2 * i + layer);
        l.order = layer == 0 ? 61 : 60;
        l.color = c.Color;
        l.enabled = true;
        l.points = {m.position, end};
      }
    }
    // Switches off lines left from a shot with more muzzles.
    for (std::size_t k = 2 * n; k < lines_.size(); ++k) lines_[k].enabled = false;
    flash_ = std::max(0.0001f, c.BeamDuration);
    SetAlpha(1);
  }
};

class PulseWeapon final : public CreativeWeapon {
 public:
  using CreativeWeapon::CreativeWeapon;
  void Fire(const WeaponContext& ctx) override {
    const WeaponConfig& c = *config_;
    for (const MuzzlePoint& m : ctx.muzzles) {
      const float range = c.PulseRangeCells * ctx.field->UnitWorld();
      Vec3 target;
      // Aims along the muzzle first, and only if that misses takes the nearest solid point within
      // range, in whatever direction it lies.
      if (ctx.field->RaycastWorld(m.position, m.direction, range, &target) ||
          ctx.field->NearestSolidWorld(m.position, range, &target))
        ctx.field->CarveWorld(target, ImpactRadiusWorld(*ctx.field, c.PulseRadiusCells), c.Damage);
    }
  }
};

class LightningWeapon final : public CreativeWeapon {
 public:
  using CreativeWeapon::CreativeWeapon;
  // Starts a bolt at each muzzle whose ray hits terrain; a muzzle that misses draws none. used_
  // restarts at zero so the lines of the last shot are reused, and those beyond the new count are
  // hidden.
  void Fire(const WeaponContext& ctx) override {
    const WeaponConfig& c = *config_;
    used_ = 0;
    const float unit = ctx.field->UnitWorld();
    const float range = c.BeamRangeCells * unit, hop = std::max(0.2f, c.ChainRangeCells) * unit;
    const float carve = ImpactRadiusWorld(*ctx.field, c.LightningRadiusCells);
    for (std::size_t i = 0; i < ctx.muzzles.size(); ++i) {
      const MuzzlePoint& m = ctx.muzzles[i];
      Vec3 hit;
      if (!ctx.field->RaycastWorld(m.position, m.direction, range, &hit)) continue;
      Branch(ctx, hit, m.direction, std::max(1, c.ChainCount), std::max(0, c.LightningBranches), hop, carve,
             131 * static_cast<int>(i) + 7, &m.position);
    }
    for (std::size_t k = used_; k < lines_.size(); ++k) lines_[k].enabled = false;
    flash_ = std::max(0.0001f, c.BeamDuration);
    SetAlpha(1);
  }

 private:
  // Walks segs jittered steps from start, carving each and adding it to one line, and calls itself
  // for side branches. The recursion ends because each level passes on one branch fewer. Only the
  // first bolt gets a lead point, which joins it to the muzzle.
  void Branch(const WeaponContext& ctx, Vec3 start, Vec2 dir, int segs, int branches, float hop, float carve, int seed,
              const Vec3* lead) {
    const WeaponConfig& c = *config_;
    const std::size_t index = used_++;
    {
      FlashLine& bolt = Line(index);
      bolt.order = 62;
      bolt.width = c.LightningWidth;
      bolt.color = c.Color;
      bolt.enabled = true;
      bolt.points.clear();
      if (lead) bolt.points.push_back(*lead);
      bolt.points.push_back(start);
    }
    Vec2 d = dir.sqrMagnitude() > 0.000001f ? dir.normalized() : Vec2(0, 1);
    // Spaces the forks along the bolt: 6 segments and 2 branches give every = 2, so forks at steps
    // 2 and 4. With no branches it is 0, so the branches test below must come before the modulo.
    const int every = branches >= 1 ? std::max(1, segs / (branches + 1)) : 0;
    for (int i = 1; i <= segs; ++i) {
      // Noise around 0.5 becomes a turn to either side, scaled by the jitter in radians. The seed
      // sets bolts apart and the time changes their shape between shots.
      const float n = math::PerlinNoise(0.6f * i, 1.7f * seed + 12 * ctx.time);
      d = Turn(d, (n - 0.5f) * 2 * c.LightningJitter * kRad2Deg);
      // Carves a little past the step's end, so neighbouring cuts overlap at the bend.
      ctx.field->CarveRayWorld(start, d, 1.15f * hop, carve, c.Damage);
      start += At(d * hop);
      lines_[index].points.push_back(start);  // Line() below may move lines_
      if (branches > 0 && i < segs && i % every == 0) {
        const float turn = (i + seed) % 2 == 0 ? c.LightningSpreadDegrees : -c.LightningSpreadDegrees;
        Branch(ctx, start, Turn(d, turn), std::max(2, segs - i), branches - 1, hop, carve, seed + 9 + 53 * i, nullptr);
      }
    }
  }
  std::size_t used_ = 0;
};

}  // namespace

// A null config gives a null weapon, which SetWeaponInSlot ignores. Kinds without a case of their
// own become projectile weapons.
std::unique_ptr<CreativeWeapon> CreativeWeapon::Build(const WeaponConfig* config) {
  if (!config) return nullptr;
  switch (config->Kind) {
    case WeaponKind::Beam:
    case WeaponKind::Railgun: return std::unique_ptr<CreativeWeapon>(new HitscanWeapon(config));
    case WeaponKind::Pulse: return std::unique_ptr<CreativeWeapon>(new PulseWeapon(config));
    case WeaponKind::Lightning: return std::unique_ptr<CreativeWeapon>(new LightningWeapon(config));
    default: return std::unique_ptr<CreativeWeapon>(new ProjectileWeapon(config));
  }
}

// ---- the shooter ----

void Shooter::ApplySettings(const PlayerSettings& ps) {
  ps_ = ps;
  // The template's muzzles, the first MuzzleCount of them (at least one when it has any).
  muzzles_.clear();
  const int n = static_cast<int>(template_.Muzzles.size());
  // Three template muzzles with a MuzzleCount of 0 give one, and with 5 give three. An empty
  // template is handled apart, as clamp needs its upper bound to be at least 1.
  const int k = n == 0 ? 0 : std::clamp(ps.MuzzleCount, 1, n);
  for (int i = 0; i < k; ++i) {
    Muzzle m;
    m.local = template_.Muzzles[i].Position;
    m.angle = template_.Muzzles[i].AngleDeg;
    muzzles_.push_back(m);
  }
  if (ps.OverrideVisuals) {
    inside_color = ps.InsideColor;
    outside_color = ps.OutsideColor;
  }
}

void Shooter::Init(IDestructibleField* field, const CreativeTheme* theme, CreativeEffects* fx, Vec2 initial_heading) {
  field_ = field;
  theme_ = theme;
  fx_ = fx;
  heading_ = initial_heading.sqrMagnitude() > 0.0001f ? initial_heading.normalized() : Vec2(0, 1);
  orbit_center_ = position;
  // Radius and base angle are saved because OrbitMuzzles overwrites local every frame. The phases
  // differ so the muzzles don't sweep in step.
  for (std::size_t i = 0; i < muzzles_.size(); ++i) {
    Muzzle& m = muzzles_[i];
    m.radius = m.local.magnitude();
    m.base_angle = AngleDeg(m.local);
    m.phase = 1.7f * static_cast<float>(i);
  }
  // The body starts turned to its heading.
  if (ps_.RotateBodyToHeading) rotation = AngleDeg(heading_) - 90;
}

// Replaces the weapon in an existing slot, disposing the old one first. A slot outside the range
// appends instead: slot 5 with two weapons makes the new one number 2.
void Shooter::SetWeaponInSlot(int slot, std::unique_ptr<CreativeWeapon> w) {
  if (!w) return;
  if (slot >= 0 && slot < WeaponCount()) {
    weapons_[slot]->Dispose();
    weapons_[slot] = std::move(w);
  } else {
    weapons_.push_back(std::move(w));
  }
}

void Shooter::ClearWeapons() {
  for (auto& w : weapons_) w->Dispose();
  weapons_.clear();
}

Vec2 Shooter::AutoSteer() const {
  Vec3 hit;
  const Vec3 p{position.x, position.y, 0};
  if (field_ && field_->NearestSolidWorld(p, 1000, &hit)) {
    const Vec2 d = Vec2(hit.x, hit.y) - position;
    // Closer than 0.2 units the direction would flip about, so the current heading is kept.
    if (d.sqrMagnitude() > 0.04f) return d.normalized();
  }
  return heading_;
}

void Shooter::TickMove(float dt) {
  if (ps_.Move == MoveMode::Fixed) {
    ApplyRotation(dt);
    return;
  }
  if (ps_.Move == MoveMode::Orbit) {
    orbit_angle_ += ps_.OrbitMoveDegPerSec * dt;
    const Vec2 centre = template_.UseTarget ? Vec2(template_.Target) : orbit_center_;
    // Orbit sets the position straight from the angle, with no smoothing and no terrain check.
    position = centre + Dir(orbit_angle_) * ps_.OrbitMoveRadius;
    const Vec2 to = centre - position;
    if (to.sqrMagnitude() > 0.000001f) heading_ = to.normalized();
    ApplyRotation(dt);
    return;
  }
  Vec2 desired;
  switch (ps_.Move) {
    case MoveMode::ForwardRunner: desired = heading_; break;
    case MoveMode::Free360: desired = intent; break;
    case MoveMode::Wasd: {
      const float turn = (Input::GetKey(KeyCode::LeftArrow) ? 1.0f : 0.0f) - (Input::GetKey(KeyCode::RightArrow) ? 1.0f : 0.0f);
      if (turn != 0 && heading_.sqrMagnitude() > 0.000001f) heading_ = Turn(heading_.normalized(), turn * ps_.TurnSpeed * dt);
      const Vec2 h = heading_.normalized();
      const float fwd = (Input::GetKey(KeyCode::W) ? 1.0f : 0.0f) - (Input::GetKey(KeyCode::S) ? 1.0f : 0.0f);
      const float strafe = (Input::GetKey(KeyCode::D) ? 1.0f : 0.0f) - (Input::GetKey(KeyCode::A) ? 1.0f : 0.0f);
      desired = h * fwd + Vec2(h.y, -h.x) * strafe;
      break;
    }
    default: desired = AutoSteer(); break;
  }
  // Only shortens: a diagonal of two keys is no faster than one key, while a half-strength intent
  // still moves at half speed.
  if (desired.sqrMagnitude() > 1) desired = desired.normalized();
  vel_ = math::SmoothDamp(vel_, desired * ps_.MoveSpeed, vel_smooth_, std::max(0.01f, ps_.MoveSmoothTime),
                          math::kInfinity, dt);
  if (vel_.sqrMagnitude() > 0.00001f) {
    // In the other modes the heading follows the actual motion; with Wasd the arrow keys own it,
    // so strafing doesn't turn the ship.
    if (ps_.Move != MoveMode::Wasd) heading_ = vel_.normalized();
    const Vec2 probe = position + vel_.normalized() * template_.FrontProbe;
    // Solid ground at the probe stops the body dead, and the smoothing state is cleared too so no
    // old speed returns. The forward runner checks this whatever CollideTerrain says.
    if ((ps_.Move == MoveMode::ForwardRunner || ps_.CollideTerrain) && field_ && field_->IsSolidWorld({probe.x, probe.y, 0})) {
      vel_ = vel_smooth_ = {};
    } else {
      position += vel_ * dt;
    }
  }
  ApplyRotation(dt);
}

void Shooter::ApplyRotation(float dt) {
  if (!ps_.RotateBodyToHeading || heading_.sqrMagnitude() < 0.00001f) return;
  const float target = AngleDeg(heading_) - 90;
  if (ps_.Move == MoveMode::Wasd || ps_.TurnSpeed <= 0) {
    rotation = target;
    return;
  }
  // Wraps the difference so the body turns the short way: from -170 to 170 is -20, not 340.
  float delta = std::fmod(target - rotation, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  const float step = ps_.TurnSpeed * dt;
  // Snaps when the rest fits in one step, so the body doesn't swing back and forth past its
  // target.
  rotation = std::fabs(delta) <= std::max(step, 0.16f) ? target : rotation + (delta > 0 ? step : -step);
}

void Shooter::OrbitMuzzles(float time) {
  const int count = MuzzleCount();
  const int shown = ps_.HideIdleMuzzles ? std::min(WeaponCount(), count) : count;
  int b = 0;
  for (int i = 0; i < count; ++i) {
    Muzzle& m = muzzles_[i];
    m.visible = !ps_.HideIdleMuzzles || i < WeaponCount();
    if (!m.visible) continue;
    float radius, base, offset;
    // Visible muzzles share the full circle evenly, so three sit at 0, 120 and 240 degrees plus
    // the spin. Otherwise each swings around its own base angle: an arc of 60 goes 30 either way.
    if (ps_.MuzzleMotion == MuzzleMotion::ContinuousOrbit) {
      radius = ps_.OrbitRadius > 0.0001f ? ps_.OrbitRadius : m.radius;
      base = 360.0f / std::max(1, shown) * b;
      offset = time * ps_.OrbitDegPerSec;
    } else {
      radius = m.radius;
      base = m.base_angle;
      offset = ps_.SweepArcDegrees / 2 *
               static_cast<float>(std::sin(ps_.SweepSpeed * (ps_.SweepSpeedSpread * i + 1) * time + m.phase));
    }
    ++b;
    // A muzzle at the centre has no direction to derive, so it keeps its position and angle.
    if (radius >= 0.0001f) {
      m.local = Dir(base + offset) * radius;
      m.angle = base + offset;
    }
  }
}

// The aim for a shooter without muzzles. It falls back to the heading when there is no target or
// solid cell, or when it is too close to give a direction.
Vec2 Shooter::FallbackDir() const {
  Vec2 to;
  switch (template_.Aim) {
    case AimMode::TowardTarget:
      if (!template_.UseTarget) return heading_;
      to = Vec2(template_.Target) - position;
      break;
    case AimMode::NearestCell: {
      Vec3 hit;
      if (!field_ || !field_->NearestSolidWorld({position.x, position.y, 0}, 1000, &hit)) return heading_;
      to = Vec2(hit.x, hit.y) - position;
      break;
    }
    case AimMode::Forward: return heading_;
  }
  return to.sqrMagnitude() > 0.000001f ? to.normalized() : heading_;
}

MuzzlePoint Shooter::MuzzleWorld(int i) const {
  if (muzzles_.empty()) return {{position.x, position.y, 0}, FallbackDir()};
  const Muzzle& m = muzzles_[std::clamp(i, 0, MuzzleCount() - 1)];
  const Vec2 p = position + Turn(m.local * scale, rotation);
  return {{p.x, p.y, 0}, Dir(m.angle + rotation)};
}

// Movement and muzzles come before firing, so shots leave from this frame's position.
void Shooter::Tick(float dt, float time) {
  if (!field_) return;
  TickMove(dt);
  OrbitMuzzles(time);
  if (!fire_enabled || weapons_.empty()) return;
  // Without muzzles every weapon fires from the centre along one aim, looked up once a frame.
  const MuzzlePoint centre = muzzles_.empty() ? MuzzleWorld(0) : MuzzlePoint{};
  for (int i = 0; i < WeaponCount(); ++i) {
    // Weapon i fires from muzzle i; surplus weapons share the last one.
    const MuzzlePoint point = muzzles_.empty() ? centre : MuzzleWorld(i);
    // The context points at the local muzzle above, so a weapon may use it only during the call
    // and must not keep it.
    const WeaponContext ctx{std::span<const MuzzlePoint>(&point, 1), field_, theme_, fx_, time};
    weapons_[i]->Tick(dt, ctx);
    weapons_[i]->TickVisuals(dt);
  }
}

}  // namespace orv::creatives
