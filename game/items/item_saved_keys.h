#pragma once
// The items' saved keys.
namespace orv {

struct ItemSavedKeys {
  // The day ("yyyyMMdd") the daily free chest was claimed, in the cloud save at slot 17; a restore
  // keeps today's local claim.
  static constexpr const char* kFreeChestDate = "freechest.dailydate";
  static constexpr int kFreeChestDateSlot = 17;
};

}  // namespace orv
