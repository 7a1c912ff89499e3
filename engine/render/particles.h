#pragma once
// Particle simulation: emission (rate over time, bursts, explicit emits), start values, a sphere
// or circle shape, gravity, velocity (linear, orbital, radial) and noise over lifetime, colour and
// size over lifetime. Plain state, deterministic under a fixed seed; the ParticleSystem renderer
// component drives it each frame and draws its particles as camera-facing quads.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/render/large_arrays.h"
#include "engine/render/line_renderer_curve.h"
#include "engine/render/renderer_component.h"

namespace orv {

// A value that is a constant, random between two constants, a curve over the normalised time, or
// random between two curves. `multiplier` scales every mode.
struct MinMaxCurve {
  enum class Mode { Constant, TwoConstants, Curve, TwoCurves };
  // What the constant modes read comes first, together: most values are constants, read at
  // every emit and step from a system that is often cold.
  Mode mode = Mode::Constant;
  float constant = 0.f;
  float constantMin = 0.f, constantMax = 0.f;
  float multiplier = 1.f;
  AnimationCurve curveMin, curveMax;

  MinMaxCurve() = default;
  MinMaxCurve(float value) : constant(value) {}  // NOLINT: a number is a constant curve
  MinMaxCurve(float min, float max) : mode(Mode::TwoConstants), constantMin(min), constantMax(max) {}
  MinMaxCurve(float scale, AnimationCurve curve)
      : mode(Mode::Curve), multiplier(scale), curveMax(std::move(curve)) {}
  MinMaxCurve(float scale, AnimationCurve min, AnimationCurve max)
      : mode(Mode::TwoCurves), multiplier(scale), curveMin(std::move(min)), curveMax(std::move(max)) {}

  // t: normalised time 0..1; lerp: where between the two bounds (a particle's own random).
  // The constant modes are inline: every emit takes several start values, most of them constant.
  float Evaluate(float t, float lerp = 1.f) const {
    if (mode == Mode::Constant) return constant * multiplier;
    if (mode == Mode::TwoConstants) return (constantMin + (constantMax - constantMin) * lerp) * multiplier;
    return EvaluateCurves(t, lerp);
  }
  // The largest value the curve can give (bounds and capacity estimates).
  float MaxValue() const;

 private:
  float EvaluateCurves(float t, float lerp) const;
};

struct MinMaxGradient {
  enum class Mode { Color, TwoColors, Gradient, TwoGradients };
  Mode mode = Mode::Color;
  Color colorMin = Color::white(), colorMax = Color::white();
  orv::Gradient gradientMin, gradientMax;

  MinMaxGradient() = default;
  MinMaxGradient(const Color& c) : colorMin(c), colorMax(c) {}  // NOLINT
  MinMaxGradient(const Color& a, const Color& b) : mode(Mode::TwoColors), colorMin(a), colorMax(b) {}
  MinMaxGradient(orv::Gradient g) : mode(Mode::Gradient), gradientMax(std::move(g)) {}  // NOLINT
  MinMaxGradient(orv::Gradient a, orv::Gradient b)
      : mode(Mode::TwoGradients), gradientMin(std::move(a)), gradientMax(std::move(b)) {}

  Color Evaluate(float t, float lerp = 1.f) const {
    if (mode == Mode::Color) return colorMax;
    if (mode == Mode::TwoColors) return Color::LerpUnclamped(colorMin, colorMax, lerp);
    return EvaluateGradients(t, lerp);
  }

 private:
  Color EvaluateGradients(float t, float lerp) const;
};

struct Particle {
  Vec3 position;              // simulation space
  Vec3 velocity;              // simulation space, units per second
  float startSize = 1.f;
  float rotation = 0.f;       // degrees about z
  float angularVelocity = 0.f;  // degrees per second
  float startLifetime = 1.f;
  float remainingLifetime = 1.f;  // the particle dies when this reaches 0
  Color startColor = Color::white();
  std::uint32_t randomSeed = 0;   // drives the particle's picks between two curves

