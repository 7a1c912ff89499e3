#include "game/shell/time_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "game/core/server_clock.h"
#include "game/seams/online_hooks.h"
#include "game/seams/popup_hooks.h"
#include "game/shell/no_connection_popup.h"
#include "game/shell/shell_saved_keys.h"
#include "game/shell/shell_util.h"
#include "game/state/stored_record.h"

namespace orv {

// The confirmed clock's point kept across launches: its time and the device clock's then.
struct ConfirmedClockRecord {
  std::int64_t ServerUnix = 0;
  std::int64_t DeviceUnix = 0;
};
ORV_RECORD(ConfirmedClockRecord, ServerUnix, DeviceUnix)

namespace {
const char* const kOwner = "TimeController";

StoredRecord<ConfirmedClockRecord>& StoredPoint() {
  static StoredRecord<ConfirmedClockRecord> record{ShellSavedKeys::kConfirmedClock, kOwner,
                                                   {.normalise = [](ConfirmedClockRecord& r) {
                                                     // Outside input: a point without both clocks
                                                     // is none.
                                                     if (r.ServerUnix <= 0 || r.DeviceUnix <= 0) r = {};
                                                   }}};
  return record;
}

// Whole seconds of real time, never negative.
std::int64_t WholeSeconds(double seconds) {
  if (!(seconds > 0)) return 0;
  if (seconds >= 9.0e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::floor(seconds));
}

std::int32_t RoundHalfEven(double v) {
  const double r = std::nearbyint(v);  // the default rounding mode rounds half to even
  if (r >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (r <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}
}  // namespace

std::int64_t TimeController::GetCurrentTime() const {
  return Util::GetUTCNow() + (is_time_fetched_ ? offset_seconds_ : 0);
}

std::int64_t TimeController::ConfirmedNow() const {
  if (!has_confirmed_) return GetCurrentTime();
  return SaturatingAdd(confirmed_server_, WholeSeconds(Time::realtimeSinceStartupAsDouble() - confirmed_realtime_));
}

void TimeController::Fetch(bool silent, std::function<void(bool)> on_done) { FetchOnce(silent, std::move(on_done), false); }

void TimeController::FetchOnce(bool silent, std::function<void(bool)> on_done, bool second) {
  Ref<TimeController> self(this);
  ++in_flight_;
  HttpCallback done = [self, silent, on_done, second](HttpResponse r) {
    TimeController* t = self.get();
    if (!t) return;
    --t->in_flight_;
    t->last_refused_ = false;
    if (!r.answered || r.status < 200 || r.status >= 300) {
      const std::string why = !r.answered ? r.error : "HTTP " + std::to_string(r.status);
      log::Error(kOwner, "Server time fetch failed: " + why);
      t->Complete(false, silent, on_done);
      return;
    }
    log::Info(kOwner, "Server time response: " + r.body);
    const ServerTimeAnswer a = ParseServerTimeAnswer(r.body);
    if (!a.ok) {
      log::Error(kOwner, a.error);
      t->last_refused_ = true;  // the server answered, with no time that can be used
      t->Complete(false, silent, on_done);
      return;
    }
    switch (t->Apply(a.response)) {
      case Verdict::Taken:
        t->Complete(true, silent, on_done);
        return;
      case Verdict::AskAgain:
        // Asked again at once, so an honest answer after a change of the device clock costs the
        // boot no more than one more request; a second disagreement is a refusal.
        if (!second) {
          t->FetchOnce(silent, on_done, true);
          return;
        }
        [[fallthrough]];
      case Verdict::Refused:
        t->last_refused_ = true;
        t->Complete(false, silent, on_done);
        return;
    }
  };
  if (fetcher) {
    fetcher(endpoint, TIMEOUT_SECONDS, std::move(done));
    return;
  }
  HttpOptions options;
  options.timeout_seconds = TIMEOUT_SECONDS;
  options.connect_timeout_seconds = TIMEOUT_SECONDS;
  options.max_response_bytes = 64 * 1024;
  Http().Get(endpoint, {}, options, std::move(done));
}

bool TimeController::ConfirmedBase(std::int64_t local, double realtime, std::int64_t& point,
                                   std::int64_t& measured) const {
  if (has_confirmed_) {
    point = confirmed_server_;
    // Real time stops while the device sleeps; its wall clock goes on (and may have been set).
    measured = std::max(WholeSeconds(realtime - confirmed_realtime_),
                        std::max<std::int64_t>(0, SaturatingSub(local, confirmed_device_)));
    return true;
  }
  if (stored_server_ <= 0) return false;
  // Across launches only the device's wall clock measured the time between.
  point = stored_server_;
  measured = std::max<std::int64_t>(0, SaturatingSub(local, stored_device_));
  return true;
}

bool TimeController::AgreesWithConfirmed(std::int64_t server, std::int64_t local, double realtime) const {
  std::int64_t point = 0, measured = 0;
  if (!ConfirmedBase(local, realtime, point, measured)) return true;
  const auto slack = static_cast<std::int64_t>(kDisagreementSeconds);
  // Less time than the device measured is no lie that pays (its clock may have been set
  // forward); more, or a clock running back past the point, is.
  return server >= SaturatingSub(point, slack) && server <= SaturatingAdd(SaturatingAdd(point, measured), slack);
}

void TimeController::Confirm(std::int64_t server, std::int64_t local, double realtime) {
  std::int64_t point = 0, measured = 0;
  std::int64_t next = server;
  if (ConfirmedBase(local, realtime, point, measured)) {
    const std::int64_t reach = SaturatingAdd(point, measured);
    if (AgreesWithConfirmed(server, local, realtime)) {
      next = std::min(server, SaturatingAdd(reach, kConfirmSlackSeconds));
    } else if (server > reach &&
               std::abs(static_cast<double>(SaturatingSub(server, local))) <= kDisagreementSeconds) {
      // Ahead of the device's measure but where its own clock stands now: the device clock was
      // ahead at the point and set back since. Without this the day would lag the server's for
      // good. It gives a liar nothing: one who sets the device clock forward with the answer is
      // borne out by the device's measure already.
      next = std::min(server, SaturatingAdd(local, kConfirmSlackSeconds));
    } else {
      // Trusted only because a second answer agreed: the point goes where the device's own measure
      // puts it (its real time within this run, its wall clock since an earlier launch's point).
      next = has_confirmed_ ? ConfirmedNow() : SaturatingAdd(point, measured);
      log::Warn(kOwner, "Time away is measured on this device's clock: the server's " + std::to_string(server) +
                            " is " + std::to_string(SaturatingSub(server, next)) + " s from it");
    }
  }
  has_confirmed_ = true;
  confirmed_server_ = next;
  confirmed_device_ = local;
  confirmed_realtime_ = realtime;
  StoredPoint().emplace(ConfirmedClockRecord{next, local});
  StoredPoint().Save();
}

TimeController::Verdict TimeController::Apply(const ServerTimeResponse& r) {
  const std::int64_t local = Util::GetUTCNow();
  const std::int64_t offset = SaturatingSub(r.unixtime, local);
  if (!ServerClock::IsPlausibleOffsetSeconds(offset)) {
    log::Error(kOwner, "Server time refused: " + std::to_string(r.unixtime) + " is more than 50 years from the device's " +
                           std::to_string(local));
    return Verdict::Refused;
  }
  const double realtime = Time::realtimeSinceStartupAsDouble();
  if (!stored_loaded_) {
    stored_loaded_ = true;
    StoredPoint().Load();  // the store as it stands now (a restore or a test may have replaced it)
    const ConfirmedClockRecord& kept = StoredPoint().Get();
    stored_server_ = kept.ServerUnix;
    stored_device_ = kept.DeviceUnix;
  }
  if (is_time_fetched_) {
    // Real time since the last trusted answer is the least that passed (it stops while the device
    // sleeps); the device clock's own move may explain more. A server clock that runs back, or
    // jumps further than both, is not the same clock.
    const double real = realtime - trusted_realtime_;
    const double device = static_cast<double>(SaturatingSub(local, trusted_device_));
    const double server = static_cast<double>(SaturatingSub(r.unixtime, trusted_server_));
    if (server < real - kDisagreementSeconds || server > std::max(real, device) + kDisagreementSeconds) {
      log::Error(kOwner, "Server time refused: " + std::to_string(r.unixtime) + " disagrees with the last trusted " +
                             std::to_string(trusted_server_) + " by more than the " + std::to_string(std::llround(real)) +
                             " s since explain");
      return Verdict::Refused;
    }
  } else if (!AgreesWithConfirmed(r.unixtime, local, realtime)) {
    // A run's first answer has no answer of this run to agree with, only the confirmed clock and
    // what the device measured since: one that disagrees is taken once a second agrees with it.
    const bool seconded =
        has_candidate_ && std::abs(static_cast<double>(SaturatingSub(r.unixtime, candidate_server_)) -
                                   (realtime - candidate_realtime_)) <= kDisagreementSeconds;
    if (!seconded) {
      has_candidate_ = true;
      candidate_server_ = r.unixtime;
      candidate_realtime_ = realtime;
      log::Warn(kOwner, "Server time not trusted yet: " + std::to_string(r.unixtime) +
                            " disagrees with the last trusted time by more than this device measured since; asking again");
      return Verdict::AskAgain;
    }
  }
  has_candidate_ = false;
  Confirm(r.unixtime, local, realtime);
  // The run's clock (days, daily chests, event windows) is the confirmed one: an answer that two
  // agreed on moves it no further than the device measured, and later answers are held to it.
  trusted_server_ = confirmed_server_;
  trusted_device_ = local;
  trusted_realtime_ = realtime;
  offset_seconds_ = SaturatingSub(confirmed_server_, local);
  is_time_fetched_ = true;
  ServerClock::SetOffsetMs(offset_seconds_ * 1000);
  if (UserController::IsUserLoaded() && UserController::GetCountryCode().empty()) {
    const std::string& c = r.countryCode;
    UserController::SetCountryCode(!c.empty() && c != "XX" && c != "ZZ" ? c : "XX");
  }
  log::Info(kOwner, "Server time fetched successfully. Server: " + std::to_string(r.unixtime) +
                        ", Local: " + std::to_string(local) + ", Offset: " + std::to_string(offset_seconds_) +
                        ", Country: " + r.countryCode);
  return Verdict::Taken;
}

void TimeController::Complete(bool ok, bool silent, const std::function<void(bool)>& on_done) {
  if (ok) {
    retry_step_ = 0;
    if (retry_) {
      StopRoutine(retry_);
      retry_ = {};
    }
    popup_pending_ = false;
    // The popup asked for a connection that is now there.
    if (NoConnectionPopup::Showing) NoConnectionPopup::Showing->Close(false);
  }
  if (!silent) TimeFetchCompleted.Emit(ok);
  if (on_done) on_done(ok);
  if (!ok && !silent) {
    ShowOrQueuePopup();
    if (!is_time_fetched_) ScheduleRetry();
  }
}

void TimeController::ShowOrQueuePopup() {
  if (NoConnectionPopup::Showing) return;
  if (PopupFactory::IsPopupActive()) {
    popup_pending_ = true;
    return;
  }
  popup_pending_ = false;
  Ref<TimeController> self(this);
  PopupFactory::ShowPopup("NoConnectionPopup", NoConnectionPopup::MakeTemplate(self, last_refused_), true);
}

void TimeController::ScheduleRetry() {
  if (retry_ || !isActiveAndEnabled() || retryBackoffSeconds.empty()) return;
  const float wait = retryBackoffSeconds[std::min(retry_step_, retryBackoffSeconds.size() - 1)];
  ++retry_step_;
  retry_ = StartRoutine([](TimeController* t, float seconds) -> Routine {
    co_await WaitSecondsRealtime(seconds);
    t->retry_ = {};
    if (!t->is_time_fetched_) {
      log::Info(kOwner, "Retrying the server time fetch");
      t->FetchTime();
    }
  }(this, wait));
}

void TimeController::StopGameplayTimer() {
  if (!gameplay_active_) return;
  gameplay_active_ = false;
  SaveLifetimeActiveTime();
}

void TimeController::LoadLifetimeBase(std::int32_t saved_seconds) {
  if (lifetime_base_loaded_) return;
  lifetime_base_seconds_ = saved_seconds;
  lifetime_base_loaded_ = true;
}

std::int32_t TimeController::GetTotalActivePlayTimeSec() const {
  return RoundHalfEven(static_cast<double>(lifetime_base_seconds_) + RoundHalfEven(active_gameplay_seconds_));
}

void TimeController::SaveLifetimeActiveTime() {
  if (!lifetime_base_loaded_) return;
  UserController::SetTotalActivePlayTimeSec(GetTotalActivePlayTimeSec());
}

void TimeController::FlushLifetimeActiveTime() {
  if (!lifetime_base_loaded_) return;
  SaveLifetimeActiveTime();
  UserController::ForceSaveCurrentUser();
}

std::int32_t TimeController::GetSessionTimeActive() const { return RoundHalfEven(active_gameplay_seconds_); }

std::int32_t TimeController::GetSessionTimeGlobal() const {
  return RoundHalfEven(Time::realtimeSinceStartupAsDouble() - sessionStartRealtime);
}

void TimeController::Update() {
  if (gameplay_active_) active_gameplay_seconds_ += Time::deltaTime();
  if (popup_pending_ && !PopupFactory::IsPopupActive()) ShowOrQueuePopup();
  // A clock that stopped being trusted after a first success is fetched again, silently.
  if (is_time_fetched_ && in_flight_ == 0 && !ServerClock::IsTrusted()) {
    const double now = Time::realtimeSinceStartupAsDouble();
    if (now >= next_trust_fetch_) {
      next_trust_fetch_ = now + trustRefetchSeconds;
      log::Info(kOwner, "The device clock is not trusted; fetching the server time again");
      Fetch(true, {});
    }
  }
}

void TimeController::OnApplicationPause(bool paused) {
  if (paused) {
    ServerClock::MarkUntrusted();
    return;
  }
  if (is_time_fetched_ && in_flight_ == 0) {
    next_trust_fetch_ = Time::realtimeSinceStartupAsDouble() + trustRefetchSeconds;
    Fetch(true, {});
  }
}

void TimeController::OnDestroy() {
  ServerClock::SetOffsetMs(0);
  ServerClock::MarkUntrusted();
}

}  // namespace orv
