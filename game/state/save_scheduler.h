#pragma once
// Deferred saving of frequently changing records. Owners set their own pending flag and mark the
// scheduler; it calls every writer a fixed interval after the first mark (or at once when the app
// may stop) and then flushes the preference store once.
//
// While the engine's frame loop runs, the first mark creates the persistent runner object, which
// ticks the scheduler in the late phase of every frame and forwards the application notifications
// and scene changes; due times are read from the engine's real clock. Without a frame loop a
// mark flushes at once. Tests and hosts without the engine may attach a clock of their own.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv {

class SaveScheduler {
 public:
  // Seconds from the first mark to the write.
  static inline float Interval = 3.0f;

  // Writer positions. The player record and the metrics are built in at 1 and 2; other owners
  // register from kFirstOwnerWriter on, at the position they spell in their own folder. Writers
  // run in ascending position.
  enum WriterSlot : int {
    kPlayerDataWriter = 1,
    kMetricsWriter = 2,
    kFirstOwnerWriter = 3,
  };
  // A writer writes its key when it has a pending change (no flush), clears its flag and reports
  // whether it wrote. Registering a taken position replaces that writer.
  using Writer = std::function<bool()>;
  static void RegisterWriter(int slot, Writer writer);
  static void UnregisterWriter(int slot);

  // Play mode: the engine's frame loop runs (or a clock was attached). `unscaled_now` answers the
  // time in seconds in place of the engine's real clock; Detach goes back to the engine's.
  static void Attach(std::function<double()> unscaled_now);
  static void Detach();
  static bool InPlayMode();
  // Replaces the creation of the runner on a mark in play mode (tests).
  static inline Hook<void()> EnsureRunner{"SaveScheduler::EnsureRunner"};

  // The persistent scene object "[SaveScheduler]" that receives the frame loop's late phase and
  // the application notifications. It carries no state of its own.
  class Runner final : public Component {
   public:
    static constexpr const char* kObjectName = "[SaveScheduler]";
    // Creates the runner object if there is none and subscribes it to active-scene changes.
    static void Ensure();
    // The registered runner, or null.
    static Runner* Instance();

    void LateUpdate() override { Tick(); }
    void OnApplicationPause(bool paused) override { SaveScheduler::OnApplicationPause(paused); }
    void OnApplicationFocus(bool focused) override { SaveScheduler::OnApplicationFocus(focused); }
    void OnApplicationQuit() override { SaveScheduler::OnApplicationQuit(); }
    void OnDestroy() override;

   private:
    Connection scene_changed_;
  };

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
