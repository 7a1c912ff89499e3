/*
 * Plays the effects of blocks in a run: bursts for destroyed and detonated cells, motes that fly
 * to the ship or an energy target, and idle pulses and arcs on special blocks. Init takes the
 * settings, makes the emitters and then listens to the grid's CellDestroyed; after that
 * OnCellDestroyed emits, and Step steers the live particles each frame and runs the idle effects.
 * Steering also pays out energy: each mote that arrives releases one unit held by the reward
 * router, and what is left goes out once no energy mote is alive. The idle arcs' lines outlive one
 * instance, passing through a static slot from HandOverArcLines to the next BuildIdle. Teardown
 * pays the held energy before it lets go of the router.
 */
#include "game/run/fx/block_break_fx.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>

#include "engine/core/time.h"
#include "engine/platform/random.h"
#include "engine/platform/simd.h"
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "game/mining/reward_router.h"
#include "game/seams/loadout_hooks.h"
#include "game/state/records.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::run {

using weapons::BoltPath;
using weapons::RuntimeFx;

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Alpha moves toward 1 along with the colour, so a translucent colour also gets more opaque: alpha
// 0.6 with k = 0.25 gives 0.7.
Color TowardWhite(const Color& c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a + (1 - c.a) * k};
}

// Replaces the alpha and does not scale it; a caller that wants the colour's own alpha kept
// multiplies it in first.
Color WithAlpha(Color c, float a) {
  c.a = Clamp01(a);
  return c;
}

// A random offset in the plane, z = 0. It uses up a random draw, so the order of calls matters to
// a repeatable sequence.
Vec3 Disc(float radius) {
  const Vec2 d = EngineRandom::InsideUnitCircle();
  return {d.x * radius, d.y * radius, 0};
}

float Degrees(float d) { return d * std::numbers::pi_v<float> / 180.0f; }

// The active skills' lift of special-block effects; never below 1.
float Amplification() { return std::max(1.0f, SkillBuffs::SpecialBlockEffectMultiplier()); }

// Widths before the glow multiplier, which StepArcs and TakeParkedArcLines apply to them.
constexpr float kArcWidth = 0.018f, kBranchWidth = 0.012f, kGhostWidth = 0.014f;
constexpr int kIdleSortingOrder = 3;
// One bolt and one ghost besides the branches. TakeParkedArcLines multiplies this by the pool size
// to tell whether a parked set is complete.
constexpr int kLinesPerArc = 2 + BlockBreakFx::kIdleBranchMax;

// The idle arcs' lines of effects gone, for the next effects to take: their group object (a scene
// root while parked) and the lines in the order BuildIdle makes them (per arc its bolt, its
// branches, its ghost), with the glow width and material they were made with.
struct ParkedArcLines {
  Ref<GameObject> group;
  std::vector<Ref<LineRenderer>> lines;
  float glow_width = 0;
  // Used as an identity only: compared by address to notice that the shared line material has
  // changed.
  const Material* material = nullptr;
};

// One slot for the whole process, made on first use. It belongs to no instance, so the lines can
// wait in it between two sets of effects.
ParkedArcLines& Parked() {
  static ParkedArcLines parked;
  return parked;
}

}  // namespace

// Zero stands for "no beat". Otherwise the period is eight shimmers long: 4 per second gives 2 s,
// and rates below 1 count as 1, so it never exceeds 8 s.
float ShaderBeatPeriodOf(const RunFxConfig& config) {
  return config.ShimmerShaderBeat ? 8.0f / std::max(config.ShimmerPerSecond, 1.0f) : 0.0f;
}

// The same formula under the other switch; Init's pulse_period_ must agree with it if this value
// is to match the real pulses.
float ShimmerPeriodOf(const RunFxConfig& config) {
  return config.EnableSpecialShimmer ? 8.0f / std::max(config.ShimmerPerSecond, 1.0f) : 0.0f;
}

// Adds up the template's bursts, each rounded to a whole number and negative ones taken as zero. A
// template without a usable burst gets 12, so that a block still shows something: a single burst
// of 6 gives 6, none gives 12.
int AuthoredBurstCount(const ParticleSimulation& templ) {
  int sum = 0;
  for (const ParticleBurst& b : templ.emission.bursts) sum += std::max(0, static_cast<int>(std::nearbyint(b.count.constant)));
  return sum < 1 ? 12 : sum;
}

// Builds three particle templates on one common base. Everything else in the config keeps
// RunFxConfig's defaults, so a changed default shows here too.
RunFxConfig ShippedRunFxConfig() {
  // The colour keys are plain white, so this changes only alpha: full until 60% of the life, then
  // down to nothing.
  auto fade = MinMaxGradient(Gradient({{Color::white(), 0.f}, {Color::white(), 1.f}}, {{1.f, 0.f}, {1.f, 0.6f}, {0.f, 1.f}}));
  // Particles end at 35% of their starting size.
  auto shrink = MinMaxCurve(1.f, AnimationCurve({{0.f, 1.f}, {1.f, 0.35f}}));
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
  // Init reads this number through AuthoredBurstCount and emits that many per cell; the burst
  // itself is removed from the shared emitter.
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
  // Twelve a second, living 5 s at most, come to about 60 alive, well below the cap of 120.
  dust->emission.rateOverTime = 12.f;
  // Replaces the base's fade: dust appears over the first 30% of its life and vanishes over the
  // last 30%, so a looping cloud shows no popping.
  dust->colorOverLifetime.color =
      MinMaxGradient(Gradient({{Color::white(), 0.f}, {Color::white(), 1.f}}, {{0.f, 0.f}, {1.f, 0.3f}, {1.f, 0.7f}, {0.f, 1.f}}));
  dust->sizeOverLifetime.enabled = false;
  c.AmbientDustPrefab = dust;
  return c;
}

// Turns a template into a silent emitter that all cells of a sort share. The settings are copied
// first because the lines below overwrite the parts that would make it emit by itself; from then
// on particles come from EmitAt with an explicit count.
ParticleSystem* BlockBreakFx::SharedEmitter(const ParticleSimulation& templ, const char* name, int cap) {
  GameObject* go = GameObject::Create(name, transform());
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->CopySettingsFrom(templ);
  ps->SetSharedMaterial(RuntimeFx::SharedParticleMaterial());
  ps->SetSortingOrder(5);
  ps->Stop(ParticleStopBehavior::StopEmittingAndClear);
  ps->main.playOnAwake = false;
  ps->main.maxParticles = cap;
  // Steering writes world positions straight into the particles, so they must be simulated in
  // world space.
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->emission.enabled = true;
  ps->emission.rateOverTime = 0.f;
  // Left in, an authored burst would be added to the counts the callers pass.
  ps->emission.bursts.clear();
  return ps;
}