  float NormalizedAge() const {
    return startLifetime > 0.f ? std::clamp(1.f - remainingLifetime / startLifetime, 0.f, 1.f) : 1.f;
  }
};

// Per-emit overrides of the start values; unset fields come from the system's settings.
struct EmitParams {
  std::optional<Vec3> position;  // simulation space
  std::optional<Vec3> velocity;
  std::optional<float> startSize;
  std::optional<float> startLifetime;
  std::optional<float> rotation;
  std::optional<float> angularVelocity;
  std::optional<Color> startColor;
  // With a position given: false puts the particle exactly there, true adds the shape's offset.
  bool applyShapeToPosition = false;
};

struct ParticleBurst {
  float time = 0.f;            // seconds into the system's duration
  MinMaxCurve count = 30.f;
  int cycleCount = 1;          // 0 repeats for as long as the system loops
  float repeatInterval = 0.01f;
  float probability = 1.f;
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShape { Sphere, Hemisphere, Circle, Point };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleMainModule {
  float duration = 5.f;
  bool loop = true;
  bool prewarm = false;          // a looping system starts as if it had run one full duration
  MinMaxCurve startDelay = 0.f;
  MinMaxCurve startLifetime = 5.f;
  MinMaxCurve startSpeed = 5.f;
  MinMaxCurve startSize = 1.f;
  MinMaxCurve startRotation = 0.f;  // degrees
  MinMaxGradient startColor;
  MinMaxCurve gravityModifier = 0.f;  // times the world gravity (0, -9.81, 0)
  // Air drag per second: each step keeps max(0, 1 - drag * dt) of a particle's own velocity, so
  // embers flung out slow to a stop. 0 leaves velocities alone.
  float drag = 0.f;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  float simulationSpeed = 1.f;
  bool playOnAwake = true;
  int maxParticles = 1000;
  bool useUnscaledTime = false;
};

struct ParticleEmissionModule {
  bool enabled = true;
  MinMaxCurve rateOverTime = 10.f;  // particles per second, over the normalised duration
  std::vector<ParticleBurst> bursts;

  int BurstCount() const { return static_cast<int>(bursts.size()); }
  ParticleBurst GetBurst(int index) const;  // a default burst when out of range
  bool SetBurst(int index, const ParticleBurst& burst);
  bool RemoveBurst(int index);
};

struct ParticleShapeModule {
  bool enabled = true;
  ParticleShape shapeType = ParticleShape::Sphere;
  float radius = 1.f;
  float radiusThickness = 1.f;  // 0 emits from the surface, 1 from the whole volume
  float randomDirectionAmount = 0.f;
  Vec3 position{};              // offset of the shape from the emitter
};

struct ParticleVelocityModule {
  bool enabled = false;
  MinMaxCurve x = 0.f, y = 0.f, z = 0.f;  // units per second, added to the particle's velocity
  MinMaxCurve orbitalX = 0.f, orbitalY = 0.f, orbitalZ = 0.f;  // radians per second about the centre
  MinMaxCurve radial = 0.f;  // units per second away from the centre (negative pulls in)
  Vec3 orbitalOffset{};      // the centre, relative to the emitter
  ParticleSimulationSpace space = ParticleSimulationSpace::Local;  // of x, y, z
  MinMaxCurve speedModifier = 1.f;
};

struct ParticleColorModule {
  bool enabled = false;
  MinMaxGradient color;
};

struct ParticleSizeModule {
  bool enabled = false;
  MinMaxCurve size = 1.f;
};

struct ParticleNoiseModule {
  bool enabled = false;
  MinMaxCurve strength = 1.f;  // units per second of displacement at full noise
  float frequency = 0.5f;      // noise cycles per unit
  float scrollSpeed = 0.f;     // how fast the field changes over time
  int octaveCount = 1;
};

// The emission's generator: the 32-bit Mersenne twister, drawing the sequence std::mt19937 draws
// for the same seed. Each particle born takes seven draws, and the library's engine was most of
// the emission's cost: here the state is 32-bit words (half the memory, which a cold frame reads
// whole at each refill), the refill runs four words at a time and a draw is inline.
class ParticleTwister {
 public:
  static constexpr int kWords = 624;
  explicit ParticleTwister(std::uint32_t value = 5489u) { seed(value); }
  void seed(std::uint32_t value);
  [[gnu::always_inline]] std::uint32_t operator()() {
    if (next_ >= kWords) [[unlikely]] Refill();
    std::uint32_t y = state_[next_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
  }

 private:
  void Refill();
  std::uint32_t state_[kWords];
  int next_ = kWords;
};

class ParticleSimulation {
 public:
  ParticleSimulation();

