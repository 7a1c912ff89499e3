/*
 * Turns a destroyed explosive cell into square rings of broken cells spreading outward over time,
 * and draws the lightning blast that goes with it. The runner listens to the grid, queues one
 * timed entry per ring, and its per-frame step breaks the rings that have come due. The blast
 * effect is separate and leaves the grid's cells alone: a spawn takes a parked instance or builds
 * one, positions and sizes it, and plays it. Its own step animates it until its life runs out,
 * then parks it for the next spawn.
 */
#include "game/run/fx/block_explosion_runner.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "engine/core/time.h"
#include "engine/platform/random.h"
#include "game/seams/loadout_hooks.h"
#include "game/state/records.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::run {

using weapons::RuntimeFx;

// Detaching first keeps a repeated call from leaving two subscriptions. With a radius below 1
// nothing is subscribed, so a skill multiplier cannot bring explosions back. A delay of zero or
// less makes every ring due at once.
void BlockExplosionRunner::Init(MiningGrid* grid, int radius_cells, float delay_per_ring) {
  Detach();
  grid_ = grid;
  RadiusCells = std::max(radius_cells, 0);
  DelayPerRing = delay_per_ring > 0 ? delay_per_ring : 0.0f;
  pending_.clear();
  pending_.reserve(32);
  if (grid_ && radius_cells >= 1) {
    subscription_ = grid_->CellDestroyed.Connect(
        [this](int x, int y, double, BlockKind kind) { OnCellDestroyed(x, y, kind); });
  }
}

// May be reached from a listener while a ring is being broken; the null grid and the emptied queue
// are what the running loops check to stop.
void BlockExplosionRunner::Detach() {
  subscription_.Disconnect();
  grid_ = nullptr;
  pending_.clear();
}

// Skills can widen the radius but never shrink it: radius 3 at 1.5 gives 4.5, rounded half to even
// to 4, while 3 at 0.5 gives 2 and stays 3. The clamp keeps the cast to int in range, and a
// non-finite product falls back to the plain radius.
int BlockExplosionRunner::AmpedRadiusCells() const {
  const float m = SkillBuffs::SpecialBlockEffectMultiplier();
  const float p = static_cast<float>(RadiusCells) * m;
  const float q = std::isfinite(p) ? std::nearbyint(std::clamp(p, 0.0f, 1.0e6f)) : 0.0f;
  return std::max(RadiusCells, static_cast<int>(q));
}

void BlockExplosionRunner::OnCellDestroyed(int x, int y, BlockKind kind) {
  // Rings break explosive cells too; those pay but never chain.
  if (kind != BlockKind::Explosive || detonating_) return;
  Detonated.Emit(x, y);
  const float t0 = RuntimeFx::Now();
  const int radius = AmpedRadiusCells();
  // The radius is fixed at the moment of detonation. With a delay of 0.05 and radius 3, the rings
  // fire 0.05, 0.10 and 0.15 s after it.
  for (int r = 1; r <= radius; ++r) pending_.push_back({x, y, r, t0 + DelayPerRing * static_cast<float>(r)});
}

// Walks backward because a finished entry is replaced by the last one, which this pass has already
// looked at. When several rings of one blast are due together, the outer ones therefore break
// first.
void BlockExplosionRunner::Step(float now) {
  if (!grid_) return;
  for (int i = static_cast<int>(pending_.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(pending_.size())) continue;  // a listener detached us mid-step
    // A copy, since a listener that clears the queue during the destruction would leave a
    // reference dangling.
    const PendingRing ring = pending_[static_cast<std::size_t>(i)];
    if (now < ring.FireAt) continue;
    DestroyRing(ring.SrcX, ring.SrcY, ring.Ring);
    // Breaking cells runs listeners that may detach or initialise the runner again; then this
    // entry is gone and must not be removed twice.
    if (!grid_ || i >= static_cast<int>(pending_.size())) return;
    pending_[static_cast<std::size_t>(i)] = pending_.back();
    pending_.pop_back();
  }
}