void BlockBreakFx::Init(const PlanetFrame* frame, const RunFxConfig* config, Transform* ship) {
  // Dropped before the fields change. If the new frame has no grid, nothing further down would
  // replace this subscription, and the old grid would go on calling in.
  subscription_.Disconnect();
  frame_ = frame;
  grid_ = frame ? frame->Grid() : nullptr;
  ship_ = ship;
  // A null config means default settings and no templates, which leads to the plain spark systems
  // further down.
  const RunFxConfig defaults;
  const RunFxConfig& c = config ? *config : defaults;
  const ParticleSimulation* break_t = config ? config->BreakParticlePrefab.get() : nullptr;
  // Detonations fall back to the break template. Only when both are absent does det_t stay null
  // and the detonation sparks get made.
  const ParticleSimulation* det_t = config && config->ExplosionParticlePrefab ? config->ExplosionParticlePrefab.get() : break_t;
  // Kept so that OnCellDestroyed can put the shared emitter back to the template's colour after a
  // Gold or Exotic burst.
  if (break_t) break_base_color_ = break_t->main.startColor.colorMax;

  enable_break_sparks_ = c.EnableBreakSparks;
  enable_shimmer_ = c.EnableSpecialShimmer;
  pulse_period_ = 8.0f / std::max(c.ShimmerPerSecond, 1.0f);
  explosive_idle_ = c.ExplosiveIdleColor;
  gold_idle_ = c.GoldIdleColor;
  energy_idle_ = c.EnergyIdleColor;
  break_spark_count_ = c.BreakSparkCount;
  // Without a ship there is nowhere to fly to: StepCollect does nothing and TryDeferEnergy refuses
  // to hold energy.
  collect_ = c.EnableCollectMotes && ship != nullptr;
  collect_delay_ = c.CollectDelay;
  collect_speed_ = c.CollectFlySpeed;
  energy_extra_ = c.EnergyExtraParticles;
  energy_size_mul_ = c.EnergySizeMultiplier;
  energy_life_mul_ = c.EnergyLifetimeMultiplier;
  energy_stream_speed_ = c.EnergyStreamSpeed;
  energy_stream_arc_ = c.EnergyStreamArc;
  energy_arrive_radius_ = c.EnergyArriveRadius;
  // Indexed by the numeric value of BlockKind, as the casts in OnCellDestroyed show; index 2 is
  // used for Energy throughout.
  for (int k = 0; k < 5; ++k) kind_colors_[k] = view_.KindColors[static_cast<std::size_t>(k)];
  exotic_idle_ = ExoticBlockIdleColor ? ExoticBlockIdleColor() : kind_colors_[4];

  // The ship and energy emitters are made together or not at all, and the other methods test for
  // the pair.
  if (break_t) {
    break_burst_count_ = AuthoredBurstCount(*break_t);
    shared_ship_ = SharedEmitter(*break_t, "BreakShared_Ship", kMaxLootParticles);
    shared_energy_ = SharedEmitter(*break_t, "BreakShared_Energy", kSharedEmitterCap);
    shared_energy_->main.startColor = MinMaxGradient(TowardWhite(kind_colors_[2], 0.25f));
    // All three values are scaled because the template may hold one constant or a range; whichever
    // the curve uses, the energy motes get the factor.
    shared_energy_->main.startSize.constant *= energy_size_mul_;
    shared_energy_->main.startSize.constantMin *= energy_size_mul_;
    shared_energy_->main.startSize.constantMax *= energy_size_mul_;
    shared_energy_->main.startLifetime.constant *= energy_life_mul_;
    shared_energy_->main.startLifetime.constantMin *= energy_life_mul_;
    shared_energy_->main.startLifetime.constantMax *= energy_life_mul_;
    // Noise would push the motes off the path that steering gives them.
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
  // Must follow the colours above, since new arc lines are made with explosive_idle_.
  if (enable_shimmer_) BuildIdle();

  // Particles count as enabled when no setting is hooked up.
  particles_enabled_ = BlockParticlesSetting ? BlockParticlesSetting() : true;
  // Subscribing comes last, so the first destroyed cell finds the emitters ready. The callback
  // holds `this`, which is why Teardown has to disconnect it.
  if (grid_) {
    subscription_ = grid_->CellDestroyed.Connect(
        [this](int x, int y, double, BlockKind kind) { OnCellDestroyed(x, y, kind); });
  }
}

// Sound comes first and does not depend on the particle setting. The particles then take one of
// two routes: the shared emitters if a break template exists, otherwise the spark systems per
// kind.
void BlockBreakFx::OnCellDestroyed(int x, int y, BlockKind kind) {
  if (!MuteAudio && PlayBlockBreak) PlayBlockBreak(kind);
  if (!frame_ || !ParticlesAllowed()) return;
  const Vec2 c = frame_->CellCenterToWorld(x, y);
  const Vec3 p{c.x, c.y, 0};
  if (shared_ship_ && shared_energy_) {
    if (kind == BlockKind::Energy) {
      // The extra count applies to Energy alone, and a negative one counts as none: a burst of 6
      // with 4 extra emits 10. The number of motes is not the amount of energy; StepCollect
      // settles the difference.
      shared_energy_->EmitAt(p, break_burst_count_ + std::max(0, energy_extra_));
      return;
    }
    // Only Gold and Exotic bring their own burst colour; other kinds share the template's, as
    // colour 0.
    const int colour_kind = (kind == BlockKind::Gold || kind == BlockKind::Exotic) ? static_cast<int>(kind) : 0;
    // The last colour set is remembered, so the second of two Gold cells in a row leaves the
    // emitter's start colour alone.
    if (colour_kind != ship_burst_color_kind_) {
      shared_ship_->main.startColor = MinMaxGradient(colour_kind == 0 ? break_base_color_ : kind_colors_[colour_kind]);
      ship_burst_color_kind_ = colour_kind;
    }
    shared_ship_->EmitAt(p, break_burst_count_);
    return;
  }
  if (!enable_break_sparks_ || !kind_sparks_[0]) return;
  const int k = static_cast<int>(kind);
  // A kind outside the five known values uses the first system and does not index past the array.
  ParticleSystem* sparks = kind_sparks_[k >= 0 && k < 5 ? k : 0];
  // A count of zero or less turns these sparks off, while the single white pop below still
  // appears.
  if (break_spark_count_ > 0) RuntimeFx::EmitAt(sparks, p, break_spark_count_);
  RuntimeFx::EmitAt(pop_sparks_, p, 1);
}

// Uses the template's burst count if there is a shared emitter, and a fixed 16 sparks if not.
void BlockBreakFx::EmitDetonation(int x, int y) {
  if (!ParticlesAllowed() || !frame_) return;
  const Vec2 c = frame_->CellCenterToWorld(x, y);
  const Vec3 p{c.x, c.y, 0};
  if (shared_detonation_) shared_detonation_->EmitAt(p, detonation_burst_count_);
  else RuntimeFx::EmitAt(detonation_sparks_, p, 16);
}

void BlockBreakFx::SetRewardRouter(RewardRouter* router) {
  // The old link goes first. Otherwise the previous router detaching later would clear the pointer
  // to the new one.
  router_link_.Disconnect();
  router_ = router;
  // When the router detaches, the pointer is cleared, and every use of it here tests for null.
  if (router) router_link_ = router->Detached.Connect(static_cast<const Object*>(this), [this] { router_ = nullptr; });
}

// Answers whether motes can deliver this energy, and stores nothing itself: the held amount is the
// router's. All the parts of the delivery must be there (router, ship, allowed particles, an
// energy emitter, a grid); after Teardown the answer for a positive amount is false. Zero or less
// is accepted because there is nothing to deliver.
bool BlockBreakFx::TryDeferEnergy(int, int, std::int64_t amount) {
  if (amount <= 0) return true;
  const bool emitter = shared_energy_ || (enable_break_sparks_ && kind_sparks_[2]);
  return router_ && collect_ && ParticlesAllowed() && emitter && grid_;
}

std::int64_t BlockBreakFx::PendingEnergy() const { return router_ ? router_->HeldEnergy() : 0; }

// Zero units or a missing router make this a no-op, so callers need not check.
void BlockBreakFx::ReleaseEnergy(std::int64_t units) {
  if (router_ && units > 0) router_->ReleaseHeldEnergy(units);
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
  // The motes that would have delivered the held energy are wiped here, so the energy is paid at
  // once instead of waiting for arrivals.
  ClearBursts();
  ReleaseEnergy(PendingEnergy());
}

void BlockBreakFx::Teardown() {
  subscription_.Disconnect();
  grid_ = nullptr;
  // Must run while router_ is still set; after the lines below it would do nothing and the held
  // energy would stay behind.
  ReleaseEnergy(PendingEnergy());
  // The router and its economy go with the run; nothing may reach them after this.
  router_link_.Disconnect();
  router_ = nullptr;
}

// Counts burst and spark particles; the idle pulses are left out.
int BlockBreakFx::LiveParticles() const {
  int n = 0;
  for (ParticleSystem* ps : {shared_ship_, shared_energy_, shared_detonation_, pop_sparks_, detonation_sparks_})
    if (ps) n += ps->ParticleCount();
  for (ParticleSystem* ps : kind_sparks_)
    if (ps) n += ps->ParticleCount();
  return n;
}

// The override wins, then the UI target if it has a position at the moment, then the ship. A UI
// position is put at z = 0.
Vec3 BlockBreakFx::EnergyTarget(const Vec3& ship) const {
  if (EnergyWorldTargetOverride) return EnergyWorldTargetOverride->position();
  if (EnergyUiTarget)
    if (auto p = EnergyUiTarget()) return {p->x, p->y, 0};
  return ship;
}

namespace {

// The pass on one particle; answers whether it arrived. The settings come in as locals: read
// through `this` they would be loaded again after every particle store, which may alias them.
template <bool Stream>
inline bool SteerOne(Particle& q, float tx, float ty, float delay_base, float arrive, float fly, float stream_speed,
                     float arc, float dt, float keep) {
  // The low 16 bits of the particle's seed as a number from 0 to 1. The seed stays with the
  // particle, so its delay and curve are the same each frame; a fresh random draw would make it
  // jitter.
  const float r1 = static_cast<float>(q.randomSeed & 65535u) / 65535.0f;
  const float age = q.startLifetime - q.remainingLifetime;
  // Staggers the start so that a burst does not leave as one clump. With a base of 0.2 s, loot
  // waits 0.14 to 0.3 s and stream motes 0.16 to 0.26 s.
  const float delay = delay_base * (Stream ? 0.8f + 0.5f * r1 : 0.7f + 0.8f * r1);
  // A waiting particle is left untouched and keeps its own burst motion.
  if (age < delay) return false;
  const float dx = tx - q.position.x, dy = ty - q.position.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Arrival ends the particle by its lifetime and does not move it. For a radius of zero or more
  // this also takes d = 0 out before the division by d.
  if (d <= arrive) {
    q.remainingLifetime = 0;
    return true;
  }
  const float ux = dx / d, uy = dy / d;
  float speed, sx, sy, bend;
  if constexpr (!Stream) {
    // Eases in over 0.15 s after the delay, so the particle does not jerk into motion.
    const float ramp = Clamp01((age - delay) / 0.15f);
    // Aims to cover the distance in the life that is left, capped at fly: 3 units with 0.5 s left
    // asks for 6 units a second, and a cap of 5 holds it to 5. The floor of 0.06 s keeps a dying
    // particle from dividing by almost nothing.
    speed = ramp * std::min(d / std::max(q.remainingLifetime, 0.06f), fly);
    sx = -uy;
    sy = ux;
    // Each particle curves to its own side by up to 0.7. Within 4 units the bend shrinks with the
    // distance, so the path straightens toward the target.
    bend = (r1 - 0.5f) * 1.4f * std::min(0.25f * d, 1.0f);
  } else {
    // Two more numbers from other bits of the same seed. The ranges overlap, so r3 is not
    // independent of r1 and r2.
    const float r2 = static_cast<float>((q.randomSeed >> 16) & 65535u) / 65535.0f;
    const float r3 = static_cast<float>((q.randomSeed >> 8) & 65535u) / 65535.0f;
    const float x = Clamp01((age - delay) / 0.6f);
    const float ramp = 3 * x * x - 2 * x * x * x;
    // The base speed varies by 15% per mote, rises from 45% to full over 0.6 s, and gains up to
    // half again within 3 units. A fully ramped average mote 1.5 units away moves at 1.25 times
    // stream_speed. Remaining life plays no part, so a mote can expire before it arrives.
    speed = stream_speed * (0.85f + 0.3f * r2) * (0.45f + 0.55f * ramp) * (1 + 0.5f * (1 - std::min(d / 3, 1.0f)));
    // The side vector is flipped by direction so that its y is never negative: with a positive
    // arc, the streams bow the same way whether the target lies left or right.
    if (ux >= 0) {
      sx = -uy;
      sy = ux;
    } else {
      sx = uy;
      sy = -ux;
    }
    const float w = std::min(0.25f * d, 1.0f);
    // A small personal wobble plus the shared arc, which fades smoothly within 4 units. At d = 2,
    // w is 0.5 and its smooth step 0.5, so an arc of 0.5 with r3 = 0.5 contributes 0.25.
    bend = (r1 - 0.5f) * 0.18f * std::min(d / 1.2f, 1.0f) + (3 * w * w - 2 * w * w * w) * arc * (0.75f + 0.5f * r3);
  }
  // Bending lengthens the vector, so it is brought back to unit length below; the curve then
  // changes the direction and not the speed.
  float vx = ux + sx * bend, vy = uy + sy * bend;
  const float vl = std::sqrt(vx * vx + vy * vy);
  if (vl > 1e-6f) {
    vx /= vl;
    vy /= vl;
  }
  // Capped by the distance, so a long frame cannot overshoot: at d = 0.2, a speed of 20 and a dt
  // of 0.05 ask for 1 unit and move 0.2.
  const float move = std::min(d, speed * dt);
  q.position.x += vx * move;
  q.position.y += vy * move;
  // The particle's own velocity fades bit by bit, and steering takes over from the burst.
  q.velocity = q.velocity * keep;
  return false;
}

// The share of velocity kept in one step. For dt = 0.02 it is 0.88 for loot and 0.8 for a stream;
// the clamp stops at 0, so a long frame halts the velocity and does not reverse it.
float SteerKeep(const MoteSteer& s) { return 1 - Clamp01((s.Stream ? 10.0f : 6.0f) * s.Dt); }

template <bool Stream>
int SteerRange(std::span<Particle> live, const MoteSteer& s) {
  const float tx = s.Target.x, ty = s.Target.y, delay = s.Delay, arrive = s.ArriveRadius, fly = s.FlySpeed,
              stream_speed = s.StreamSpeed, arc = s.Arc, dt = s.Dt, keep = SteerKeep(s);
  int arrived = 0;
  for (Particle& q : live) arrived += SteerOne<Stream>(q, tx, ty, delay, arrive, fly, stream_speed, arc, dt, keep) ? 1 : 0;
  return arrived;
}

#if defined(__SSE2__)
// The loot pass on four particles, lane by lane the scalar one: the same operations in the same
// order (packed sums, products, quotients and square roots round as the scalar ones do), and every
// min, max and clamp is the comparison std::min, std::max and std::clamp make, NaN and signed
// zeros included. Lanes that wait or arrive are masked out and their particles left as they are.
static_assert(offsetof(Particle, position) == 0 && offsetof(Particle, remainingLifetime) ==
                                                       offsetof(Particle, startLifetime) + sizeof(float));
// The seed has to be the last field: Column3 loads the 16 bytes that end with it, so the load
// stays inside the particle even for the last one in the array.
static_assert(offsetof(Particle, randomSeed) + sizeof(std::uint32_t) == sizeof(Particle) &&
              offsetof(Particle, randomSeed) >= 3 * sizeof(float));

// Particle i's 16 bytes at `offset`.
inline __m128 Row(const Particle* p, int i, std::size_t offset) {
  // An unaligned load, as a particle's fields need not sit on 16-byte borders.
  return _mm_loadu_ps(reinterpret_cast<const float*>(reinterpret_cast<const char*>(p + i) + offset));
}
// Four 16-byte rows at `offset` in p[0..3], as columns: the rows' first two or last floats.
inline void Columns01(const Particle* p, std::size_t offset, __m128* c0, __m128* c1) {
  // Interleaving gives x0 x1 y0 y1 and x2 x3 y2 y3; joining the low halves then yields the x
  // column and the high halves the y column.
  const __m128 a = _mm_unpacklo_ps(Row(p, 0, offset), Row(p, 1, offset));
  const __m128 b = _mm_unpacklo_ps(Row(p, 2, offset), Row(p, 3, offset));
  *c0 = _mm_movelh_ps(a, b);
  *c1 = _mm_movehl_ps(b, a);
}
// The fourth float of each row. The callers start 12 bytes before the seed, so this column is the
// seed; its bits are only shuffled as floats, never computed with, until they are cast back to
// integers.
inline __m128 Column3(const Particle* p, std::size_t offset) {
  const __m128 a = _mm_unpackhi_ps(Row(p, 0, offset), Row(p, 1, offset));
  const __m128 b = _mm_unpackhi_ps(Row(p, 2, offset), Row(p, 3, offset));
  return _mm_movehl_ps(b, a);
}

// One particle's end of a steering pass: `xy` holds its new position in its low or high half.
// Inlined by force into both passes, so it is compiled with each pass's own target (an outlined
// SSE store between 256-bit instructions stalls at every switch).
[[gnu::always_inline]] inline void SteerStore(Particle& q, __m128 xy, bool high, bool arrived, bool moved, float keep) {
  // The callers mask the lanes so that arrived and moved exclude each other. With neither set, the
  // particle is waiting and nothing is written.
  if (arrived) q.remainingLifetime = 0;
  if (!moved) return;
  // Writes two floats, which leaves position.z as it was.
  if (high) _mm_storeh_pi(reinterpret_cast<__m64*>(&q.position), xy);
  else _mm_storel_pi(reinterpret_cast<__m64*>(&q.position), xy);
  q.velocity = q.velocity * keep;
}

// Needs four particles from p on, and returns how many of them arrived. All lanes run through the
// full calculation; the waiting and arriving masks decide at the end what is stored.
int SteerLoot4(Particle* p, float tx, float ty, float delay_base, float arrive, float fly, float dt, float keep) {
  __m128 px, py, start, remaining;
  Columns01(p, offsetof(Particle, position), &px, &py);
  Columns01(p, offsetof(Particle, startLifetime), &start, &remaining);
  const __m128i seed = _mm_castps_si128(Column3(p, offsetof(Particle, randomSeed) - 3 * sizeof(float)));
  // Masked to 16 bits, the value is never negative and converts to float exactly, so the signed
  // conversion gives what the unsigned scalar one does.
  const __m128 r1 = _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(seed, _mm_set1_epi32(65535))), _mm_set1_ps(65535.0f));
  const __m128 age = _mm_sub_ps(start, remaining);
  const __m128 delay =
      _mm_mul_ps(_mm_set1_ps(delay_base), _mm_add_ps(_mm_set1_ps(0.7f), _mm_mul_ps(_mm_set1_ps(0.8f), r1)));
  const __m128 wait = _mm_cmplt_ps(age, delay);
  const int waiting = _mm_movemask_ps(wait);
  // Usual just after a burst: if all four still wait, the square roots and divisions are skipped.
  if (waiting == 0xF) return 0;
  const __m128 dx = _mm_sub_ps(_mm_set1_ps(tx), px), dy = _mm_sub_ps(_mm_set1_ps(ty), py);
  const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
  // Waiting lanes are taken out because the scalar pass returns before it looks at the distance; a
  // particle born on top of the ship must not arrive early.
  const int arriving = _mm_movemask_ps(_mm_cmple_ps(d, _mm_set1_ps(arrive))) & ~waiting;
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  // A lane that has arrived may have d = 0 and produce NaN here; its result is not stored.
  const __m128 ux = _mm_div_ps(dx, d), uy = _mm_div_ps(dy, d);
  const __m128 ramp = simd::Clamp(_mm_div_ps(_mm_sub_ps(age, delay), _mm_set1_ps(0.15f)), zero, one);
  const __m128 speed = _mm_mul_ps(ramp, simd::Min(_mm_div_ps(d, simd::Max(remaining, _mm_set1_ps(0.06f))), _mm_set1_ps(fly)));
  // Flipping the sign bit is an exact negation. Subtracting from zero would turn a uy of 0 into
  // +0, where the scalar pass has -0.
  const __m128 sx = _mm_xor_ps(uy, _mm_set1_ps(-0.0f)), sy = ux;
  const __m128 bend = _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(r1, _mm_set1_ps(0.5f)), _mm_set1_ps(1.4f)),
                                 simd::Min(_mm_mul_ps(_mm_set1_ps(0.25f), d), one));
  __m128 vx = _mm_add_ps(ux, _mm_mul_ps(sx, bend)), vy = _mm_add_ps(uy, _mm_mul_ps(sy, bend));
  const __m128 vl = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)));
  const __m128 unit = _mm_cmpgt_ps(vl, _mm_set1_ps(1e-6f));
  vx = simd::Select(unit, _mm_div_ps(vx, vl), vx);
  vy = simd::Select(unit, _mm_div_ps(vy, vl), vy);
  const __m128 move = simd::Min(d, _mm_mul_ps(speed, _mm_set1_ps(dt)));
  const __m128 nx = _mm_add_ps(px, _mm_mul_ps(vx, move)), ny = _mm_add_ps(py, _mm_mul_ps(vy, move));
  // x and y of lanes 0 and 1, then of 2 and 3.
  const __m128 xy01 = _mm_unpacklo_ps(nx, ny), xy23 = _mm_unpackhi_ps(nx, ny);
  // With lane 0 waiting (0001) and lane 2 arriving (0100), lanes 1 and 3 move (1010).
  const int moving = ~(waiting | arriving) & 0xF;
  for (int i = 0; i < 4; ++i) SteerStore(p[i], i < 2 ? xy01 : xy23, i & 1, (arriving >> i) & 1, (moving >> i) & 1, keep);
  // Few groups have an arrival; without a popcount instruction the count is a library call.
  return arriving ? std::popcount(static_cast<unsigned>(arriving)) : 0;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Tells SteerMotes that the eight-wide pass exists in this build.
