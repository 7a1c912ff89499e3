#pragma once
// Reusable hit effects on the toolkit: a straight beam that punches wide, narrows and fades with
// impact feedback at both ends; a jagged lightning polyline re-rolled on a flicker interval with
// an optional lighter companion; the bolt geometry itself; and the shared impact particles
// (flash, burst, dig dust). Beams and bolts are plain objects owned by the weapon that made them,
// created once and reused for every shot; their lines live under the transform given at
// construction. Timing follows RuntimeFx::Now (scaled game seconds). Main thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "game/weapons/attack.h"

namespace orv::weapons {

// The origins a beam may follow: a carrier's list, read again every frame. The list must outlive
// the beam's attachment (the weapons own both).
using OriginList = std::vector<AttackOrigin>;

class BeamFx {
 public:
  static constexpr float kPunchSeconds = 0.1f;
  static constexpr float kFadeFrac = 0.5f;

  BeamFx(Transform* parent, const std::string& name, const Color& colour, float width, float duration);
  ~BeamFx();
  BeamFx(const BeamFx&) = delete;
  BeamFx& operator=(const BeamFx&) = delete;

  // A fixed beam between two world points.
  void Show(const Vec3& from, const Vec3& to);
  // Attached to source[index] when that exists, else a fixed beam from fixed_from.
  void ShowFrom(const OriginList* source, int index, const Vec3& fixed_from, const Vec3& hit);
  // Follows source[index] while it moves and turns; nothing when the index is not in the source.
  void ShowAttached(const OriginList* source, int index, const Vec3& hit);
  void Tick(float dt);

  LineRenderer* Line() const { return line_.get(); }
  bool Visible() const;
  bool Attached() const { return source_ != nullptr; }
  float BaseWidth() const { return base_width_; }
  float HideTime() const { return hide_time_; }
  float LiveWindow() const { return live_window_; }

 private:
  void Detach() { source_ = nullptr; }
  void BeginShow(float window);
  void ApplyFeel();
  void Redraw();
  void Strike(const Vec3& from, const Vec3& to) const;

  Ref<LineRenderer> line_;
  float duration_;
  Color colour_;
  float base_width_ = 0;
  float hide_time_ = 0, show_time_ = 0, live_window_ = 0;
  const OriginList* source_ = nullptr;
  int index_ = 0;
  float along_ = 0, perp_ = 0;
  Vec2 frame_{0, 1};
};

// Midpoint displacement of a bolt through its base nodes.
struct BoltPath {
  // Writes ((count - 1) x 2^s) + 1 points (s = subdivisions clamped to 0..3) into `out`, grown
  // when too small and never shrunk, and returns how many. The same seed gives the same bolt.
  static int Build(std::span<const Vec3> base, std::vector<Vec3>& out, float jaggedness, std::int32_t subdivisions,
                   std::int32_t seed);
};

class PolyBeamFx {
 public:
  static constexpr float kFadeFrac = 0.4f;
  static constexpr float kWrapJaggedness = 0.11f;

  // `jitter` is accepted for the callers' sake; the jaggedness is RuntimeFx::BoltJaggedness.
  PolyBeamFx(Transform* parent, const std::string& name, const Color& colour, float width, float duration,
             float jitter, bool fractal, bool wrap);
  ~PolyBeamFx();
  PolyBeamFx(const PolyBeamFx&) = delete;
  PolyBeamFx& operator=(const PolyBeamFx&) = delete;

  void Show(std::span<const Vec3> nodes);
  void ShowFrom(const OriginList* source, int index, std::span<const Vec3> nodes);
  // The nodes move with source[index] from where it stood at the show.
  void ShowAttached(const OriginList* source, int index, std::span<const Vec3> nodes);
  void Hide();
  void Tick(float dt);

  LineRenderer* Line() const { return line_.get(); }
  LineRenderer* WrapLine() const { return wrap_.get(); }
  bool Visible() const;
  std::int32_t Seed() const { return seed_; }
  int NodeCount() const { return count_; }
  // Capacities of the reused buffers (they grow, never shrink).
  std::size_t NodeCapacity() const { return base_.size(); }
  std::size_t BoltCapacity() const { return bolt_.size(); }

 private:
  void Capture(std::span<const Vec3> nodes);
  void BeginShow(float window);
  void Reroll();
  void ApplyPath();
  void ApplyFade();
  bool SourceValid() const;

  Ref<LineRenderer> line_;
  Ref<LineRenderer> wrap_;
  float duration_;
  Color colour_;
  bool fractal_;
  std::vector<Vec3> base_, shifted_, bolt_, wrap_bolt_;
  int count_ = 0;
  float hide_time_ = 0, live_window_ = 0, reroll_time_ = 0;
  std::int32_t seed_ = 0;
  const OriginList* source_ = nullptr;
  int index_ = 0;
  Vec3 anchor_{};
  // What the shown path was made from: between re-rolls a still bolt keeps its points.
  struct PathKey {
    bool valid = false;
    std::int32_t seed = 0, subdivisions = 0;
    float jaggedness = 0;
    Vec3 offset{};
    bool operator==(const PathKey&) const = default;
  } path_key_;
};

// Hit particles of the whole game, through two shared systems under "[FX]/ImpactFx".
class ImpactFx {
 public:
  static void Flash(const Vec3& at, const Color& colour, float size_mul);
  static void Burst(const Vec3& at, const Color& colour, float size_mul, int spark_count);
  // A trickle of dust motes while a beam digs: at most two per request, on a budget of
  // DigDustPerSecond capped at 4.
  static void Dust(const Vec3& at, const Color& colour);
  static void Reset();
  static void EnsureBuilt();

  static ParticleSystem* FlashSystem() { return flash_.get(); }
  static ParticleSystem* DustSystem() { return dust_.get(); }
  static GameObject* Root() { return root_.get(); }
  static float DustBudget() { return budget_; }

 private:
  static inline Ref<GameObject> root_;
  static inline Ref<ParticleSystem> flash_;
  static inline Ref<ParticleSystem> dust_;
  static inline float budget_ = 0;
  static inline float last_time_ = 0;
};

}  // namespace orv::weapons
