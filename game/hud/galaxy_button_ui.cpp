/*
 * Opens the galaxy browser from its button and shows a badge while an unlocked galaxy is unseen,
 * asking SectorProgress again at each refresh.
 */
#include "game/hud/galaxy_button_ui.h"

#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "game/mining/sector_progress.h"
#include "game/ui/game_popup_controller.h"

namespace orv::gameui {

void GalaxyButtonUI::Init() {
  if (Button) ui::kit::Rebind(Button->onClick, this, [this] { Open(); });
  RefreshNotification();
}

void GalaxyButtonUI::OnEnable() {
  Listen(run::SectorProgress::GalaxyChanged(), [this] { RefreshNotification(); });
  // Asked on enabling too, so the badge does not wait for the next change.
  RefreshNotification();
}

void GalaxyButtonUI::Open() {
  GamePopupController* popups = GamePopupController::Instance();
  if (!popups) return;
  popups->Open(kGalaxyPopupId, {}, false);
}

void GalaxyButtonUI::RefreshNotification() {
  if (Notification) Notification->SetActive(run::SectorProgress::HasUnseenGalaxy());
}

}  // namespace orv::gameui
