/*
 * Fits a copied dust template to the camera's view and keeps it there. Init sizes the emitter once
 * for the reference zoom; from then on LateUpdate only moves and scales the root, so the emitter
 * is never refitted when the zoom changes.
 */
#include "game/events/exoplanet/scene/exoplanet_dust.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/weapons/fx/runtime_fx.h"

namespace orv::events {

ExoplanetDustFit ExoplanetDustFit::Of(float reference_zoom, float aspect, float radius, int max_particles, float multiplier) {
  const float h = std::max(reference_zoom, 0.0f) * 2 * 1.15f;
  const float w = h * std::max(aspect, 0.3f);
  ExoplanetDustFit fit;
  // The circle that holds the whole view.
  fit.radius = 0.5f * std::sqrt(h * h + w * w);
  constexpr float kPi = std::numbers::pi_v<float>;
  const float before = std::max(kPi * radius * radius, 1.0f);
  // For a zoom of 10, aspect 2 and template radius 10, the view is 23 by 46 and the new radius
  // about 25.7, so the area grows about 6.6 times. A multiplier of 0.5 then gives a rate factor of
  // about 3.3, and a limit of 100 particles becomes 331.
  const float ratio = std::max(kPi * fit.radius * fit.radius / before, 1.0f);
  fit.rate_factor = ratio * std::max(multiplier, 0.0f);
  fit.max_particles = static_cast<int>(std::ceil(std::max(fit.rate_factor, 1.0f) * static_cast<float>(std::max(max_particles, 0))));
  return fit;
}

void ExoplanetDust::Init(Camera* camera, const std::shared_ptr<const ParticleSimulation>& templ, float reference_zoom,
                         float multiplier) {
  camera_ = camera;
  reference_zoom_ = std::max(reference_zoom, 1.0f);
  if (!templ || !camera) return;
  GameObject* go = GameObject::Create("DustSystem", transform());
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->SetSharedMaterial(weapons::RuntimeFx::SharedParticleMaterial());
  ps->CopySettingsFrom(*templ);
  ps->main.simulationSpace = ParticleSimulationSpace::Local;
  ps->scaleWithHierarchy = true;
  ps->main.prewarm = true;
  const ExoplanetDustFit fit =
      ExoplanetDustFit::Of(reference_zoom_, camera->Aspect(), templ->shape.radius, templ->main.maxParticles, multiplier);
  ps->shape.radius = fit.radius;
  ps->emission.rateOverTime.multiplier *= fit.rate_factor;
  ps->main.maxParticles = fit.max_particles;
  ps->SetSortingOrder(kSortingOrder);
  system_ = ps;
  // Places and scales the root before the system starts, so the first particles already appear
  // over the camera's view.
  LateUpdate();
  ps->Clear();
  ps->Play();
}

void ExoplanetDust::LateUpdate() {
  const Camera* cam = camera_.get();
  if (!cam) return;
  const Vec3 at = cam->transform()->position();
  transform()->setPosition({at.x, at.y, 0});
  // A camera at twice the reference zoom doubles the root's scale, which keeps the dust's size on
  // screen constant.
  const float s = cam->orthographicSize / reference_zoom_;
  transform()->setLocalScale({s, s, s});
}

}  // namespace orv::events
