/*
 * Two effects that survive a rebuild of the run by parking their live objects in static slots.
 * HandOverShifted fills the slots and empties the component's own references; the next Init takes
 * what is parked, and the trail builds new layers where nothing is. In between, LateUpdate turns
 * travel intensity into trail width, life and opacity, and Step replaces the dust once the ship is
 * too far from where it was placed. Replaced dust systems fade out in a shared pool before they
 * are used again.
 */
#include "game/run/fx/ship_trail_fx.h"

#include <algorithm>

#include "engine/core/time.h"
#include "game/run/fx/block_break_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::run {

using weapons::RuntimeFx;

namespace {

Ref<TrailRenderer> s_handoff_glow, s_handoff_core;
Ref<ParticleSystem> s_handoff_dust;
Vec3 s_handoff_placed_at{};
std::vector<Particle> s_shift_buf;

// A dust system that no longer emits but may still show its last particles; it can be reused once
// the clock reaches free_at.
struct Retired {
  Ref<ParticleSystem> system;
  float free_at = 0;
};
std::vector<Retired>& DustPool() {
  static std::vector<Retired> pool;
  return pool;
}

// Moves the recorded points and the transform by the same offset, so the trail's history stays
// joined to its head.
void ShiftTrail(TrailRenderer* t, Vec3 d) {
  const int n = t->PositionCount();
  for (int i = 0; i < n; ++i) t->SetPosition(i, t->GetPosition(i) + d);
  t->transform()->setPosition(t->transform()->position() + d);
}

}  // namespace

// ---- trail

bool ShipTrailFx::HasParked() { return s_handoff_glow.get() || s_handoff_core.get(); }

void ShipTrailFx::DropParked() {
  s_handoff_glow = nullptr;
  s_handoff_core = nullptr;
}

TrailRenderer* ShipTrailFx::NewTrail(const char* name, Vec3 tail_local) {
  GameObject* go = GameObject::Create(name, ship_ ? ship_ : transform());
  go->transform()->setLocalPosition(tail_local);
  auto* t = go->AddComponent<TrailRenderer>();
  t->time = base_time_;
  t->minVertexDistance = 0.06f;
  // Fractions of widthMultiplier: a width of 0.3 narrows to 0.234 at 40 percent of the length and
  // to nothing at the end.
  t->style.widthCurve = AnimationCurve({{0.f, 1.f}, {0.4f, 0.78f}, {1.f, 0.f}});
  t->style.numCapVertices = 6;
  t->style.textureMode = LineTextureMode::Stretch;
  t->SetSharedMaterial(RuntimeFx::SharedLineMaterial());
  t->SetSortingOrder(3);
  t->emitting = false;
  return t;
}

// Empties the slot even when the parked object is gone, and then returns null so that Init builds
// a new trail. An adopted trail is not given tail_local.
TrailRenderer* ShipTrailFx::Adopt(Ref<TrailRenderer>& parked) {
  TrailRenderer* t = parked.get();
  parked = nullptr;
  if (!t) return nullptr;
  t->transform()->SetParent(ship_ ? ship_ : transform(), true);
  t->SetSharedMaterial(RuntimeFx::SharedLineMaterial());
  t->gameObject()->SetActive(true);
  return t;
}

void ShipTrailFx::Init(Transform* ship, std::function<float()> intensity, Vec3 tail_local, const RunFxConfig* config) {
  ship_ = ship;
  intensity_ = std::move(intensity);
  const RunFxConfig defaults;
  const RunFxConfig& c = config ? *config : defaults;
  max_width_ = c.TravelTrailWidth;
  base_time_ = c.TravelTrailTime;
  const Color col = c.TravelTrailColor;
  glow_color_ = {col.r, col.g, col.b, col.a * kGlowAlphaMul};
  // Moves each channel 70 percent of the way to white: 0.5 becomes 0.85, while 1 stays 1.
  core_color_ = {col.r + (1 - col.r) * kCoreWhiten, col.g + (1 - col.g) * kCoreWhiten, col.b + (1 - col.b) * kCoreWhiten,
                 col.a};
  TrailRenderer* g = Adopt(s_handoff_glow);
  glow_ = g ? g : NewTrail("TravelTrailGlow", tail_local);
  TrailRenderer* k = Adopt(s_handoff_core);
  core_ = k ? k : NewTrail("TravelTrailCore", tail_local);
  ApplyIntensity(0);
}

// Width and life follow a smoothstep, while opacity rises linearly and is full from t = 2/3. At t
// = 0.5, with a maximum width of 0.3 and a base time of 0.6, the glow is 0.315 wide, the core
// 0.105, the life 0.63 and the opacity factor 0.75.
void ShipTrailFx::ApplyIntensity(float t) {
  const float x = std::clamp(t, 0.0f, 1.0f);
  const float s = x * x * (3 - 2 * x);
  const float a = std::clamp(1.5f * t, 0.0f, 1.0f);
  const float life = (kTimeMinMul + (kTimeMaxMul - kTimeMinMul) * s) * base_time_;
  const bool emit = t > 0.05f;
  struct Layer {
    TrailRenderer* trail;
    float width;
    Color colour;
  } layers[2] = {{glow_.get(), s * max_width_ * kGlowWidthMul, glow_color_},
                 {core_.get(), s * max_width_ * kCoreWidthMul, core_color_}};
  for (const Layer& l : layers) {
    if (!l.trail) continue;
    l.trail->time = life;
    l.trail->emitting = emit;
    l.trail->style.widthMultiplier = l.width;
    const Color head{l.colour.r, l.colour.g, l.colour.b, l.colour.a * a};
    const Color tail{l.colour.r, l.colour.g, l.colour.b, 0};
    l.trail->style.SetColors(head, tail);
  }
}

