// Scenarios of the special block introduction: the popup of the energy kind with its bar, and of
// the explosive kind, over the gameplay scene.
#include "engine/core/scene.h"
#include "game/core/scenario.h"
#include "game/run/screens/block_kind_reveal.h"
#include "game/ui/game_popup_controller.h"
#include "wire/save/saved_keys.h"

namespace orv {
namespace {
void ShowIntro(ScenarioContext& ctx, BlockKind kind, int planet) {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, planet);
  ctx.OpenServiceRoot();
  SceneManager::LoadScene("GameplayScene");
  if (auto* popups = gameui::GamePopupController::Instance()) popups->Open(run::SpecialBlockInfoPopup::Kind, {}, false, gameui::HandOver(kind));
}
}  // namespace

ORV_SCENARIO(SpecialBlockIntroEnergy, "special-block-energy", "the introduction of the energy block with its bar") {
  ShowIntro(ctx, BlockKind::Energy, 4);
}

ORV_SCENARIO(SpecialBlockIntroExplosive, "special-block-explosive", "the introduction of the explosive block") {
  ShowIntro(ctx, BlockKind::Explosive, 3);
}

}  // namespace orv
