#pragma once
// What the rest of the game asks of the drones, installed by the drones' feature entry: their
// share of the credit multiplier, the HUD's Drones badge, the battle pass's tool reward, the
// offline DPS and the cache drop of a cloud restore. The handles end the hook installations; the
// plain slots (offline DPS, the cache drop) are cleared by `RemoveDroneSeams`.
#include "engine/core/hook.h"

namespace orv::drones {

void InstallDroneSeams(HookHandles& held);
// What the shop's offers read of the drones: whether the Drones page was opened and the numbers
// the drone-mining offers hold.
void InstallDroneOfferAnswers(HookHandles& held);
void RemoveDroneSeams(HookHandles& held);

}  // namespace orv::drones
