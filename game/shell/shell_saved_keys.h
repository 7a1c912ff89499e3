#pragma once
// The shell's saved keys.
namespace orv {

struct ShellSavedKeys {
  // Kept on this device: the settings, the stand-in store's ledger and the analytics queue.
  static constexpr const char* kSettings = "settings_v2";
  static constexpr const char* kStandInStoreLedger = "standin_store.ledger";
  static constexpr const char* kAnalyticsQueue = "analytics.queue";
};

}  // namespace orv
