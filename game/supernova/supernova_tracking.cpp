// The supernova's and the exotic weapon's analytics: stars, evolutions and packs, reported with
// what the player holds at that moment.
#include "game/analytics/hooks/main_game_tracking.h"
#include "game/state/player_data.h"
#include "game/supernova/exotic/exotic_system.h"
#include "game/supernova/supernova_system.h"

namespace orv {
namespace {

// Constructed during static initialisation, but the connections are made only when the function is
// called with a GameAnalytics. The handlers keep a reference to that object, so the returned
// scoped connections must be released before it is destroyed.
const MainGameTrackingRegistration kSupernovaTracking([](GameAnalytics& game) {
  std::vector<ScopedConnection> subs;
  subs.push_back(ExoticSystem::StarGained.Connect([&game](AttackKind kind, std::int32_t star) {
    game.ExoticStarGained(static_cast<std::int32_t>(kind), star, ExoticSystem::Shards(kind),
                          static_cast<std::int32_t>(ExoticSystem::CurrentWeapon()), ExoticSystem::PackMultiplier());
  }));
  // GrantPack records ownership before it raises this signal, so the multiplier reported here
  // already includes the new pack. The paid amount can be 0 when no bonus was owed.
  subs.push_back(SupernovaSystem::PackGranted.Connect([&game](bool epic, std::int64_t paid) {
    game.DarkMatterPackPurchased(epic, paid, SupernovaSystem::PackMultiplier(), PlayerData::SupernovaCount());
  }));
  subs.push_back(ExoticSystem::PackGranted.Connect([&game](const std::string& pack, std::int64_t shards, AttackKind kind) {
    game.ExoticPackPurchased(pack, shards, static_cast<std::int32_t>(kind), ExoticSystem::PackMultiplier());
  }));
  subs.push_back(ExoticSystem::EvolutionChosen.Connect([&game](AttackKind kind, std::int32_t star, std::int32_t option) {
    game.ExoticEvolutionChosen(static_cast<std::int32_t>(kind), star, option);
  }));
  return subs;
});

}  // namespace
}  // namespace orv
