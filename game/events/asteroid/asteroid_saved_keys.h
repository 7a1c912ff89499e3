#pragma once
// The asteroid event's saved keys and its places in the save's drop and write orders.
namespace orv {

struct AsteroidSavedKeys {
  // The event's state and its field, in the cloud save at slots 14 and 15.
  static constexpr const char* kRecord = "orvantis.asteroidevent";
  static constexpr const char* kField = "orvantis.asteroidevent.field";
  static constexpr int kSlot = 14;
  static constexpr int kFieldSlot = 15;
  // Kept on this device: the collector fill the player has seen.
  static constexpr const char* kCollectorSeen = "orvantis.asteroidevent.collectorseen";
  // Positions in LocalSave::DropCaches: the saved state, then the open session.
  static constexpr int kCacheSlot = 15;
  static constexpr int kSessionCache = 27;
  // The save scheduler's writer position of the saved state.
  static constexpr int kWriterSlot = 6;
};

}  // namespace orv
