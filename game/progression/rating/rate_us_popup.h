#pragma once
// The rating popup: five stars (all lit when it opens), a submit button and a later button. Four or
// five stars hand over to the store's review flow after the popup has closed; fewer are only
// recorded as submitted. Either way the player is not asked again.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/ui/popup.h"

namespace orv::online {
class UserService;
}

namespace orv::progression {

class RateUsPopup final : public gameui::Popup {
 public:
  static Template MakeTemplate();
  // Lines for the crash-report log of the analytics service (none until it is installed).
  static inline Hook<void(const std::string&)> CrashLog{"RateUsPopup::CrashLog"};

  std::vector<Ref<ui::Button>> StarButtons;  // star 1 first
  std::vector<Ref<GameObject>> StarFills;    // the lit part of each star
  Ref<ui::Button> SubmitButton, CloseButton, LaterButton;
  Ref<ui::Label> TitleText, DescriptionText, SubmitButtonText;

  RateUsPopup() { closeOnClickDark = true; }
  void Init(Action on_complete) override;
  void OnStarClicked(int star_index);
  void OnSubmitButtonClicked();
  void OnLaterButtonClicked();
  // The store's review flow, on its own: it does not depend on the popup, which is gone by then.
  static void TriggerNativeReview();

  int selectedStarCount() const { return selected_; }
  bool submitted() const { return submitted_; }

 private:
  void LabelTexts();
  void UpdateStars();
  Ref<online::UserService> user_;
  int selected_ = 0;
  bool submitted_ = false;
};

// An optional star component: a tap raises StarClicked with its id; ToggleStar shows its lit part.
class RateUsStarBehaviour final : public Component {
 public:
  int StarId = 0;
  Signal<int> StarClicked;
  Ref<GameObject> ActiveStar;
  void OnStarClicked() { StarClicked.Emit(StarId); }
  void ToggleStar(bool on) {
    if (ActiveStar) ActiveStar->SetActive(on);
  }
  void OnDisable() override { ToggleStar(false); }
};

}  // namespace orv::progression
