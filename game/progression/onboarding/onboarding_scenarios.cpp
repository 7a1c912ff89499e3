// The gameplay scene at each onboarding stage, on the planet where a player meets it: what the HUD
// and the tab bar show and hide, and where the pointers go.
#include <string>

#include "engine/core/scene.h"
#include "game/core/scenario.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/seams/saved_keys.h"
#include "game/state/player_data.h"

namespace orv {

namespace {

void OpenAtStage(ScenarioContext& ctx, std::int32_t stage) {
  ctx.prefs.SetString("loc_language", "en");
  // Stages 0 to 2 belong to the first planet, 3 and 4 to the second, the rest to the third.
  const std::int32_t planet = stage <= 2 ? 1 : stage <= 4 ? 2 : 3;
  SavedInts::kSector.Set(ctx.prefs, planet);
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  // The pointers of the stages before are behind the player: only this stage's show.
  progression::OnboardingController::SeedFollowedPathTo(static_cast<progression::Stage>(stage));
  // The block introductions of the planets passed on the way are behind the player.
  for (BlockKind k : {BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold}) PlayerData::MarkSpecialIntroSeen(k);
  // Clearing the second planet reveals the inventory and queues that planet's chest (the first
  // planet's was skipped), which the chest button then points at until it is opened.
  if (stage == 5) PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  SceneManager::LoadScene("GameplayScene");
}

}  // namespace

ORV_SCENARIO(Onboarding0, "onboarding-0", "the HUD of a fresh player: mining only") { OpenAtStage(ctx, 0); }
ORV_SCENARIO(Onboarding1, "onboarding-1", "the HUD once the boost is revealed") { OpenAtStage(ctx, 1); }
ORV_SCENARIO(Onboarding2, "onboarding-2", "the HUD once the shop and prestige tabs are revealed") { OpenAtStage(ctx, 2); }
ORV_SCENARIO(Onboarding3, "onboarding-3", "the HUD after the first planet is cleared") { OpenAtStage(ctx, 3); }
ORV_SCENARIO(Onboarding4, "onboarding-4", "the HUD once the skills and inventory are revealed") { OpenAtStage(ctx, 4); }
ORV_SCENARIO(Onboarding5, "onboarding-5", "the HUD after the second planet, the chest pointed at") { OpenAtStage(ctx, 5); }
ORV_SCENARIO(Onboarding6, "onboarding-6", "the HUD with onboarding completed") { OpenAtStage(ctx, 6); }

}  // namespace orv
