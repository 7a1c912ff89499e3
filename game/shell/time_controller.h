#pragma once
// The server clock's service: fetches the game server's time (GET /time), keeps the difference to
// the device clock as an offset and answers the current time as device time plus that offset
// (ServerClock is the static front door). A failed non-silent fetch opens the no-connection
// popup as soon as the popup stack is free; until a first success the fetch also retries on its
// own on a back-off, so the boot never waits on a popup alone. The offset, and with it the days,
// daily chests and event windows, and time away all follow its confirmed clock (ConfirmedNow at
// the answer), which no answer can run ahead of what the device measured. It also counts active
// play time.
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
  // How far an answer may carry the confirmed clock past what the device measured (the answer's
  // own rounding and travel), so that clock keeps up with the server's without a liar gaining.
  static constexpr std::int64_t kConfirmSlackSeconds = 10;

  // Device time plus the offset once a fetch succeeded (the confirmed clock at the answer, less
  // the device's time then); device time before.
  std::int64_t GetCurrentTime() const;
  // The confirmed clock, which time away is measured on: the last confirmed point plus the real
  // time since. A point moves with the server's answer only as far as the time this device
  // measured since the point before (its clock across launches, its real time within one) bears
  // out; an answer trusted against that measure (a second one agreed with it) leaves the point
  // where the device's measure puts it. So no answer, however it lies, pays an absence the device
  // did not live through. The last point is kept across launches. GetCurrentTime before a fetch.
  std::int64_t ConfirmedNow() const;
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
  enum class Verdict { Taken, Refused, AskAgain };
  void FetchOnce(bool silent, std::function<void(bool)> on_done, bool second);
  // Refused: a clock implausibly far from the device's, or one that disagrees with the last
  // trusted answer of this run by more than the time since explains. AskAgain: a run's first
  // answer that disagrees with the confirmed clock by more than the device measured since, until
  // a second answer agrees with it.
  Verdict Apply(const ServerTimeResponse& r);
  // The confirmed clock's last point (this run's, else the one kept from an earlier launch) and
  // the most the device measured since; false when there is none.
  bool ConfirmedBase(std::int64_t local, double realtime, std::int64_t& point, std::int64_t& measured) const;
  bool AgreesWithConfirmed(std::int64_t server, std::int64_t local, double realtime) const;
  void Confirm(std::int64_t server, std::int64_t local, double realtime);
  void ScheduleRetry();
  void ShowOrQueuePopup();

  bool is_time_fetched_ = false;
  std::int64_t offset_seconds_ = 0;
  bool last_refused_ = false;
  // The last trusted answer, with the device's wall and real-time clocks when it came.
  std::int64_t trusted_server_ = 0;
  std::int64_t trusted_device_ = 0;
  double trusted_realtime_ = 0;
  // The confirmed clock's point in this run: its time, and the device's wall and real-time clocks
  // then. Before it, the point an earlier launch kept (loaded at the first answer).
  bool has_confirmed_ = false;
  std::int64_t confirmed_server_ = 0;
  std::int64_t confirmed_device_ = 0;
  double confirmed_realtime_ = 0;
  bool stored_loaded_ = false;
  std::int64_t stored_server_ = 0;  // 0: none kept
  std::int64_t stored_device_ = 0;
  // A first answer that disagreed with the confirmed clock, and the real time it came, waiting
  // for a second answer to agree with it.
  bool has_candidate_ = false;
  std::int64_t candidate_server_ = 0;
  double candidate_realtime_ = 0;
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
