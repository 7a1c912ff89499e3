#include "game/events/framework/event_mode_factories.h"

#include <map>

namespace orv::events {

namespace {
// Filled by the modes' registrations at start, before main; read after.
std::map<EventModeId, EventModeFactories::Maker>& Makers() {
  static std::map<EventModeId, EventModeFactories::Maker> makers;
  return makers;
}
}  // namespace

bool EventModeFactories::Register(EventModeId mode, Maker maker) {
  if (!maker) return false;
  return Makers().emplace(mode, std::move(maker)).second;
}

std::vector<EventModeId> EventModeFactories::Registered() {
  std::vector<EventModeId> ids;
  for (const auto& [id, maker] : Makers()) ids.push_back(id);
  return ids;
}

std::vector<std::unique_ptr<MadeEventMode>> EventModeFactories::MakeAll(const EventModeSources& sources) {
  std::vector<std::unique_ptr<MadeEventMode>> made;
  if (!sources.events) return made;
  // Every mode's first owed-result check is spread over installs, as the tournament's is.
  EventModeSources shared = sources;
  if (!shared.clock.jitter) shared.clock.jitter = EventClock::UniformJitter;
  for (const auto& [id, maker] : Makers())
    if (auto mode = maker(shared)) made.push_back(std::move(mode));
  return made;
}

}  // namespace orv::events
