#pragma once
// What the gear screens ask of systems built elsewhere (onboarding, sounds, the skills page);
// each reads neutral until the items feature installs it: no pointers, silent, features unlocked.
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv::items {

struct ItemsViewHooks {
  static inline Signal<> OnboardingChanged;
  static inline Hook<bool()> ShouldPointChestButton{"ItemsViewHooks::ShouldPointChestButton"};
  static inline Hook<bool()> ShouldPointEquipBest{"ItemsViewHooks::ShouldPointEquipBest"};
  static inline Hook<void()> EquipBestPressed{"ItemsViewHooks::EquipBestPressed"};
  static inline Hook<bool()> IsInventoryUnlocked{"ItemsViewHooks::IsInventoryUnlocked"};
  static inline Hook<bool()> IsSkillsRevealed{"ItemsViewHooks::IsSkillsRevealed"};
  static inline Hook<void()> ChestOpeningClosed{"ItemsViewHooks::ChestOpeningClosed"};
  static inline Hook<void()> PlayChestOpen{"ItemsViewHooks::PlayChestOpen"};
  static inline Hook<void()> PlayItemReveal{"ItemsViewHooks::PlayItemReveal"};
  // A long-press drag's feel: a firm pulse as the run starts, a light tick on each new card.
  static inline Hook<void()> DragStartedHaptic{"ItemsViewHooks::DragStartedHaptic"};
  static inline Hook<void()> DragStepHaptic{"ItemsViewHooks::DragStepHaptic"};
  static inline Hook<void(const std::string& text)> ShowWarning{"ItemsViewHooks::ShowWarning"};
};

}  // namespace orv::items
