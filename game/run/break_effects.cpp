/*
 * Turns destroyed cells into particle bursts, flies the loot motes to the ship or an energy
 * target, and holds back energy income until its motes arrive. Init chooses between shared
 * emitters built from configured templates and a fallback set of coloured spark systems, then
 * subscribes to the grid. From there the grid's signal starts bursts, TryDeferEnergy adds to
 * pending_energy_, and Step steers living motes and pays the pending amount through Credit.
 * Switching particles off or tearing down pays whatever is still pending.
 */
#include "game/run/break_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "game/state/economy.h"
#include "game/state/player_data.h"
#include "game/weapons/effects_runtime.h"

namespace orv::run {

using weapons::RuntimeFx;

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Color TowardWhite(const Color& c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a + (1 - c.a) * k};
}

}  // namespace

// Returns zero when the shimmer is disabled. Rates below 1 count as 1, which rules out division by
// zero and caps the period at 8; a rate of 4 gives 2.
float ShimmerPeriodOf(const RunFxConfig& config) {
  return config.EnableSpecialShimmer ? 8.0f / std::max(config.ShimmerPerSecond, 1.0f) : 0.0f;
}

// SharedEmitter clears the bursts it copies, so Init takes their total from the template here.
// Negative counts add nothing, and a sum below 1 becomes 12, so a template without bursts still
// shows something.
int AuthoredBurstCount(const ParticleSimulation& templ) {
  int sum = 0;
  for (const ParticleBurst& b : templ.emission.bursts) sum += std::max(0, static_cast<int>(std::nearbyint(b.count.constant)));
  return sum < 1 ? 12 : sum;
}

RunFxConfig ShippedRunFxConfig() {
  auto fade = MinMaxGradient(Gradient({{Color::white(), 0.f}, {Color::white(), 1.f}}, {{1.f, 0.f}, {1.f, 0.6f}, {0.f, 1.f}}));
  auto shrink = MinMaxCurve(1.f, AnimationCurve({{0.f, 1.f}, {1.f, 0.35f}}));
  // Allocates a separate simulation per call, so the edits below to one template leave the others
  // alone.
  auto base = [&](float size_min, float size_max, float life_min, float life_max, float speed_min, float speed_max) {
    auto t = std::make_shared<ParticleSimulation>();
    t->main.startSize = MinMaxCurve(size_min, size_max);
    t->main.startLifetime = MinMaxCurve(life_min, life_max);
    t->main.startSpeed = MinMaxCurve(speed_min, speed_max);
    t->main.startColor = MinMaxGradient(Color{1, 0.93f, 0.8f, 1});
    t->shape.shapeType = ParticleShape::Circle;
    t->shape.radius = 0.04f;
    t->colorOverLifetime.enabled = true;
    t->colorOverLifetime.color = fade;
    t->sizeOverLifetime.enabled = true;
    t->sizeOverLifetime.size = shrink;
    return t;
  };
  RunFxConfig c;
  auto brk = base(0.05f, 0.1f, 0.45f, 0.75f, 0.6f, 1.6f);
  brk->emission.bursts = {ParticleBurst{0, 6.f}};
  c.BreakParticlePrefab = brk;
  auto det = base(0.08f, 0.16f, 0.3f, 0.55f, 1.5f, 3.2f);
  det->main.startColor = MinMaxGradient(Color{1, 0.55f, 0.25f, 1}, Color{1, 0.9f, 0.6f, 1});
  det->emission.bursts = {ParticleBurst{0, 18.f}};
  c.ExplosionParticlePrefab = det;
  auto dust = base(0.02f, 0.05f, 3.f, 5.f, 0.02f, 0.08f);
  dust->main.startColor = MinMaxGradient(Color{0.6f, 0.75f, 1, 0.35f}, Color{0.9f, 0.95f, 1, 0.5f});
  dust->main.loop = true;
  dust->main.maxParticles = 120;
  dust->shape.shapeType = ParticleShape::Circle;
  dust->shape.radius = 6.f;
  // At 12 per second and lifetimes of 3 to 5 seconds, about 36 to 60 specks live at once, under
  // the cap of 120.
  dust->emission.rateOverTime = 12.f;
  dust->colorOverLifetime.color =
      MinMaxGradient(Gradient({{Color::white(), 0.f}, {Color::white(), 1.f}}, {{0.f, 0.f}, {1.f, 0.3f}, {1.f, 0.7f}, {0.f, 1.f}}));
  dust->sizeOverLifetime.enabled = false;
  c.AmbientDustPrefab = dust;
  return c;
}

