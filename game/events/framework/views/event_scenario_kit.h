#pragma once
// What the event modes' review scenarios share: the demo a scenario runs on, kept past the
// process's static destruction, and the prices the stand-in store asks for the shipped catalogue.
#include <memory>
#include <optional>
#include <string>

#include "game/seams/store_hooks.h"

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

}  // namespace orv::events
