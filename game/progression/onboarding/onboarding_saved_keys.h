#pragma once
// Onboarding keeps its progress in the player record; after a restore it reads it again at this
// position of LocalSave::DropCaches.
namespace orv {

struct OnboardingSavedKeys {
  static constexpr int kCacheSlot = 29;
};

}  // namespace orv