// One emitter serves many bursts: with no rate and no bursts of its own it stays silent until
// EmitAt is called. The settings are copied first because the lines after it override them. World
// space keeps particle positions comparable with the world targets used by Steer.
ParticleSystem* BlockBreakFx::SharedEmitter(const ParticleSimulation& templ, const char* name, int cap) {
  GameObject* go = GameObject::Create(name, transform());
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->CopySettingsFrom(templ);
  ps->SetSharedMaterial(RuntimeFx::SharedParticleMaterial());
  ps->SetSortingOrder(5);
  ps->Stop(ParticleStopBehavior::StopEmittingAndClear);
  ps->main.playOnAwake = false;
  ps->main.maxParticles = cap;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->emission.enabled = true;
  ps->emission.rateOverTime = 0.f;
  ps->emission.bursts.clear();
  return ps;
}

// The old subscription goes first, so a repeated call does not handle each destroyed cell twice. A
// null config means default values and no templates, which leads to the spark fallback; a null
// ship turns collection off.
void BlockBreakFx::Init(const PlanetFrame* frame, const RunFxConfig* config, Transform* ship) {
  subscription_.Disconnect();
  frame_ = frame;
  grid_ = frame ? frame->Grid() : nullptr;
  ship_ = ship;
  const RunFxConfig defaults;
  const RunFxConfig& c = config ? *config : defaults;
  const ParticleSimulation* break_t = config ? config->BreakParticlePrefab.get() : nullptr;
  // Without an explosion template, detonations borrow the break template; the detonation sparks
  // are created when both are absent.
  const ParticleSimulation* det_t = config && config->ExplosionParticlePrefab ? config->ExplosionParticlePrefab.get() : break_t;
  if (break_t) break_base_color_ = break_t->main.startColor.colorMax;

  enable_break_sparks_ = c.EnableBreakSparks;
  break_spark_count_ = c.BreakSparkCount;
  collect_ = c.EnableCollectMotes && ship != nullptr;
  collect_delay_ = c.CollectDelay;
  collect_speed_ = c.CollectFlySpeed;
  energy_extra_ = c.EnergyExtraParticles;
  energy_size_mul_ = c.EnergySizeMultiplier;
  energy_life_mul_ = c.EnergyLifetimeMultiplier;
  energy_stream_speed_ = c.EnergyStreamSpeed;
  energy_stream_arc_ = c.EnergyStreamArc;
  energy_arrive_radius_ = c.EnergyArriveRadius;
  if (collect_) collect_buf_.resize(kMaxLootParticles);

  if (break_t) {
    break_burst_count_ = AuthoredBurstCount(*break_t);
    shared_ship_ = SharedEmitter(*break_t, "BreakShared_Ship", kMaxLootParticles);
    shared_energy_ = SharedEmitter(*break_t, "BreakShared_Energy", kSharedEmitterCap);
    shared_energy_->main.startColor = MinMaxGradient(TowardWhite(kind_colors_[2], 0.25f));
    // The constant and both range ends are scaled, so the multiplier holds whether the template
    // uses a fixed size or a random range. The lifetimes below follow the same rule.
    shared_energy_->main.startSize.constant *= energy_size_mul_;
    shared_energy_->main.startSize.constantMin *= energy_size_mul_;
    shared_energy_->main.startSize.constantMax *= energy_size_mul_;
    shared_energy_->main.startLifetime.constant *= energy_life_mul_;
    shared_energy_->main.startLifetime.constantMin *= energy_life_mul_;
    shared_energy_->main.startLifetime.constantMax *= energy_life_mul_;
    shared_energy_->noise.strength = 0.f;
  }
  if (det_t) {
    detonation_burst_count_ = AuthoredBurstCount(*det_t);
    shared_detonation_ = SharedEmitter(*det_t, "DetonationShared", kSharedEmitterCap);
  }
  if (!break_t && enable_break_sparks_) {
    for (int k = 0; k < 5; ++k)
      kind_sparks_[k] = RuntimeFx::NewSparkSystem(transform(), kind_colors_[k], 0.1f, collect_ ? 0.7f : 0.3f, 2.2f);
    pop_sparks_ = RuntimeFx::NewSparkSystem(transform(), Color::white(), 0.22f, 0.18f, 0.8f);
  }
  if (!det_t) detonation_sparks_ = RuntimeFx::NewSparkSystem(transform(), kind_colors_[1], 0.3f, 0.45f, 3.5f);

  particles_enabled_ = BlockParticlesSetting ? BlockParticlesSetting() : true;
  if (grid_) {
    // The handler captures this, so the connection must not outlive the object; Teardown drops it.
    subscription_ = grid_->CellDestroyed.Connect(
        [this](int x, int y, double, BlockKind kind) { OnCellDestroyed(x, y, kind); });
  }
}

