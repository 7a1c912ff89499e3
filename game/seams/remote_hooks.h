#pragma once
// The remote configuration as the hub took it, for owners that read keys of their own (an event
// mode's numbers): the text the server sent for a key, none when it sent none. The hub raises
// Applied when it takes a configuration for the session (not one that lands after the first run
// build, which waits for the next start) and keeps it as Latest for owners built afterwards.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/signal.h"

namespace orv {

struct RemoteHooks {
  using TextOf = std::function<std::optional<std::string>(std::string_view key)>;
  static inline Signal<const TextOf&> Applied;
  static inline TextOf Latest;
};

}  // namespace orv
