#pragma once
// The exoplanet scene's own dust: a copy of the run's ambient dust template stretched over the
// view the scene has at the run's rest zoom, its emission raised with the area (times the
// configuration's DustMultiplier), simulated in the root's space. The root follows the camera and
// scales with its zoom, so the dust looks the same on screen at every zoom, from one system to the
// whole galaxy.
#include <cstdint>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"

namespace orv::events {

// The stretched template: the emitter's radius, the emission's factor and the particle limit.
struct ExoplanetDustFit {
  float radius = 0;
  float rate_factor = 0;
  int max_particles = 0;
  // Over the view of height 2 × 1.15 × `reference_zoom` and of that times `aspect`, from a template
  // emitting over a circle of `radius` with `max_particles` at the most: the factor is the area's
  // growth (at least 1) times max(`multiplier`, 0); the limit grows by it (at least by 1).
  static ExoplanetDustFit Of(float reference_zoom, float aspect, float radius, int max_particles, float multiplier);
};

class ExoplanetDust final : public Component {
 public:
  static constexpr int kSortingOrder = -17;
  // `templ` null: no dust. `reference_zoom` is the run camera's half height at rest (at least 1).
  void Init(Camera* camera, const std::shared_ptr<const ParticleSimulation>& templ, float reference_zoom, float multiplier);
  ParticleSystem* System() const { return system_.get(); }
  float ReferenceZoom() const { return reference_zoom_; }
  void LateUpdate() override;

 private:
  Ref<Camera> camera_;
  Ref<ParticleSystem> system_;
  float reference_zoom_ = 1;
};

}  // namespace orv::events
