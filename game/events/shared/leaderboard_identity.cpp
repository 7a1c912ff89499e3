/*
 * Folds an id into a guest name through a wrapping 32-bit hash: "A" hashes to 65, giving
 * Guest100065.
 */
#include "game/events/shared/leaderboard_identity.h"

#include <cstdint>

#include "engine/platform/utf.h"

namespace orv::events {

std::string GuestName(std::string_view uid) {
  if (uid.empty()) return {};
  std::uint32_t h = 0;
  for (char16_t c : utf::ToUtf16(uid)) h = h * 31u + static_cast<std::uint32_t>(c);
  return "Guest" + std::to_string(h % 900000u + 100000u);
}

}  // namespace orv::events
