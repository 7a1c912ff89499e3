#pragma once
// The exoplanet event over a scripted server for the live gameplay scene: a running window of the
// shipped schedule, 99 members with seats and orbits (a full bucket of 100 once the player joins),
// the player not joined yet, the gems of the player's own wallet and the shipped configuration.
// The run's switch is the mode's own (entering opens the real scene).
#include <cstdint>
#include <memory>

#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/framework/scripted_event_server.h"

namespace orv::events {

class ExoplanetLiveDemo {
 public:
  ExoplanetLiveDemo();
  ExoplanetEvent& event() { return *event_; }
  ScriptedEventServer& server() { return server_; }
  std::int64_t Now() const { return now_; }

 private:
  EventsConfig schedule_;
  std::int64_t now_ = 0;
  double real_ = 1000;
  ScriptedEventServer server_{EventModeId::Exoplanet};
  std::unique_ptr<ExoplanetEvent> event_;
};

}  // namespace orv::events
