#pragma once
// The run's saved keys and its places in the save's drop order.
namespace orv {

struct RunSavedKeys {
  // The run in progress, in the cloud save at slot 3.
  static constexpr const char* kRunState = "orvantis.runstate";
  static constexpr int kRunStateSlot = 3;
  // Kept on this device: the completion reward still owed.
  static constexpr const char* kOwedCompletion = "orvantis.run.completion.owed";
  // Positions in LocalSave::DropCaches.
  static constexpr int kRunSaveCache = 3;
  static constexpr int kSectorProgressCache = 4;
};

}  // namespace orv
