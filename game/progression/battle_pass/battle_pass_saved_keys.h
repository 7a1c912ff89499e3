#pragma once
// The battle pass's saved record and its place in the save's drop order.
namespace orv {

struct BattlePassSavedKeys {
  // In the cloud save at slot 6.
  static constexpr const char* kRecord = "orvantis.battlepass";
  static constexpr int kSlot = 6;
  static constexpr int kCacheSlot = 7;
};

}  // namespace orv
