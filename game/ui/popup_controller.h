#pragma once
// The popup stack: every modal window of the game, the dim backdrop under the top one, the
// warning toast, and the queue of popups waiting for a free screen. One instance lives on the
// persistent popup canvas (the factory, GamePopupController, derives from it). Main thread only.
//
// Direct opens (`ExecuteShow` and the show methods built on it) run at once; queued opens
// (`EnqueuePopup`) wait until no popup is open or closing, the main screen is not covered, 0.5 s
// have passed since the last close and their delay has run out, lowest priority number first.
// Every open runs guarded: one that throws is logged and leaves no half-built popup and no
// stray backdrop behind.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "game/ui/popup.h"
#include "game/ui/popup_queue.h"
#include "game/ui/popup_stack.h"
#include "game/ui/warning_ui.h"

namespace orv::ui {
class Canvas;
class Image;
}  // namespace orv::ui

namespace orv::anim {
class ObjectPool;
}

namespace orv::gameui {

class PopupController : public Component {
 public:
  using Action = std::function<void()>;
  static constexpr float kDarkAlpha = 0.49f;

  Signal<> OnOpenStoreTriggered;
  Template notificationUIPrefab;  // the warning toast
  Ref<ui::Canvas> popupCanvas;
  Ref<ui::Image> darkImage;
  Template rateUsPopup;
  Template noConnectionPopup;
  // Whether a page or reveal covers the main screen (the HUD installs it); queued opens wait.
  std::function<bool()> mainScreenCovered;

  PopupController();
  ~PopupController() override;

  // ---- queries
  Popup* ActivePopup() const;
  bool IsPopupShowing() const;
  // Showing, or something is queued.
  bool IsPopupActive() const;
  bool IsWarningActive() const { return warning_.alive(); }
  template <class T>
  bool HasPopupOfType() const {
    for (Popup* p : OpenPopups())
      if (dynamic_cast<T*>(p)) return true;
    return false;
  }
  // Open popups, bottom first.
  std::vector<Popup*> OpenPopups() const;

  // ---- opening
  bool EnqueuePopup(Action show, float delay, int priority, std::optional<std::string> key = {});
  void ShowRateUsPopup(Action on_complete, Action on_shown);
  // Runs the open now, or with close_existing after closing the top closable popup (asked for
  // during a close, it opens after that close). A failed open runs `on_failed` once.
  void ExecuteShow(Action open, bool close_existing, Action on_failed = {});
  void ShowPopup(const Template& templ, Action on_complete, bool close_existing);
  void ShowPopup(const Template& templ, float dark_alpha, Action on_complete, bool close_existing);
  void PresentPopup(Popup* popup, float dark_alpha);

  // ---- closing
  void CloseActivePopup(bool close_dark, Action on_complete);
  void ClosePopup(Popup* popup, Action on_complete);
  void CloseAllPopups(Action on_complete);
  void OnDarkImageClicked();
  // Drops everything at once: no clean-up hook and no completion runs.
  void ResetForSceneReload();

  // ---- toast
  void ShowWarning(const std::string& message, WarningUI::AnimationType type = WarningUI::AnimationType::AnchorMove);
  WarningUI* warning() const { return warning_.get(); }

  void TriggerOpenStore();

  // ---- steps the openers share
  void ActivateDarkImage(float alpha);
  void DeactivateDarkImage();
  void UpdateDarkImageOrder();
  // Builds a template under the popup canvas; a root without a popup component is hosted by a
  // HostedPopup. Null when the template builds nothing.
  Popup* InstantiatePopup(const Template& templ);
  void PushPopup(Popup* popup);
  // Runs a show action; when it throws, logs it, destroys what it built and pushed and hides
  // the backdrop when nothing else is open. False on a failure.
  bool RunShowActionGuarded(const Action& show);

  PopupStack& stack() { return *stack_; }
  const PopupStack& stack() const { return *stack_; }
  PopupQueue& queue() { return queue_; }
  const PopupQueue& queue() const { return queue_; }

  // Sets up the backdrop on the canvas (the factory's Create calls it).
  void Build(ui::Canvas* canvas);

  void Update() override;
  void OnDestroy() override;

 private:
  class Entry;
  std::shared_ptr<Entry> EntryOf(const Popup* popup) const;
  std::unique_ptr<PopupStack> stack_;
  PopupQueue queue_;
  Ref<WarningUI> warning_;
  std::unique_ptr<anim::ObjectPool> warning_pool_;
  std::vector<Ref<GameObject>> building_;  // built by the guarded opens under way
  int guard_depth_ = 0;
};

}  // namespace orv::gameui
