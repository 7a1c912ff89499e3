#pragma once
// The satellites' saved record and its place in the save's drop order.
namespace orv {

struct SatelliteSavedKeys {
  // In the cloud save at slot 8.
  static constexpr const char* kRecord = "orvantis.satellites";
  static constexpr int kSlot = 8;
  static constexpr int kCacheSlot = 9;
};

}  // namespace orv
