#pragma once
// The base of every popup of the game. The popup stack drives it: `Show` when pushed, `Hide` when
// a close removes it, `Kill` when the stack is reset. A derived popup sets itself up in `Init`
// (keeping the opener's completion as `Callback`) and closes itself through the stack:
// `CloseActivePopup(true, Callback())`, or `ClosePopup(this, Callback())` when it may not be on top.
#include <functional>

#include "engine/core/game_object.h"
#include "game/ui/popup_kind.h"

namespace orv::ui {
class CanvasGroup;
}

namespace orv::gameui {

class Popup : public Component {
 public:
  using Action = std::function<void()>;

  // A tap on the backdrop closes the popup (read by the default OnDarkImageClicked).
  bool closeOnClickDark = true;

  // Hiding is immediate: invisible, then the clean-up hook, then the completion, then (with
  // destroy) the object goes at the end of the frame. An exception from the hook is logged.
  void Hide(Action on_complete, bool destroy);
  // Clean-up hook, called once by Hide before its completion.
  virtual void OnHide() {}
  // Whether a backdrop tap closes the popup; an override may act first.
  virtual bool OnDarkImageClicked() { return closeOnClickDark; }
  // Generic closes of the stack skip a popup that answers true.
  virtual bool ClosesOnlyByInstance() const { return false; }
  // Called once after the popup is built, before or after its push and Show.
  virtual void Init(Action on_complete) = 0;

  // Visible at once (a hidden popup shown again included); the panel scales in with the theme's
  // popup motion. `scale` changes nothing.
  void Show(bool scale = false);
  // Gone without the clean-up hook or any completion.
  void Kill();
  const Action& Callback() const { return callback_; }
  bool hidden() const { return hidden_; }

 protected:
  void SetCallback(Action on_complete) { callback_ = std::move(on_complete); }

 private:
  ui::CanvasGroup* Group();
  Ref<ui::CanvasGroup> canvas_group_;
  Action callback_;
  bool hidden_ = false;
};

// A popup built by code that knows nothing of this base (the shell's popups). Such code cannot
// hand its completion to its own close, so the completion runs once when the popup closes in any
// way but a reset; a backdrop tap does not dismiss it, since its own buttons decide.
class HostedPopup final : public Popup {
 public:
  HostedPopup() { closeOnClickDark = false; }
  void Init(Action on_complete) override { SetCallback(std::move(on_complete)); }
  void OnHide() override {
    Action done = Callback();
    SetCallback({});
    if (done) done();
  }
};

}  // namespace orv::gameui
