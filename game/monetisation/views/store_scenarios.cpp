// The shop's scenarios: the Shop tab's page over the HUD with the store's prices, gems for one
// booster and the x2 booster running.
#include <memory>
#include <optional>

#include "engine/core/scene.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/monetisation/offer_kinds.h"
#include "game/monetisation/store_shop.h"
#include "game/monetisation/views/store_scenario_page.h"
#include "game/monetisation/views/store_tab_page.h"
#include "game/satellites/satellite_config.h"
#include "game/satellites/satellite_system.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"

namespace orv {

using monetisation::OpenStore;

ORV_SCENARIO(StorePageScenario, "store-page",
             "the Shop tab's page: store prices, 180 gems, the x2 booster running, no pack owned") {
  // Written before the page is built, because the build takes many of its texts as finished
  // strings in the language of that moment.
  ctx.prefs.SetString("loc_language", "en");
  OpenStore(1);
}

ORV_SCENARIO(StorePageEndScenario, "store-page-end",
             "the Shop tab's page scrolled to its end: the boosters (x2 running, x5 too dear) and the gem packs") {
  ctx.prefs.SetString("loc_language", "en");
  // 0 asks for the end of the list; the page moves there in its first Update with a known width.
  OpenStore(0);
}

ORV_SCENARIO(StorePageChestsScenario, "store-page-chests",
             "the Shop tab's page at its chests while the tournament runs: the tournament offer and its second tier, "
             "the day's free Small chest and the gem-priced chests with 180 gems") {
  ctx.prefs.SetString("loc_language", "en");
  // Static, so that the hook outlives this function while the page goes on asking it. Clearing
  // first keeps a second run from adding another hook to the one still held.
  static HookHandles held;
  held.Clear();
  held += monetisation::OfferHooks::TournamentOfferActive.Install([] { return true; });
  // Raised before the page opens, so that its first refresh already counts the second tier in.
  PlayerData::RaiseTournamentOfferClimb(1);
  OpenStore(0.5f);
}

ORV_SCENARIO(StorePageSatellitesScenario, "store-page-satellites",
             "the Shop tab's page at its end with the satellites unlocked: the gem packs and the three satellite currency packs") {
  ctx.prefs.SetString("loc_language", "en");
  // The page reads the satellite pack amounts once, while it is built, so the config has to be set
  // before OpenStore.
  satellites::SatelliteSystem::SetConfig(
      std::make_shared<const satellites::SatelliteConfig>(satellites::LoadSatelliteConfig(Loc::AssetDir())));
  // The page's refresh shows or hides the whole satellite section by the unlock, so this too comes
  // before opening.
  satellites::SatelliteSystem::Installed.show_everything = [] { return true; };
  OpenStore(0);
}

}  // namespace orv
