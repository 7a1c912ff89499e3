#pragma once
// Deferred saving of frequently changing records. Owners set their own pending flag and mark the
// scheduler; it calls every writer a fixed interval after the first mark (or at once when the app
// may stop) and then flushes the preference store once.
//
// The scheduler is a plain class: its owner (the frame-loop runner of the shell) attaches the
// engine's unscaled clock, calls Tick() in the late phase of every frame and forwards the
// application notifications. Without an attached clock no frame loop runs, and a mark flushes at once.
#include <cstdint>
#include <functional>
#include <string>

namespace orv {

class SaveScheduler {
 public:
  // Seconds from the first mark to the write.
  static inline float Interval = 3.0f;

  // Writer positions. The player record and the metrics are built in at 1 and 2; the event states
  // register at 3 to 7, later systems after them. Writers run in ascending position.
  enum WriterSlot : int {
    kPlayerDataWriter = 1,
    kMetricsWriter = 2,
    kSolarEventWriter = 3,
    kDysonEventWriter = 4,
    kExoplanetEventWriter = 5,
    kAsteroidEventWriter = 6,
    kTerraformEventWriter = 7,
  };
  // A writer writes its key when it has a pending change (no flush), clears its flag and reports
  // whether it wrote. Registering a taken position replaces that writer.
  using Writer = std::function<bool()>;
  static void RegisterWriter(int slot, Writer writer);
  static void UnregisterWriter(int slot);

  // Play mode: the frame loop runs and ticks the scheduler. `unscaled_now` answers the engine's
  // unscaled time in seconds.
  static void Attach(std::function<double()> unscaled_now);
  static void Detach();
  static bool InPlayMode();
  // Called on the first mark in play mode so the owner can create its runner object.
  static inline std::function<void()> EnsureRunner;

  static void MarkDirty();
  static void Tick();
  static void Flush();
  // Forgets that anything is pending, without writing; the writers keep their own flags.
  static void Discard();

  static bool IsDirty();
  // Unscaled time of the next write, -1 when none is set.
  static double DueTime();

  // Runner notifications.
  static void OnActiveSceneChanged() { Flush(); }
  static void OnApplicationPause(bool paused) {
    if (paused) Flush();
  }
  static void OnApplicationFocus(bool focused) {
    if (!focused) Flush();
  }
  static void OnApplicationQuit() { Flush(); }
  static void OnRunnerDestroyed() { Flush(); }
};

}  // namespace orv