void BlockExplosionRunner::Update() { Step(RuntimeFx::Now()); }

// Breaks the outline of a square of side 2r + 1. The first loop takes the top and bottom rows with
// the corners, the second the side columns without them, so no cell is hit twice: r = 2 gives 10 +
// 6 = 16 cells.
void BlockExplosionRunner::DestroyRing(int x, int y, int r) {
  // Holds the no-chaining flag for the length of the ring and clears it on every way out.
  struct Flag {
    bool& f;
    explicit Flag(bool& flag) : f(flag) { f = true; }
    ~Flag() { f = false; }
  } flag(detonating_);
  // Compared with the member after each break, so that a detach or a switch to another grid ends
  // the ring at once.
  MiningGrid* grid = grid_;
  for (int i = -r; i <= r && grid_ == grid; ++i) {
    grid->ForceDestroy(x + i, y + r);
    if (grid_ != grid) break;
    grid->ForceDestroy(x + i, y - r);
  }
  for (int j = -r + 1; j <= r - 1 && grid_ == grid; ++j) {
    grid->ForceDestroy(x - r, y + j);
    if (grid_ != grid) break;
    grid->ForceDestroy(x + r, y + j);
  }
}

// ---- the blast

namespace {

std::vector<Ref<ExplosiveBlastFx>>& Pool() {
  static std::vector<Ref<ExplosiveBlastFx>> pool;
  return pool;
}

Color TowardWhite(const Color& c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a + (1 - c.a) * k};
}

std::int32_t RandomSeed() { return EngineRandom::Range(0, 0x7fffffff); }

}  // namespace

ExplosiveBlastFx* ExplosiveBlastFx::Spawn(const PlanetFrame* frame, int x, int y, int radius_cells,
                                          float delay_per_ring, const Color& colour) {
  if (!frame || !frame->Grid()) return nullptr;
  ExplosiveBlastFx* fx = nullptr;
  auto& pool = Pool();
  // A parked reference can have gone null when its object was destroyed; such entries are dropped
  // until a live one turns up.
  while (!pool.empty() && !fx) {
    fx = pool.back().get();
    pool.pop_back();
  }
  if (!fx) {
    GameObject* go = GameObject::Create("ExplosiveBlast", RuntimeFx::SceneFxRoot());
    fx = go->AddComponent<ExplosiveBlastFx>();
    fx->Build();
  } else {
    fx->RebindSharedMaterials();
    fx->gameObject()->SetActive(true);
  }
  const Vec2 c = frame->CellCenterToWorld(x, y);
  fx->center_ = {c.x, c.y, 0};
  fx->transform()->setPosition(fx->center_);
  const int r = std::max(radius_cells, 1);
  const float s = frame->CellSize();
  // Reaches the far edge of the outermost cells: cells of 0.1 and radius 3 give 0.35.
  fx->max_radius_ = s * static_cast<float>(r) + 0.5f * s;
  // The floor on the delay keeps this above zero, as the step divides by it. A delay of 0.05 and
  // radius 3 give 0.23 s, and a life of 0.58 s.
  fx->ring_time_ = std::max(delay_per_ring, 0.02f) * static_cast<float>(r) + 0.08f;
  fx->life_ = fx->ring_time_ + 0.35f;
  fx->color_ = colour;
  // Line widths and particle sizes were tuned on quarter-unit cells; finer planets get finer blasts.
  fx->scale_ = std::clamp(s / 0.25f, 0.25f, 1.0f);
  // Set on every spawn, because a reused instance still has the widths of its last cell size.
  fx->ring_->style.widthMultiplier = RuntimeFx::GlowWidthMultiplier() * 0.07f * fx->scale_;
  for (Arc& a : fx->arcs_) a.Line->style.widthMultiplier = RuntimeFx::GlowWidthMultiplier() * 0.05f * fx->scale_;
  fx->Play();
  return fx;
}

