#pragma once
// The name a player without a chosen nickname shows on every leaderboard: the same id gives the
// same name on every device and on the server.
#include <string>
#include <string_view>

namespace orv::events {

// "" for an empty id, else "Guest" and six digits from a 31-multiplier hash of the id's UTF-16 units.
std::string GuestName(std::string_view uid);

}  // namespace orv::events
