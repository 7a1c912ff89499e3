#pragma once
// The popup shown when the server time cannot be fetched: a title, a description and a Retry
// button that closes the popup and fetches again. A tap on the dim backdrop does not close it.
#include "engine/core/game_object.h"

namespace orv {

class TimeController;
namespace ui {
class Button;
class Label;
}  // namespace ui

class NoConnectionPopup final : public Component {
 public:
  // The popup on screen, if any.
  static inline Ref<NoConnectionPopup> Showing;

  // The popup's object tree, wired to the time service that retries. `time_refused`: the server
  // answered with a time that could not be used, which is what the popup then says.
  static Template MakeTemplate(Ref<TimeController> time, bool time_refused = false);

  Ref<TimeController> time;
  Ref<ui::Label> titleText, descriptionText, retryButtonText;
  Ref<ui::Button> retryButton;
  bool closeOnClickDark = false;

  void OnRetryClicked();
  // Closes this popup through the popup stack; with retry the fetch follows once it has closed.
  void Close(bool retry);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace orv
