#pragma once
// The exoplanet event as one object: the idle modes' event whole over its configuration, its
// saved record (one, under "orvantis.exoplanetevent"), the run's economy, the store and the event
// system, with the star system's own members in its port (the orbits and planets, the server's
// row of the player). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/hook.h"
#include "game/events/exoplanet/exoplanet_config.h"
#include "game/events/exoplanet/exoplanet_economy.h"
#include "game/events/exoplanet/exoplanet_event_system.h"
#include "game/events/exoplanet/exoplanet_shop.h"
#include "game/events/exoplanet/exoplanet_state.h"
#include "game/events/framework/idle_mode_event.h"

namespace orv::events {

class ExoplanetEvent;

struct ExoplanetEventTraits {
  using Event = ExoplanetEvent;
  using Config = ExoplanetEventConfig;
  using State = ExoplanetEventState;
  using Economy = ExoplanetEconomy;
  using Shop = ExoplanetShop;
  using System = ExoplanetEventSystem;
  using Port = ExoplanetEconomyPort;
  static constexpr const char* kSaveKey = ExoplanetSavedKeys::kRecord;
};

class ExoplanetEvent : public IdleModeEvent<ExoplanetEventTraits> {
 public:
  ExoplanetEvent(const EventsConfig& events, ExoplanetEventConfig config, Sources sources, ExoplanetHost host = {});

 protected:
  // The configuration's preview bands stand behind the server's.
  void ConfigChanged() override { system_->SetPreviewBands(config_.PreviewBands()); }

 private:
  ExoplanetEconomyPort Port();
};

}  // namespace orv::events
