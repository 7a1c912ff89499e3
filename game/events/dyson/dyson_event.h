#pragma once
// The Dyson event as one object: the idle modes' event whole over its configuration, its saved
// record (one, under "orvantis.dysonevent"), the run's economy, the store and the event system,
// with the ring's own parts: the drain and the server's seat in its port, and the expander that
// buys ring cells past the seat's columns. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/hook.h"
#include "game/events/dyson/dyson_config.h"
#include "game/events/dyson/dyson_economy.h"
#include "game/events/dyson/dyson_event_system.h"
#include "game/events/dyson/dyson_expand.h"
#include "game/events/dyson/dyson_shop.h"
#include "game/events/dyson/dyson_state.h"
#include "game/events/framework/idle_mode_event.h"

namespace orv::events {

class DysonEvent;

struct DysonEventTraits {
  using Event = DysonEvent;
  using Config = DysonEventConfig;
  using State = DysonEventState;
  using Economy = DysonEconomy;
  using Shop = DysonShop;
  using System = DysonEventSystem;
  using Port = DysonEconomyPort;
  static constexpr const char* kSaveKey = DysonSavedKeys::kRecord;
};

class DysonEvent : public IdleModeEvent<DysonEventTraits> {
 public:
  DysonEvent(const EventsConfig& events, DysonEventConfig config, Sources sources, DysonHost host = {});

  // The expand upgrade's buy: past the seat's columns it claims ring cells through the server.
  DysonExpander& expander() { return *expander_; }
  // The cells the seat may own at the current star (its home block and its claims).
  std::int64_t ExpandCapacity() const;
  // A cell claim, a report or a join is out: the expand row waits.
  bool ExpandBusy() const;

 protected:
  // The absence ends, the first generator is owned and the drain starts on the run's first entry.
  void EnterRun() override { economy_->Enter(); }
  void ConfigChanged() override { system_->SetPreviewBands(config_.PreviewBands()); }

 private:
  DysonEconomyPort Port();
  DysonExpandPorts ExpandPorts();
  DysonRingLayout Layout() const;
  std::int32_t RingHeight() const;

  std::unique_ptr<DysonExpander> expander_;
};

}  // namespace orv::events
