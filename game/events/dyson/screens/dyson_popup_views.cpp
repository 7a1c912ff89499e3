/*
 * Ties the shared idle popups to the Dyson event: the upgrade row gets the seat's capacity, and
 * buying the expand row starts a cell claim.
 */
#include "game/events/dyson/screens/dyson_popup_views.h"

#include "game/events/dyson/screens/dyson_popups.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {

DysonEvent* DysonPopupMode::Current() { return DysonPopups::Event(); }

DysonPopupMode::UpgradeRow DysonPopupMode::Upgrade(DysonEvent& e, Kind kind, bool busy) {
  return DysonPopupModels::Upgrade(e, kind, busy, e.ExpandCapacity());
}

bool DysonPopupMode::BuyOwnUpgrade(DysonEvent& e, Kind kind) {
  if (kind != DysonUpgradeKind::Expand) return false;
  // The outcome comes through this callback; the true below says only that the kind was handled
  // here, not that a cell was gained.
  e.expander().TryExpand([](DysonExpandOutcome o) {
    const std::string key = DysonPopupModels::ExpandWarning(o);
    if (key.empty()) return;
    if (auto* p = gameui::GamePopupController::Instance()) p->ShowWarning(Loc::Get(key));
  });
  return true;
}

}  // namespace orv::events
