// The battle pass's scenarios: the ladder popup on a seeded save (six tiers of the first galaxy
// reached, the first free reward claimed, no premium pass), and the HUD button with its badge.
#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/progression/battle_pass/battle_pass_popup.h"
#include "game/mining/sector_progress.h"
#include "game/ui/game_popup_controller.h"

namespace orv {

namespace {
namespace kit = ui::kit;

void SeedLadder() {
  progression::BattlePassSystem::Install(Loc::AssetDir());
  run::SectorProgress::SetBest(1, 6);
  progression::BattlePassSystem::TryClaim(0, false);
}

void OpenScene(const char* name) {
  SceneManager::Register(name, [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
    auto column = kit::Column(hud, 16).Anchor({1, 1}).Size(112, 400).Pos(-20, -160);
    column.ControlSize(false, false).Expand(false, false);
    progression::BuildBattlePassButton(column);
  });
  SceneManager::LoadScene(name);
  progression::InstallBattlePassScreens(gameui::GamePopupController::Create(), Loc::AssetDir());
}
}  // namespace

ORV_SCENARIO(BattlePass, "battle-pass", "the battle pass popup: six tiers reached, the first free reward claimed, no premium") {
  ctx.prefs.SetString("loc_language", "en");
  SeedLadder();
  OpenScene("Scenario.BattlePass");
  gameui::GamePopupController::Instance()->Open(progression::BattlePassPopup::Kind, {}, false);
}

ORV_SCENARIO(BattlePassButton, "battle-pass-button", "the HUD's battle pass button with its badge on") {
  ctx.prefs.SetString("loc_language", "en");
  SeedLadder();
  OpenScene("Scenario.BattlePassButton");
}

}  // namespace orv
