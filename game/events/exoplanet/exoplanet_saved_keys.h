#pragma once
// The exoplanet event's saved keys and its places in the save's drop and write orders; the mode's
// state keeps these so a save written before the mode is built reads the same.
namespace orv {

struct ExoplanetSavedKeys {
  // The mode's saved state, in the cloud save at slot 13.
  static constexpr const char* kRecord = "orvantis.exoplanetevent";
  static constexpr int kSlot = 13;
  // Positions in LocalSave::DropCaches: the saved state, then the open session.
  static constexpr int kCacheSlot = 14;
  static constexpr int kSessionCache = 26;
  // The save scheduler's writer position of the saved state.
  static constexpr int kWriterSlot = 5;
  // The remote configuration's key of the event's numbers (JSON text over its configuration).
  static constexpr const char* kRemoteConfig = "exoplanet_event_config";
};

}  // namespace orv