// The sound comes before the particle checks, so blocks stay audible with particles switched off.
void BlockBreakFx::OnCellDestroyed(int x, int y, BlockKind kind) {
  if (!MuteAudio && PlayBlockBreak) PlayBlockBreak(kind);
  if (!frame_ || !particles_enabled_) return;
  const Vec2 c = frame_->CellCenterToWorld(x, y);
  const Vec3 p{c.x, c.y, 0};
  if (shared_ship_ && shared_energy_) {
    if (kind == BlockKind::Energy) {
      shared_energy_->EmitAt(p, break_burst_count_ + std::max(0, energy_extra_));
      return;
    }
    // Only gold and exotic blocks tint the shared burst; the remaining kinds map to 0, the
    // template's own colour. Remembering the last choice avoids rebuilding the gradient for a run
    // of equal blocks.
    const int colour_kind = (kind == BlockKind::Gold || kind == BlockKind::Exotic) ? static_cast<int>(kind) : 0;
    if (colour_kind != ship_burst_color_kind_) {
      shared_ship_->main.startColor = MinMaxGradient(colour_kind == 0 ? break_base_color_ : kind_colors_[colour_kind]);
      ship_burst_color_kind_ = colour_kind;
    }
    shared_ship_->EmitAt(p, break_burst_count_);
    return;
  }
  if (!enable_break_sparks_ || !kind_sparks_[0]) return;
  const int k = static_cast<int>(kind);
  // A kind outside 0 to 4 uses the first spark system instead of indexing past the array.
  ParticleSystem* sparks = kind_sparks_[k >= 0 && k < 5 ? k : 0];
  if (break_spark_count_ > 0) RuntimeFx::EmitAt(sparks, p, break_spark_count_);
  RuntimeFx::EmitAt(pop_sparks_, p, 1);
}

void BlockBreakFx::EmitDetonation(int x, int y) {
  if (!particles_enabled_ || !frame_) return;
  const Vec2 c = frame_->CellCenterToWorld(x, y);
  const Vec3 p{c.x, c.y, 0};
  if (shared_detonation_) shared_detonation_->EmitAt(p, detonation_burst_count_);
  else RuntimeFx::EmitAt(detonation_sparks_, p, 16);
}

// True means the amount is taken care of, false that nothing was stored and the caller still has
// to pay it. Deferral needs collection, particles, an energy emitter and a grid, since otherwise
// no motes would carry the amount.
bool BlockBreakFx::TryDeferEnergy(int, int, std::int64_t amount) {
  if (amount <= 0) return true;
  const bool emitter = shared_energy_ || (enable_break_sparks_ && kind_sparks_[2]);
  if (!collect_ || !particles_enabled_ || !emitter || !grid_) return false;
  pending_energy_ += amount;
  return true;
}

