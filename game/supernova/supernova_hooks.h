#pragma once
// What the player state reads of the supernova and exotic weapon systems. The kind tests are
// fixed; the unlock test, the change notice and the slot bonus are installed by the supernova
// subsystem and read neutral until then.
#include <cstdint>
#include <functional>

namespace orv {

struct SupernovaSystem {
  static constexpr bool IsSupernovaWeapon(std::int32_t kind) { return kind >= 12 && kind <= 16; }
};

struct SupernovaEffects {
  static inline std::function<std::int32_t()> WeaponSlotBonusHandler;
  static inline std::function<void()> OnInvalidate;
  static std::int32_t WeaponSlotBonus() { return WeaponSlotBonusHandler ? WeaponSlotBonusHandler() : 0; }
  static void Invalidate() {
    if (OnInvalidate) OnInvalidate();
  }
};

struct ExoticSystem {
  static constexpr bool IsExoticWeapon(std::int32_t kind) { return kind >= 17 && kind <= 21; }

  // An exotic weapon is unlocked once it has a star; the exotic system answers that.
  static inline std::function<bool(std::int32_t kind)> IsWeaponUnlockedHandler;
  static inline std::function<void()> OnNotifyChanged;

  static bool IsWeaponUnlocked(std::int32_t kind) {
    return IsExoticWeapon(kind) && IsWeaponUnlockedHandler && IsWeaponUnlockedHandler(kind);
  }
  static void NotifyChanged() {
    if (OnNotifyChanged) OnNotifyChanged();
  }
};

}  // namespace orv
