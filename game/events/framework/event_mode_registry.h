#pragma once
// The event modes the game runs, for the run driver and the HUD to loop over: tick each one,
// report every live score on pause and quit, forget the session after a cloud restore, find a
// mode's system by its id. The registry does not own the systems.
#include <functional>
#include <vector>

#include "game/events/framework/event_system.h"

namespace orv::events {

class EventModeRegistry {
 public:
  // The game's registry: the modes the online services made register here, the gameplay scene's
  // entry and the HUD read it. Tests use registries of their own.
  static EventModeRegistry& Main();

  // A second system of the same mode replaces the first.
  void Register(EventSystem& system);
  void Unregister(EventSystem& system);
  EventSystem* Find(EventModeId id) const;
  const std::vector<EventSystem*>& All() const { return systems_; }

  void TickAll() const;
  void FlushAll() const;
  void ResetSessionAll() const;

 private:
  std::vector<EventSystem*> systems_;
};

}  // namespace orv::events
