/*
 * Derives a fixed guest name from a player id and recognises chosen names that look like someone
 * else's.
 */
#include "wire/events/leaderboard_identity.h"

#include <cstdint>

#include "engine/platform/utf.h"

namespace orv::events {

std::string GuestName(std::string_view uid) {
  if (uid.empty()) return {};
  std::uint32_t h = 0;
  // Unsigned arithmetic wraps by definition, so long ids are fine. "ab" gives 97 * 31 + 98 = 3105
  // and so "Guest103105".
  for (char16_t c : utf::ToUtf16(uid)) h = h * 31u + static_cast<std::uint32_t>(c);
  return "Guest" + std::to_string(h % 900000u + 100000u);
}

bool PassesForAnotherGuest(std::string_view name, std::string_view uid) {
  std::string folded;
  for (char c : name) {
    if (c == ' ' || c == '\t') continue;
    folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  // "guest", then the six digits of 100000..999999.
  if (folded.size() != 11 || folded.compare(0, 5, "guest") != 0 || folded[5] < '1' || folded[5] > '9') return false;
  for (std::size_t i = 6; i < folded.size(); ++i)
    if (folded[i] < '0' || folded[i] > '9') return false;
  const std::string own = GuestName(uid);
  // With an empty uid there is no own name, so every guest-shaped name counts as another's.
  return own.empty() || folded.compare(5, 6, own, 5, 6) != 0;
}

}  // namespace orv::events
