#pragma once
// The terraform event's saved keys and its places in the save's drop and write orders; the mode's
// state keeps these so a save written before the mode is built reads the same.
namespace orv {

struct TerraformSavedKeys {
  // The mode's saved state, in the cloud save at slot 16.
  static constexpr const char* kRecord = "orvantis.terraformevent";
  static constexpr int kSlot = 16;
  // Positions in LocalSave::DropCaches: the saved state, then the open session.
  static constexpr int kCacheSlot = 16;
  static constexpr int kSessionCache = 28;
  // The save scheduler's writer position of the saved state.
  static constexpr int kWriterSlot = 7;
  // The remote configuration's key of the event's numbers (JSON text over its configuration).
  static constexpr const char* kRemoteConfig = "terraform_event_config";
};

}  // namespace orv
