#pragma once
// What logic asks of the live planet run. The run driver is a view: it installs the answers while
// it lives and raises the signals, so logic (onboarding, offline earnings, the weapon meta-upgrades,
// analytics) never reads the driver. With no driver there is no planet, no grid and no loadout.
#include <cstdint>

#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv {
class Object;
namespace run {
class MiningGrid;
}
namespace weapons {
class AttackLoadoutConfig;
}

// A built planet as logic sees it: its cell grid and the object that owns the grid (the grid lives
// no longer than its owner). Both are null when no planet stands.
struct LivePlanet {
  run::MiningGrid* grid = nullptr;
  const Object* owner = nullptr;
};

struct LivePlanetHooks {
  // Raised at the end of every build with the new planet, ahead of the run's views.
  static inline Signal<const LivePlanet&> Built;
  // Raised once per cleared planet, before the sector advances (listeners read the cleared one).
  static inline Signal<> Completed;
  // Raised when clearing a planet unlocks the next galaxy, with that galaxy.
  static inline Signal<std::int32_t> GalaxyUnlocked;

  static inline Hook<LivePlanet()> CurrentHandler{"LivePlanetHooks::CurrentHandler"};
  static inline Hook<const weapons::AttackLoadoutConfig*()> AttackLoadoutHandler{
      "LivePlanetHooks::AttackLoadoutHandler"};

  // The planet standing now.
  static LivePlanet Current() { return CurrentHandler ? CurrentHandler() : LivePlanet{}; }
  // The weapons' configuration of the run being played, or nullptr.
  static const weapons::AttackLoadoutConfig* AttackLoadout() {
    return AttackLoadoutHandler ? AttackLoadoutHandler() : nullptr;
  }
};

}  // namespace orv
