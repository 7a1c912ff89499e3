/*
 * Fills a sector label from a format string and turns the first press of a play button into a
 * single scene change. Start binds the press and OnDestroy releases it; both Start and OnEnable
 * redraw the label, so it is current again whenever the object is re-enabled.
 */
#include "game/shell/menu_scene_controller.h"

#include "engine/core/scene.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/localization/localization.h"
#include "game/seams/run_hooks.h"
#include "game/shell/controller_manager.h"
#include "game/shell/scene_loading_controller.h"

namespace orv {

void MenuSceneController::Start() {
  // The references are set after creation, so the click is bound once the scene has started.
  if (playButton && !click_) {
    Ref<MenuSceneController> self(this);
    click_ = playButton->onClick.Connect(this, [self] {
      if (self) self->OnPlayButtonClicked();
    });
  }
  RefreshSectorLabel();
}

void MenuSceneController::OnEnable() { RefreshSectorLabel(); }

void MenuSceneController::RefreshSectorLabel() {
  if (!currentSectorLabel) return;
  // Works on a copy, so the format keeps its placeholder for the next refresh. With planet 7,
  // "Sector {0}" becomes "Sector 7"; a format without {0} is shown unchanged.
  std::string text = sectorLabelFormat;
  if (auto at = text.find("{0}"); at != std::string::npos)
    text.replace(at, 3, std::to_string(SectorProgressHooks::CurrentPlanet()));
  Loc::SetText(*currentSectorLabel, text);
}

void MenuSceneController::OnPlayButtonClicked() {
  // A second press before the scene changes would otherwise request the load twice.
  if (starting_) return;
  starting_ = true;
  if (playButton) playButton->setInteractable(false);
  if (SceneLoadingController* loader = ControllerManager::SceneLoading()) {
    loader->OpenScene(gameSceneName, SceneTransition::Black);
  } else {
    SceneManager::LoadScene(gameSceneName);
  }
}

void MenuSceneController::OnDestroy() { click_.Disconnect(); }

}  // namespace orv
