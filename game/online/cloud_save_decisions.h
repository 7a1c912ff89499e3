#pragma once
// The cloud save's pure decisions: which save to play at start-up, how to settle an upload the
// server refused, and the waits after failures. No state; the controller feeds them.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace orv::online {

enum class LocalSaveState : int { Unknown = 0, Clean = 1, Dirty = 2 };
enum class BootChoice : int { KeepLocal = 0, ApplyCloud = 1, PushLocal = 2, Ask = 3, StartFresh = 4 };
enum class RefusedPushChoice : int { ApplyCloud = 0, RePush = 1, Conflict = 2 };

const char* ToString(LocalSaveState s);
const char* ToString(BootChoice c);

struct CloudSaveDecisions {
  static constexpr double MinRetrySeconds = 60;
  static constexpr double MaxRetrySeconds = 300;

  // The version the next upload claims after `last`; none once no later version can be written
  // (a stored version at the top of its range, which only a forged save reaches).
  static std::optional<std::int32_t> NextSaveVersion(std::int32_t last) {
    if (last == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return std::max<std::int32_t>(last, 0) + 1;
  }
  // The server takes a version at most this far above the one it stores (above 0 without one).
  static constexpr std::int32_t MaxVersionStep = 1000;
  // What the next upload counts from over a cloud save at `cloud_version` (below 0: none): the
  // higher of it and `floor`, unless `floor` lies so far above that the server would refuse the
  // next version; then the cloud's own.
  static std::int32_t UploadFloor(std::int32_t cloud_version, std::int32_t floor) {
    const std::int32_t cloud = std::max<std::int32_t>(cloud_version, 0);
    if (std::int64_t{floor} + 1 - cloud > MaxVersionStep) return cloud;
    return std::max(cloud, floor);
  }
  // This install's own upload reached the server but its answer was lost.
  static bool IsOwnLostAck(std::int32_t cloud_version, std::int32_t floor, std::string_view cloud_writer,
                           std::string_view this_device);
  // cloud_version < 0: the account has no cloud save. The fresh test is asked only where needed.
  template <class FreshTest>
  static BootChoice DecideBoot(std::int32_t cloud_version, std::int32_t floor, bool switch_unresolved,
                               std::string_view cloud_writer, std::string_view this_device, LocalSaveState local,
                               FreshTest&& local_is_fresh, bool local_belongs_elsewhere) {
    if (cloud_version < 0)
      return (switch_unresolved && local_belongs_elsewhere && !local_is_fresh()) ? BootChoice::StartFresh
                                                                                 : BootChoice::KeepLocal;
    if (cloud_version <= floor) return BootChoice::KeepLocal;
    if (switch_unresolved) return local_is_fresh() ? BootChoice::ApplyCloud : BootChoice::Ask;
    if (!cloud_writer.empty() && local == LocalSaveState::Clean) return BootChoice::ApplyCloud;
    if (local_is_fresh()) return BootChoice::ApplyCloud;
    if (cloud_writer.empty() || cloud_writer != this_device) return BootChoice::Ask;
    return IsOwnLostAck(cloud_version, floor, cloud_writer, this_device) ? BootChoice::PushLocal : BootChoice::Ask;
  }
  static BootChoice DecideBoot(std::int32_t cloud_version, std::int32_t floor, bool switch_unresolved,
                               std::string_view cloud_writer, std::string_view this_device, LocalSaveState local,
                               bool local_is_fresh, bool local_belongs_elsewhere) {
    return DecideBoot(cloud_version, floor, switch_unresolved, cloud_writer, this_device, local,
                      [&] { return local_is_fresh; }, local_belongs_elsewhere);
  }
  // too_far: the upload counted from a version far above the cloud's (a stored version that was
  // forged or outlived a cloud reset); this install's own cloud save is then pushed over again.
  static RefusedPushChoice DecideRefusedPush(bool fresh_over_rich, std::int32_t cloud_version, std::int32_t floor,
                                             std::string_view cloud_writer, std::string_view this_device,
                                             bool local_is_fresh, bool too_far = false);

  // The back-off after one more failure: doubled, at most 300 s (60 at start and after a success).
  static double NextBackoff(double current) { return current * 2 < MaxRetrySeconds ? current * 2 : MaxRetrySeconds; }
  // Seconds to wait after "RATE_LIMITED": ms / 1000 + 1, held in 2..15, in single precision.
  static float RateLimitWaitSeconds(std::int64_t retry_after_ms);
  // The build number of an app version ("457"), or 0 when it is not a plain decimal above 1.
  static std::int32_t SchemaVersionOf(std::string_view app_version);
};

}  // namespace orv::online
