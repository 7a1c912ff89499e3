#pragma once
// The offline earnings of the main run's driver object: when the clock may be trusted (after a
// server-time fetch at boot and after every return from the background), the last-seen stamps
// while the game is in front, the time collected in the background during an event mode, and the
// queueing of the welcome-back popup once the own planet is on screen.
//
// Stamps keep moving while a grant waits to be claimed: the grant itself is saved, so it is
// offered again on the next launch, and play after it never counts as time away.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "game/progression/offline_earnings.h"

namespace orv::progression {

class OfflineEarningsController final : public Component {
 public:
  static inline OfflineEarningsController* Instance = nullptr;
  static constexpr float StampIntervalSeconds = 30;
  static constexpr float VerifyRetrySeconds = 60;

  // The time service and the screen it waits on; the shell installs them.
  struct Hooks {
    Hook<bool()> clock_trusted_at_boot;  // a server-time fetch has succeeded
    // Starts a silent server-time refresh; false when there is no time service.
    Hook<bool(std::function<void(bool ok)>)> refresh_time;
    // The clock time away is measured on: one a lying server cannot run ahead of what the device
    // measured (the shell's confirmed clock); the server-corrected clock without it.
    Hook<std::int64_t()> now_unix;
    Hook<double()> realtime;              // real seconds since start-up
    Hook<bool()> away_from_own_planet;    // an event mode's layout is showing
    Hook<bool()> popup_open;              // the welcome-back popup is open
    // Queues the show action on the popup stack (key "offline_earnings"); false without a stack.
    Hook<bool(std::function<void()> show)> enqueue;
    Hook<void(const OfflineGrant&)> show;  // opens the popup for the grant
  };
  static inline Hooks Installed;

  bool ResolvedThisSession = false;

  bool WelcomeBackSettled() const { return ResolvedThisSession && !verifying_ && !show_waiting_; }
  bool ClockVerified() const { return clock_verified_; }
  bool Verifying() const { return verifying_; }
  bool ShowWaiting() const { return show_waiting_; }
  std::int64_t OfflineWhileAwaySeconds() const { return offline_while_away_seconds_; }

  void SetAway(bool away);
  void DebugSimulate(double hours);
  // The first build of the run's planet starts the boot resolution.
  void OnPlanetBuilt();
  void MarkBackgrounded() { HandleBackgrounded(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  void StampNow(bool immediate);
  void StartVerify();
  void Resolve();
  void StepShow();
  void HandleBackgrounded();
  void HandleReturned();
  double Realtime() const;
  std::int64_t NowUnix() const;
  bool PopupOpen() const;

  bool boot_resolved_ = false;
  bool clock_verified_ = false;
  bool verifying_ = false;
  bool backgrounded_ = false;
  double last_stamp_realtime_ = 0;
  double last_verify_realtime_ = 0;
  bool show_waiting_ = false;
  bool away_ = false;
  bool returned_while_away_ = false;
  std::int64_t offline_while_away_seconds_ = 0;
  // Answers of a verification started before the component went away are dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orv::progression
