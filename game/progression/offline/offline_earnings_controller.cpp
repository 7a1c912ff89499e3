/*
 * Decides when time away is measured and when its payout is offered. The planet's first build or a
 * return from the background leads to Resolve, either directly or through a clock check, and
 * Resolve turns the gap since the last stamp into a pending grant. StepShow then offers that
 * grant, retried from Update until the popup queue takes it. Stamps are written only while the
 * clock is verified, so backgrounding must stamp before it drops that trust.
 */
#include "game/progression/offline/offline_earnings_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "game/core/server_clock.h"
#include "game/progression/offline/offline_earnings_popup.h"
#include "game/progression/prestige_config.h"
#include "game/seams/live_planet_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"

namespace orv::progression {

double OfflineEarningsController::Realtime() const {
  return Installed.realtime ? Installed.realtime() : Time::realtimeSinceStartupAsDouble();
}

std::int64_t OfflineEarningsController::NowUnix() const {
  return Installed.now_unix ? Installed.now_unix() : ServerClock::UnixSeconds();
}

bool OfflineEarningsController::PopupOpen() const {
  return Installed.popup_open ? Installed.popup_open() : OfflineEarningsPopup::IsOpen;
}

namespace {
bool AwayFromOwnPlanet() {
  const auto& h = OfflineEarningsController::Installed.away_from_own_planet;
  return h ? h() : gameui::GameplayUI::IsAwayFromOwnPlanet();
}
}  // namespace

void OfflineEarningsController::Awake() { Instance = this; }

void OfflineEarningsController::OnEnable() {
  Listen(LivePlanetHooks::Built, [this](const LivePlanet&) { OnPlanetBuilt(); });
}

void OfflineEarningsController::OnDisable() { show_waiting_ = false; }

void OfflineEarningsController::OnDestroy() {
  *alive_ = false;
  if (Instance == this) Instance = nullptr;
}

void OfflineEarningsController::OnPlanetBuilt() {
  // Later planet builds in the same run change nothing; only the first one resolves.
  if (boot_resolved_) return;
  boot_resolved_ = true;
  clock_verified_ = Installed.clock_trusted_at_boot && Installed.clock_trusted_at_boot();
  if (clock_verified_) Resolve();
  else StartVerify();
}

// Does nothing while the clock is unverified, so an unconfirmed time never overwrites the saved
// last-seen value from here.
void OfflineEarningsController::StampNow(bool immediate) {
  if (!clock_verified_) return;
  last_stamp_realtime_ = Realtime();
  PlayerData::StampOfflineLastSeen(NowUnix(), immediate);
}

void OfflineEarningsController::StartVerify() {
  if (verifying_) return;
  // Set before the hook test, so a missing time service is also retried only every 60 seconds
  // instead of each frame.
  last_verify_realtime_ = Realtime();
  if (!Installed.refresh_time) return;
  // Raised before the call because the answer may arrive inside it and clear the flag.
  verifying_ = true;
  std::weak_ptr<bool> alive = alive_;
  Ref<OfflineEarningsController> self(this);
  const bool started = Installed.refresh_time([alive, self](bool ok) {
    auto a = alive.lock();
    if (!a || !*a || !self) return;
    self->verifying_ = false;
    if (!ok) return;
    self->clock_verified_ = true;
    self->Resolve();
  });
  // A refused start brings no answer to wait for; clearing the flag lets Update try again.
  if (!started) verifying_ = false;
}

void OfflineEarningsController::Resolve() {
  if (!clock_verified_) return;
  const bool pending = OfflineEarnings::Pending().has_value();
  if (away_) {
    if (returned_while_away_) {
      // Must be read before StampNow moves it. With a last stamp of 1000 and a clock of 1600, 600
      // seconds are put aside to be paid after the event mode.
      const std::int64_t last = PlayerData::OfflineLastSeenUnix();
      const std::int64_t gap = NowUnix() - last;
      if (last > 0 && gap > 0) offline_while_away_seconds_ += gap;
    }
    returned_while_away_ = false;
    StampNow(false);
    return;
  }
  ResolvedThisSession = true;
  // The collected event-mode seconds are left in place here, so a later Resolve can still pay
  // them.
  if (pending && PopupOpen()) return;
  last_stamp_realtime_ = Realtime();
  // Background time of an event mode is paid like any other time away, on top of a grant that
  // still waits as well.
  const std::int64_t extra = std::exchange(offline_while_away_seconds_, 0);
  OfflineGrant grant;
  // TryResolve stands first in the condition, so it runs even when a show is already waiting; only
  // the second StepShow is skipped.
  if (OfflineEarnings::TryResolve(NowUnix(), grant, extra) && !show_waiting_) {
    show_waiting_ = true;
    StepShow();
  }
}

void OfflineEarningsController::StepShow() {
  if (!show_waiting_) return;
  if (!Installed.enqueue && !gameui::GamePopupController::Instance()) return;
  if (AwayFromOwnPlanet()) return;
  // Runs later from the queue, so it checks the planet, the grant and the open popup again. It
  // captures nothing and can outlive this component.
  auto show = [] {
    const auto& pending = OfflineEarnings::Pending();
    if (AwayFromOwnPlanet() || !pending) return;
    const auto& open = Installed.popup_open;
    if (open ? open() : OfflineEarningsPopup::IsOpen) return;
    if (Installed.show) Installed.show(*pending);
    else OfflineEarningsPopup::Show(*pending, {}, false);
  };
  if (Installed.enqueue) {
    // A refused enqueue leaves show_waiting_ set, and the next Update tries again.
    if (!Installed.enqueue(show)) return;
  } else {
    gameui::GamePopupController::Instance()->EnqueuePopup(show, 0, 0, std::string("offline_earnings"));
  }
  show_waiting_ = false;
}

void OfflineEarningsController::Update() {
  StepShow();
  if (!boot_resolved_) return;
  const double now = Realtime();
  if (clock_verified_) {
    if (now - last_stamp_realtime_ >= StampIntervalSeconds) StampNow(false);
  } else if (!verifying_ && now - last_verify_realtime_ >= VerifyRetrySeconds) {
    StartVerify();
  }
}

void OfflineEarningsController::SetAway(bool away) {
  if (away == away_) return;
  away_ = away;
  if (away) return;
  if (!boot_resolved_) return;
  // Coming back with no grant and no collected seconds needs no resolution.
  if (!OfflineEarnings::Pending() && offline_while_away_seconds_ <= 0) return;
  if (clock_verified_) Resolve();
  else StartVerify();
}

// Pause and focus loss can both report one trip to the background; the flag lets only the first
// through.
void OfflineEarningsController::HandleBackgrounded() {
  if (backgrounded_) return;
  backgrounded_ = true;
  // The stamp goes to disk before the trust is dropped: a kill in the background loses nothing.
  StampNow(true);
  clock_verified_ = false;
}

void OfflineEarningsController::HandleReturned() {
  if (!backgrounded_) return;
  backgrounded_ = false;
  if (!boot_resolved_) return;
  // Tells the next Resolve that this gap belongs to an event mode and is to be collected, not
  // offered now.
  if (away_) returned_while_away_ = true;
  StartVerify();
}

void OfflineEarningsController::OnApplicationPause(bool paused) {
  if (paused) HandleBackgrounded();
  else HandleReturned();
}

void OfflineEarningsController::OnApplicationFocus(bool focused) {
  if (!focused) HandleBackgrounded();
  else HandleReturned();
}

// After backgrounding the clock is unverified, so this writes nothing and the earlier stamp
// stands.
void OfflineEarningsController::OnApplicationQuit() { StampNow(true); }

void OfflineEarningsController::DebugSimulate(double hours) {
  if (PopupOpen()) {
    log::Warn("OfflineEarnings", "[OfflineEarnings] The welcome-back popup is open — claim it before simulating again.");
    return;
  }
  OfflineEarnings::DiscardPending();
  // Two hours put the last-seen time 7200 seconds back; negative hours count as 0.
  PlayerData::DebugSetOfflineLastSeen(NowUnix() - RoundHalfEvenToInt64(std::max(0.0, hours) * 3600.0));
  boot_resolved_ = true;
  clock_verified_ = true;
  Resolve();
}

}  // namespace orv::progression
