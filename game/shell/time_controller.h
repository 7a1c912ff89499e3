#pragma once
// The server clock's service: fetches the game server's time (GET /time), keeps the difference to
// the device clock as an offset and answers the current time as device time plus that offset
// (ServerClock is the static front door). A failed non-silent fetch opens the no-connection
// popup as soon as the popup stack is free; until a first success the fetch also retries on its
// own on a back-off, so the boot never waits on a popup alone. It also counts active play time.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/platform/http.h"
#include "game/shell/server_time_answer.h"

namespace orv {

class TimeController final : public Component {
 public:
  static constexpr double TIMEOUT_SECONDS = 10.0;
  // After every non-silent fetch: the success flag.
  static inline Signal<bool> TimeFetchCompleted;

  using Fetcher = std::function<void(const std::string& url, double timeout_seconds, HttpCallback done)>;
  // How a fetch reaches the server; the process-wide HTTP client unless a test sets another.
  Fetcher fetcher;
  // The time endpoint's address.
  std::string endpoint;
  // Real seconds between automatic retries until a first success; the last step repeats.
  std::vector<float> retryBackoffSeconds{2, 4, 8, 15, 30};

  // How far a later answer may stray from what the session can explain since the last trusted one.
  static constexpr double kDisagreementSeconds = 600;

  // Device time plus the offset once a fetch succeeded; device time before.
  std::int64_t GetCurrentTime() const;
  bool IsTimeFetched() const { return is_time_fetched_; }
  std::int64_t OffsetSeconds() const { return offset_seconds_; }

  // A non-silent fetch without a callback (the no-connection popup's retry).
  void FetchTime() { Fetch(false, {}); }
  // A silent fetch: only on_done learns the result; no event, no popup.
  void RefreshTime(std::function<void(bool)> on_done) { Fetch(true, std::move(on_done)); }
  void Fetch(bool silent, std::function<void(bool)> on_done);
  int fetchesInFlight() const { return in_flight_; }
  // Whether the last answer came but its time was refused (the player is told so, not that the
  // server cannot be reached).
  bool LastAnswerRefused() const { return last_refused_; }

  // Play-time accounting.
  void StartGameplayTimer() { gameplay_active_ = true; }
  void StopGameplayTimer();
  bool isGameplayActive() const { return gameplay_active_; }
  // Only the first call of a run counts.
  void LoadLifetimeBase(std::int32_t saved_seconds);
  std::int32_t GetTotalActivePlayTimeSec() const;
  void SaveLifetimeActiveTime();
  void FlushLifetimeActiveTime();
  std::int32_t GetSessionTimeActive() const;
  std::int32_t GetSessionTimeGlobal() const;
  double sessionStartRealtime = 0;

  // Real seconds between silent fetches while the server clock is not trusted after a first
  // success (the device clock jumped, or the app came back from the background).
  float trustRefetchSeconds = 30;

  void Update() override;
  void OnDestroy() override;
  // Back from the background the device clock may have been set meanwhile: it is not trusted
  // until the time is fetched again.
  void OnApplicationPause(bool paused) override;

 private:
  void Complete(bool ok, bool silent, const std::function<void(bool)>& on_done);
  // false when the answer is refused: a clock implausibly far from the device's, or one that
  // disagrees with the last trusted answer by more than the time since explains.
  bool Apply(const ServerTimeResponse& r);
  void ScheduleRetry();
  void ShowOrQueuePopup();

  bool is_time_fetched_ = false;
  std::int64_t offset_seconds_ = 0;
  bool last_refused_ = false;
  // The last trusted answer, with the device's wall and real-time clocks when it came.
  std::int64_t trusted_server_ = 0;
  std::int64_t trusted_device_ = 0;
  double trusted_realtime_ = 0;
  int in_flight_ = 0;
  bool popup_pending_ = false;
  RoutineHandle retry_;
  std::size_t retry_step_ = 0;
  double next_trust_fetch_ = 0;

  bool gameplay_active_ = false;
  float active_gameplay_seconds_ = 0;
  std::int32_t lifetime_base_seconds_ = 0;
  bool lifetime_base_loaded_ = false;
};

}  // namespace orv
