#pragma once
// The framework layer of a mode's record held in memory, for tests of an event system that need
// no saved record: saving and dropping the cache do nothing.
#include "game/events/framework/event_state.h"

namespace orv::events {

class MemoryState : public EventState {
 public:
  EventRecord& Layer() override { return r; }
  void Save() override {}
  void DropCache() override {}
  EventRecord r;
};

}  // namespace orv::events
