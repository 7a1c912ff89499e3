#pragma once
// The offline earnings' saved key.
namespace orv {

struct OfflineSavedKeys {
  // Kept on this device: the grant of an absence not yet taken.
  static constexpr const char* kPending = "orvantis.offline.pending";
};

}  // namespace orv
