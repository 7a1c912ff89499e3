// The mining tools' shelf on the Shop tab's page.
#include <memory>

#include "game/core/scenario.h"
#include "game/drones/drone_mining_config.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/localization/localization.h"
#include "game/monetisation/views/store_scenario_page.h"
#include "game/state/player_data.h"

namespace orv {

using monetisation::OpenStore;

// All state is set before the store opens, so the page is built with the language, the reveal and
// the owned tools already in place.
ORV_SCENARIO(StorePageToolsScenario, "store-page-tools",
             "the Shop tab's page near its end with the drones revealed: the two mining tools, 2 drill missiles owned") {
  ctx.prefs.SetString("loc_language", "en");
  drones::DroneOmnium::SetConfig(
      std::make_shared<const drones::DroneMiningConfig>(drones::LoadDroneMiningConfig(Loc::AssetDir())));
  // The shelf's Refresh hides it until the drones are revealed.
  PlayerData::SetOnboardingDronesRevealed();
  // The middle amount is the 2 drill missiles named in the description.
  drones::DroneSystem::GrantToolBundle(0, 2, 0);
  OpenStore(0.25f);
}

}  // namespace orv
