#pragma once
// Connects the main game's features to GameAnalytics: each feature raises its own signal or
// tracking hook, and this reads what the event needs of the game at that moment. Everything is
// released when the object goes, so a later owner can install again.
#include <functional>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/analytics/game_analytics.h"

namespace orv {

class MainGameTracking {
 public:
  explicit MainGameTracking(GameAnalytics& game);
  ~MainGameTracking();
  MainGameTracking(const MainGameTracking&) = delete;
  MainGameTracking& operator=(const MainGameTracking&) = delete;

  // What the progress catch-up reads: the stored onboarding stage, the developer's skip flag and
  // the revealed features in their reporting order.
  static GameAnalytics::Progress ReadProgress();
  // The owned weapons' levels in the analytics form.
  static std::string WeaponLevels();

  // A feature's own tracking: connects its signals to the game's events and hands back the
  // connections, which live as long as the tracking object does.
  using Contributor = std::function<std::vector<ScopedConnection>(GameAnalytics&)>;
  static void Register(Contributor contributor);

 private:
  GameAnalytics& game_;
  std::vector<ScopedConnection> subs_;
  HookHandles hooks_;
};

// A feature's registration file holds one of these at namespace scope (linked whole into the
// client by `orv_registrations`).
struct MainGameTrackingRegistration {
  explicit MainGameTrackingRegistration(MainGameTracking::Contributor contributor) {
    MainGameTracking::Register(std::move(contributor));
  }
};

}  // namespace orv
