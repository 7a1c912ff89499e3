#pragma once
// The first time a special block kind can appear in the run it is explained once, in a popup.
// `SpecialBlockIntro` is the logic: which kind is due, and the wait for a quiet moment after a
// build of the run (plain, driven by the caller's clock). `SpecialBlockIntroController` runs it
// against the run driver; `SpecialBlockInfoPopup` is the popup, with the energy bar of the energy
// kind and the reward badge of the gold kind.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/seams/block_kind.h"
#include "game/seams/run_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv {
namespace ui {
class Button;
class Image;
class Label;
class RawImage;
}  // namespace ui

namespace run {

class PlanetRenderer;
struct PlanetConfig;
class SpecialBlockDemoStage;
class SpecialBlockDemoScene;

// What the introduction asks of subsystems built elsewhere (neutral until installed): whether
// exotic blocks spawn in a galaxy (never).
struct SpecialBlockIntroHooks {
  static inline Hook<bool(std::int32_t galaxy)> ExoticBlocksSpawnIn{"SpecialBlockIntroHooks::ExoticBlocksSpawnIn"};
  static bool ExoticSpawnsIn(std::int32_t galaxy) { return ExoticBlocksSpawnIn && ExoticBlocksSpawnIn(galaxy); }
};

class SpecialBlockIntro {
 public:
  static constexpr float kStartDelay = 0.2f;
  static constexpr float kPatience = 20.0f;

  // The kind due in `galaxy` on `planet`, if any; without a planet configuration only the exotic
  // kind can be due.
  static std::optional<BlockKind> Pending(std::int32_t galaxy, std::int32_t planet, const PlanetConfig* config);

  // What the main screen looks like on a frame of the wait.
  struct Frame {
    float now = 0;
    bool finale_descent = false;  // the ship is still in its arrival descent
    bool covered = false;         // a tab page or a reveal panel covers the main screen
    bool popup_open = false;
  };
  enum class Step { Waiting, Show, GiveUp };

  // A wait begun at `now` for `kind`.
  SpecialBlockIntro(BlockKind kind, float now) : kind_(kind), start_(now) {}
  BlockKind kind() const { return kind_; }
  // Advances the wait by one frame. Once Show or GiveUp has been answered the wait is over.
  Step Advance(const Frame& f);

 private:
  enum class Phase { Delay, Descent, Quiet, Done };
  BlockKind kind_;
  float start_;
  float deadline_ = 0;
  Phase phase_ = Phase::Delay;
};

class SpecialBlockIntroController final : public Component {
 public:
  // Whether the run is a mode's event run; none asks the live run driver.
  static inline Hook<bool()> InSolarEvent{"SpecialBlockIntroController::InSolarEvent"};
  // The run's planet configuration; none reads the live run driver's.
  static inline Hook<const PlanetConfig*()> ConfigSource{"SpecialBlockIntroController::ConfigSource"};

  bool TryGetPendingIntro(BlockKind* kind) const;
  void OnPlanetBuilt(PlanetRenderer* planet);
  bool waiting() const { return wait_.has_value(); }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  std::optional<SpecialBlockIntro> wait_;
};

class SpecialBlockInfoPopup final : public gameui::Popup, public gameui::PopupInput<BlockKind> {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();

  Ref<ui::Button> OkayButton, CloseButton;
  Ref<ui::Label> OkayButtonText, BlockNameText, DescriptionText, EnergyBarText;
  Ref<ui::Image> EnergyBarFill;
  // Shows the demonstration's picture; hidden when there is no demonstration.
  Ref<ui::RawImage> DemoView;
  Ref<GameObject> EnergyBarRoot, GoldRewardPop;
  Ref<ui::RectTransform> EnergyFlyTarget;
  bool PauseGameWhileOpen = true;
  bool MuteDemoAudio = true;
  std::int32_t EnergyTextMax = 100;
  float EnergyFillBase = 0.25f;
  float EnergyFillPerOrb = 0.05f;
  BlockKind Block = BlockKind::Explosive;

  // Pauses and resumes the game while the popup is open (the game controller installs them).
  static inline Hook<bool()> PauseGame{"SpecialBlockInfoPopup::PauseGame"};
  static inline Hook<void()> ResumeGame{"SpecialBlockInfoPopup::ResumeGame"};

  void SetInput(const BlockKind& kind) override { Block = kind; }
  void Init(Action on_complete) override;
  void OnOkayClicked();
  void OnEnergyOrbArrived();
  void OnSpecialDestroyed();
  void OnLoopRestarted();
  float fill() const { return fill_; }
  SpecialBlockDemoStage* stage() const;
  SpecialBlockDemoScene* scene() const;

  SpecialBlockInfoPopup();
  ~SpecialBlockInfoPopup() override;

  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void ApplyEnergyBar();
  void KeepEnergyTargetUnderBar();
  Ref<SpecialBlockDemoScene> scene_;
  float fill_ = 0.25f;
  float pulse_ = 0;
  Vec3 fly_base_scale_{1, 1, 1};
  Vec3 gold_base_scale_{1, 1, 1};
  float gold_show_ = -1, gold_hide_ = -1;
  bool paused_ = false;
  bool closing_ = false;
};

// Assigns the popup's template to the factory where none is, kept by the factory (screens built
// without the feature list); the scene's feature entry installs it with InstallSpecialBlockPopup.
void InstallSpecialBlockIntro(gameui::GamePopupController& popups);
[[nodiscard]] HookHandle InstallSpecialBlockPopup(gameui::GamePopupController& popups);

}  // namespace run
}  // namespace orv
