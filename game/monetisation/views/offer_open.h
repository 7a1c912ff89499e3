#pragma once
// Opens an offer popup from any screen. Offers stay shut while the player is away from their own
// planet (an event mode).
#include <string>
#include <string_view>

#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"

namespace orv::monetisation {

inline constexpr std::string_view kOfferPopupId = "OfferPopup";

inline void OpenOfferPopup(gameui::GamePopupController& popups, OfferPopupKind kind, std::string trigger,
                           gameui::Popup::Action on_complete, bool close_existing) {
  const gameui::TemplateRef* found = popups.Find(kOfferPopupId);
  const gameui::TemplateRef templ = found ? *found : gameui::TemplateRef();
  if (popups.Missing(templ, std::string(kOfferPopupId) + "Prefab", gameui::MissingGroup::Warning)) return;
  if (gameui::GamePopupController::IsAwayFromOwnPlanet && gameui::GamePopupController::IsAwayFromOwnPlanet()) return;
  popups.OpenKind(templ, gameui::InitOrder::ShowFirst, std::move(on_complete), close_existing,
                  gameui::HandOver(kind, std::move(trigger)));
}

}  // namespace orv::monetisation
