#include "engine/render/particles.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/core/time.h"
#include "engine/platform/math.h"
#include "engine/platform/simd.h"
#include "engine/render/color_quantise.h"


namespace orv {
namespace {

constexpr float kGravity = -9.81f;
constexpr float kSimulateStep = 1.f / 30.f;
constexpr double kTau = 6.283185307179586;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Evaluate with its constant modes inline, where a particle is born (start values are mostly
// a constant or two): the same values.
// A particle's own random in [0, 1) for the given purpose, stable over its life.
float ParticleRandom(std::uint32_t seed, std::uint32_t salt) {
  std::uint32_t x = seed ^ (salt * 0x9E3779B9u);
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return static_cast<float>(x >> 8) / 16777216.f;
}

Vec3 RotateAbout(Vec3 v, int axis, double angle) {
  const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
  switch (axis) {
    case 0: return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
    case 1: return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
    default: return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
  }
}

// The factor a lifetime curve gives every particle alike (a constant, or a curve with one value),
// so a pass over the particles skips the per-particle random and evaluation.
bool SameForAll(const MinMaxCurve& c, float& value) {
  switch (c.mode) {
    case MinMaxCurve::Mode::Constant: value = c.constant * c.multiplier; return true;
    case MinMaxCurve::Mode::Curve: {
      float v;
      if (!c.curveMax.ConstantValue(v)) return false;
      value = v * c.multiplier;
      return true;
    }
    default: return false;
  }
}

bool SameForAll(const MinMaxGradient& g, Color& value) {
  switch (g.mode) {
    case MinMaxGradient::Mode::Color: value = g.colorMax; return true;
    case MinMaxGradient::Mode::Gradient: return g.gradientMax.ConstantValue(value);
    default: return false;
  }
}

// A lifetime curve's or gradient's value for one particle. The particle's own random only
// matters between two bounds, so it is drawn only then: the same values as Evaluate(t, random).
bool UsesRandom(const MinMaxCurve& c) {
  return c.mode == MinMaxCurve::Mode::TwoConstants || c.mode == MinMaxCurve::Mode::TwoCurves;
}
bool UsesRandom(const MinMaxGradient& g) {
  return g.mode == MinMaxGradient::Mode::TwoColors || g.mode == MinMaxGradient::Mode::TwoGradients;
}

// Each particle's NormalizedAge into `out`, four at a time where the platform allows: the same
// operations in the same order (a lane's clamp takes max then min with the scalar's operand
// order, so NaN and negative zero come out alike), so the same bits.
void NormalizedAges(const Particle* ps, std::size_t n, float* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  static_assert(offsetof(Particle, remainingLifetime) == offsetof(Particle, startLifetime) + sizeof(float));
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.f);
  // A particle's start and remaining lifetime side by side: one 8-byte load each.
  auto pair = [ps](__m128 v, std::size_t k, bool high) {
    const auto* at = reinterpret_cast<const __m64*>(&ps[k].startLifetime);
    return high ? _mm_loadh_pi(v, at) : _mm_loadl_pi(v, at);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128 a = pair(pair(zero, i, false), i + 1, true);      // s0 r0 s1 r1
    const __m128 b = pair(pair(zero, i + 2, false), i + 3, true);  // s2 r2 s3 r3
    const __m128 start = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 left = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 age = simd::Clamp(_mm_sub_ps(one, _mm_div_ps(left, start)), zero, one);
    const __m128 lived = _mm_cmpgt_ps(start, zero);
    _mm_storeu_ps(out + i, simd::Select(lived, age, one));
  }
#endif
  for (; i < n; ++i) out[i] = ps[i].NormalizedAge();
}

// A gradient of one colour key and one alpha key at each end, blended (a fade): read straight,
// the same values as Gradient::Evaluate (the blend weight between keys at 0 and 1 is t itself).
struct EndToEndGradient {
  bool usable = false;
  Color c0, c1;
  float a0 = 1.f, a1 = 1.f;

  explicit EndToEndGradient(const MinMaxGradient& g) {
    if (g.mode != MinMaxGradient::Mode::Gradient) return;
    const Gradient& gr = g.gradientMax;
    const auto& c = gr.ColorKeys();
    const auto& a = gr.AlphaKeys();
    usable = gr.mode == GradientMode::Blend && c.size() == 2 && a.size() == 2 && c[0].time == 0.f && c[1].time == 1.f &&
             a[0].time == 0.f && a[1].time == 1.f;
    if (!usable) return;
    c0 = c[0].color;
    c1 = c[1].color;
    a0 = a[0].alpha;
    a1 = a[1].alpha;
  }
  Color At(float t) const {
    if (!(t > 0.f)) return Color(c0.r, c0.g, c0.b, a0);  // NaN reads the start, as Evaluate does
    if (t >= 1.f) return Color(c1.r, c1.g, c1.b, a1);
    const Color rgb = Color::LerpUnclamped(c0, c1, t);
    return Color(rgb.r, rgb.g, rgb.b, a0 + (a1 - a0) * t);
  }
};

// The looks of a pass's particles over their lifetime. A burst's particles share their age and
// start values, so a particle like the one before it takes its colour or size as they are (the
// same inputs give the same values); without a per-particle random nothing else can differ.
class LifetimeLooks {
 public:
  LifetimeLooks(const ParticleSimulation& sim) : sim_(sim), fade_(sim.colorOverLifetime.color) {
    size_on_ = sim.sizeOverLifetime.enabled;
    size_same_ = !size_on_ || SameForAll(sim.sizeOverLifetime.size, size_factor_);
    size_random_ = size_on_ && UsesRandom(sim.sizeOverLifetime.size);
    tint_on_ = sim.colorOverLifetime.enabled;
    tint_same_ = !tint_on_ || SameForAll(sim.colorOverLifetime.color, tint_);
    tint_random_ = tint_on_ && UsesRandom(sim.colorOverLifetime.color);
  }

