#pragma once
// A live preview of an exotic weapon: a miniature of the mining run far from the playing field (a
// small disc planet on its own detached grid, drawn by the run's planet renderer, a ship and a
// private weapon in a fixed star and evolutions, drawn by the supernova weapons' view) filmed by an
// orthographic camera into a texture a popup shows. It fires one shot at a time in an endless loop
// and regrows its planet behind a quick fade between shots; two stages may be paired so they cut
// together. `ExoticPreviewLoop` is the loop as plain logic; `ExoticPreviewStage` is its scene.
#include <cstdint>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_frame.h"
#include "game/mining/player_ship.h"
#include "game/weapons/exotic_attack.h"

namespace orv::run {
class PlanetRenderer;
struct PlanetConfig;
}
namespace orv::ui {
class RawImage;
}

namespace orv::exotic {

class ExoticPreviewLoop {
 public:
  enum class Phase : std::int32_t { Calm = 0, Firing, Live, Aftermath, FadeOut, FadeIn };
  static constexpr int kGridSize = 72;
  static constexpr int kDiscRadiusSquared = 930;
  static constexpr std::uint32_t kShotSeed = 190611;
  static constexpr float kCalmSeconds = 0.7f, kMinLiveSeconds = 0.35f, kAftermathSeconds = 0.8f,
                         kMaxLiveSeconds = 8, kFadeOutSeconds = 0.16f, kFadeInSeconds = 0.24f, kMaxWaitSeconds = 6;

  // The weapon is muted and fixed to the build; the grid (72 x 72, detached) is the caller's to
  // hand to a renderer, the loop keeps a pointer to it.
  ExoticPreviewLoop(std::shared_ptr<weapons::ExoticAttack> attack, std::int32_t star, std::int32_t evo1,
                    std::int32_t evo2);
  std::unique_ptr<run::MiningGrid> TakeGrid() { return std::move(owned_grid_); }
  run::MiningGrid& Grid() const { return *grid_; }
  weapons::ExoticAttack& Weapon() const { return *attack_; }

  // One frame: the phase machine against the planet frame the grid is drawn in.
  void Step(float dt, run::PlayerShip& ship, const run::PlanetFrame& planet);
  // Every cell of the disc around (36, 36) gets HP that one hit of the weapon breaks.
  void Regrow();

  Phase phase() const { return phase_; }
  float PhaseSeconds() const { return clock_ - phase_at_; }
  float Fade() const { return fade_; }
  float Kick() const { return kick_; }
  // The world point the last shot aimed at (the ship turns its nose to it).
  bool HasAim() const { return has_aim_; }
  Vec2 Aim() const { return aim_; }
  bool ReadyToCut() const;
  static void Pair(ExoticPreviewLoop* a, ExoticPreviewLoop* b);
  void Unpair();

 private:
  void Enter(Phase p);
  std::shared_ptr<weapons::ExoticAttack> attack_;
  std::unique_ptr<run::MiningGrid> owned_grid_;
  run::MiningGrid* grid_ = nullptr;
  SubtractiveRandom rng_{11};
  Phase phase_ = Phase::FadeIn;
  float clock_ = 0, phase_at_ = 0, fade_ = 1, kick_ = 0;
  bool has_aim_ = false;
  Vec2 aim_;
  ExoticPreviewLoop* partner_ = nullptr;
};

class ExoticPreviewStage final : public Component {
 public:
  static constexpr Vec3 kAnchor{-4096, 4096, 0};
  static constexpr float kSlotSpacing = 600, kRtHeight = 400, kCameraDepth = -100, kHoverCells = 1.6f;

  // A stage for the weapon in the given build with the live run's planet and loadout; null (logged)
  // without a live run or a configuration for the kind. The aspect is kept to [0.4, 4]; slots keep
  // simultaneous stages apart.
  static ExoticPreviewStage* Spawn(AttackKind kind, std::int32_t star, std::int32_t evo1, std::int32_t evo2,
                                   float aspect, std::int32_t slot);
  static void Pair(ExoticPreviewStage* a, ExoticPreviewStage* b);
  // A stage shown in `image` (aspect from its laid-out size, else `fallback_aspect`); the image is
  // left blank and transparent when no stage could be made.
  static ExoticPreviewStage* SpawnInto(ui::RawImage* image, AttackKind kind, std::int32_t star, std::int32_t evo1,
                                       std::int32_t evo2, float fallback_aspect, std::int32_t slot);
  // Destroys the stage (if any) and blanks the image.
  static void Clear(Ref<ExoticPreviewStage>& stage, ui::RawImage* image);

  const RenderTexturePtr& Output() const { return output_; }
  Camera* Cam() const { return cam_.get(); }
  ExoticPreviewLoop* Loop() const { return loop_.get(); }

  void Step(float dt);
  void Update() override;
  void OnDestroy() override;

 private:
  void Build(std::shared_ptr<weapons::ExoticAttack> attack, const run::PlanetConfig& cfg, std::int32_t star,
             std::int32_t evo1, std::int32_t evo2, float aspect);
  void FlyShip(float dt);

  std::unique_ptr<ExoticPreviewLoop> loop_;
  run::PlayerShip ship_;
  RenderTexturePtr output_;
  Ref<Camera> cam_;
  Ref<run::PlanetRenderer> planet_;
  Ref<Transform> ship_view_;
  Ref<SpriteRenderer> fader_;
  float cell_ = 0.1f, clock_ = 0, nose_ = 180;
  Vec3 centre_{}, home_{};
};

}  // namespace orv::exotic
