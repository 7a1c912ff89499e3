// The dark-matter pack's shelf on the Shop tab's page.
#include "engine/render/icon_sheet.h"
#include "game/core/scenario.h"
#include "game/monetisation/views/store_scenario_page.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_config.h"
#include "game/supernova/supernova_system.h"

namespace orv {

using monetisation::OpenStore;

ORV_SCENARIO(StorePagePackScenario, "store-page-pack",
             "the Shop tab's page after two supernovas: the dark-matter pack's card with its dark matter paid at once") {
  ctx.prefs.SetString("loc_language", "en");
  // Static because SupernovaSystem::Config keeps this address after the scenario function has
  // returned.
  static SupernovaConfig shipped;
  shipped.DarkMatterSpriteIndex = kIconDarkMatter;
  SupernovaSystem::Config = &shipped;
  SupernovaSystem::ShowEverything = [] { return true; };
  // Both resets and the credit boost come before OpenStore, so the page is opened over finished
  // state and the card's instant payout has past supernovas to count.
  PlayerData::ApplySupernovaReset(640, 640);
  PlayerData::ApplySupernovaReset(1450, 1450);
  PlayerData::GrantLifetimeCreditBoost();
  OpenStore(1);
}

}  // namespace orv
