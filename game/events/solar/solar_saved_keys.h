#pragma once
// The solar event's saved keys and its places in the save's drop and write orders; the mode's
// state keeps these so a save written before the mode is built reads the same.
namespace orv {

struct SolarSavedKeys {
  // The mode's saved state, in the cloud save at slot 10.
  static constexpr const char* kRecord = "orvantis.solarevent";
  static constexpr int kSlot = 10;
  // Positions in LocalSave::DropCaches: the saved state, then the open session.
  static constexpr int kCacheSlot = 11;
  static constexpr int kSessionCache = 23;
  // The save scheduler's writer position of the saved state.
  static constexpr int kWriterSlot = 3;
  static constexpr int kShipUpgradesCache = 21;
  // The source its boost button's timed boosts are saved under; they count only inside its economy.
  static constexpr const char* kRunBoostSource = "solar_ad";
};

}  // namespace orv
