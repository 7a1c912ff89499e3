#pragma once
// The prices an event's scenarios show: the stand-in store over the shipped catalogue, asked as the
// game's store front asks the real one (a product the catalogue lacks has no price).
#include <optional>
#include <string>

#include "game/seams/store_hooks.h"

namespace orv::events {

struct EventScenarioStore {
  static std::optional<StorePrice> Price(const std::string& product);
};

}  // namespace orv::events
