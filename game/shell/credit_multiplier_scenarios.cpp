// Scenario of the credit multiplier breakdown: a player in galaxy 2 with the lifetime boost,
// equipped items and a prestige bonus, the popup open over the gameplay scene.
#include "engine/core/scene.h"
#include "game/core/scenario.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/shell/controller_manager.h"
#include "game/shell/cr_multiplier_info_popup.h"
#include "game/state/player_data.h"
#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"
#include "wire/save/saved_keys.h"

namespace orv {

ORV_SCENARIO(CreditMultiplier, "credit-multiplier", "the credit multiplier breakdown in galaxy 2 with a few boosts") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kGalaxy.Set(ctx.prefs, 2);
  PlayerData::GrantLifetimeCreditBoost();
  InventoryItemStatCalculator::MiningProfitBonusHandler = [] { return 35.f; };
  PrestigeEffects::Installed.credit_mult = [] { return 1.8; };
  ControllerManager::Create();
  SceneManager::LoadScene("GameplayScene");
  if (gameui::GamePopupController* popups = gameui::GamePopupController::Instance())
    popups->Open(CrMultiplierInfoPopup::Kind, {}, false);
}

}  // namespace orv
