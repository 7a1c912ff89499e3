#include "game/shell/time_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "game/core/server_clock.h"
#include "game/seams/online_hooks.h"
#include "game/seams/popup_hooks.h"
#include "game/shell/no_connection_popup.h"
#include "game/shell/shell_util.h"

namespace orv {

namespace {
const char* const kOwner = "TimeController";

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

void TimeController::Fetch(bool silent, std::function<void(bool)> on_done) {
  Ref<TimeController> self(this);
  ++in_flight_;
  HttpCallback done = [self, silent, on_done](HttpResponse r) {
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
    if (!t->Apply(a.response)) {
      t->last_refused_ = true;
      t->Complete(false, silent, on_done);
      return;
    }
    t->Complete(true, silent, on_done);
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

bool TimeController::Apply(const ServerTimeResponse& r) {
  const std::int64_t local = Util::GetUTCNow();
  const std::int64_t offset = SaturatingSub(r.unixtime, local);
  if (!ServerClock::IsPlausibleOffsetSeconds(offset)) {
    log::Error(kOwner, "Server time refused: " + std::to_string(r.unixtime) + " is more than 50 years from the device's " +
                           std::to_string(local));
    return false;
  }
  const double realtime = Time::realtimeSinceStartupAsDouble();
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
      return false;
    }
  }
  trusted_server_ = r.unixtime;
  trusted_device_ = local;
  trusted_realtime_ = realtime;
  offset_seconds_ = offset;
  is_time_fetched_ = true;
  ServerClock::SetOffsetMs(offset_seconds_ * 1000);
  if (UserController::IsUserLoaded() && UserController::GetCountryCode().empty()) {
    const std::string& c = r.countryCode;
    UserController::SetCountryCode(!c.empty() && c != "XX" && c != "ZZ" ? c : "XX");
  }
  log::Info(kOwner, "Server time fetched successfully. Server: " + std::to_string(r.unixtime) +
                        ", Local: " + std::to_string(local) + ", Offset: " + std::to_string(offset_seconds_) +
                        ", Country: " + r.countryCode);
  return true;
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
