/*
 * Keeps at most one play session running: WaitForUser starts it once the user record is loaded,
 * PlaytimeLoop flushes play time during it, and a pause or loss of focus goes through Leave to a
 * countdown that ends it. Return stops the countdown, ends a session left for too long, and asks
 * for a start. StartSession and EndSession do nothing when already in the wanted state, so
 * repeated events do not start or end a session twice.
 */
#include "game/shell/session_controller.h"

#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "game/online/user_service.h"
#include "game/shell/controller_manager.h"
#include "game/shell/shell_util.h"
#include "game/shell/time_controller.h"

namespace orv {

double SessionController::Now() { return RealClock ? RealClock() : clock::MonotonicSeconds(); }

std::int64_t SessionController::GameSessionId() {
  if (game_session_id_ == 0) game_session_id_ = Util::GetUTCNow();
  return game_session_id_;
}

void SessionController::OnEnable() {
  waiting_ = StartRoutine(WaitForUser());
}

Routine SessionController::WaitForUser() {
  co_await NextFrame();
  while (!session_active_) {
    online::UserService* user = ControllerManager::User();
    // Only the root's own session service counts sessions.
    if (ControllerManager::Instance && ControllerManager::Instance->gameObject() == gameObject() && user &&
        user->IsUserLoaded()) {
      StartSession();
      break;
    }
    co_await NextFrame();
  }
  waiting_ = {};
}

void SessionController::StartSession() {
  if (session_active_) return;
  if (!ControllerManager::Instance) return;
  online::UserService* user = ControllerManager::User();
  TimeController* time = ControllerManager::Time();
  if (!user || !time || !user->IsUserLoaded()) return;
  session_active_ = true;
  // The first session keeps an id that GameSessionId handed out early, so events sent before the
  // start share it; each later session gets a new one.
  if (had_session_ || game_session_id_ == 0) game_session_id_ = Util::GetUTCNow();
  had_session_ = true;
  time->sessionStartRealtime = Time::realtimeSinceStartupAsDouble();
  log::Info("Session", "Session started: " + std::to_string(game_session_id_));
  if (playtime_) StopRoutine(playtime_);
  playtime_ = StartRoutine(PlaytimeLoop());
}

Routine SessionController::PlaytimeLoop() {
  while (true) {
    co_await WaitSecondsRealtime(PingInterval);
    FlushPlaytime();
  }
}

void SessionController::FlushPlaytime() {
  online::UserService* user = ControllerManager::User();
  TimeController* time = ControllerManager::Time();
  if (user && time && user->IsUserLoaded()) time->FlushLifetimeActiveTime();
}

// The id is left in place, so GameSessionId goes on answering the ended session's id until the
// next start.
void SessionController::EndSession() {
  if (!session_active_) return;
  session_active_ = false;
  if (playtime_) {
    StopRoutine(playtime_);
    playtime_ = {};
  }
  log::Info("Session", "Session ended: " + std::to_string(game_session_id_));
}

void SessionController::ScheduleEnd() {
  if (grace_ || !isActiveAndEnabled()) return;
  grace_ = StartRoutine(Grace());
}

Routine SessionController::Grace() {
  co_await WaitSecondsRealtime(sessionGraceSeconds);
  // Cleared so that a later ScheduleEnd sees no countdown and can start one.
  grace_ = {};
  EndSession();
}

void SessionController::CancelGrace() {
  if (!grace_) return;
  StopRoutine(grace_);
  grace_ = {};
}

void SessionController::Leave() {
  FlushPlaytime();
  // Pause and loss of focus may both report one absence, so only the first sets the time; -1 means
  // not away.
  if (left_at_ < 0) left_at_ = Now();
  ScheduleEnd();
}

void SessionController::Return() {
  CancelGrace();
  // Left at 100 with a grace of 1800, a return at 1899 continues the session and one at 1900 ends
  // it. The end has to come before StartSession, which would otherwise return early and keep the
  // old session.
  if (left_at_ >= 0 && Now() - left_at_ >= sessionGraceSeconds) EndSession();
  left_at_ = -1;
  StartSession();
}

void SessionController::OnApplicationPause(bool paused) {
  if (paused) {
    Leave();
  } else {
    Return();
  }
}

void SessionController::OnApplicationFocus(bool focused) {
  if (!focused) {
    Leave();
  } else {
    Return();
  }
}

void SessionController::OnApplicationQuit() {
  FlushPlaytime();
  EndSession();
}

void SessionController::OnDisable() { EndSession(); }

}  // namespace orv
