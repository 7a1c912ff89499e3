#pragma once
// The switch between the main run and the event modes, each played as its descriptor says
// (`RunPlay`). A mode played on the main run as it is is never entered. A mode on the
// event run: the run is saved, the player state enters the event economy with the energy values
// frozen, the run's bonus effects are suspended and the run is rebuilt as the mode's. The others
// replace the run with a session of their own and rebuild it from its save when they end. At most
// one mode is active; no mode can be entered while a planet completion is running (its reward
// and sector advance belong to the main run).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "game/seams/event_mode_hooks.h"

namespace orv::run {

class EventModeSwitch {
 public:
  using EventModeId = events::EventModeId;

  // What the switch does to the run it belongs to (the run driver installs them).
  struct Run {
    std::function<void()> save;      // SaveRunState
    std::function<void()> teardown;  // TeardownAll
    std::function<void()> rebuild;   // Rebuild (the event run while a mode on it is active)
    std::function<bool()> completion_running;
    std::function<double()> max_energy;
    std::function<double()> energy_regen;
    std::function<void(bool enabled)> camera_follow;  // the main camera's follow, when there is one
    std::function<void()> set_up_camera;             // position, clear colour and background
  };

  explicit EventModeSwitch(Run run) : run_(std::move(run)) {}

  // The mode being played; none on the main run.
  std::optional<EventModeId> Active() const { return mode_; }
  // The active mode plays on the main run rebuilt as its own (inside the event economy).
  bool OnEventRun() const;
  bool InMode(EventModeId m) const { return mode_ == m; }
  // A shorthand for the solar mode's tests; the switch asks the mode's descriptor.
  bool InSolarEvent() const { return InMode(EventModeId::Solar); }
  // The energy values held while on the event run.
  double EventEnergyCap() const { return energy_cap_; }
  double EventEnergyRegen() const { return energy_regen_; }

  // False (doing nothing) while a mode is active, its configuration is missing or a completion
  // runs; a mode played on the main run as it is is refused.
  bool Enter(EventModeId mode);
  // Leaves `mode` when it is the active one. With popups open they close first and the switch
  // completes in their completion, unless the mode leaves at once.
  void Exit(EventModeId mode, bool time_up);
  // The run driver is going away inside a mode: the event run's snapshot is saved, the economy and
  // the suspensions are lifted, a session is closed (not by time up); nothing is rebuilt.
  void Release();

 private:
  bool CanEnter(EventModeId mode) const;
  void FinishExit(EventModeId mode, bool time_up);

  Run run_;
  std::optional<EventModeId> mode_;
  double energy_cap_ = 0;
  double energy_regen_ = 0;
  bool exiting_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orv::run
