#pragma once
// The optional menu scene's controller: a sector label and a play button that opens the game
// scene behind a black cover. Nothing on the boot road opens the menu scene.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"

namespace orv {

namespace ui {
class Button;
class Label;
}  // namespace ui

class MenuSceneController final : public Component {
 public:
  std::string gameSceneName = "TestScene";
  Ref<ui::Label> currentSectorLabel;
  std::string sectorLabelFormat = "Sector {0}";
  Ref<ui::Button> playButton;

  void RefreshSectorLabel();
  void OnPlayButtonClicked();
  bool starting() const { return starting_; }

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  bool starting_ = false;
  Connection click_;
};

}  // namespace orv
