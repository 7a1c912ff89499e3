#pragma once
// What the event modes' review scenarios share: the demo a scenario runs on, kept past the
// process's static destruction, the prices the stand-in store asks for the shipped catalogue and
// the shipped schedule with every slot given to one mode.
#include <memory>
#include <optional>
#include <string>

#include "game/seams/store_hooks.h"
#include "wire/events/events_config.h"

namespace orv::events {

// Kept past the process's static destruction on purpose: a demo's saved records unregister from
// the save scheduler, which is gone by then. A new scenario replaces it while all is alive.
template <class Demo>
std::unique_ptr<Demo>& KeptScenarioDemo() {
  static auto* demo = new std::unique_ptr<Demo>();
  return *demo;
}

// The stand-in store's price of a product of the shipped catalogue (assets/store/products.json);
// none for a product it does not list. Set it as StoreFront::PriceOf.
std::optional<StorePrice> StandInScenarioPrice(const std::string& product);

// The shipped schedule (assets/server/events.json, its rank bands) with both of the line-up's
// slots given to `mode` (its line-up name), so a window of it runs whatever the date; the
// built-in schedule's values where the file cannot be read.
EventsConfig ScenarioScheduleFor(const std::string& mode);

}  // namespace orv::events
