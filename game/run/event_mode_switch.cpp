#include "game/run/event_mode_switch.h"

namespace orv::run {
namespace {
using H = events::EventModeHooks;

template <class F, class... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}
}  // namespace

bool EventModeSwitch::CanEnter(EventMode mode) const {
  if (mode == EventMode::None || mode_ != EventMode::None) return false;
  if (!H::HasConfig || !H::HasConfig(mode)) return false;
  return !(run_.completion_running && run_.completion_running());
}

bool EventModeSwitch::Enter(EventMode mode) {
  if (!CanEnter(mode)) return false;
  Call(run_.save);
  if (mode == EventMode::Solar) {
    // Frozen with today's gear, drone and prestige bonuses: the solar run keeps them fixed.
    energy_cap_ = run_.max_energy ? run_.max_energy() : 0;
    energy_regen_ = run_.energy_regen ? run_.energy_regen() : 0;
    mode_ = mode;
    Call(H::EnterSolarEconomy, energy_cap_, energy_regen_);
    Call(H::SuspendRunEffects, true);
    Call(H::SuspendQuests, true);
    Call(H::ClearSkillBuffs);
    Call(H::MarkAwayForOfflineEarnings, true);
    Call(H::SetHudMode, mode);
    Call(run_.rebuild);
    return true;
  }
  Call(H::SuspendQuests, true);
  Call(H::MarkAwayForOfflineEarnings, true);
  Call(H::SetHudMode, mode);
  Call(run_.teardown);
  Call(H::SetCameraFollow, false);
  mode_ = mode;
  Call(H::CreateSession, mode);
  return true;
}

void EventModeSwitch::Exit(EventMode mode, bool time_up) {
  if (mode == EventMode::None || mode_ != mode || exiting_) return;
  if (mode != EventMode::Gates && H::PopupActive && H::PopupActive() && H::CloseAllPopups) {
    exiting_ = true;
    H::CloseAllPopups([this, mode, time_up] {
      exiting_ = false;
      FinishExit(mode, time_up);
    });
    return;
  }
  FinishExit(mode, time_up);
}

void EventModeSwitch::FinishExit(EventMode mode, bool time_up) {
  // The mode may have ended another way while the popups were closing.
  if (mode_ != mode) return;
  if (mode == EventMode::Solar) {
    Call(H::FinishSolarRun, time_up);
    mode_ = EventMode::None;
    Call(H::LeaveSolarEconomy);
    Call(H::SuspendRunEffects, false);
    Call(H::SuspendQuests, false);
    Call(H::SetHudMode, EventMode::None);
    Call(run_.rebuild);
    Call(H::MarkAwayForOfflineEarnings, false);
    return;
  }
  Call(H::CloseSession, mode, time_up);
  Call(H::DestroySession, mode);
  mode_ = EventMode::None;
  Call(H::SetUpCamera);
  Call(H::SetCameraFollow, true);
  Call(H::SuspendQuests, false);
  Call(H::SetHudMode, EventMode::None);
  Call(run_.rebuild);
  Call(H::MarkAwayForOfflineEarnings, false);
}

}  // namespace orv::run