  float Size(const Particle& p) {
    if (size_same_) return std::max(0.f, p.startSize * size_factor_);
    if (size_random_) return sim_.CurrentSize(p);
    if (!(size_have_ && p.startSize == size_last_.startSize && p.remainingLifetime == size_last_.remainingLifetime &&
          p.startLifetime == size_last_.startLifetime)) {
      size_last_ = p;
      size_have_ = true;
      size_value_ = std::max(0.f, p.startSize * sim_.sizeOverLifetime.size.Evaluate(p.NormalizedAge()));
    }
    return size_value_;
  }

  // Size of each particle into `out` (as long as `ps`): the values Size gives, a lifetime curve
  // evaluated over all their ages in one loop.
  void Sizes(std::span<const Particle> ps, float* out) {
    const MinMaxCurve& curve = sim_.sizeOverLifetime.size;
    if (size_same_ || size_random_ || curve.mode != MinMaxCurve::Mode::Curve) {
      for (std::size_t i = 0; i < ps.size(); ++i) out[i] = Size(ps[i]);
      return;
    }
    const std::span<float> ages = Ages(ps);
    curve.curveMax.EvaluateMany(ages, {out, ps.size()});
    for (std::size_t i = 0; i < ps.size(); ++i) out[i] = std::max(0.f, ps[i].startSize * (out[i] * curve.multiplier));
  }

  // Colour of each particle into `out`, as Packed gives them, a gradient evaluated in one loop.
  void Colors(std::span<const Particle> ps, Color32* out) {
    const MinMaxGradient& tint = sim_.colorOverLifetime.color;
    if (!tint_on_ || tint_same_ || tint_random_ || (!fade_.usable && tint.mode != MinMaxGradient::Mode::Gradient)) {
      for (std::size_t i = 0; i < ps.size(); ++i) out[i] = Packed(ps[i]);
      return;
    }
    const std::span<float> ages = Ages(ps);
    std::vector<Color>& tints = Scratch().tints;
    tints.resize(ps.size());
    if (fade_.usable) {
      for (std::size_t i = 0; i < ps.size(); ++i) tints[i] = fade_.At(ages[i]);
    } else {
      tint.gradientMax.EvaluateMany(ages, tints);
    }
    for (std::size_t i = 0; i < ps.size(); ++i) out[i] = render_detail::QuantiseColor(ps[i].startColor * tints[i]);
  }

  Color32 Packed(const Particle& p) {
    if (!tint_on_ || tint_same_) {
      if (!(color_have_ && SameColor(p.startColor, color_last_.startColor))) {
        color_last_ = p;
        color_have_ = true;
        color_value_ = render_detail::QuantiseColor(tint_on_ ? p.startColor * tint_ : p.startColor);
      }
      return color_value_;
    }
    if (tint_random_) return render_detail::QuantiseColor(sim_.CurrentColor(p));
    if (!(color_have_ && SameColor(p.startColor, color_last_.startColor) &&
          p.remainingLifetime == color_last_.remainingLifetime && p.startLifetime == color_last_.startLifetime)) {
      color_last_ = p;
      color_have_ = true;
      const float age = p.NormalizedAge();
      const Color tint = fade_.usable ? fade_.At(age) : sim_.colorOverLifetime.color.Evaluate(age);
      color_value_ = render_detail::QuantiseColor(p.startColor * tint);
    }
    return color_value_;
  }

 private:
  static bool SameColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

  // Kept from one pass to the next so a steady frame allocates nothing; passes do not nest.
  struct Buffers {
    std::vector<float> ages;
    std::vector<Color> tints;
    const LifetimeLooks* ages_by = nullptr;
  };
  static Buffers& Scratch() {
    thread_local Buffers buffers;
    return buffers;
  }
  // The sizes and the colours of one run of particles both take its ages: worked out once.
  std::span<float> Ages(std::span<const Particle> ps) {
    Buffers& scratch = Scratch();
    std::vector<float>& ages = scratch.ages;
    if (scratch.ages_by == this && ps.data() == ages_of_ && ps.size() == ages.size()) return ages;
    ages.resize(ps.size());
    NormalizedAges(ps.data(), ps.size(), ages.data());
    scratch.ages_by = this;
    ages_of_ = ps.data();
    return ages;
  }