#define ORV_STEER_LOOT8 1
// The loot pass on eight particles where the machine has 256-bit registers: SteerLoot4's
// operations lane for lane (VEX forms round as the SSE ones; the comparisons are the same
// predicates, and no multiply and add is fused), on half the instructions.
namespace avx {
// The first argument becomes lanes 0 to 3, so lane i remains particle i.
[[gnu::target("avx2")]] inline __m256 Join(__m128 lo, __m128 hi) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}
// The operands are swapped on purpose. The instruction returns its second operand for equal values
// or a NaN, and std::max and std::min return their first.
[[gnu::target("avx2")]] inline __m256 Max(__m256 a, __m256 b) { return _mm256_max_ps(b, a); }
[[gnu::target("avx2")]] inline __m256 Min(__m256 a, __m256 b) { return _mm256_min_ps(b, a); }
[[gnu::target("avx2")]] inline __m256 Clamp(__m256 v, __m256 lo, __m256 hi) { return Min(Max(v, lo), hi); }
[[gnu::target("avx2")]] inline __m256 Select(__m256 mask, __m256 a, __m256 b) {
  return _mm256_or_ps(_mm256_and_ps(mask, a), _mm256_andnot_ps(mask, b));
}
}  // namespace avx

// Call only after HasAvx2 says yes, as the instructions do not exist on other machines. Needs
// eight particles from p on. Any change to the motion must be made here, in SteerLoot4 and in
// SteerOne alike, or particles will move differently depending on their place in the array.
[[gnu::target("avx2")]] int SteerLoot8(Particle* p, float tx, float ty, float delay_base, float arrive, float fly, float dt,
                                       float keep) {
  __m128 px0, py0, start0, remaining0, px1, py1, start1, remaining1;
  Columns01(p, offsetof(Particle, position), &px0, &py0);
  Columns01(p + 4, offsetof(Particle, position), &px1, &py1);
  Columns01(p, offsetof(Particle, startLifetime), &start0, &remaining0);
  Columns01(p + 4, offsetof(Particle, startLifetime), &start1, &remaining1);
  const __m256 px = avx::Join(px0, px1), py = avx::Join(py0, py1), start = avx::Join(start0, start1),
               remaining = avx::Join(remaining0, remaining1);
  const std::size_t seed_at = offsetof(Particle, randomSeed) - 3 * sizeof(float);
  const __m256i seed = _mm256_castps_si256(avx::Join(Column3(p, seed_at), Column3(p + 4, seed_at)));
  const __m256 r1 =
      _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(seed, _mm256_set1_epi32(65535))), _mm256_set1_ps(65535.0f));
  const __m256 age = _mm256_sub_ps(start, remaining);
  const __m256 delay = _mm256_mul_ps(_mm256_set1_ps(delay_base),
                                     _mm256_add_ps(_mm256_set1_ps(0.7f), _mm256_mul_ps(_mm256_set1_ps(0.8f), r1)));
  const int waiting = _mm256_movemask_ps(_mm256_cmp_ps(age, delay, _CMP_LT_OS));
  // Eight lanes, so the "all waiting" mask is 0xFF here.
  if (waiting == 0xFF) return 0;
  const __m256 dx = _mm256_sub_ps(_mm256_set1_ps(tx), px), dy = _mm256_sub_ps(_mm256_set1_ps(ty), py);
  const __m256 d = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)));
  const int arriving = _mm256_movemask_ps(_mm256_cmp_ps(d, _mm256_set1_ps(arrive), _CMP_LE_OS)) & ~waiting;
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  const __m256 ux = _mm256_div_ps(dx, d), uy = _mm256_div_ps(dy, d);
  const __m256 ramp = avx::Clamp(_mm256_div_ps(_mm256_sub_ps(age, delay), _mm256_set1_ps(0.15f)), zero, one);
  const __m256 speed =
      _mm256_mul_ps(ramp, avx::Min(_mm256_div_ps(d, avx::Max(remaining, _mm256_set1_ps(0.06f))), _mm256_set1_ps(fly)));
  const __m256 sx = _mm256_xor_ps(uy, _mm256_set1_ps(-0.0f)), sy = ux;
  const __m256 bend = _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(r1, _mm256_set1_ps(0.5f)), _mm256_set1_ps(1.4f)),
                                    avx::Min(_mm256_mul_ps(_mm256_set1_ps(0.25f), d), one));
  __m256 vx = _mm256_add_ps(ux, _mm256_mul_ps(sx, bend)), vy = _mm256_add_ps(uy, _mm256_mul_ps(sy, bend));
  const __m256 vl = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(vx, vx), _mm256_mul_ps(vy, vy)));
  const __m256 unit = _mm256_cmp_ps(vl, _mm256_set1_ps(1e-6f), _CMP_GT_OS);
  vx = avx::Select(unit, _mm256_div_ps(vx, vl), vx);
  vy = avx::Select(unit, _mm256_div_ps(vy, vl), vy);
  const __m256 move = avx::Min(d, _mm256_mul_ps(speed, _mm256_set1_ps(dt)));
  const __m256 nx = _mm256_add_ps(px, _mm256_mul_ps(vx, move)), ny = _mm256_add_ps(py, _mm256_mul_ps(vy, move));
  // Per 128-bit half: x and y of lanes 0 and 1 (4 and 5), then of 2 and 3 (6 and 7).
  const __m256 xy_lo = _mm256_unpacklo_ps(nx, ny), xy_hi = _mm256_unpackhi_ps(nx, ny);
  // The mask cuts off the high bits that the inversion sets.
  const int moving = ~(waiting | arriving) & 0xFF;
  // No lambda here: a lambda does not take the function's target.
