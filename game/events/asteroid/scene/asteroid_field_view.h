#pragma once
// The asteroid field on screen: the run's PlanetRenderer drawing the field's grid (which the
// field owns), the whole grid in one window, coloured per cell from the generator; the explosive
// cells' chain through the run's BlockExplosionRunner (rings break through the grid, so the field
// pays them like any break) with the run's blast picture; and the break effects.
#include "engine/core/game_object.h"
#include "game/run/fx/block_break_fx.h"
#include "game/run/fx/block_explosion_runner.h"
#include "game/mining/planet_generator.h"
#include "game/run/views/planet_renderer.h"

namespace orv::events {

class AsteroidField;

class AsteroidFieldView final : public Component {
 public:
  // Binds to `field` (placed at its origin); `planet` gives the special kinds' colours, their
  // flashes and the ring delay, `fx` the break effects' settings (kept by the caller).
  void Bind(AsteroidField& field, const run::PlanetConfig& planet, const run::RunFxConfig* fx,
            std::int32_t explosive_radius_cells);
  void Unbind();

  run::PlanetRenderer* Renderer() const { return renderer_.get(); }
  run::BlockExplosionRunner* Explosions() const { return runner_.get(); }
  AsteroidField* Field() const { return field_; }

  void OnDestroy() override { Unbind(); }

 private:
  AsteroidField* field_ = nullptr;
  Ref<run::PlanetRenderer> renderer_;
  Ref<run::BlockExplosionRunner> runner_;
  Ref<run::BlockBreakFx> break_fx_;
  Connection detonated_;
};

}  // namespace orv::events
