#pragma once
// A planet terraformed: its name and the next one's, its picture, the Terra Gems it paid, the climb
// on the board from the rank the planet began at to the rank now (played again when a later board
// answer moves it, never twice for one rank), and the POP still missing to pass the member above
// and to reach the next reward band. The boost button opens the shop over it. Closing, by the
// continue button or the backdrop, flies the held Terra Gems from the continue button to the HUD;
// a popup that goes unseen releases them at once.
#include <cstdint>

#include "engine/core/hook.h"
#include "game/events/framework/views/event_panel_popup.h"
#include "game/events/framework/views/event_stage_completed.h"
#include "game/events/terraform/terraform_event.h"

namespace orv::events {

class TerraformPlanetCompletedPopup final : public EventPanelPopup,
                                            public gameui::PopupInput<TerraformPlanetCompletion>,
                                            public EventStageCompletedParts {
 public:
  static Template MakeTemplate();
  // The HUD's Terra Gem flight from a screen point with the amount already held back, and the
  // release of that hold without a flight (the HUD installs them); absent: nothing flies or is held.
  static inline Hook<void(std::int64_t gems, Vec2 from)> FlyGems{"TerraformPlanetCompletedPopup::FlyGems"};
  static inline Hook<void(std::int64_t gems)> ReleaseGems{"TerraformPlanetCompletedPopup::ReleaseGems"};
  // The shop the boost button opens over the popup (the screens install it); absent: no button.
  static inline Hook<void()> OpenShop{"TerraformPlanetCompletedPopup::OpenShop"};

  Ref<ui::Image> PlanetIcon;  // the completed planet's, in the title's corner facing the close button
  TerraformPlanetCompletion Completion;

  TerraformPlanetCompletedPopup() { Mode = EventModeId::Terraform; }
  using EventPopup::SetInput;
  void SetInput(const TerraformPlanetCompletion& c) override { Completion = c; }
  void Init(Action on_complete) override;
  void Render() override {}
  void LayOut(bool wide) override;
  using EventStageCompletedParts::kTallSize;
  void OnHide() override;
  bool OnDarkImageClicked() override;
  void OnDestroy() override;
  // Plays the climb towards `rank` (ignored below 1 and for the rank already aimed at).
  void AimAt(std::int32_t rank);
  // Closing: the continue button's place is where the gems fly from.
  void Continue();
  std::int32_t Target() const { return StageTarget(); }

 private:
  static GemHand Hand() { return HandOf(FlyGems, ReleaseGems); }
  Connection board_;
};

}  // namespace orv::events
