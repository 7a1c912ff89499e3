#pragma once
// How the game makes its event modes: each mode registers a maker from its own folder, and the
// online services make every registered mode over the sources they share (the functions client,
// the sign-in, the clock and the schedule file the tournament read). A made mode lives as long as
// the online services; whatever its maker installed (its system in the registry, its hooks, its
// product grants) is undone when it is destroyed.
#include <functional>
#include <memory>
#include <vector>

#include "game/events/framework/event_system.h"
#include "wire/events/event_mode_id.h"
#include "wire/events/events_config.h"

namespace orv::online {
class FunctionsClient;
}

namespace orv::events {

class EventModeRegistry;

struct EventModeSources {
  online::FunctionsClient* functions = nullptr;
  EventIdentity identity;
  EventClock clock;
  const EventsConfig* events = nullptr;    // never null for a maker
  EventModeRegistry* registry = nullptr;  // absent: the game's
};

// What a maker keeps for its mode; its destructor undoes what the maker installed.
class MadeEventMode {
 public:
  virtual ~MadeEventMode() = default;
};

class EventModeFactories {
 public:
  using Maker = std::function<std::unique_ptr<MadeEventMode>(const EventModeSources&)>;

  // False (and nothing changes) for a mode that has a maker, or an empty maker.
  static bool Register(EventModeId mode, Maker maker);
  static std::vector<EventModeId> Registered();
  // Every registered mode made, in id order; a maker that makes nothing is left out. Nothing is
  // made without a schedule.
  static std::vector<std::unique_ptr<MadeEventMode>> MakeAll(const EventModeSources& sources);
};

struct EventModeFactoryRegistration {
  EventModeFactoryRegistration(EventModeId mode, EventModeFactories::Maker maker) {
    EventModeFactories::Register(mode, std::move(maker));
  }
};

}  // namespace orv::events