int ExplosiveBlastFx::PooledCount() {
  auto& pool = Pool();
  return static_cast<int>(std::count_if(pool.begin(), pool.end(), [](const Ref<ExplosiveBlastFx>& r) { return r.get(); }));
}

void ExplosiveBlastFx::DropPool() { Pool().clear(); }

void ExplosiveBlastFx::Build() {
  ring_ = RuntimeFx::NewLine(transform(), "Ring", color_, 0.07f, kRingSegments);
  ring_->SetLoop(true);
  for (int i = 0; i < kArcCount; ++i) {
    arcs_[i].Line = RuntimeFx::NewLine(transform(), "Arc" + std::to_string(i), color_, 0.05f, 2);
    arcs_[i].Line->style.SetWidth(1.0f, 0.4f);
  }
  sparks_ = RuntimeFx::NewSparkSystem(transform(), color_, 0.12f, 0.4f, 3.5f);
}

void ExplosiveBlastFx::RebindSharedMaterials() {
  // The toolkit may have rebuilt its materials while this instance was parked.
  if (ring_) ring_->SetSharedMaterial(RuntimeFx::SharedLineMaterial());
  for (auto& a : arcs_)
    if (a.Line) a.Line->SetSharedMaterial(RuntimeFx::SharedLineMaterial());
  if (sparks_) sparks_->SetSharedMaterial(RuntimeFx::SharedParticleMaterial());
}

void ExplosiveBlastFx::Play() {
  elapsed_ = 0;
  ReseedRing(RandomSeed());
  ring_reroll_at_ = 0;
  ring_->setEnabled(false);
  for (int i = 0; i < kArcCount; ++i) {
    Arc& a = arcs_[i];
    // Spreads the arcs' starts over the first 80% of the ring's growth.
    a.StartAt = static_cast<float>(i) / kArcCount * ring_time_ * 0.8f;
    a.Seed = RandomSeed();
    a.Angle = EngineRandom::Value() * 2.0f * std::numbers::pi_v<float>;
    a.Sparked = false;
    a.Line->setEnabled(false);
  }
  EmitParams p;
  p.position = center_;
  p.velocity = Vec3{};
  p.startSize = 1.4f * scale_;
  p.startLifetime = 0.22f;
  p.startColor = color_;
  sparks_->Emit(p, 1);
  p.startSize = 0.8f * scale_;
  p.startLifetime = 0.16f;
  p.startColor = Color::white();
  sparks_->Emit(p, 1);
  for (int i = 0; i < 12; ++i) {
    Vec2 d = EngineRandom::InsideUnitCircle();
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A sample almost at the centre has no usable direction; its spark stays in place instead of
    // dividing by zero.
    d = len > 1e-5f ? Vec2{d.x / len, d.y / len} : Vec2{};
    const float speed = EngineRandom::Range(2.5f, 6.0f) * scale_;
    p.velocity = Vec3{d.x * speed, d.y * speed, 0};
    p.startSize = EngineRandom::Range(0.08f, 0.16f) * scale_;
    p.startLifetime = EngineRandom::Range(0.25f, 0.5f);
    p.startColor = TowardWhite(color_, std::clamp(0.5f * EngineRandom::Value(), 0.0f, 1.0f));
    sparks_->Emit(p, 1);
  }
  playing_ = true;
}

void ExplosiveBlastFx::Update() { Step(Time::deltaTime(), RuntimeFx::Now()); }

void ExplosiveBlastFx::ReseedRing(std::int32_t seed) {
  SubtractiveRandom jitter(seed);
  for (float& v : ring_jitter_) v = static_cast<float>(jitter.NextDouble());
}

