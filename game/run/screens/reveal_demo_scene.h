#pragma once
// The special block demonstration as a small scene of its own, far from the playing field: the
// demonstration's grid drawn by the run's planet renderer, its break effects and (for the
// explosive kind) the explosion rings, a ship that fires the beam, all filmed by an orthographic
// camera into a texture that the introduction popup shows. It exists only while the popup is open,
// so its camera pass costs nothing otherwise.
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/render/texture.h"
#include "game/run/fx/block_break_fx.h"
#include "game/mining/mining_grid.h"
#include "game/run/screens/reveal_demo.h"
#include "game/run/views/planet_renderer.h"

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"

namespace orv::run {

class BlockExplosionRunner;
struct PlanetConfig;
struct RunFxConfig;

class SpecialBlockDemoScene final : public Component {
 public:
  static constexpr Vec3 kAnchor{4096, 4096, 0};
  // Drawn before every screen camera, so the popup samples this frame's picture.
  static constexpr float kCameraDepth = -100;

  // The beam of the demonstration's shots (the basic weapon's, when the loadout has one).
  struct Beam {
    Color color{0.6f, 0.95f, 1, 1};
    float width = 0.06f;
    float duration = 0.08f;
  };

  // A "SpecialBlockDemoStage" object at kAnchor showing `kind` with the run's planet and effects
  // configuration (null effects: the shipped ones); null without a planet configuration (logged).
  // The aspect (width / height of the view that shows it) is clamped to [0.5, 4].
  static SpecialBlockDemoScene* Spawn(BlockKind kind, const PlanetConfig* planet, const RunFxConfig* fx, Beam beam,
                                      bool mute_audio, float aspect);

  const RenderTexturePtr& Output() const { return output_; }
  Camera* Cam() const { return cam_.get(); }
  SpecialBlockDemoStage* Stage() const { return stage_.get(); }
  PlanetRenderer* Planet() const { return planet_.get(); }
  BlockBreakFx* BreakFx() const { return fx_.get(); }
  float CellSize() const { return cell_; }
  bool BeamShown() const;
  // The point the energy motes fly to (the popup keeps it under its energy bar).
  void SetEnergyTargetWorld(Vec3 world);
  Vec3 EnergyTargetWorld() const;

  Signal<> SpecialDestroyed;
  Signal<> LoopRestarted;
  Signal<> EnergyArrived;

  // The per-frame work without the engine's loop (benchmarks).
  void Step(float now, float dt);
  void Update() override;
  void OnDestroy() override;

 private:
  void Build(BlockKind kind, const PlanetConfig& planet, const RunFxConfig* fx, Beam beam, bool mute_audio,
             float aspect);
  void Fire();

  std::unique_ptr<SpecialBlockDemoStage> stage_;
  RenderTexturePtr output_;
  Ref<Camera> cam_;
  Ref<PlanetRenderer> planet_;
  Ref<BlockBreakFx> fx_;
  Ref<BlockExplosionRunner> blast_;
  Ref<Transform> ship_, energy_target_;
  Ref<LineRenderer> beam_line_;
  Beam beam_;
  float beam_left_ = 0;
  float cell_ = 0.1f;
  Vec3 ship_base_{};
  float ship_base_angle_ = 0;
};

}  // namespace orv::run
