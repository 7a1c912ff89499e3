#pragma once
// A cleared field: its name and the next one, the event gems it paid, the climb on the board from
// the rank before the field to the rank now (played again when a later board answer moves it), and
// the score still missing to pass the player above and to reach the next reward band. Opened once
// no other popup shows; closing hands the held gems to the event's HUD.
#include "engine/core/hook.h"
#include "game/events/asteroid/screens/asteroid_popup.h"
#include "game/events/framework/views/event_stage_completed.h"

namespace orv::events {

class AsteroidFieldCompletedPopup final : public AsteroidPopup,
                                          public gameui::PopupInput<AsteroidFieldCompletion>,
                                          public EventStageCompletedParts {
 public:
  static Template MakeTemplate();
  // The event HUD's gem flight and release (the event's screen installs them); absent: nothing flies.
  static inline Hook<void(std::int64_t gems)> HandGems{"AsteroidFieldCompletedPopup::HandGems"};

  Ref<ui::Image> FieldIcon;  // the cleared field's, in the title's corner facing the close button
  AsteroidFieldCompletion Completion;

  using EventPopup::SetInput;
  void SetInput(const AsteroidFieldCompletion& c) override { Completion = c; }
  void Init(Action on_complete) override;
  void Render() override {}
  void LayOut(bool wide) override;
  using EventStageCompletedParts::kTallSize;
  void OnHide() override;
  void OnDestroy() override;
  // Plays the climb towards the rank now (ignored below 1 and for the rank already aimed at).
  void AimAt(std::int32_t rank);

 private:
  bool handed_ = false;
  Connection board_;
};

}  // namespace orv::events
