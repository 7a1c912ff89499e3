// The welcome-back popup over the gameplay scene after ten hours away: the default cap pays four
// of them.
#include "engine/core/scene.h"
#include "game/core/scenario.h"
#include "game/core/server_clock.h"
#include "game/progression/offline/offline_earnings_controller.h"
#include "game/state/player_data.h"
#include "wire/save/saved_keys.h"

namespace orv {

ORV_SCENARIO(WelcomeBack, "welcome-back", "the welcome-back popup after 10 hours away") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, 4);
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  PlayerData::SetOnboardingStage(6);
  for (BlockKind k : {BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold}) PlayerData::MarkSpecialIntroSeen(k);
  PlayerData::GrantStartingCredits(BigDouble(5e6));
  PlayerData::TryUnlock(AttackKind::DrillLance);
  for (int i = 0; i < 40; ++i) PlayerData::TryUpgrade(AttackKind::Basic);
  for (int i = 0; i < 20; ++i) PlayerData::TryUpgrade(AttackKind::DrillLance);
  PlayerData::DebugSetOfflineLastSeen(ServerClock::UnixSeconds() - 10 * 3600);
  SceneManager::LoadScene("GameplayScene");
  // No game server answers here: the clock counts as fetched.
  progression::OfflineEarningsController::Installed.clock_trusted_at_boot = [] { return true; };
}

}  // namespace orv