void BlockBreakFx::Credit(std::int64_t amount) {
  if (amount <= 0) return;
  if (energy_eco_) energy_eco_->Award(amount);
  else PlayerData::AwardEnergy(amount);
}

void BlockBreakFx::ClearBursts() {
  for (ParticleSystem* ps : {shared_ship_, shared_energy_, shared_detonation_, pop_sparks_})
    if (ps) ps->Clear();
  for (ParticleSystem* ps : kind_sparks_)
    if (ps) ps->Clear();
}

void BlockBreakFx::SetParticlesEnabled(bool enabled) {
  particles_enabled_ = enabled;
  if (enabled) return;
  ClearBursts();
  // The motes were just cleared and can no longer arrive, so their energy is paid now. The
  // exchange zeroes the balance before Credit runs, so it cannot be paid twice.
  Credit(std::exchange(pending_energy_, 0));
}

void BlockBreakFx::Teardown() {
  subscription_.Disconnect();
  grid_ = nullptr;
  // Must run before energy_eco_ is reset, or Credit would pay into PlayerData instead of the run's
  // economy.
  Credit(std::exchange(pending_energy_, 0));
  // The economy goes with the run; nothing may reach it after this.
  energy_eco_ = nullptr;
}

int BlockBreakFx::LiveParticles() const {
  int n = 0;
  for (ParticleSystem* ps : {shared_ship_, shared_energy_, shared_detonation_, pop_sparks_, detonation_sparks_})
    if (ps) n += ps->ParticleCount();
  for (ParticleSystem* ps : kind_sparks_)
    if (ps) n += ps->ParticleCount();
  return n;
}

// The override wins over the UI target, and the ship is the last resort when the UI has no
// position to offer.
Vec3 BlockBreakFx::EnergyTarget(const Vec3& ship) const {
  if (EnergyWorldTargetOverride) return EnergyWorldTargetOverride->position();
  if (EnergyUiTarget)
    if (auto p = EnergyUiTarget()) return {p->x, p->y, 0};
  return ship;
}

