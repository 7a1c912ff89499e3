#pragma once
// What planet completion asks of subsystems that are not built yet: the planet-completed popup,
// the completion reward (gems and chest) and whether the main screen is covered by a page. Each
// has a neutral default: no popup (the reward is granted at once), the planet's gems, never
// covered. The popup and chest subsystems install their own here.
#include <cstdint>
#include <functional>

#include "engine/core/hook.h"

namespace orv::run {

struct PlanetCompletionHooks {
  using Closed = std::function<void()>;
  // Shows the popup of a cleared planet and calls `closed` once when it closes. Unset: `closed`
  // runs at once.
  static inline Hook<void(std::int32_t galaxy, std::int32_t planet, bool first_clear, Closed closed)> ShowPopup{"PlanetCompletionHooks::ShowPopup"};
  // Grants the reward of a first clear. Unset: the economy's planet gems.
  static inline Hook<void(std::int32_t galaxy, std::int32_t planet)> GrantReward{"PlanetCompletionHooks::GrantReward"};
  // A tab page or the reveal panel covers the main screen. Unset: never.
  static inline Hook<bool()> MainScreenCovered{"PlanetCompletionHooks::MainScreenCovered"};
};

}  // namespace orv::run
