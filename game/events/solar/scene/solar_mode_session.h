#pragma once
// The solar event as a mode of the run's switch, played on the main run itself. Entering goes
// through the event system (the one entry guard, the window's run, carried purchases), whose host
// asks the run driver's switch; the switch overlays the run's wallet and weapons (the answers
// installed here) and rebuilds the run on the current stop: the stop's generated planet with the
// stop's snapshot laid over it and the ship at its kept pose. Inside, the run reads the event's
// upgrades, bundles and boosts as its factors and pays weapon stars in solar gems. A cleared planet
// completes the stop through the installed answer; leaving, by the exit button or the window's
// end, snapshots the stop, reports the score and restores the main wallet.
#include <cstdint>
#include <functional>

#include "engine/core/hook.h"
#include "game/seams/record_kinds.h"

namespace orv::run {
class MiningGrid;
}  // namespace orv::run

namespace orv::events {

class SolarEventSystem;

class SolarModeSession {
 public:
  // The collector popup of a later entry into the run; its screen installs it.
  static inline Hook<void()> ShowCollector{"SolarModeSession::ShowCollector"};

  // Installs the mode's answers to the switch and the run and gives `solar` its host over the
  // current run driver; the handles remove the answers.
  static HookHandles Install(SolarEventSystem& solar);
  // Once a frame of the run driver: inside the boosts, the reports and the window's end; outside
  // the reports and result checks.
  static void Tick(SolarEventSystem& solar, float dt);
  // The stop's planet as the grid and ship stand now, into the state's snapshot.
  static void CaptureStop(SolarEventSystem& solar);
};

// The solar boost ladder's watches live in the run's record: while this lives the ad ladder reads
// and counts them there, every other kind going to whoever answered before.
class SolarAdLadderWatches {
 public:
  SolarAdLadderWatches();
  ~SolarAdLadderWatches();
  SolarAdLadderWatches(const SolarAdLadderWatches&) = delete;
  SolarAdLadderWatches& operator=(const SolarAdLadderWatches&) = delete;

 private:
  std::function<std::int32_t(AdLadderKind)> prev_watches_;
  std::function<void(AdLadderKind)> prev_register_;
};

}  // namespace orv::events
