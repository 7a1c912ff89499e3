#pragma once
// The gates event's saved keys and its places in the save's drop and write orders; the mode's
// state keeps these so a save written before the mode is built reads the same.
namespace orv {

struct GatesSavedKeys {
  // The mode's saved state, in the cloud save at slot 11.
  static constexpr const char* kRecord = "orvantis.gatesevent";
  static constexpr int kSlot = 11;
  // Positions in LocalSave::DropCaches: the saved state, then the open session.
  static constexpr int kCacheSlot = 12;
  static constexpr int kSessionCache = 24;
  // The remote value with JSON text over the event's shipped configuration.
  static constexpr const char* kRemoteConfig = "gates_event_config";
};

}  // namespace orv
