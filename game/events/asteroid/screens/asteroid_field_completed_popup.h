#pragma once
// A cleared field: its name and the next one, the event gems it paid, the climb on the board from
// the rank before the field to the rank now (played again when a later board answer moves it), and
// the score still missing to pass the player above and to reach the next reward band. Opened once
// no other popup shows; closing hands the held gems to the event's HUD.
#include "engine/core/hook.h"
#include "game/events/asteroid/screens/asteroid_popup.h"
#include "game/events/framework/views/event_rank_climb_ui.h"

namespace orv::events {

class AsteroidFieldCompletedPopup final : public AsteroidPopup, public gameui::PopupInput<AsteroidFieldCompletion> {
 public:
  static Template MakeTemplate();
  // The event HUD's gem flight and release (the event's screen installs them); absent: nothing flies.
  static inline Hook<void(std::int64_t gems)> HandGems{"AsteroidFieldCompletedPopup::HandGems"};

  Ref<ui::Label> NextText, RewardText, RankText, ClimbText, RankGapText, BandGapText;
  Ref<ui::Button> ContinueButton, BoostButton;
  Ref<ui::Image> FieldIcon;  // the cleared field's, in the title's corner facing the close button
  Ref<EventRankClimbUI> Climb;
  Ref<ui::RectTransform> BoardRect;
  AsteroidFieldCompletion Completion;

  using EventPopup::SetInput;
  void SetInput(const AsteroidFieldCompletion& c) override { Completion = c; }
  void Init(Action on_complete) override;
  void Render() override {}
  // Tall: the gems, rank and climb over the board, its gaps and the buttons. Wide: the gems, rank,
  // climb, gaps and buttons on the left, the board on the right, in a panel that fits a landscape
  // screen unscaled.
  void LayOut(bool wide) override;
  static constexpr Vec2 kTallSize{660, 1000}, kWideSize{1200, 600};
  void OnHide() override;
  void OnDestroy() override;
  // Plays the climb towards the rank now (ignored below 1 and for the rank already aimed at).
  void AimAt(std::int32_t rank);

 private:
  std::int32_t target_ = 0;
  bool handed_ = false;
  Connection board_;
};

}  // namespace orv::events
