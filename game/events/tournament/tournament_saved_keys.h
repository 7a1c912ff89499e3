#pragma once
// The tournament's saved keys and its places in the save's drop order.
namespace orv {

struct TournamentSavedKeys {
  // Its saved record, in the cloud save at slot 9.
  static constexpr const char* kRecord = "orvantis.tournament";
  static constexpr int kSlot = 9;
  // Positions in LocalSave::DropCaches: the saved state, then the open session.
  static constexpr int kCacheSlot = 10;
  static constexpr int kSessionCache = 22;
};

}  // namespace orv
