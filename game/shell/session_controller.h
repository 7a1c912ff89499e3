#pragma once
// Play sessions: a session starts once the user record is loaded, carries an id (the device's
// UTC seconds when it was made) that analytics and ad pacing attach to their events, flushes the
// lifetime play time every 30 s of real time, and ends after 1800 s in the background or out of
// focus, or when the app quits. Coming back in time continues the same session. The grace is
// also measured against the wall clock on return, since a suspended app runs no countdown.
#include <cstdint>
#include <functional>

#include "engine/core/game_object.h"

namespace orv {

class SessionController final : public Component {
 public:
  static constexpr float PingInterval = 30.0f;
  float sessionGraceSeconds = 1800.0f;
  // Monotonic seconds of the device, ticking in the background too.
  static inline std::function<double()> RealClock;

  void Init() { initialised_ = true; }
  // The current id, made from the device clock when none exists yet.
  std::int64_t GameSessionId();
  bool sessionActive() const { return session_active_; }

  void StartSession();
  void FlushPlaytime();
  void ScheduleEnd();
  void CancelGrace();

  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  void EndSession();
  void Leave();
  void Return();
  Routine WaitForUser();
  Routine PlaytimeLoop();
  Routine Grace();
  static double Now();

  bool initialised_ = false;
  bool session_active_ = false, had_session_ = false;
  std::int64_t game_session_id_ = 0;
  RoutineHandle playtime_, grace_, waiting_;
  double left_at_ = -1;
};

}  // namespace orv