  const ParticleSimulation& sim_;
  EndToEndGradient fade_;
  bool size_on_, size_same_, size_random_, tint_on_, tint_same_, tint_random_;
  float size_factor_ = 1.f;
  Color tint_ = Color::white();
  Particle size_last_, color_last_;
  bool size_have_ = false, color_have_ = false;
  float size_value_ = 0.f;
  Color32 color_value_{};
  const Particle* ages_of_ = nullptr;  // whose ages the scratch holds; the particles stay put meanwhile
};

}  // namespace

float MinMaxCurve::EvaluateCurves(float t, float lerp) const {
  switch (mode) {
    case Mode::Constant:
    case Mode::TwoConstants: return Evaluate(t, lerp);
    case Mode::Curve: return curveMax.Evaluate(t) * multiplier;
    case Mode::TwoCurves: return Lerp(curveMin.Evaluate(t), curveMax.Evaluate(t), lerp) * multiplier;
  }
  return 0.f;
}

float MinMaxCurve::MaxValue() const {
  auto curve_max = [](const AnimationCurve& c) {
    float m = c.Keys().empty() ? 0.f : c.Keys()[0].value;
    for (const Keyframe& k : c.Keys()) m = std::max(m, k.value);
    return m;
  };
  switch (mode) {
    case Mode::Constant: return constant * multiplier;
    case Mode::TwoConstants: return std::max(constantMin, constantMax) * multiplier;
    case Mode::Curve: return curve_max(curveMax) * multiplier;
    case Mode::TwoCurves: return std::max(curve_max(curveMin), curve_max(curveMax)) * multiplier;
  }
  return 0.f;
}

Color MinMaxGradient::EvaluateGradients(float t, float lerp) const {
  switch (mode) {
    case Mode::Color:
    case Mode::TwoColors: return Evaluate(t, lerp);
    case Mode::Gradient: return gradientMax.Evaluate(t);
    case Mode::TwoGradients: return Color::LerpUnclamped(gradientMin.Evaluate(t), gradientMax.Evaluate(t), lerp);
  }
  return Color::white();
}

ParticleBurst ParticleEmissionModule::GetBurst(int index) const {
  if (index < 0 || index >= BurstCount()) return {};
  return bursts[static_cast<std::size_t>(index)];
}

bool ParticleEmissionModule::SetBurst(int index, const ParticleBurst& burst) {
  if (index < 0 || index >= BurstCount()) return false;
  bursts[static_cast<std::size_t>(index)] = burst;
  return true;
}

bool ParticleEmissionModule::RemoveBurst(int index) {
  if (index < 0 || index >= BurstCount()) return false;
  bursts.erase(bursts.begin() + index);
  return true;
}

void ParticleTwister::seed(std::uint32_t value) {
  state_[0] = value;
  for (int i = 1; i < kWords; ++i) {
    const std::uint32_t x = state_[i - 1];
    state_[i] = 1812433253u * (x ^ (x >> 30)) + static_cast<std::uint32_t>(i);
  }
  next_ = kWords;
}

void ParticleTwister::Refill() {
  constexpr int kShift = 397, kSplit = kWords - kShift;
  auto twist = [](std::uint32_t word, std::uint32_t following, std::uint32_t far) {
    const std::uint32_t y = (word & 0x80000000u) | (following & 0x7fffffffu);
    return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
  };
  std::uint32_t* s = state_;
  // The words a pass reads ahead are still the old ones, and those it reads behind were renewed
  // 227 words before: both loops go four words at a time with the same values.
  for (int k = 0; k < kSplit; ++k) s[k] = twist(s[k], s[k + 1], s[k + kShift]);
  for (int k = kSplit; k < kWords - 1; ++k) s[k] = twist(s[k], s[k + 1], s[k - kSplit]);
  s[kWords - 1] = twist(s[kWords - 1], s[0], s[kShift - 1]);
  next_ = 0;
}

ParticleSimulation::ParticleSimulation() {
  // The inverse is always the one worked out from the emitter, bit for bit (see below).
  world_to_emitter_ = emitter_.Inverse();
  Reseed();
}

void ParticleSimulation::SetEmitterTransform(const Matrix4x4& local_to_world) {
  // Set before every emission and every step, mostly to the matrix it already holds: the same
  // bits have the same inverse.
  if (std::memcmp(&emitter_, &local_to_world, sizeof(Matrix4x4)) == 0) return;
  emitter_ = local_to_world;
  world_to_emitter_ = local_to_world.Inverse();
}

namespace {
// Set: the auto seeds' sequence, its start in the high half and how many were drawn in the low.
// Atomic because systems may restart on a worker.
std::atomic<bool> auto_seeds_set{false};
std::atomic<std::uint64_t> auto_seeds{0};

std::uint32_t NextAutoSeed() {
  // splitmix64 over (start, n): neighbouring draws and neighbouring starts share no pattern.
  std::uint64_t z = auto_seeds.fetch_add(1, std::memory_order_relaxed) + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
}
}  // namespace

void ParticleSimulation::DrawAutoSeedsFrom(std::optional<std::uint32_t> seed) {
  auto_seeds.store(seed ? static_cast<std::uint64_t>(*seed) << 32 : 0, std::memory_order_relaxed);
  auto_seeds_set.store(seed.has_value(), std::memory_order_release);
}

void ParticleSimulation::Reseed() {
  if (useAutoRandomSeed && auto_seeds_set.load(std::memory_order_acquire)) {
    rng_.seed(NextAutoSeed());
  } else if (useAutoRandomSeed) {
    std::random_device rd;
    rng_.seed(rd());
  } else {
    rng_.seed(randomSeed);
  }
}

float ParticleSimulation::Random01() {
  return static_cast<float>(rng_() >> 8) / 16777216.f;
}

void ParticleSimulation::Restart() {
  time_ = 0.f;
  total_time_ = 0.f;
  rate_carry_ = 0.0;
  burst_fired_.assign(emission.bursts.size(), 0);
  Reseed();
  delay_left_ = std::max(0.f, main.startDelay.Evaluate(0.f, Random01()));
}

void ParticleSimulation::Play() {
  if (paused_) {
    paused_ = false;
    playing_ = true;
    emitting_ = true;
    return;
  }
  if (playing_) {
    emitting_ = true;
    return;
  }
  Restart();
  playing_ = true;
  emitting_ = true;
  if (main.prewarm && main.loop && main.duration > 0.f) {
    delay_left_ = 0.f;
    for (float left = main.duration; left > 1e-6f; left -= kSimulateStep) Step(std::min(kSimulateStep, left));
  }
}

void ParticleSimulation::Pause() {
  if (playing_ || !Particles().empty()) paused_ = true;
  playing_ = false;
}

void ParticleSimulation::Stop(ParticleStopBehavior behavior) {
  playing_ = false;
  paused_ = false;
  emitting_ = false;
  time_ = 0.f;
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSimulation::Clear() {
  particles_.clear();
  head_ = 0;
  ++particle_changes_;
}

void ParticleSimulation::Simulate(float t, bool restart) {
  if (restart) {
    Clear();
    Restart();
    delay_left_ = 0.f;
  }
  playing_ = true;
  emitting_ = true;
  paused_ = false;
  for (float left = std::max(0.f, t); left > 1e-6f; left -= kSimulateStep) Step(std::min(kSimulateStep, left));
  // Left paused at the simulated moment, as long as it has not finished.
  paused_ = playing_ || !Particles().empty();
  playing_ = false;
}

void ParticleSimulation::Advance(float dt) {
  if (paused_ || !(dt > 0.f)) return;
  Step(dt * std::max(0.f, main.simulationSpeed));
}

void ParticleSimulation::Step(float dt) {
  if (dt <= 0.f) return;
  StepParticles(dt);
  if (playing_) StepEmission(dt);
}

void ParticleSimulation::StepEmission(float dt) {
  if (delay_left_ > 0.f) {
    delay_left_ -= dt;
    if (delay_left_ > 0.f) return;
    dt = -delay_left_;
    delay_left_ = 0.f;
  }
  const float duration = std::max(1e-4f, main.duration);
  while (dt > 0.f && playing_) {
    const float start = time_;
    const float step = std::min(dt, duration - start);
    const float end = start + step;
    total_time_ += step;
    if (emitting_ && emission.enabled) {
      // Rate: whole particles now, the fraction carried. The i-th is born where the running
      // count reaches a whole number, so births fall at the same moments at any frame rate.
      const float rate = std::max(0.f, emission.rateOverTime.Evaluate(start / duration, Random01()));
      const double carried = rate_carry_;
      rate_carry_ += static_cast<double>(rate) * step;
      const int n = static_cast<int>(std::floor(rate_carry_));
      rate_carry_ -= n;
      for (int i = 0; i < n; ++i) {
        const double born = (static_cast<double>(i) + 1.0 - carried) / static_cast<double>(rate);
        EmitOne(nullptr, std::max(0.f, step - static_cast<float>(born)));
      }
      // Bursts whose moment falls in [start, end).
      if (burst_fired_.size() != emission.bursts.size()) burst_fired_.resize(emission.bursts.size(), 0);
      for (std::size_t b = 0; b < emission.bursts.size(); ++b) {
        const ParticleBurst& burst = emission.bursts[b];
        const float interval = std::max(1e-4f, burst.repeatInterval);
        for (;;) {
          const int k = burst_fired_[b];
          if (burst.cycleCount > 0 && k >= burst.cycleCount) break;
          const float at = burst.time + static_cast<float>(k) * interval;
          if (at >= end || at >= duration) break;
          ++burst_fired_[b];
          if (at < start) continue;  // passed while the system was stopped or delayed
          if (burst.probability < 1.f && Random01() >= burst.probability) continue;
          const float count = burst.count.Evaluate(start / duration, Random01());
          const int whole = static_cast<int>(std::nearbyint(std::max(0.f, count)));
          for (int i = 0; i < whole; ++i) EmitOne(nullptr, end - at);
        }
      }
    }
    time_ = end;
    dt -= step;
    if (time_ >= duration - 1e-6f) {
      if (main.loop) {
        time_ = 0.f;
        std::fill(burst_fired_.begin(), burst_fired_.end(), 0);
      } else {
        time_ = duration;
        playing_ = false;
        emitting_ = false;
      }
    }
  }
}

Vec3 ParticleSimulation::Centre() const {
  const Vec3 local = velocityOverLifetime.orbitalOffset;
  return main.simulationSpace == ParticleSimulationSpace::World ? emitter_.MultiplyPoint3x4(local) : local;
}

Vec3 ParticleSimulation::GravityInSimSpace() const {
  const Vec3 g{0.f, kGravity, 0.f};
  return main.simulationSpace == ParticleSimulationSpace::World ? g : world_to_emitter_.MultiplyVector(g);
}

void ParticleSimulation::StepParticles(float dt) {
  const bool any_velocity = velocityOverLifetime.enabled;
  const Vec3 centre = Centre();
  const Vec3 gravity = GravityInSimSpace();
  const bool linear_needs_convert = velocityOverLifetime.space != main.simulationSpace;
  // A gravity modifier of one constant (the usual) is the same for every particle: read once,
  // and then a particle needs its age only for modules that vary over its life.
  const bool fixed_gravity = main.gravityModifier.mode == MinMaxCurve::Mode::Constant;
  const float fixed_g = fixed_gravity ? main.gravityModifier.Evaluate(0.f, 0.f) : 0.f;
  const bool noisy = noise.enabled;
  const bool needs_age = !fixed_gravity || any_velocity || noisy;
  const bool dragged = main.drag > 0.f;
  const float keep = dragged ? std::max(0.f, 1.f - main.drag * dt) : 1.f;
  // The particles by a local pointer: their stores could alias this object's members, which
  // would read the settings and the size again each time round.
  Particle* const ps = particles_.data() + head_;
  const std::size_t n = particles_.size() - head_;
  // Stepped in place; the dead are noted and dropped afterwards, moving as few as their places
  // allow.
  dead_.clear();
  if (!needs_age) {
    // Nothing but a constant gravity acts: the same step for every particle, without the
    // modules' tests.
    const Vec3 dv = gravity * (fixed_g * dt);
    const Vec3 mean = dv * 0.5f;
    // Without gravity the velocity is left alone rather than given a zero step, which would turn
    // a negative zero positive.
    auto step = [&](auto falls, auto drags) {
      for (std::size_t i = 0; i < n; ++i) {
        Particle& p = ps[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0.f) {
          dead_.push_back(static_cast<std::uint32_t>(i));
          continue;
        }
        if constexpr (decltype(drags)::value) p.velocity = p.velocity * keep;
        if constexpr (decltype(falls)::value) {
          // Moving at the step's mean velocity makes a fall the same at every frame rate.
          p.velocity += dv;
          p.position += (p.velocity - mean) * dt;
        } else {
          p.position += p.velocity * dt;
        }
        p.rotation += p.angularVelocity * dt;
      }
    };
    if (dragged) {
      if (fixed_g != 0.f) step(std::true_type{}, std::true_type{});
      else step(std::false_type{}, std::true_type{});
    } else if (fixed_g != 0.f) {
      step(std::true_type{}, std::false_type{});
    } else {
      step(std::false_type{}, std::false_type{});
    }
    DropDead();
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    Particle& p = ps[i];
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0.f) {
      dead_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    if (dragged) p.velocity = p.velocity * keep;
    const float t = p.NormalizedAge();
    const float g = fixed_gravity ? fixed_g : main.gravityModifier.Evaluate(t, ParticleRandom(p.randomSeed, 1));
    Vec3 move = p.velocity;
    if (g != 0.f) {
      // Moving at the step's mean velocity makes a fall the same at every frame rate.
      const Vec3 dv = gravity * (g * dt);
      p.velocity += dv;
      move = p.velocity - dv * 0.5f;
    }
    if (any_velocity) {
      const auto& v = velocityOverLifetime;
      const float r = ParticleRandom(p.randomSeed, 2);
      Vec3 lin{v.x.Evaluate(t, r), v.y.Evaluate(t, r), v.z.Evaluate(t, r)};
      if (linear_needs_convert) {
        lin = v.space == ParticleSimulationSpace::Local ? emitter_.MultiplyVector(lin)
                                                        : world_to_emitter_.MultiplyVector(lin);
      }
      move += lin;
      move = move * v.speedModifier.Evaluate(t, r);
      Vec3 offset = p.position - centre;
      const float radial = v.radial.Evaluate(t, r);
      if (radial != 0.f) p.position += offset.normalized() * (radial * dt);
      const float orbit[3] = {v.orbitalX.Evaluate(t, r), v.orbitalY.Evaluate(t, r), v.orbitalZ.Evaluate(t, r)};
      if (orbit[0] != 0.f || orbit[1] != 0.f || orbit[2] != 0.f) {
        offset = p.position - centre;
        for (int axis = 0; axis < 3; ++axis)
          if (orbit[axis] != 0.f) offset = RotateAbout(offset, axis, static_cast<double>(orbit[axis]) * dt);
        p.position = centre + offset;
      }
    }
    if (noisy) {
      const float strength = noise.strength.Evaluate(t, ParticleRandom(p.randomSeed, 3));
      const float f = noise.frequency;
      const float s = noise.scrollSpeed * total_time_;
      Vec3 n{};
      float amp = 1.f, freq = 1.f, norm = 0.f;
      for (int o = 0; o < std::max(1, noise.octaveCount); ++o) {
        const float x = p.position.x * f * freq, y = p.position.y * f * freq;
        // Three decorrelated channels of the same field, centred on zero.
        n.x += amp * (math::PerlinNoise(x + s, y + 17.3f) - 0.5f);
        n.y += amp * (math::PerlinNoise(x + 31.7f, y + s) - 0.5f);
        n.z += amp * (math::PerlinNoise(x - s + 53.1f, y + 71.9f) - 0.5f);
        norm += amp;
        amp *= 0.5f;
        freq *= 2.f;
      }
      move += n * (2.f * strength / norm);
    }
    p.position += move * dt;
    p.rotation += p.angularVelocity * dt;
  }
  DropDead();
}

void ParticleSimulation::DropDead() {
  ++particle_changes_;
  const std::size_t m = dead_.size();
  if (m == 0) return;
  Particle* const ps = particles_.data() + head_;
  const std::size_t n = particles_.size() - head_;
  const std::uint32_t* const d = dead_.data();
  // The first `split` deaths are closed by moving the survivors before them up, the rest by
  // moving those after them down: the split that moves the fewest.
  std::size_t split = 0, fewest = static_cast<std::size_t>(-1);
  for (std::size_t j = 0; j <= m; ++j) {
    const std::size_t up = j > 0 ? d[j - 1] + 1 - j : 0;
    const std::size_t down = j < m ? n - d[j] - (m - j) : 0;
    if (up + down < fewest) {
      fewest = up + down;
      split = j;
    }
  }
  // Up, the run before each of the first deaths by the deaths from it to the split, the last run
  // first and each from its end, so nothing is overwritten before it moved.
  for (std::size_t k = split; k-- > 0;) {
    const std::size_t from = k > 0 ? d[k - 1] + 1 : 0, by = split - k;
    for (std::size_t i = d[k]; i-- > from;) ps[i + by] = ps[i];
  }
  // Down, the run after each of the other deaths by the deaths from the split to it.
  for (std::size_t k = split; k < m; ++k) {
    const std::size_t to = k + 1 < m ? d[k + 1] : n, by = k - split + 1;
    for (std::size_t i = d[k] + 1; i < to; ++i) ps[i - by] = ps[i];
  }
  head_ += split;
  particles_.resize(particles_.size() - (m - split));
  if (head_ == particles_.size()) {
    particles_.clear();  // all gone: the room at the front is free again
    head_ = 0;
  }
}

void ParticleSimulation::EmitOne(const EmitParams* params, float age) {
  if (ParticleCount() >= std::max(0, main.maxParticles)) return;
  const float duration = std::max(1e-4f, main.duration);
  const float nt = std::clamp(time_ / duration, 0.f, 1.f);
  Particle p;
  p.randomSeed = static_cast<std::uint32_t>(rng_());

  // The shape: a point and a direction in the emitter's local space.
  Vec3 local_pos = shape.position;
  Vec3 dir{0.f, 1.f, 0.f};
  if (shape.enabled) {
    switch (shape.shapeType) {
      case ParticleShape::Sphere:
      case ParticleShape::Hemisphere: {
        const float z = 2.f * Random01() - 1.f;
        const double a = kTau * Random01();
        const float rxy = std::sqrt(std::max(0.f, 1.f - z * z));
        dir = {rxy * static_cast<float>(std::cos(a)), rxy * static_cast<float>(std::sin(a)), z};
        if (shape.shapeType == ParticleShape::Hemisphere) dir.z = -std::fabs(dir.z);  // towards the camera
        const float depth = std::cbrt(Random01());
        const float r = shape.radius * Lerp(1.f, depth, std::clamp(shape.radiusThickness, 0.f, 1.f));
        local_pos += dir * r;
        break;
      }
      case ParticleShape::Circle: {
        const double a = kTau * Random01();
        dir = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.f};
        const float depth = std::sqrt(Random01());
        const float r = shape.radius * Lerp(1.f, depth, std::clamp(shape.radiusThickness, 0.f, 1.f));
        local_pos += dir * r;
        break;
      }
      case ParticleShape::Point: break;
    }
    if (shape.randomDirectionAmount > 0.f) {
      const double a = kTau * Random01();
      const Vec3 rnd{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.f};
      dir = Vec3::Lerp(dir, rnd, shape.randomDirectionAmount).normalized();
    }
  }
  const bool world = main.simulationSpace == ParticleSimulationSpace::World;
  const Vec3 sim_pos = world ? emitter_.MultiplyPoint3x4(local_pos) : local_pos;
  const Vec3 sim_dir = world ? emitter_.MultiplyVector(dir).normalized() : dir;

  const float speed = main.startSpeed.Evaluate(nt, Random01());
  p.position = sim_pos;
  p.velocity = sim_dir * speed;
  p.startSize = main.startSize.Evaluate(nt, Random01());
  p.rotation = main.startRotation.Evaluate(nt, Random01());
  p.startLifetime = main.startLifetime.Evaluate(nt, Random01());
  p.startColor = main.startColor.Evaluate(nt, Random01());
  if (params) {
    if (params->position) {
      const Vec3 shape_offset = sim_pos - (world ? emitter_.MultiplyPoint3x4(Vec3{}) : Vec3{});
      p.position = *params->position + (params->applyShapeToPosition ? shape_offset : Vec3{});
    }
    if (params->velocity) p.velocity = *params->velocity;
    if (params->startSize) p.startSize = *params->startSize;
    if (params->startLifetime) p.startLifetime = *params->startLifetime;
    if (params->rotation) p.rotation = *params->rotation;
    if (params->angularVelocity) p.angularVelocity = *params->angularVelocity;
    if (params->startColor) p.startColor = *params->startColor;
  }
  if (!(p.startLifetime > 0.f)) return;  // would be born dead
  p.remainingLifetime = p.startLifetime;
  if (head_ > 0 && particles_.size() == particles_.capacity()) {
    // The room the dead left at the front is taken back before the storage grows.
    particles_.erase(particles_.begin(), particles_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  particles_.Room(particles_.size() + 1);
  particles_.push_back(p);
  ++particle_changes_;
  // Emitted part way through a step: catch up on the time it has already lived.
  if (age > 0.f) {
    Particle& q = particles_.back();
    q.remainingLifetime -= age;
    if (q.remainingLifetime <= 0.f) {
      particles_.pop_back();
      return;
    }
    // Gravity over that time too, or particles born between two frames would lag the others.
    const float g = main.gravityModifier.Evaluate(0.f, ParticleRandom(q.randomSeed, 1));
    const Vec3 dv = g != 0.f ? GravityInSimSpace() * (g * age) : Vec3{};
    q.position += (q.velocity + dv * 0.5f) * age;
    q.velocity += dv;
  }
}

void ParticleSimulation::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne(nullptr, 0.f);
}

void ParticleSimulation::Emit(const EmitParams& params, int count) {
  for (int i = 0; i < count; ++i) EmitOne(&params, 0.f);
}

void ParticleSimulation::EmitAt(const Vec3& world_point, int count) {
  if (count < 1) return;
  EmitParams params;
  params.position = main.simulationSpace == ParticleSimulationSpace::World
                        ? world_point
                        : world_to_emitter_.MultiplyPoint3x4(world_point);
  params.applyShapeToPosition = true;
  Emit(params, count);
}

int ParticleSimulation::GetParticles(std::span<Particle> out) const {
  const std::span<const Particle> live = Particles();
  const std::size_t n = std::min(out.size(), live.size());
  std::copy_n(live.begin(), n, out.begin());
  return static_cast<int>(n);
}

void ParticleSimulation::SetParticles(std::span<const Particle> particles) {
  const std::size_t n = std::min(particles.size(), static_cast<std::size_t>(std::max(0, main.maxParticles)));
  particles_.Room(n);
  particles_.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(n));
  head_ = 0;
  ++particle_changes_;
}

Color ParticleSimulation::CurrentColor(const Particle& p) const {
  Color c = p.startColor;
  if (colorOverLifetime.enabled)
    c = c * colorOverLifetime.color.Evaluate(p.NormalizedAge(), ParticleRandom(p.randomSeed, 4));
  return c;
}

float ParticleSimulation::CurrentSize(const Particle& p) const {
  float s = p.startSize;
  if (sizeOverLifetime.enabled) s *= sizeOverLifetime.size.Evaluate(p.NormalizedAge(), ParticleRandom(p.randomSeed, 5));
  return std::max(0.f, s);
}

Vec3 ParticleSimulation::WorldPosition(const Particle& p) const {
  return main.simulationSpace == ParticleSimulationSpace::World ? p.position : emitter_.MultiplyPoint3x4(p.position);
}

void ParticleSystem::SyncTransform() {
  if (const Transform* t = transform()) SetEmitterTransform(t->localToWorldMatrix());
}

float ParticleSystem::SizeScale() const {
  const Transform* t = transform();
  return scaleWithHierarchy && t ? std::fabs(t->lossyScale().x) : 1.f;
}

void ParticleSystem::Play() {
  SyncTransform();
  ParticleSimulation::Play();
}
void ParticleSystem::Simulate(float t, bool restart) {
  SyncTransform();
  ParticleSimulation::Simulate(t, restart);
}
void ParticleSystem::Emit(int count) {
  SyncTransform();
  ParticleSimulation::Emit(count);
}
void ParticleSystem::Emit(const EmitParams& params, int count) {
  SyncTransform();
  ParticleSimulation::Emit(params, count);
}
void ParticleSystem::EmitAt(const Vec3& world_point, int count) {
  if (count < 1) return;
  SyncTransform();
  ParticleSimulation::EmitAt(world_point, count);
}

void ParticleSystem::Start() {
  SyncTransform();
  if (main.playOnAwake && !IsPlaying()) Play();
}

void ParticleSystem::LateUpdate() {
  SyncTransform();
  Advance(main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void ParticleSystem::BuildDrawn(Vec3& lo, Vec3& hi, float& biggest) const {
  const auto particles = Particles();
  const std::size_t n = particles.size();
  drawn_.squares.Room(n);
  drawn_.squares.resize(n);
  drawn_.particles = ParticleChanges();
  drawn_.emitter = EmitterTransform();
  drawn_.scale = SizeScale();
  drawn_.ready = true;
  LifetimeLooks looks(*this);
  const bool world = main.simulationSpace == ParticleSimulationSpace::World;
  const Matrix4x4& emitter = drawn_.emitter;
  const float scale = drawn_.scale;
  // A chunk's particles stay in the cache from the first of its loops to the last, so each
  // particle is read from memory once, however many loops its looks take.
  constexpr std::size_t kChunk = 128;
  float sizes[kChunk], halves[kChunk];
  Color32 colors[kChunk];
  bool turned = false;
  for (std::size_t at = 0; at < n; at += kChunk) {
    const std::span<const Particle> chunk = particles.subspan(at, std::min(kChunk, n - at));
    looks.Sizes(chunk, sizes);
    looks.Colors(chunk, colors);
    Square* out = drawn_.squares.data() + at;
    // Locals, not the caller's references: the squares' stores could alias those, which would
    // send every comparison through memory.
    float big = biggest;
    std::size_t k = 0;
#if defined(__SSE2__)
    // Sizes are never negative zero or NaN (each is a max with 0), so their largest is the same
    // taken four lanes at a time.
    __m128 big4 = _mm_set1_ps(big);
    const __m128 scale4 = _mm_set1_ps(scale), a_half = _mm_set1_ps(0.5f);
    for (; k + 4 <= chunk.size(); k += 4) {
      const __m128 s = _mm_loadu_ps(sizes + k);
      big4 = simd::Max(big4, s);
      _mm_storeu_ps(halves + k, _mm_mul_ps(a_half, _mm_mul_ps(s, scale4)));
    }
    alignas(16) float bigs[4];
    _mm_store_ps(bigs, big4);
    big = std::max(std::max(bigs[0], bigs[1]), std::max(bigs[2], bigs[3]));
#endif
    for (; k < chunk.size(); ++k) {
      big = std::max(big, sizes[k]);
      halves[k] = 0.5f * (sizes[k] * scale);
    }
    biggest = big;
    // A rotation is not zero when its bits other than the sign are not: or-ed together, and
    // masked once.
    std::uint32_t rotations = 0;
#if defined(__SSE2__)
    if (world) {
      // The centre as one vector (its fourth lane, the velocity's x, is carried and dropped):
      // the bounds' min and max per lane are the scalar ones with their operand order, and the
      // square goes out as centre and half side in one store.
      static_assert(offsetof(Particle, position) == 0 && offsetof(Square, half) == 3 * sizeof(float));
      __m128 l = _mm_setr_ps(lo.x, lo.y, lo.z, 0.f), h = _mm_setr_ps(hi.x, hi.y, hi.z, 0.f);
      for (std::size_t i = 0; i < chunk.size(); ++i) {
        const __m128 c = _mm_loadu_ps(&chunk[i].position.x);
        l = simd::Min(l, c);
        h = simd::Max(h, c);
        const __m128 zh = _mm_shuffle_ps(c, _mm_load_ss(&halves[i]), _MM_SHUFFLE(0, 0, 2, 2));
        _mm_storeu_ps(&out[i].x, _mm_shuffle_ps(c, zh, _MM_SHUFFLE(2, 0, 1, 0)));
        std::memcpy(&out[i].color, &colors[i], sizeof(Color32));
        rotations |= std::bit_cast<std::uint32_t>(chunk[i].rotation);
      }
      turned |= (rotations & 0x7fffffffu) != 0;
      alignas(16) float lv[4], hv[4];
      _mm_store_ps(lv, l);
      _mm_store_ps(hv, h);
      lo = {lv[0], lv[1], lv[2]};
      hi = {hv[0], hv[1], hv[2]};
      continue;
    }
#endif
    Vec3 l = lo, h = hi;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      const Vec3 c = world ? chunk[i].position : emitter.MultiplyPoint3x4(chunk[i].position);
      l = {std::min(l.x, c.x), std::min(l.y, c.y), std::min(l.z, c.z)};
      h = {std::max(h.x, c.x), std::max(h.y, c.y), std::max(h.z, c.z)};
      // The colour goes over as one word: member by member the compiler moves it a byte at a time.
      Square& q = out[i];
      q.x = c.x;
      q.y = c.y;
      q.z = c.z;
      q.half = halves[i];
      std::memcpy(&q.color, &colors[i], sizeof(Color32));
      rotations |= std::bit_cast<std::uint32_t>(chunk[i].rotation);
    }
    turned |= (rotations & 0x7fffffffu) != 0;
    lo = l;
    hi = h;
  }
  drawn_.turned = turned;
}

Bounds ParticleSystem::WorldBounds() const {
  const Transform* t = transform();
  Vec3 lo = t ? t->position() : Vec3{}, hi = lo;
  float biggest = 0.f;
  BuildDrawn(lo, hi, biggest);
  Bounds b = Bounds::FromMinMax(lo, hi);
  // A rotated quad reaches out to half its diagonal.
  const float pad = 0.7072f * biggest * drawn_.scale;
  b.extents += Vec3(pad, pad, 0.f);
  return b;
}

namespace {
bool draw_as_squares = true;
}  // namespace

void ParticleSystem::SetDrawAsSquares(bool on) { draw_as_squares = on; }

void ParticleSystem::Submit(DrawContext& context) {
  const auto particles = Particles();
  if (particles.empty()) return;
  const bool fresh = drawn_.ready && drawn_.particles == ParticleChanges() && drawn_.squares.size() == particles.size() &&
                     drawn_.emitter == EmitterTransform() && drawn_.scale == SizeScale();
  if (!fresh) {
    Vec3 lo, hi;
    float biggest = 0.f;
    BuildDrawn(lo, hi, biggest);
  }
  drawn_.ready = false;
  const std::span<const Square> drawn = drawn_.squares;
  const DrawState state = BaseDrawState();
  // Upright particles go as squares: a fifth of the bytes a quad takes, corners made on the GPU.
  if (std::span<Square> squares = draw_as_squares && !drawn_.turned ? context.Squares(state, static_cast<int>(drawn.size()))
                                                                    : std::span<Square>{};
      !squares.empty()) {
    std::copy(drawn.begin(), drawn.end(), squares.begin());
    return;
  }
  std::span<BatchVertex> quads = context.Quads(state, static_cast<int>(particles.size()));
  BatchVertex* out = quads.data();
  // A turned particle's corners take its whole size, which the half side may not give back to
  // the bit (a half of a subnormal rounds): the sizes are worked out again for those.
  std::vector<float>& sizes = turned_sizes_;
  if (drawn_.turned) {
    sizes.resize(particles.size());
    LifetimeLooks(*this).Sizes(particles, sizes.data());
  }
  const float scale = drawn_.scale;
  for (std::size_t i = 0; i < particles.size(); ++i, out += 4) {
    const Particle& p = particles[i];
    const Square& sq = drawn[i];
    if (p.rotation == 0.f) {
      SquareQuad(sq, out);
      continue;
    }
    const float size = sizes[i] * scale;
    const double a = static_cast<double>(p.rotation) * (3.14159265358979323846 / 180.0);
    const float cs = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
    const Vec2 corners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    const Vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k) {
      const Vec2 o = corners[k] * size;
      out[k] = BatchVertex(Vec3(sq.x + o.x * cs - o.y * sn, sq.y + o.x * sn + o.y * cs, sq.z), sq.color, uvs[k]);
    }
  }
}

template <class F>
void ParticleSystem::ForTree(F f) {
  if (!gameObject()) {
    f(*this);
    return;
  }
  for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

void ParticleSystem::PlayWithChildren() {
  ForTree([](ParticleSystem& ps) { ps.Play(); });
}
void ParticleSystem::StopWithChildren(ParticleStopBehavior behavior) {
  ForTree([behavior](ParticleSystem& ps) { ps.Stop(behavior); });
}
void ParticleSystem::ClearWithChildren() {
  ForTree([](ParticleSystem& ps) { ps.Clear(); });
}
void ParticleSystem::SimulateWithChildren(float t, bool restart) {
  ForTree([t, restart](ParticleSystem& ps) { ps.Simulate(t, restart); });
}

void ParticleSystem::CopyFrom(const ParticleSystem& other) {
  CopySettingsFrom(other);
  scaleWithHierarchy = other.scaleWithHierarchy;
  SetSharedMaterial(other.SharedMaterial());
  SetSortingLayerId(other.SortingLayerId());
  SetSortingOrder(other.SortingOrder());
}

void ParticleSimulation::CopySettingsFrom(const ParticleSimulation& other) {
  main = other.main;
  emission = other.emission;
  shape = other.shape;
  velocityOverLifetime = other.velocityOverLifetime;
  colorOverLifetime = other.colorOverLifetime;
  sizeOverLifetime = other.sizeOverLifetime;
  noise = other.noise;
  useAutoRandomSeed = other.useAutoRandomSeed;
  randomSeed = other.randomSeed;
  burst_fired_.assign(emission.bursts.size(), 0);
}

}  // namespace orv
