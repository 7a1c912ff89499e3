/*
 * Holds plain pointers to the modes' systems in the order they registered, at most one per mode
 * id, and passes each call on to them. A system must be unregistered before it is destroyed, and
 * must not register or unregister from inside a loop over the list.
 */
#include "game/events/framework/event_mode_registry.h"

#include <algorithm>

namespace orv::events {

EventModeRegistry& EventModeRegistry::Main() {
  static EventModeRegistry registry;
  return registry;
}

void EventModeRegistry::Register(EventSystem& system) {
  for (EventSystem*& s : systems_) {
    if (s->id() == system.id()) {
      // The replacement takes the old system's place, so the order of the loops stays.
      s = &system;
      return;
    }
  }
  systems_.push_back(&system);
}

void EventModeRegistry::Unregister(EventSystem& system) {
  // Matched by address and not by id: a replaced system that unregisters late leaves its successor
  // in place.
  systems_.erase(std::remove(systems_.begin(), systems_.end(), &system), systems_.end());
}

EventSystem* EventModeRegistry::Find(EventModeId id) const {
  for (EventSystem* s : systems_)
    if (s->id() == id) return s;
  return nullptr;
}

void EventModeRegistry::TickAll() const {
  for (EventSystem* s : systems_) s->Tick();
}

void EventModeRegistry::FlushAll() const {
  for (EventSystem* s : systems_) s->FlushLiveScore();
}

void EventModeRegistry::ResetSessionAll() const {
  for (EventSystem* s : systems_) s->ResetSession();
}

}  // namespace orv::events
