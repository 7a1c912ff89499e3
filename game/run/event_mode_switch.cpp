#include "game/run/event_mode_switch.h"

#include <memory>

#include "wire/events/mode_descriptor.h"

namespace orv::run {
namespace {
using H = events::EventModeHooks;
using events::RunPlay;

// A mode without a descriptor (an unregistered number) plays in a session of its own.
RunPlay PlayOf(events::EventModeId mode) {
  const events::ModeDescriptor* d = events::ModeDescriptors::Find(mode);
  return d ? d->run_play : RunPlay::OwnSession;
}

bool LeavesAtOnce(events::EventModeId mode) {
  const events::ModeDescriptor* d = events::ModeDescriptors::Find(mode);
  return d && d->leaves_at_once;
}

template <class F, class... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}
}  // namespace

bool EventModeSwitch::OnEventRun() const { return mode_ && PlayOf(*mode_) == RunPlay::OnEventRun; }

bool EventModeSwitch::CanEnter(EventModeId mode) const {
  if (mode_ || PlayOf(mode) == RunPlay::OnMainRun) return false;
  if (!H::HasConfig(mode)) return false;
  return !(run_.completion_running && run_.completion_running());
}

bool EventModeSwitch::Enter(EventModeId mode) {
  if (!CanEnter(mode)) return false;
  Call(run_.save);
  if (PlayOf(mode) == RunPlay::OnEventRun) {
    // Frozen with today's gear, drone and prestige bonuses: the event run keeps them fixed.
    energy_cap_ = run_.max_energy ? run_.max_energy() : 0;
    energy_regen_ = run_.energy_regen ? run_.energy_regen() : 0;
    mode_ = mode;
    Call(H::EnterRunEconomy, energy_cap_, energy_regen_);
    H::SuspendRunEffects.Emit(true);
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
  Call(run_.camera_follow, false);
  mode_ = mode;
  H::CreateSession(mode);
  return true;
}

void EventModeSwitch::Exit(EventModeId mode, bool time_up) {
  if (mode_ != mode || exiting_) return;
  if (!LeavesAtOnce(mode) && H::PopupActive && H::PopupActive() && H::CloseAllPopups) {
    exiting_ = true;
    // The popups may finish closing after the driver (and this switch) is gone.
    H::CloseAllPopups([this, alive = std::weak_ptr<int>(alive_), mode, time_up] {
      if (alive.expired()) return;
      exiting_ = false;
      FinishExit(mode, time_up);
    });
    return;
  }
  FinishExit(mode, time_up);
}

void EventModeSwitch::FinishExit(EventModeId mode, bool time_up) {
  // The mode may have ended another way while the popups were closing.
  if (mode_ != mode) return;
  if (PlayOf(mode) == RunPlay::OnEventRun) {
    Call(H::FinishEventRun, time_up);
    mode_.reset();
    Call(H::LeaveRunEconomy);
    H::SuspendRunEffects.Emit(false);
    Call(H::SuspendQuests, false);
    Call(H::SetHudMode, std::nullopt);
    Call(run_.rebuild);
    Call(H::MarkAwayForOfflineEarnings, false);
    return;
  }
  H::CloseSession(mode, time_up);
  H::DestroySession(mode);
  mode_.reset();
  Call(run_.set_up_camera);
  Call(run_.camera_follow, true);
  Call(H::SuspendQuests, false);
  Call(H::SetHudMode, std::nullopt);
  Call(run_.rebuild);
  Call(H::MarkAwayForOfflineEarnings, false);
}

void EventModeSwitch::Release() {
  if (!mode_) return;
  const EventModeId mode = *mode_;
  // Still inside while the mode's snapshot is taken: its answer reads the mode as the run's.
  const bool on_event_run = OnEventRun();
  if (on_event_run) Call(H::SaveEventSnapshot);
  mode_.reset();
  exiting_ = false;
  if (on_event_run) {
    Call(H::LeaveRunEconomy);
    H::SuspendRunEffects.Emit(false);
    Call(H::SuspendQuests, false);
    return;
  }
  H::CloseSession(mode, false);
  H::DestroySession(mode);
  Call(H::SuspendQuests, false);
}

}  // namespace orv::run
