#pragma once
// A minimal popup layer for the shell until the popup subsystem installs its stack: one overlay
// canvas above the game with a dim backdrop, popups stacked in order of showing, each scaling in
// from 0.85. It fills PopupFactory only where nothing else is installed.
#include <functional>
#include <vector>

#include "engine/core/game_object.h"

namespace orv {

class ShellPopupLayer final : public Component {
 public:
  // Creates the persistent layer and installs it when no popup stack is installed.
  static void InstallIfMissing();
  static ShellPopupLayer* Instance() { return instance_.get(); }

  int openCount() const;
  // on_complete runs once, when the popup closes.
  void Show(const Template& templ, bool close_existing, std::function<void()> on_complete = {});
  void CloseTop(bool close_dark, const std::function<void()>& on_complete);
  void CloseAll(const std::function<void()>& on_complete);

  void OnDestroy() override;

 private:
  static inline Ref<ShellPopupLayer> instance_;
  struct Entry {
    Ref<GameObject> popup;
    std::function<void()> on_complete;
  };
  std::vector<Entry> stack_;
  Ref<GameObject> dim_;
};

}  // namespace orv
