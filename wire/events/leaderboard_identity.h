#pragma once
// The name a player without a chosen nickname shows on every leaderboard: the same id gives the
// same name on every device and on the server.
#include <string>
#include <string_view>

namespace orv::events {

// "" for an empty id, else "Guest" and six digits from a 31-multiplier hash of the id's UTF-16 units.
std::string GuestName(std::string_view uid);

// Whether a chosen name would pass for the guest name of another player than `uid`: "Guest" and
// six digits as GuestName makes them, read without regard to case or blanks ("guest 123456").
// The player's own guest name is theirs to choose.
bool PassesForAnotherGuest(std::string_view name, std::string_view uid);

}  // namespace orv::events