#define ORV_STEER_STORE(i, xy, high) SteerStore(p[i], xy, high, (arriving >> (i)) & 1, (moving >> (i)) & 1, keep)
  const __m128 xy01 = _mm256_castps256_ps128(xy_lo), xy23 = _mm256_castps256_ps128(xy_hi);
  const __m128 xy45 = _mm256_extractf128_ps(xy_lo, 1), xy67 = _mm256_extractf128_ps(xy_hi, 1);
  ORV_STEER_STORE(0, xy01, false);
  ORV_STEER_STORE(1, xy01, true);
  ORV_STEER_STORE(2, xy23, false);
  ORV_STEER_STORE(3, xy23, true);
  ORV_STEER_STORE(4, xy45, false);
  ORV_STEER_STORE(5, xy45, true);
  ORV_STEER_STORE(6, xy67, false);
  ORV_STEER_STORE(7, xy67, true);
#undef ORV_STEER_STORE
  return arriving ? std::popcount(static_cast<unsigned>(arriving)) : 0;
}

// The processor is asked once and the answer kept, since SteerMotes checks on each loot pass.
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif
#endif

}  // namespace

// The scalar pass over the whole span. The stream flag becomes a template argument, so it is
// decided once and not for each particle.
int SteerMotesOneByOne(std::span<Particle> live, const MoteSteer& s) {
  return s.Stream ? SteerRange<true>(live, s) : SteerRange<false>(live, s);
}

