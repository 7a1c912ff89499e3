#pragma once
// What the shell asks of the popup stack and factory. The popup subsystem installs its stack
// here (gameui::GamePopupController::Create); until then the calls log, report no popup open and
// finish their continuations at once.
// The shell installs a minimal layer of its own so a boot without a server can still show its
// no-connection popup.
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace orv {

struct PopupFactory {
  using Callback = std::function<void()>;
  struct Handlers {
    // A popup is open, closing or queued.
    std::function<bool()> is_popup_active;
    // (class name, template, close the open popups first, completion callback)
    std::function<void(const std::string&, Template, bool, Callback)> show_popup;
    // Closes the top popup (with the dim backdrop when asked), then runs the callback.
    std::function<void(bool, Callback)> close_active_popup;
    std::function<void(Callback)> close_all_popups;
    // A yes/no dialog: (title, body, confirm label, cancel label; texts already localised), then
    // the answer, true for confirm. Exactly one answer arrives.
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&,
                       std::function<void(bool)>)>
        show_confirm;
  };
  static inline Handlers Installed;

  static bool IsPopupActive() { return Installed.is_popup_active && Installed.is_popup_active(); }
  static void ShowPopup(const std::string& name, Template templ, bool close_existing, Callback on_complete = {}) {
    if (Installed.show_popup) {
      Installed.show_popup(name, std::move(templ), close_existing, std::move(on_complete));
      return;
    }
    log::Warn("Popups", "no popup stack installed; " + name + " not shown");
  }
  static void CloseActivePopup(bool close_dark, Callback on_complete = {}) {
    if (Installed.close_active_popup) {
      Installed.close_active_popup(close_dark, std::move(on_complete));
      return;
    }
    if (on_complete) on_complete();
  }
  // Without a stack the dialog cannot be shown, which counts as a refusal.
  static void ShowConfirm(const std::string& title, const std::string& body, const std::string& confirm_label,
                          const std::string& cancel_label, std::function<void(bool)> on_result) {
    if (Installed.show_confirm) {
      Installed.show_confirm(title, body, confirm_label, cancel_label, std::move(on_result));
      return;
    }
    log::Warn("Popups", "no popup stack installed; dialog \"" + title + "\" not shown");
    if (on_result) on_result(false);
  }
  static void CloseAllPopups(Callback on_complete = {}) {
    if (Installed.close_all_popups) {
      Installed.close_all_popups(std::move(on_complete));
      return;
    }
    if (on_complete) on_complete();
  }
};

}  // namespace orv
