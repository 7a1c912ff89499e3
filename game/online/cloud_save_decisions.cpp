/*
 * Settles refused uploads, rate-limit waits and build numbers from the arguments alone, and names
 * the enum values as text. DecideRefusedPush leans on IsOwnLostAck to tell this install's own
 * unanswered upload from a save written elsewhere.
 */
#include "game/online/cloud_save_decisions.h"

#include <algorithm>
#include <charconv>

namespace orv::online {

const char* ToString(LocalSaveState s) {
  switch (s) {
    case LocalSaveState::Clean: return "Clean";
    case LocalSaveState::Dirty: return "Dirty";
    default: return "Unknown";
  }
}

const char* ToString(BootChoice c) {
  switch (c) {
    case BootChoice::KeepLocal: return "KeepLocal";
    case BootChoice::ApplyCloud: return "ApplyCloud";
    case BootChoice::PushLocal: return "PushLocal";
    case BootChoice::Ask: return "Ask";
    case BootChoice::StartFresh: return "StartFresh";
  }
  return "?";
}

// With floor 7, a cloud save at 8 written by this device qualifies; 9 does not, nor does 8 without
// a writer. The sum is 64-bit because floor + 1 would overflow at the top of the 32-bit range.
bool CloudSaveDecisions::IsOwnLostAck(std::int32_t cloud_version, std::int32_t floor, std::string_view cloud_writer,
                                      std::string_view this_device) {
  return !cloud_writer.empty() && cloud_writer == this_device && static_cast<std::int64_t>(cloud_version) ==
                                                                     static_cast<std::int64_t>(floor) + 1;
}

RefusedPushChoice CloudSaveDecisions::DecideRefusedPush(bool fresh_over_rich, std::int32_t cloud_version,
                                                        std::int32_t floor, std::string_view cloud_writer,
                                                        std::string_view this_device, bool local_is_fresh,
                                                        bool too_far) {
  // Tested first, so a fresh local save yields to the cloud even when fresh_over_rich or too_far
  // is set.
  if (local_is_fresh) return RefusedPushChoice::ApplyCloud;
  if (fresh_over_rich) return RefusedPushChoice::Conflict;
  // The version gap proves nothing here, so the writer alone decides.
  if (too_far)
    return !cloud_writer.empty() && cloud_writer == this_device ? RefusedPushChoice::RePush : RefusedPushChoice::Conflict;
  if (IsOwnLostAck(cloud_version, floor, cloud_writer, this_device)) return RefusedPushChoice::RePush;
  return RefusedPushChoice::Conflict;
}

float CloudSaveDecisions::RateLimitWaitSeconds(std::int64_t retry_after_ms) {
  // 5000 ms gives 6 s; 0 ms gives 1, raised to 2; 20000 ms gives 21, cut to 15.
  const float wait = static_cast<float>(retry_after_ms) / 1000.0f + 1.0f;
  return std::clamp(wait, 2.0f, 15.0f);
}

std::int32_t CloudSaveDecisions::SchemaVersionOf(std::string_view v) {
  // The digit test also shuts out a minus sign, which from_chars would accept.
  if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  std::int32_t n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // A number past the 32-bit range ends here as 0.
  if (ec != std::errc() || p != v.data() + v.size()) return 0;
  return n > 1 ? n : 0;
}

}  // namespace orv::online