// Moves the particles one step and returns the arrivals. Loot goes through the widest pass
// available and then the narrower ones: 23 particles make two groups of eight, one of four and
// three single ones. Stream motes have a scalar pass only.
int SteerMotes(std::span<Particle> live, const MoteSteer& s) {
#if defined(__SSE2__)
  if (!s.Stream) {
    const float tx = s.Target.x, ty = s.Target.y, delay = s.Delay, arrive = s.ArriveRadius, fly = s.FlySpeed,
                dt = s.Dt, keep = SteerKeep(s);
    std::size_t i = 0;
    int arrived = 0;
#if defined(ORV_STEER_LOOT8)
    if (HasAvx2())
      for (const std::size_t whole8 = live.size() / 8 * 8; i < whole8; i += 8)
        arrived += SteerLoot8(live.data() + i, tx, ty, delay, arrive, fly, dt, keep);
#endif
    // Continues where the eights stopped, so at most one group of four is left after them; without
    // them, i is 0 and the fours do it all.
    const std::size_t whole = live.size() / 4 * 4;
    for (; i < whole; i += 4) arrived += SteerLoot4(live.data() + i, tx, ty, delay, arrive, fly, dt, keep);
    return arrived + SteerRange<false>(live.subspan(whole), s);
  }
#endif
  return SteerMotesOneByOne(live, s);
}

// A null or empty system returns 0, so callers can pass an emitter that was not made.
int BlockBreakFx::Steer(ParticleSystem* ps, const Vec3& target, bool stream, float arc, bool notice, float dt) {
  if (!ps || ps->ParticleCount() == 0) return 0;
  MoteSteer s;
  s.Target = target;
  s.Stream = stream;
  s.Arc = arc;
  s.Delay = collect_delay_;
  s.FlySpeed = collect_speed_;
  s.StreamSpeed = energy_stream_speed_;
  // The config's arrival radius concerns energy; loot uses the fixed constant.
  s.ArriveRadius = stream ? energy_arrive_radius_ : kCollectArriveRadius;
  s.Dt = dt;
  // In place: nothing in the pass can add to or remove from the system (arrivals are told after it).
  const int arrived = SteerMotes(ps->EditParticles(), s);
  if (notice)
    for (int i = 0; i < arrived; ++i) {
      // The override takes the event's place: if it is set, the event does not fire. Either one is
      // told once per arrived mote.
      if (EnergyArrivedOverride) EnergyArrivedOverride();
      else EnergyParticleArrived.Emit();
    }
  return arrived;
}

// Collecting comes first and runs even when the idle effects are off, because held energy depends
// on it.
void BlockBreakFx::Step(float dt) {
  StepCollect(dt);
  if (!enable_shimmer_ || !idle_ps_ || !grid_ || !frame_) return;
  const float now = RuntimeFx::Now();
  // Placed ahead of the window check, so arcs already lit go on flickering while no window is
  // known; rescans and pulses wait for one.
  StepArcs(now);
  const std::optional<CellRect> window = view_.DrawnWindow ? view_.DrawnWindow() : std::nullopt;
  if (!window) return;
  // Searching the grid is spread out over time; between rescans the arcs and pulses check just the
  // cells they already have.
  if (now >= idle_rescan_at_) {
    RescanIdle(now, *window);
    idle_rescan_at_ = now + kIdleRescanInterval;
  }
  PulseDue(now);
}

// Loot flies to the ship without notices, energy to its own target with a notice per arrival. As
// in OnCellDestroyed, the shared emitters are used if they exist and the spark systems otherwise.
void BlockBreakFx::StepCollect(float dt) {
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
      // Index 2 is the energy system, steered below as a stream.
      if (k == 2) continue;
      Steer(kind_sparks_[k], s, false, 0, false, dt);
    }
    Steer(pop_sparks_, s, false, 0, false, dt);
    energy = kind_sparks_[2];
    arrived = Steer(energy, e, true, 0.5f, true, dt);
  }
  // One unit per mote, whatever amount is held: with 25 units held and 10 motes arriving, 10 go
  // out singly and the other 15 once the emitter is empty.
  if (arrived > 0) ReleaseEnergy(arrived);
  // Motes that died on the way leave their energy behind; it is never dropped.
  if (PendingEnergy() > 0 && (!energy || energy->ParticleCount() == 0)) ReleaseEnergy(PendingEnergy());
}

void BlockBreakFx::Update() { Step(Time::deltaTime()); }

// ---- idle pulses and arcs ----

std::uint32_t BlockBreakFx::CellHash(int x, int y) {
  // Unsigned arithmetic wraps without trouble, and the mask leaves 0 to 1023. Cell (1, 0) gives
  // 93. The same cell gets the same value each time, which keeps its beat and arc angle steady
  // across rescans.
  return ((static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u)) & 1023u;
}

float BlockBreakFx::NextPulseTime(int x, int y, float period, float now) {
  // The phase comes from the cell, so neighbours pulse out of step and a rescan finds the same
  // beat again. With phase 0.5 and period 2, at 3.2 the next beat is 4.5.
  const float phase = static_cast<float>(CellHash(x, y)) / 1024.0f * period;
  // No period means no beats to count, and the division below must not happen.
  if (period <= 0) return phase;
  // A beat that falls on `now` within rounding is this one: a rescan on a beat must not skip it.
  return phase + std::ceil((now - phase) / period - 1e-4f) * period;
}

// Amplification speeds up the pulses, except for Exotic blocks: an amplification of 2 divides the
// period by 1.5, so 2 s becomes about 1.33 s.
float BlockBreakFx::PulsePeriodOf(BlockKind kind, float amp) const {
  if (kind == BlockKind::Exotic) return pulse_period_;
  return pulse_period_ / (1 + 0.5f * (amp - 1));
}

int BlockBreakFx::ActiveArcs() const {
  int n = 0;
  for (const IdleArc& a : idle_arcs_) n += a.Active ? 1 : 0;
  return n;
}

