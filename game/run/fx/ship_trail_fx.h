#pragma once
// Ambience that travels with the ship: ShipTrailFx draws a two-layer glow trail from the ship's
// tail whose strength follows the travel intensity (cruises and boosts), and AmbientDustFx keeps a
// drifting dust system around the ship, replaced by a fresh one when the ship leaves its range.
// On a seamless arrival both hand their live objects to the next build moved by the world shift,
// so trail and dust continue without a jump.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/particles.h"
#include "engine/render/trail_renderer.h"

namespace orv::run {

struct RunFxConfig;

class ShipTrailFx final : public Component {
 public:
  static constexpr float kGlowWidthMul = 2.1f, kCoreWidthMul = 0.7f, kGlowAlphaMul = 0.55f, kCoreWhiten = 0.7f,
                         kTimeMinMul = 0.8f, kTimeMaxMul = 1.3f;

  // The ship's travel intensity in [0, 1] (PlayerShip::TravelFxIntensity01) and its tail in the
  // ship's own space; absent intensity reads 0.
  void Init(Transform* ship, std::function<float()> intensity, Vec3 tail_local, const RunFxConfig* config);
  // Parks the trails, moved by `shift`, for the next build's Init.
  void HandOverShifted(Vec3 shift);
  void ApplyIntensity(float t);

  TrailRenderer* Glow() const { return glow_.get(); }
  TrailRenderer* Core() const { return core_.get(); }
  static bool HasParked();
  static void DropParked();

  void LateUpdate() override;

 private:
  TrailRenderer* NewTrail(const char* name, Vec3 tail_local);
  TrailRenderer* Adopt(Ref<TrailRenderer>& parked);

  Transform* ship_ = nullptr;
  std::function<float()> intensity_;
  Ref<TrailRenderer> glow_, core_;
  float max_width_ = 0.3f, base_time_ = 0.6f;
  Color glow_color_{}, core_color_{};
};

class AmbientDustFx final : public Component {
 public:
  // `templ` null: no dust.
  void Init(Transform* ship, std::shared_ptr<const ParticleSimulation> templ, float range);
  void HandOverShifted(Vec3 shift);
  ParticleSystem* Current() const { return current_.get(); }
  Vec3 PlacedAt() const { return placed_at_; }
  float LingerSeconds() const { return linger_; }
  float RangeSq() const { return range_sq_; }
  static void DropParked();

  void Step(float now);
  void Update() override;
  void OnDestroy() override;

 private:
  void Retire(ParticleSystem* ps, float now);
  ParticleSystem* TakeSystem(Vec3 at, float now);

  Transform* ship_ = nullptr;
  std::shared_ptr<const ParticleSimulation> templ_;
  float range_sq_ = 100, linger_ = 0.25f;
  Ref<ParticleSystem> current_;
  Vec3 placed_at_{};
};

}  // namespace orv::run
