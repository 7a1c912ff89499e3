#pragma once
// The popups of a cleared planet: the reward popup of a first clear (the gems and the chest that
// the completion pays; the chest controller grants them once it has closed) and the plain popup of
// a repeated clear, which only names the planet. Both open through the popup factory.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/base/math_types.h"
#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/render/sprite.h"
#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv {
namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui

namespace run {

// What the completion popups ask of subsystems built elsewhere; each reads neutral until its
// owner installs it (no sound, no gem flight origin, the chest shown, no chest definition).
struct PlanetCompletedServices {
  struct ChestLook {
    SpritePtr closed;  // the closed chest; none keeps the popup's drawn chest
    Color opening{0, 0, 0, 0};
  };
  static inline Hook<void()> PlayPlanetComplete{"PlanetCompletedServices::PlayPlanetComplete"};
  static inline Hook<void(Vec2 screen)> SetPlanetGemFlyOrigin{"PlanetCompletedServices::SetPlanetGemFlyOrigin"};
  static inline Hook<bool()> PlanetChestSuppressed{"PlanetCompletedServices::PlanetChestSuppressed"};
  static inline Hook<std::optional<ChestLook>(ChestType)> ChestDefinition{"PlanetCompletedServices::ChestDefinition"};
  // The ad layer's mode in which repeated clears show the plain popup; outside it they show none.
  static inline Hook<bool()> AdRoasSegmentMode{"PlanetCompletedServices::AdRoasSegmentMode"};
  static void Reset() {
    PlayPlanetComplete = {};
    SetPlanetGemFlyOrigin = {};
    PlanetChestSuppressed = {};
    ChestDefinition = {};
    AdRoasSegmentMode = {};
  }
};

class PlanetCompletedPopup final : public gameui::Popup, public gameui::PopupInput<ChestType, std::string> {
 public:
  static constexpr const char* kOwner = "PlanetCompletedPopup";
  static Template MakeTemplate();

  Ref<ui::Label> TitleText, GemAmountText, DescriptionText, ClaimButtonText;
  Ref<ui::Image> ChestImage;
  Ref<ui::Button> ClaimButton, CloseButton;
  ChestType ChestTypeShown = ChestType::Small;
  std::string TitleOverride;

  void SetInput(const ChestType& type, const std::string& title) override;
  void Init(Action on_complete) override;
  void OnClaimButtonClicked();
  bool dismissed() const { return dismissed_; }
  // A backdrop tap claims as the button does; any other close (close-all, a close from outside)
  // still hands the completion on, since the run waits on it.
  bool OnDarkImageClicked() override;
  void OnHide() override;

 private:
  bool dismissed_ = false;
};

class PlanetCompletedNoRewardsPopup final : public gameui::Popup, public gameui::PopupInput<std::int32_t> {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();

  Ref<ui::Label> TitleText, DescriptionText, ContinueButtonText;
  Ref<ui::Button> ContinueButton;
  std::int32_t Planet = 0;

  void SetInput(const std::int32_t& planet) override { Planet = planet; }
  void Init(Action on_complete) override;
  void OnContinueClicked();
  bool OnDarkImageClicked() override;
  void OnHide() override;

 private:
  bool dismissed_ = false;
};

// Where a completion popup waits in the pending queue: after the welcome-back popup (priority 0).
inline constexpr int kPlanetCompletedPriority = 1;
inline constexpr const char* kPlanetCompletedKey = "planet_completed";

// Assigns the completion popups' templates to the factory and shows them from planet completion,
// through the pending queue: a first clear opens the reward popup, a repeated clear the plain one
// in the ad-ROAS segment mode (else none); both are titled with the planet's number. The run's
// `closed` runs once however the popup goes (its buttons, the backdrop, a close from outside,
// destroyed or dropped from the queue unseen), or at once when nothing can open.
// The plain popup's template is kept by the factory where none is; the scene's feature entry
// installs it first with InstallNoRewardsPopup and holds it.
[[nodiscard]] HookHandle InstallPlanetCompletedPopups(gameui::GamePopupController& popups);
[[nodiscard]] HookHandle InstallNoRewardsPopup(gameui::GamePopupController& popups);

}  // namespace run
}  // namespace orv