void BlockBreakFx::BuildIdle() {
  idle_ps_ = RuntimeFx::NewSparkSystem(transform(), Color::white(), 0.1f, 0.5f, 0.f);
  idle_ps_->gameObject()->setName("IdlePulses");
  idle_ps_->main.startSize = 0.1f;
  // A listed cell keeps about three particles alive per beat: 256 cells need more than the
  // toolkit's usual cap.
  idle_ps_->main.maxParticles = 4096;
  // The pulse breathes: it fades in over the first 35% of its life, dims slightly, then fades out.
  idle_ps_->colorOverLifetime.color = MinMaxGradient(
      Gradient({{Color::white(), 0.f}, {Color::white(), 1.f}}, {{0.f, 0.f}, {1.f, 0.35f}, {0.8f, 0.65f}, {0.f, 1.f}}));
  idle_cells_.reserve(kIdleCellCap);
  // Parked lines are preferred; the whole pool is created only when there is no complete set to
  // take.
  if (!TakeParkedArcLines()) {
    // The lines share a group object of their own, so that handing them to the next planet's
    // effects moves one object.
    GameObject* group = GameObject::Create("IdleArcLines", transform());
    arc_group_ = group;
    // Remembered with the lines, so that whoever takes them over can see whether either has
    // changed since.
    arc_glow_width_ = RuntimeFx::GlowWidthMultiplier();
    arc_material_ = RuntimeFx::SharedLineMaterial().get();
    auto line = [&](const std::string& name, float width, int points) {
      LineRenderer* l = RuntimeFx::NewLine(group->transform(), name, explosive_idle_, width, points);
      l->SetSortingOrder(kIdleSortingOrder);
      return l;
    };
    for (int i = 0; i < kIdleArcPool; ++i) {
      IdleArc& arc = idle_arcs_[static_cast<std::size_t>(i)];
      const std::string n = std::to_string(i);
      arc.Line = line("IdleArc" + n, kArcWidth, kIdleArcPts);
      for (int j = 0; j < kIdleBranchMax; ++j)
        arc.Branches[static_cast<std::size_t>(j)] = line("IdleArcBranch" + n + "_" + std::to_string(j), kBranchWidth, kIdleBranchPts);
      arc.Ghost = line("IdleArcGhost" + n, kGhostWidth, kIdleArcPts);
    }
  }
  // These flags mirror whether a line is enabled, and StepArcs trusts them to skip needless calls.
  // Parked lines were switched off when handed over, so the same start fits both sources.
  for (IdleArc& arc : idle_arcs_) {
    // New lines start off.
    arc.LineShown = arc.GhostShown = false;
    arc.BranchesShown = 0;
  }
  // A scratch buffer for bolts and branches alike. StepArcs writes it by index and does not grow
  // it, so kIdleBranchPts must not exceed kIdleArcPts.
  idle_arc_buf_.resize(kIdleArcPts);
  idle_base_buf_.resize(2);
  // Makes the next Step rescan at once.
  idle_rescan_at_ = 0;
}

bool BlockBreakFx::TakeParkedArcLines() {
  ParkedArcLines& parked = Parked();
  GameObject* group = parked.group.get();
  if (!group) return false;
  const std::size_t count = static_cast<std::size_t>(kIdleArcPool * kLinesPerArc);
  // Accepts the set only if the group is still a live scene root and both the list and the
  // children have the exact count. Then each line is checked too, since one missing line would
  // leave an arc with a null pointer.
  bool whole = !group->destroyPending() && group->transform()->parent() == nullptr &&
               parked.lines.size() == count && group->transform()->childCount() == static_cast<int>(count);
  for (std::size_t k = 0; whole && k < count; ++k) {
    const LineRenderer* l = parked.lines[k].get();
    whole = l && !l->gameObject()->destroyPending();
  }
  if (!whole) {
    // Something ended part of them: they go, and new ones are made.
    if (!group->destroyPending()) Destroy(group);
    parked = {};
    return false;
  }
  group->transform()->SetParent(transform(), false);
  arc_group_ = group;
  std::size_t k = 0;
  // Must read in the order HandOverArcLines wrote: bolt, branches, ghost. A different order would
  // mix up lines with different widths and point counts.
  for (IdleArc& arc : idle_arcs_) {
    arc.Line = parked.lines[k++].get();
    for (LineRenderer*& b : arc.Branches) b = parked.lines[k++].get();
    arc.Ghost = parked.lines[k++].get();
  }
  // Points and colours are set before an arc shows a line; what new lines would have differently
  // is a glow width or material changed since these were made.
  arc_glow_width_ = parked.glow_width;
  arc_material_ = parked.material;
  // The slot is emptied, so no second instance can take the same lines.
  parked = {};
  const float glow = RuntimeFx::GlowWidthMultiplier();
  const Material* material = RuntimeFx::SharedLineMaterial().get();
  // Restyling touches every line in the pool, so it is done only when the glow or the material
  // differs.
  if (glow != arc_glow_width_ || material != arc_material_) {
    for (IdleArc& arc : idle_arcs_) {
      const auto restyle = [&](LineRenderer* l, float width) {
        l->style.widthMultiplier = glow * width;
        l->SetSharedMaterial(RuntimeFx::SharedLineMaterial());
      };
      restyle(arc.Line, kArcWidth);
      for (LineRenderer* b : arc.Branches) restyle(b, kBranchWidth);
      restyle(arc.Ghost, kGhostWidth);
    }
    arc_glow_width_ = glow;
    arc_material_ = material;
  }
  return true;
}

// Gives the arc lines to the next effects, and must run while the group is still a child of this
// object. A second call does nothing, because the group pointer is cleared.
void BlockBreakFx::HandOverArcLines() {
  GameObject* group = arc_group_.get();
  if (!group || group->destroyPending() || group->transform()->parent() != transform()) return;
  ParkedArcLines& parked = Parked();
  // A group parked before and never taken is replaced.
  if (GameObject* old = parked.group.get(); old && !old->destroyPending()) Destroy(old);
  parked = {};
  for (IdleArc& arc : idle_arcs_) {
    // Only the lines an arc shows are on.
    if (arc.LineShown) arc.Line->setEnabled(false);
    for (int j = 0; j < kIdleBranchMax; ++j)
      if (arc.BranchesShown & (1u << j)) arc.Branches[static_cast<std::size_t>(j)]->setEnabled(false);
    if (arc.GhostShown) arc.Ghost->setEnabled(false);
    // This order is what TakeParkedArcLines relies on.
    parked.lines.emplace_back(arc.Line);
    for (LineRenderer* b : arc.Branches) parked.lines.emplace_back(b);
    parked.lines.emplace_back(arc.Ghost);
    // Drops the pointers to lines that no longer belong to this instance.
    arc = IdleArc{};
  }
  parked.glow_width = arc_glow_width_;
  parked.material = arc_material_;
  // A scene root of the scene it was in; its lines are all off.
  group->transform()->SetParent(nullptr, false);
  parked.group = group;
  arc_group_ = nullptr;
  // Without their lines the arcs never run again here.
  enable_shimmer_ = false;
}

// Switches everything off whatever the flags say, then brings the flags into line. HasGhost is not
// touched; ClaimArc resets it when the arc is used again.
void BlockBreakFx::HideArc(IdleArc& arc) {
  if (arc.Line) arc.Line->setEnabled(false);
  for (LineRenderer* b : arc.Branches)
    if (b) b->setEnabled(false);
  arc.BranchesShown = 0;
  if (arc.Ghost) arc.Ghost->setEnabled(false);
  arc.LineShown = arc.GhostShown = false;
}

