#pragma once
// What the player state and the economy call of the progression subsystem: the prestige effects,
// the quest record merge of a cloud restore and the store-rating prompt. The progression
// subsystem installs its implementations; until then the effects read neutral and the calls do
// nothing.
#include <cstdint>
#include <functional>
#include <string>

namespace orv {

struct PrestigeEffects {
  struct Handlers {
    std::function<double()> credit_flat;        // sum of the flat credit bonuses
    std::function<double()> credit_mult;        // product of the credit multipliers
    std::function<std::int32_t()> weapon_slot_bonus;
    std::function<void()> invalidate;
  };
  static inline Handlers Installed;

  static double CreditFlat() { return Installed.credit_flat ? Installed.credit_flat() : 0.0; }
  static double CreditMult() { return Installed.credit_mult ? Installed.credit_mult() : 1.0; }
  static std::int32_t WeaponSlotBonus() { return Installed.weapon_slot_bonus ? Installed.weapon_slot_bonus() : 0; }
  static void Invalidate() {
    if (Installed.invalidate) Installed.invalidate();
  }
};

struct PrestigeWeaponEffects {
  static inline std::function<void()> OnInvalidate;
  static void Invalidate() {
    if (OnInvalidate) OnInvalidate();
  }
};

struct QuestSystem {
  // (incoming quest text, local quest text, today "yyyy-MM-dd") -> the text to store.
  using Merge = std::function<std::string(const std::string&, const std::string&, const std::string&)>;
  static inline Merge MergeHandler;

  // Without a quest system the incoming record is stored as it came.
  static std::string MergeTodayClaims(const std::string& incoming, const std::string& local, const std::string& today) {
    return MergeHandler ? MergeHandler(incoming, local, today) : incoming;
  }
};

struct RateUs {
  static inline std::function<void(std::int32_t trigger)> OnTryShow;
  static void TryShow(std::int32_t trigger) {
    if (OnTryShow) OnTryShow(trigger);
  }
};

}  // namespace orv
