/*
 * Defines the asteroid popups' kinds and opens those that need data. Each open wraps its arguments
 * in a hand-over that travels with the request through the popup controller, so the data belongs
 * to that one opening and is not kept here. The names are the keys the kinds are known by.
 */
#include "game/events/asteroid/screens/asteroid_popups.h"

namespace orv::events {
namespace {
// Shared by the kinds whose callers do not depend on the completion callback when the popup is
// missing.
constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};
}  // namespace

const gameui::PopupKind AsteroidPopups::EventEntry{"AsteroidEventEntryPopup", kShown};
const gameui::PopupKind AsteroidPopups::EventBoard{"AsteroidEventBoardPopup", kShown};
const gameui::PopupKind AsteroidPopups::EventRewards{"AsteroidEventRewardsPopup", kShown};
const gameui::PopupKind AsteroidPopups::EventResult{"AsteroidEventResultPopup", kShown};
// The caller waits for on_complete before going on to the next field, so a missing popup has to
// complete as well; with kShown the run could stay waiting.
const gameui::PopupKind AsteroidPopups::FieldCompleted{
    "AsteroidFieldCompletedPopup", {.order = gameui::InitOrder::ShowFirst, .completes_when_missing = true}};
const gameui::PopupKind AsteroidPopups::BoostInfo{"AsteroidBoostInfoPopup", kShown};
const gameui::PopupKind AsteroidPopups::Shop{"AsteroidShopPopup", kShown};
const gameui::PopupKind AsteroidPopups::Upgrades{"AsteroidUpgradesPopup", kShown};
const gameui::PopupKind AsteroidPopups::Collector{"AsteroidCollectorPopup", kShown};
const gameui::PopupKind AsteroidPopups::WeaponSelect{"AsteroidWeaponSelectPopup", kShown};
const gameui::PopupKind AsteroidPopups::WeaponInfo{"AsteroidWeaponInfoPopup", kShown};

// The ship index is handed over as it is, without a range check; the callback is moved and must
// not be used again here.
void AsteroidPopups::OpenWeaponSelect(gameui::GamePopupController& popups, std::int32_t ship, gameui::Popup::Action on_complete,
                                      bool close_existing) {
  popups.Open(WeaponSelect, std::move(on_complete), close_existing, gameui::HandOver(ship));
}

void AsteroidPopups::OpenWeaponInfo(gameui::GamePopupController& popups, std::int32_t weapon, gameui::Popup::Action on_complete,
                                    bool close_existing) {
  popups.Open(WeaponInfo, std::move(on_complete), close_existing, gameui::HandOver(weapon));
}

void AsteroidPopups::OpenFieldCompleted(gameui::GamePopupController& popups, const AsteroidFieldCompletion& completion,
                                        gameui::Popup::Action on_complete, bool close_existing) {
  popups.Open(FieldCompleted, std::move(on_complete), close_existing, gameui::HandOver(completion));
}

// An empty result is allowed and handed over as such, which is how the popup is opened when the
// outcome still has to be fetched. Result and preview travel together in one hand-over, so their
// order must match what the popup takes.
void AsteroidPopups::OpenEventResult(gameui::GamePopupController& popups, const std::optional<ResultRecord>& result,
                                     gameui::Popup::Action on_complete, bool close_existing, bool preview) {
  popups.Open(EventResult, std::move(on_complete), close_existing, gameui::HandOver(result, preview));
}

}  // namespace orv::events
