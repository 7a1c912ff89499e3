#pragma once
// The drones' saved record and its place in the save's drop order.
namespace orv {

struct DroneSavedKeys {
  // The drone-mining record, in the cloud save at slot 7.
  static constexpr const char* kMining = "orvantis.dronemining";
  static constexpr int kMiningSlot = 7;
  static constexpr int kMiningCache = 8;
};

}  // namespace orv