void ShipTrailFx::LateUpdate() {
  if (ship_ && glow_.get()) ApplyIntensity(intensity_ ? intensity_() : 0.0f);
}

void ShipTrailFx::HandOverShifted(Vec3 shift) {
  auto park = [&](Ref<TrailRenderer>& mine, Ref<TrailRenderer>& slot) {
    TrailRenderer* t = mine.get();
    if (!t) return;
    t->transform()->SetParent(RuntimeFx::SceneFxRoot(), true);
    ShiftTrail(t, shift);
    slot = t;
    // The old component must let go here, or its LateUpdate would keep driving a trail that the
    // next build adopts.
    mine = nullptr;
  };
  park(glow_, s_handoff_glow);
  park(core_, s_handoff_core);
}

// ---- dust

void AmbientDustFx::DropParked() {
  s_handoff_dust = nullptr;
  DustPool().clear();
}

void AmbientDustFx::Init(Transform* ship, std::shared_ptr<const ParticleSimulation> templ, float range) {
  ship_ = ship;
  templ_ = std::move(templ);
  // Squared to match the distance test in Step, and at least 1, so a tiny or zero range does not
  // replace the dust at every small move.
  range_sq_ = std::max(range * range, 1.0f);
  // Outlasts the longest particle life by a quarter second: a maximum of 4 gives 4.25.
  if (templ_) linger_ = templ_->main.startLifetime.MaxValue() + 0.25f;
  if (ParticleSystem* parked = s_handoff_dust.get()) {
    current_ = parked;
    placed_at_ = s_handoff_placed_at;
  }
  s_handoff_dust = nullptr;
}

ParticleSystem* AmbientDustFx::TakeSystem(Vec3 at, float now) {
  auto& pool = DustPool();
  ParticleSystem* ps = nullptr;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    if (!pool[i].system.get()) {
      pool[i] = pool.back();
      pool.pop_back();
      // The last entry now sits at i and must be checked too. At i = 0 the unsigned index wraps,
      // and the loop's increment brings it back to 0.
      --i;
      continue;
    }
    if (pool[i].free_at <= now) {
      ps = pool[i].system.get();
      pool[i] = pool.back();
      pool.pop_back();
      break;
    }
  }
  if (!ps) {
    GameObject* go = GameObject::Create("AmbientDust", RuntimeFx::SceneFxRoot());
    ps = go->AddComponent<ParticleSystem>();
    ps->SetSharedMaterial(RuntimeFx::SharedParticleMaterial());
  }
  // The pool is shared by all instances, so a reused system may carry another template's settings.
  // The simulation space is set after the copy, which could otherwise overwrite it.
  ps->CopySettingsFrom(*templ_);
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->gameObject()->SetActive(true);
  ps->transform()->setPosition(at);
  ps->Clear();
  ps->Play();
  return ps;
}

void AmbientDustFx::Retire(ParticleSystem* ps, float now) {
  if (!ps) return;
  ps->Stop(ParticleStopBehavior::StopEmitting);
  DustPool().push_back({ps, now + linger_});
}

// The first call has no current system and so places one. With a range of 10, a ship 6 and 8 units
// away on two axes (100) keeps its dust; 6 and 9 (117) replaces it.
void AmbientDustFx::Step(float now) {
  if (!templ_ || !ship_) return;
  const Vec3 p = ship_->position();
  const Vec3 d = p - placed_at_;
  if (current_.get() && d.x * d.x + d.y * d.y + d.z * d.z <= range_sq_) return;
  Retire(current_.get(), now);
  current_ = TakeSystem(p, now);
  placed_at_ = p;
}

void AmbientDustFx::Update() { Step(RuntimeFx::Now()); }

void AmbientDustFx::OnDestroy() {
  Retire(current_.get(), RuntimeFx::Now());
  current_ = nullptr;
}

void AmbientDustFx::HandOverShifted(Vec3 shift) {
  ParticleSystem* ps = current_.get();
  if (!ps) return;
  const int n = ps->ParticleCount();
  if (static_cast<int>(s_shift_buf.size()) < ps->main.maxParticles) s_shift_buf.resize(static_cast<std::size_t>(ps->main.maxParticles));
  // The buffer must hold the live count even if that exceeds maxParticles; it only grows, and
  // later handovers reuse it.
  if (static_cast<int>(s_shift_buf.size()) < n) s_shift_buf.resize(static_cast<std::size_t>(n));
  const int got = ps->GetParticles(std::span<Particle>(s_shift_buf));
  for (int i = 0; i < got; ++i) s_shift_buf[static_cast<std::size_t>(i)].position = s_shift_buf[static_cast<std::size_t>(i)].position + shift;
  ps->SetParticles(std::span<const Particle>(s_shift_buf.data(), static_cast<std::size_t>(got)));
  ps->transform()->setPosition(ps->transform()->position() + shift);
  s_handoff_dust = ps;
  // The anchor moves with the particles, so the next build's Step measures the same distance from
  // the shifted ship.
  s_handoff_placed_at = placed_at_ + shift;
  // Keeps OnDestroy from retiring a system that now belongs to the next build.
  current_ = nullptr;
}

}  // namespace orv::run