// Rebuilds the list of pulsing cells from nothing and reassigns the arcs, within the part of the
// drawn window that the camera sees plus a margin.
void BlockBreakFx::RescanIdle(float now, const CellRect& window) {
  idle_cells_.clear();
  int x0 = window.x, y0 = window.y, x1 = window.x + window.width, y1 = window.y + window.height;
  if (Camera* cam = ViewCameraOverride ? ViewCameraOverride : Camera::Main()) {
    const Vec3 c = cam->transform()->position();
    // The orthographic size is half the view's height: 5 with an aspect of 1.6 reaches 8 units to
    // each side.
    const float h = cam->orthographicSize, w = h * cam->Aspect();
    const Vec2 lo = frame_->WorldToCell({c.x - (w + kIdleViewMargin), c.y - (h + kIdleViewMargin)});
    const Vec2 hi = frame_->WorldToCell({c.x + w + kIdleViewMargin, c.y + h + kIdleViewMargin});
    // Rounded outward so that partly visible cells count, with one added because the upper end is
    // exclusive: 3.4 to 9.2 becomes 3 up to but not including 11. Max and min keep it inside the
    // window.
    x0 = std::max(x0, static_cast<int>(std::floor(lo.x)));
    y0 = std::max(y0, static_cast<int>(std::floor(lo.y)));
    x1 = std::min(x1, static_cast<int>(std::ceil(hi.x)) + 1);
    y1 = std::min(y1, static_cast<int>(std::ceil(hi.y)) + 1);
  }
  // Claims are cleared, set again during the scan, and an active arc still unclaimed afterwards
  // has lost its cell or left the view.
  for (IdleArc& arc : idle_arcs_) arc.Claimed = false;
  const float amp = Amplification();
  grid_->ForEachSolidIn(x0, y0, x1, y1, [&](int x, int y) {
    const BlockKind kind = grid_->GetKind(x, y);
    if (kind == BlockKind::Normal) return true;
    // Explosive cells get an arc and no pulse, so they take no place in the list.
    if (kind == BlockKind::Explosive) {
      ClaimArc(x, y);
      return true;
    }
    idle_cells_.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), kind,
                           NextPulseTime(x, y, PulsePeriodOf(kind, amp), now)});
    // Answers false once the list is full, which keeps it within the capacity reserved in
    // BuildIdle.
    return static_cast<int>(idle_cells_.size()) < kIdleCellCap;
  });
  for (IdleArc& arc : idle_arcs_) {
    if (!arc.Active || arc.Claimed) continue;
    arc.Active = false;
    HideArc(arc);
  }
}

// Keeps an arc on the cell it already serves, or starts a free one. If the pool is used up, the
// cell goes without until a later rescan finds a free arc.
void BlockBreakFx::ClaimArc(int x, int y) {
  for (IdleArc& arc : idle_arcs_) {
    if (arc.Active && arc.X == x && arc.Y == y) {
      arc.Claimed = true;
      return;
    }
  }
  // Starts only after the whole pool was searched for this cell; combined into one loop, a free
  // arc early in the pool would give the cell a second one.
  for (IdleArc& arc : idle_arcs_) {
    if (arc.Active) continue;
    arc.Active = arc.Claimed = true;
    arc.HasGhost = false;
    arc.X = static_cast<std::uint16_t>(x);
    arc.Y = static_cast<std::uint16_t>(y);
    // A fixed direction per cell: a hash of 256 is a quarter turn. Strike varies it by up to 30
    // degrees either way.
    arc.BaseAngle = static_cast<float>(CellHash(x, y)) / 1024.0f * 2 * std::numbers::pi_v<float>;
    // A reused arc starts fresh: its last bolt stood on another cell and must not come back as
    // this cell's ghost.
    arc.StrikeAt = 0;
    // Already due, so the next StepArcs strikes.
    arc.NextStrikeAt = 0;
    return;
  }
}

void BlockBreakFx::EmitIdle(const Vec3& at, const Vec3& velocity, float size, float lifetime, const Color& colour) {
  EmitParams e;
  e.position = at;
  e.velocity = velocity;
  e.startSize = size;
  e.startLifetime = lifetime;
  e.startColor = colour;
  idle_ps_->Emit(e, 1);
}

void BlockBreakFx::PulseDue(float now) {
  const float amp = Amplification();
  for (IdleCell& cell : idle_cells_) {
    if (now < cell.NextPulseAt) continue;
    // The cell may have been mined or changed since the last rescan; an emptied cell must not
    // pulse on.
    if (!grid_->IsSolid(cell.X, cell.Y) || grid_->GetKind(cell.X, cell.Y) != cell.Kind) {
      cell.NextPulseAt = FLT_MAX;  // silent until the next rescan
      continue;
    }
    Pulse(cell, amp);
    const float period = PulsePeriodOf(cell.Kind, amp);
    // Jumps over missed beats in whole periods, so a long pause gives one pulse and no flurry: due
    // at 4.5 with period 2, at 9 the next is 10.5.
    cell.NextPulseAt += (std::floor((now - cell.NextPulseAt) / period) + 1) * period;
    // Covers rounding that leaves the new time at or before now, which would pulse again on the
    // next frame.
    if (cell.NextPulseAt <= now) cell.NextPulseAt += period;
  }
}

void BlockBreakFx::Pulse(const IdleCell& cell, float amp) {
  const float c = frame_->CellSize(), r = 0.42f * c;
  const Vec2 w = frame_->CellCenterToWorld(cell.X, cell.Y);
  const Vec3 p{w.x, w.y, 0}, rest{};
  const auto mote = [&](const Color& col, float spread, float speed, float size, float life, float alpha) {
    const Vec3 at = p + Disc(spread);
    const Vec3 v = Disc(speed);
    // The given alpha scales the colour's own, so a translucent idle colour stays translucent.
    EmitIdle(at, v, size, life, WithAlpha(col, alpha * col.a));
  };
  if (cell.Kind == BlockKind::Exotic) {
    const Color& col = exotic_idle_;
    EmitIdle(p, rest, 0.5f * c, 1.1f, WithAlpha(col, 0.9f * col.a));
    EmitIdle(p, rest, 1.25f * c, 1.3f, WithAlpha(col, 0.3f * col.a));
    // Drawn into locals first: C++ leaves the order of arguments open, so two draws inside the
    // call could swap.
    const float size = EngineRandom::Range(0.08f, 0.14f), life = EngineRandom::Range(0.9f, 1.4f);
    mote(col, 0.8f * r, 0.12f, size, life, 0.7f);
    return;
  }
  // Size grows without limit here, while brightness gains 30% at most: an amplification of 2 gives
  // g = 1.25 and f = 1.3.
  const float g = 1 + 0.25f * (amp - 1), f = 1 + std::min(0.3f * (amp - 1), 0.3f);
  const Color& col = cell.Kind == BlockKind::Gold ? gold_idle_ : energy_idle_;
  if (cell.Kind == BlockKind::Gold) {
    for (int i = 0; i < 3; ++i) {
      const float size = g * EngineRandom::Range(0.08f, 0.15f), life = EngineRandom::Range(0.9f, 1.5f);
      mote(col, 0.9f * r, 0.08f, size, life, 0.8f * f);
    }
    EmitIdle(p, rest, g * 0.95f * c, 1.1f, WithAlpha(col, 0.35f * f * col.a));
  } else {
    EmitIdle(p, rest, g * 1.15f * c, 1.3f, WithAlpha(col, 0.28f * f * col.a));
    for (int i = 0; i < 2; ++i) {
      const float size = g * EngineRandom::Range(0.12f, 0.2f), life = EngineRandom::Range(0.9f, 1.3f);
      mote(col, 0.8f * r, 0.1f, size, life, 0.55f * f);
    }
  }
  // A flash on somewhat less than half the beats, for boosted effects. The margin above 1 keeps
  // rounding from counting as a boost, and without one no random number is drawn.
  if (amp > 1.01f && EngineRandom::Value() < 0.45f) {
    const Color flash = TowardWhite(col, 0.6f);
    EmitIdle(p, rest, g * 1.1f * c, 0.45f, WithAlpha(flash, flash.a * 0.32f));
  }
}

