#include "game/events/exoplanet/exoplanet_event.h"

#include <algorithm>

namespace orv::events {

ExoplanetEvent::ExoplanetEvent(const EventsConfig& events, ExoplanetEventConfig config, Sources sources,
                               ExoplanetHost host)
    : IdleModeEvent(std::move(config), std::move(sources)) {
  StartSystem(events, std::move(host), Port(), std::max(config_->EntryZoomSeconds, config_->FirstEntrySeconds));
  ConfigChanged();
  // A planet bought or levelled is news for the bucket: the report goes on its spacing rules.
  economy_->GeneratorsChanged.Connect([this] {
    if (system_->InEvent()) system().TrySubmitLive(false);
  });
}

ExoplanetEconomyPort ExoplanetEvent::Port() {
  ExoplanetEconomyPort p = BasePort();
  p.orbits = [this] { return economy_->Orbits(); };
  p.planets = [this] { return economy_->PlanetsBuilt(); };
  p.server_row = [this](const std::string& key, const ExoplanetPlayerRow& row) {
    // The join's answer starts the window's run, so its seat is kept with it.
    if (key != state_.JoinedKey()) return;
    StartRun(key);
    state_.ApplyServerState(key, &row);
  };
  return p;
}

}  // namespace orv::events