  ParticleMainModule main;
  ParticleEmissionModule emission;
  ParticleShapeModule shape;
  ParticleVelocityModule velocityOverLifetime;
  ParticleColorModule colorOverLifetime;
  ParticleSizeModule sizeOverLifetime;
  ParticleNoiseModule noise;

  // Seeding: with useAutoRandomSeed on, every restart draws a fresh seed; off, every restart
  // re-seeds from randomSeed, so a run repeats exactly.
  bool useAutoRandomSeed = true;
  std::uint32_t randomSeed = 0;
  // With a seed set, auto seeds are drawn in turn from one sequence started from it instead of
  // from the device, so a run started with the same seed repeats its particles; nullopt goes
  // back to the device.
  static void DrawAutoSeedsFrom(std::optional<std::uint32_t> seed);

  // Where the emitter is: local-space shapes and local simulation use it.
  void SetEmitterTransform(const Matrix4x4& local_to_world);
  const Matrix4x4& EmitterTransform() const { return emitter_; }

  // Starts emitting (resumes when paused; a stopped system restarts its duration, prewarmed
  // when set). Play on a playing system does nothing.
  void Play();
  void Pause();
  void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Clear();
  // Fast-forwards t seconds in steps of at most 1/30 s and leaves the system paused (Play
  // continues from there). restart: clears and rewinds first.
  void Simulate(float t, bool restart = true);
  // One frame: emission while playing, then every live particle (they live out their lifetime
  // after Stop, and move even on a system that never played: explicit emits).
  void Advance(float dt);

  bool IsPlaying() const { return playing_; }
  bool IsPaused() const { return paused_; }
  bool IsEmitting() const { return playing_ && emitting_; }
  bool IsStopped() const { return !playing_ && !paused_ && Particles().empty(); }
  bool IsAlive() const { return IsEmitting() || !Particles().empty(); }
  float PlaybackTime() const { return time_; }  // seconds into the duration

  // Explicit emission, also on a system that is not playing. Beyond maxParticles, nothing.
  void Emit(int count);
  void Emit(const EmitParams& params, int count);
  // `count` particles at a world point (the shape's spread added).
  void EmitAt(const Vec3& world_point, int count);

  int ParticleCount() const { return static_cast<int>(particles_.size() - head_); }
  std::span<const Particle> Particles() const { return std::span<const Particle>(particles_).subspan(head_); }
  // Copies up to out.size() live particles; returns how many.
  int GetParticles(std::span<Particle> out) const;
  // Replaces the live particles (at most maxParticles are kept); those with no lifetime left die
  // on the next update.
  void SetParticles(std::span<const Particle> particles);
  // The live particles, changed in place (a replacement without the copies); those given no
  // lifetime left die on the next update.
  std::span<Particle> EditParticles() {
    ++particle_changes_;
    return std::span<Particle>(particles_).subspan(head_);
  }

  // The current look of a particle.
  Color CurrentColor(const Particle& p) const;
  float CurrentSize(const Particle& p) const;
  // A particle's position in world space.
  Vec3 WorldPosition(const Particle& p) const;