void BlockBreakFx::StepArcs(float now) {
  const float amp = Amplification();
  // The arcs' lines are cold at the start of a frame: asked for together, their misses overlap
  // instead of each line waiting for its own in turn.
  for (const IdleArc& arc : idle_arcs_) {
    if (!arc.Active) continue;
    arc.Line->Prefetch();
    for (int j = 0; j < kIdleBranchMax; ++j)
      if (arc.BranchesShown & (1u << j)) arc.Branches[static_cast<std::size_t>(j)]->Prefetch();
    if (arc.HasGhost) arc.Ghost->Prefetch();
  }
  for (IdleArc& arc : idle_arcs_) {
    if (!arc.Active) continue;
    // Checked each frame and not left to the rescan, so the arc disappears with its block.
    if (!grid_->IsSolid(arc.X, arc.Y) || grid_->GetKind(arc.X, arc.Y) != BlockKind::Explosive) {
      arc.Active = false;
      HideArc(arc);
      continue;
    }
    const Vec2 w = frame_->CellCenterToWorld(arc.X, arc.Y);
    // Comes before the fade is computed, because a strike sets StrikeAt and the new bolt should
    // show at full strength in this frame.
    if (now >= arc.NextStrikeAt) Strike(arc, {w.x, w.y, 0}, now, amp);
    // The strike's afterglow: 1 at the strike, about 0.37 after 0.06 s and 0.04 after 0.2 s.
    // Colour, width and branches follow from it.
    const float k = std::exp(-(now - arc.StrikeAt) / 0.06f);
    const float lift = std::min(0.5f * k, 1.0f);
    const float n = EngineRandom::Range(-0.05f, 0.05f);
    Color col = explosive_idle_;
    col.r += (1 - col.r) * lift;
    col.g += (1 - col.g) * lift;
    col.b += (1 - col.b) * lift;
    // Opacity falls from about 1 to a steady 0.3, give or take the flicker n, so the arc stays
    // faintly lit between strikes. Amplification adds a quarter at most.
    const float alpha = Clamp01(n + 0.7f * k + 0.3f) * explosive_idle_.a * std::min(amp, 1.25f);
    col.a = Clamp01(alpha);

    arc.Line->SetColors(col, col);
    arc.Line->style.widthMultiplier =
        RuntimeFx::GlowWidthMultiplier() * kArcWidth * (1 + 0.6f * k) * (1 + 0.35f * (amp - 1));
    // The shake starts from the stored points each frame; adding it to the last result would let
    // the bolt wander off.
    for (int i = 0; i < kIdleArcPts; ++i) idle_arc_buf_[static_cast<std::size_t>(i)] = arc.Pts[static_cast<std::size_t>(i)] + Disc(0.014f);
    arc.Line->SetPositions(idle_arc_buf_);
    if (!arc.LineShown) arc.Line->setEnabled(true);
    arc.LineShown = true;

    // Branches are brief: k drops to 0.08 about 0.15 s after the strike, and b is zero from there
    // on.
    const float b = Clamp01((k - 0.08f) / 0.92f) * alpha;
    for (int j = 0; j < kIdleBranchMax; ++j) {
      LineRenderer* line = arc.Branches[static_cast<std::size_t>(j)];
      const auto bit = static_cast<std::uint8_t>(1u << j);
      // Also covers a branch left from an earlier strike that had more of them.
      if (j >= arc.BranchCount || b < 0.03f) {
        // Most are off already: their lines are not worth a cache miss each frame.
        if (arc.BranchesShown & bit) line->setEnabled(false);
        arc.BranchesShown = static_cast<std::uint8_t>(arc.BranchesShown & ~bit);
        continue;
      }
      const auto& pts = arc.BranchPts[static_cast<std::size_t>(j)];
      for (int i = 0; i < kIdleBranchPts; ++i) idle_arc_buf_[static_cast<std::size_t>(i)] = pts[static_cast<std::size_t>(i)] + Disc(0.012f);
      line->SetPositions(std::span<const Vec3>(idle_arc_buf_.data(), kIdleBranchPts));
      const Color bc = WithAlpha(col, 0.8f * b);
      line->SetColors(bc, bc);
      if (!(arc.BranchesShown & bit)) line->setEnabled(true);
      arc.BranchesShown = static_cast<std::uint8_t>(arc.BranchesShown | bit);
    }

    if (arc.HasGhost) {
      // The previous bolt fades faster than the new one: from 0.45 it falls below the 0.03 limit
      // after about 0.12 s.
      const float g = 0.45f * std::exp(-(now - arc.StrikeAt) / 0.045f);
      if (g < 0.03f) {
        arc.HasGhost = false;
        arc.Ghost->setEnabled(false);
        arc.GhostShown = false;
      } else {
        arc.Ghost->SetPositions(arc.GhostPts);
        const Color gc = WithAlpha(explosive_idle_, g * explosive_idle_.a);
        arc.Ghost->SetColors(gc, gc);
        if (!arc.GhostShown) arc.Ghost->setEnabled(true);
        arc.GhostShown = true;
      }
    }
  }
}

// Makes a new bolt with its branches and sparks, then sets the time of the next. StepArcs draws
// from the points stored here until then.
void BlockBreakFx::Strike(IdleArc& arc, const Vec3& p, float now, float amp) {
  const float c = frame_->CellSize(), half = 0.42f * c, limit = 0.46f * c;
  // Keeps points within 0.46 of a cell from the centre, so a jagged bolt does not reach into the
  // next block.
  const auto clamp = [&](Vec3 q) {
    return Vec3{std::clamp(q.x, p.x - limit, p.x + limit), std::clamp(q.y, p.y - limit, p.y + limit), q.z};
  };
  // Zero means this arc has not struck on its present cell. Otherwise the old bolt becomes the
  // ghost, and it has to be copied before Pts is overwritten.
  if (arc.StrikeAt > 0) {
    arc.GhostPts = arc.Pts;
    arc.HasGhost = true;
  }
  const float theta = arc.BaseAngle + EngineRandom::Range(Degrees(-30), Degrees(30));
  // The sideways offset scales with the cell: a fixed one would push a bolt on the run's fine
  // cells out of its square, where the clamp flattens it against an edge.
  const float s = EngineRandom::Range(-0.12f, 0.12f) * c;
  const Vec3 along{std::cos(theta), std::sin(theta), 0}, side{-std::sin(theta), std::cos(theta), 0};
  idle_base_buf_[0] = p - along * half + side * s;
  idle_base_buf_[1] = p + along * half + side * s;
  BoltPath::Build(idle_base_buf_, idle_arc_buf_, 0.34f, 3, EngineRandom::Range(0, 1 << 30));
  // Reads kIdleArcPts points, so the build above has to yield at least that many.
  for (int i = 0; i < kIdleArcPts; ++i) arc.Pts[static_cast<std::size_t>(i)] = clamp(idle_arc_buf_[static_cast<std::size_t>(i)]);

  // The upper end is exclusive: from 2 branches to kIdleBranchMax, which is the size of the array.
  arc.BranchCount = EngineRandom::Range(2, kIdleBranchMax + 1);
  for (int j = 0; j < arc.BranchCount; ++j) {
    // From the third branch on, a fork may grow out of the first branch, which is already built by
    // then.
    const bool from_branch = j >= 2 && EngineRandom::Value() < 0.4f;
    const std::span<const Vec3> source =
        from_branch ? std::span<const Vec3>(arc.BranchPts[0]) : std::span<const Vec3>(arc.Pts);
    const int count = static_cast<int>(source.size());
    // Picks an inner point, so no branch starts at the very end of its source.
    const Vec3 start = source[static_cast<std::size_t>(EngineRandom::Range(1, count - 1))];
    const Vec3 dir = source.back() - source.front();
    const float sign = EngineRandom::Value() < 0.5f ? -1.0f : 1.0f;
    const float angle = std::atan2(dir.y, dir.x) + sign * EngineRandom::Range(Degrees(30), Degrees(70));
    // Between about 0.19 and 0.34 of a cell.
    const float len = EngineRandom::Range(0.45f, 0.8f) * half;
    idle_base_buf_[0] = start;
    idle_base_buf_[1] = start + Vec3{std::cos(angle), std::sin(angle), 0} * len;
    BoltPath::Build(idle_base_buf_, idle_arc_buf_, 0.3f, 2, EngineRandom::Range(0, 1 << 30));
    auto& out = arc.BranchPts[static_cast<std::size_t>(j)];
    for (int i = 0; i < kIdleBranchPts; ++i) out[static_cast<std::size_t>(i)] = clamp(idle_arc_buf_[static_cast<std::size_t>(i)]);
  }

  const int sparks = amp > 1.01f ? 4 : 2;
  const Color spark = TowardWhite(explosive_idle_, 0.5f);
  for (int i = 0; i < sparks; ++i) {
    const Vec3 at = arc.Pts[static_cast<std::size_t>(EngineRandom::Range(1, kIdleArcPts - 1))];
    const float size = EngineRandom::Range(0.04f, 0.08f), life = EngineRandom::Range(0.15f, 0.3f);
    EmitIdle(at, Disc(0.7f), size, life, spark);
  }

  // Set after the ghost check above, which needs the earlier value.
  arc.StrikeAt = now;
  const float v = EngineRandom::Value();
  // A quarter of the strikes follow each other almost at once and read as a stutter; the rest
  // leave a longer gap. The average is about 0.27 s, and the line below halves it for an
  // amplification of 2.
  const float interval = v < 0.25f ? EngineRandom::Range(0.05f, 0.09f) : EngineRandom::Range(0.18f, 0.5f);
  arc.NextStrikeAt = now + interval / amp;
}

}  // namespace orv::run
