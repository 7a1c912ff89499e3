#include "game/events/asteroid/scene/asteroid_field_view.h"

#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/scene/asteroid_look.h"

namespace orv::events {

void AsteroidFieldView::Bind(AsteroidField& field, const run::PlanetConfig& planet, const run::RunFxConfig* fx,
                             std::int32_t explosive_radius_cells) {
  Unbind();
  field_ = &field;
  const Vec2 centre = field.CellPointToWorld({field.Size() * 0.5f, field.Size() * 0.5f});
  transform()->setPosition({centre.x, centre.y, 0});
  auto* r = gameObject()->AddComponent<run::PlanetRenderer>();
  r->ExplosiveColor = planet.ExplosiveColor;
  r->EnergyColor = planet.EnergyColor;
  r->GoldColor = planet.GoldColor;
  r->ExplosiveHitFlash = planet.ExplosiveHitFlash;
  r->EnergyHitFlash = planet.EnergyHitFlash;
  r->GoldHitFlash = planet.GoldHitFlash;
  r->DamageFlashSeconds = planet.DamageFlashSeconds;
  r->DamageFlashStrength = planet.DamageFlashStrength;
  // One cell per world unit, the whole grid in the window (the field object is the followed point).
  r->Attach(&field.Grid(), field.Size() * 0.5f, field.Size(), Ref<Transform>(transform()));
  // Rock as drawn: lifted off the night backdrop, so even the darkest palettes read.
  std::vector<Color> base = field.Shape().Base;
  for (Color& c : base) c = AsteroidLook::RockTone(c);
  r->SetRegionColors(std::move(base), field.Shape().Flash);
  r->Refresh(0);
  renderer_ = r;

  // The runner listens after the field, so a ring's cells are paid by the field like any break.
  auto* runner = gameObject()->AddComponent<run::BlockExplosionRunner>();
  runner->Init(&field.Grid(), explosive_radius_cells, planet.ExplosionDelayPerRing);
  runner_ = runner;
  if (fx) {
    auto* b = gameObject()->AddComponent<run::BlockBreakFx>();
    b->SetDrawnView(r->DrawnView());
    b->Init(&r->Frame(), fx, nullptr);
    break_fx_ = b;
  }
  const Color blast = planet.ExplosiveColor;
  const float delay = planet.ExplosionDelayPerRing;
  detonated_ = runner->Detonated.Connect(static_cast<const Object*>(this), [this, blast, delay](int x, int y) {
    run::PlanetRenderer* pr = renderer_.get();
    run::BlockExplosionRunner* rn = runner_.get();
    if (!field_ || !pr || !rn) return;
    if (run::BlockBreakFx* b = break_fx_.get()) b->EmitDetonation(x, y);
    run::ExplosiveBlastFx::Spawn(&pr->Frame(), x, y, rn->AmpedRadiusCells(), delay, blast);
    field_->NotifyDetonated(x, y);
  });
}

void AsteroidFieldView::Unbind() {
  detonated_.Disconnect();
  if (run::BlockBreakFx* b = break_fx_.get()) {
    b->Teardown();
    Destroy(b);
  }
  if (run::BlockExplosionRunner* rn = runner_.get()) {
    rn->Detach();
    Destroy(rn);
  }
  if (run::PlanetRenderer* pr = renderer_.get()) {
    pr->Attach(nullptr, 1, 1, {});
    Destroy(pr);
  }
  break_fx_.reset();
  runner_.reset();
  renderer_.reset();
  field_ = nullptr;
}

}  // namespace orv::events
