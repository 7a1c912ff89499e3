#pragma once
// The shell's saved keys.
namespace orv {

struct ShellSavedKeys {
  // Kept on this device: the settings, the stand-in store's ledger and the analytics queue.
  static constexpr const char* kSettings = "settings_v2";
  static constexpr const char* kStandInStoreLedger = "standin_store.ledger";
  static constexpr const char* kAnalyticsQueue = "analytics.queue";
  // The time service's confirmed clock: its last point and this device's clock then (what another
  // device measures means nothing here).
  static constexpr const char* kConfirmedClock = "orvantis.time.confirmed";
};

}  // namespace orv