  // The settings (modules, seed options) of another system; particles and play state stay.
  void CopySettingsFrom(const ParticleSimulation& other);

  // Rises whenever the live particles change (a step, an emit, a clear, a replacement).
  std::uint64_t ParticleChanges() const { return particle_changes_; }

 private:
  void Restart();
  void Reseed();
  float Random01();
  void EmitOne(const EmitParams* params, float age);
  void Step(float dt);
  void StepEmission(float dt);
  void StepParticles(float dt);
  void DropDead();
  Vec3 Centre() const;
  Vec3 GravityInSimSpace() const;

  // The live particles are particles_[head_..]: a step whose deaths lie near the front moves the
  // few particles before them up instead of all those after them down. A large block goes on to
  // the next system that grows as far (render_detail::LargeArrays).
  render_detail::RecycledVector<Particle> particles_;
  std::size_t head_ = 0;
  std::vector<std::uint32_t> dead_;  // a step's deaths, from head_ on, rising
  ParticleTwister rng_;
  Matrix4x4 emitter_{};
  Matrix4x4 world_to_emitter_{};
  bool playing_ = false;
  bool paused_ = false;
  bool emitting_ = false;
  float time_ = 0.f;          // into the duration
  float delay_left_ = 0.f;
  float total_time_ = 0.f;    // since play, for the noise scroll
  double rate_carry_ = 0.0;
  std::vector<int> burst_fired_;  // cycles of each burst already fired in this loop
  std::uint64_t particle_changes_ = 0;
};

// A particle system on an object: simulates in LateUpdate (after the object moved) on scaled or
// unscaled time, starts in Start when playOnAwake is set (so a creator can still switch that off
// right after AddComponent), and draws each particle as a quad facing the camera, rotated by the
// particle's rotation, with the material's main texture.
class ParticleSystem : public RendererComponent, public ParticleSimulation {
 public:
  // Multiplies particle sizes by the object's world x scale.
  bool scaleWithHierarchy = false;

  void Start() override;
  void LateUpdate() override;
  Bounds WorldBounds() const override;

  // As on the simulation, but from where the object is now: the emitter is otherwise only
  // brought up to date in LateUpdate, so an object made or moved this frame would emit from its
  // old place.
  void Play();
  void Simulate(float t, bool restart = true);
  void Emit(int count);
  void Emit(const EmitParams& params, int count);
  void EmitAt(const Vec3& world_point, int count);
  void Submit(DrawContext& context) override;

  // The same on this system and every particle system below it (inactive ones included).
  void PlayWithChildren();
  void StopWithChildren(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void ClearWithChildren();
  void SimulateWithChildren(float t, bool restart = true);

  // Copies settings and renderer set-up (material, sorting) from a template system.
  void CopyFrom(const ParticleSystem& other);

  // Off: particles are submitted as quads even where they could be squares (a context and a
  // shader that draw squares, no particle rotated), for comparisons. On by default.
  static void SetDrawAsSquares(bool on);

 private:
  template <class F>
  void ForTree(F f);
  void SyncTransform();
  float SizeScale() const;

  // Every particle as it is drawn: its square (world centre, half side, colour) and whether any
  // particle is turned. WorldBounds works it out in its one read of the particles, for the Submit
  // that follows it in the same pass (a pass asks for bounds, then submits, with nothing in
  // between). Used once, and only while particles, emitter and scale are those it came from.
  struct Drawn {
    render_detail::RecycledVector<Square> squares;
    bool turned = false;
    std::uint64_t particles = 0;
    Matrix4x4 emitter;
    float scale = 1.f;
    bool ready = false;
  };
  // Fills `drawn_` and returns the bounds of the squares' centres and the largest size.
  void BuildDrawn(Vec3& lo, Vec3& hi, float& biggest) const;
  mutable Drawn drawn_;
  std::vector<float> turned_sizes_;  // Submit's, kept for the next
};

}  // namespace orv