// Moves positions directly and returns how many motes arrived in this step. Particles are copied
// into collect_buf_, changed there and written back at the end, so handlers called from the loop
// must not start another Steer.
int BlockBreakFx::Steer(ParticleSystem* ps, const Vec3& target, bool stream, float arc, bool notice, float dt) {
  if (!ps || ps->ParticleCount() == 0) return 0;
  const int n = ps->GetParticles(std::span<Particle>(collect_buf_));
  const float damp = Clamp01((stream ? 10.0f : 6.0f) * dt);
  int arrived = 0;
  for (int i = 0; i < n; ++i) {
    Particle& q = collect_buf_[static_cast<std::size_t>(i)];
    // The seed stays with the particle, so its delay, speed and curve hold steady from frame to
    // frame without extra storage.
    const float r1 = static_cast<float>(q.randomSeed & 65535u) / 65535.0f;
    const float r2 = static_cast<float>((q.randomSeed >> 16) & 65535u) / 65535.0f;
    const float r3 = static_cast<float>((q.randomSeed >> 8) & 65535u) / 65535.0f;
    const float age = q.startLifetime - q.remainingLifetime;
    const float delay = collect_delay_ * (stream ? 0.8f + 0.5f * r1 : 0.7f + 0.8f * r1);
    if (age < delay) continue;
    const float dx = target.x - q.position.x, dy = target.y - q.position.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Testing arrival before the division by d keeps a mote sitting on its target from dividing by
    // zero. Zero lifetime retires the mote once the buffer is written back.
    if (d <= (stream ? energy_arrive_radius_ : kCollectArriveRadius)) {
      q.remainingLifetime = 0;
      ++arrived;
      if (notice) {
        if (EnergyArrivedOverride) EnergyArrivedOverride();
        else EnergyParticleArrived.Emit();
      }
      continue;
    }
    const float ux = dx / d, uy = dy / d;
    float speed, sx, sy, bend;
    if (!stream) {
      const float ramp = Clamp01((age - delay) / 0.15f);
      // Fast enough to cover the distance before the mote expires, up to the speed cap: 2 units
      // with 0.5 seconds left asks for 4 per second. The 0.06 floor keeps the quotient finite.
      speed = ramp * std::min(d / std::max(q.remainingLifetime, 0.06f), collect_speed_);
      sx = -uy;
      sy = ux;
      bend = (r1 - 0.5f) * 1.4f * std::min(0.25f * d, 1.0f);
    } else {
      const float x = Clamp01((age - delay) / 0.6f);
      const float ramp = 3 * x * x - 2 * x * x * x;
      speed = energy_stream_speed_ * (0.85f + 0.3f * r2) * (0.45f + 0.55f * ramp) * (1 + 0.5f * (1 - std::min(d / 3, 1.0f)));
      // Flipping the side vector by direction keeps sy at or above zero, so a positive arc bows
      // upward whether the target lies left or right.
      if (ux >= 0) {
        sx = -uy;
        sy = ux;
      } else {
        sx = uy;
        sy = -ux;
      }
      // The arc fades as the mote closes in: full from 4 units away, half at 2 (w = 0.5), nearly
      // straight at the end.
      const float w = std::min(0.25f * d, 1.0f);
      bend = (r1 - 0.5f) * 0.18f * std::min(d / 1.2f, 1.0f) + (3 * w * w - 2 * w * w * w) * arc * (0.75f + 0.5f * r3);
    }
    float vx = ux + sx * bend, vy = uy + sy * bend;
    const float vl = std::sqrt(vx * vx + vy * vy);
    if (vl > 1e-6f) {
      vx /= vl;
      vy /= vl;
    }
    // Capping the move at d stops a long frame from carrying the mote past its target.
    const float move = std::min(d, speed * dt);
    q.position.x += vx * move;
    q.position.y += vy * move;
    q.velocity = q.velocity * (1 - damp);
  }
  ps->SetParticles(std::span<const Particle>(collect_buf_.data(), static_cast<std::size_t>(n)));
  return arrived;
}

void BlockBreakFx::Step(float dt) {
  if (!collect_ || !ship_) return;
  const Vec3 s = ship_->position();
  const Vec3 e = EnergyTarget(s);
  ParticleSystem* energy = nullptr;
  int arrived = 0;
  if (shared_ship_ && shared_energy_) {
    Steer(shared_ship_, s, false, 0, false, dt);
    energy = shared_energy_;
    arrived = Steer(energy, e, true, energy_stream_arc_, true, dt);
  } else if (kind_sparks_[0]) {
    for (int k = 0; k < 5; ++k) {
      // Kind 2 is the energy system, steered below towards its own target.
      if (k == 2) continue;
      Steer(kind_sparks_[k], s, false, 0, false, dt);
    }
    Steer(pop_sparks_, s, false, 0, false, dt);
    energy = kind_sparks_[2];
    arrived = Steer(energy, e, true, 0.5f, true, dt);
  }
  if (arrived > 0 && pending_energy_ > 0) {
    // Each arrived mote pays one unit: with 10 pending and 4 arrivals, 4 are credited now and 6
    // wait for later motes or for the emitter to run empty.
    const std::int64_t c = std::min<std::int64_t>(pending_energy_, arrived);
    pending_energy_ -= c;
    Credit(c);
  }
  // Motes that died on the way leave their energy behind; it is never dropped.
  if (pending_energy_ > 0 && (!energy || energy->ParticleCount() == 0)) Credit(std::exchange(pending_energy_, 0));
}

void BlockBreakFx::Update() { Step(Time::deltaTime()); }

}  // namespace orv::run
