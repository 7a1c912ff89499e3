#pragma once
// What the drone-mining and satellite offers hold and the figures their descriptions show, read
// from the satellites' configuration and the drones' answer, behind the offer popup's hooks.
#include "engine/core/hook.h"

namespace orv::monetisation {

// Installs OfferPopup::Figures and OfferPopup::Contents into `held`, whose end removes them.
void InstallOfferContents(HookHandles& held);

}  // namespace orv::monetisation