void ExplosiveBlastFx::Step(float dt, float now) {
  if (!playing_) return;
  elapsed_ += dt;
  if (elapsed_ >= life_) {
    Despawn();
    return;
  }
  // Full strength for the first 55% of the life, then linear to zero.
  const float fade = std::clamp((life_ - elapsed_) / (0.45f * life_), 0.0f, 1.0f);
  const float t = std::clamp(elapsed_ / ring_time_, 0.0f, 1.0f);
  // Fast at first, then slowing: halfway through the ring time the radius is already at 75%.
  const float rho = max_radius_ * (1 - (1 - t) * (1 - t));
  if (now >= ring_reroll_at_) {
    ReseedRing(RandomSeed());
    ring_reroll_at_ = now + RuntimeFx::BoltFlickerInterval();
  }
  Color rc = color_;
  rc.a *= fade;
  ring_->SetColors(rc, rc);
  ring_->setEnabled(rho > 0.05f);
  if (rho > 0.05f) {
    for (int k = 0; k < kRingSegments; ++k) {
      const float ang = static_cast<float>(k) / kRingSegments * 2.0f * std::numbers::pi_v<float>;
      const float v = ring_jitter_[static_cast<std::size_t>(k)];
      // Jitter in 0 to 1 becomes an offset to either side; at a radius of 0.35 it is up to 0.141.
      const float d = rho + (0.06f * rho + 0.12f) * (2 * v - 1);
      ring_->SetPosition(k, {center_.x + std::cos(ang) * d, center_.y + std::sin(ang) * d, 0});
    }
  }
  for (Arc& a : arcs_) {
    const float age = elapsed_ - a.StartAt;
    if (age < 0 || age > kArcLife) {
      a.Line->setEnabled(false);
      continue;
    }
    const Vec3 end{center_.x + std::cos(a.Angle) * max_radius_, center_.y + std::sin(a.Angle) * max_radius_, 0};
    if (!a.Sparked) {
      a.Sparked = true;
      EmitParams p;
      p.position = end;
      p.startColor = TowardWhite(color_, 0.4f);
      for (int i = 0; i < 4; ++i) {
        const Vec2 v = EngineRandom::InsideUnitCircle();
        p.velocity = Vec3{v.x * 1.8f, v.y * 1.8f, 0};
        p.startSize = EngineRandom::Range(0.06f, 0.12f) * scale_;
        p.startLifetime = EngineRandom::Range(0.2f, 0.35f);
        sparks_->Emit(p, 1);
      }
    }
    const Vec3 base[2] = {center_, end};
    const float flicker = std::max(RuntimeFx::BoltFlickerInterval(), 1e-3f);
    // Constant within one flicker interval, so the bolt holds its shape and then jumps: at 0.05 s,
    // times 1.02 and 1.04 both give 20, and 1.06 gives 21. The remainder keeps the value within 32
    // bits.
    const auto tick = static_cast<std::int32_t>(std::fmod(std::floor(now / flicker), 2147483647.0f));
    const int n = weapons::BoltPath::Build(std::span<const Vec3>(base, 2), arc_buf_, RuntimeFx::BoltJaggedness() * 1.6f,
                                           RuntimeFx::BoltSubdivisions(), a.Seed ^ tick);
    a.Line->SetPositions(std::span<const Vec3>(arc_buf_.data(), static_cast<std::size_t>(n)));
    const float fall = 1 - age / kArcLife;
    Color ac{color_.r + (1 - color_.r) * 0.35f, color_.g + (1 - color_.g) * 0.35f, color_.b + (1 - color_.b) * 0.35f,
             (color_.a + (1 - color_.a) * 0.35f) * fall * fall};
    a.Line->SetColors(ac, ac);
    a.Line->setEnabled(true);
  }
}

// Parks the instance, hidden and inactive, where the next spawn can take it; pointers kept from
// the earlier spawn may then show another blast.
void ExplosiveBlastFx::Despawn() {
  playing_ = false;
  ring_->setEnabled(false);
  for (Arc& a : arcs_) a.Line->setEnabled(false);
  gameObject()->SetActive(false);
  Pool().push_back(Ref<ExplosiveBlastFx>(this));
}

}  // namespace orv::run
