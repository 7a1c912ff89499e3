#pragma once
// The quests' saved record and its place in the save's drop order.
namespace orv {

struct QuestSavedKeys {
  // In the cloud save at slot 5; a restore keeps today's local claims.
  static constexpr const char* kRecord = "orvantis.quests";
  static constexpr int kSlot = 5;
  static constexpr int kCacheSlot = 6;
};

}  // namespace orv
