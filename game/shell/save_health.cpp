#include "game/shell/save_health.h"

#include "engine/core/time.h"
#include "engine/platform/prefs.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv {

void SaveHealth::SetStart(bool moved_aside, bool not_kept, std::size_t kept_values, bool restored) {
  start_ = not_kept      ? Notice::NotKept
           : moved_aside ? (kept_values > 0 ? Notice::MovedAside : Notice::MovedAsideNothingKept)
           : restored    ? Notice::Restored
                         : Notice::None;
}

SaveHealth::Notice SaveHealth::Step(bool last_commit_failed, double now) {
  if (start_ != Notice::None) {
    const Notice n = start_;
    start_ = Notice::None;
    return n;
  }
  if (last_commit_failed == failing_) {
    if (!failing_ || now - said_at_ < kRepeatSeconds) return Notice::None;
    said_at_ = now;
    return Notice::Failing;
  }
  failing_ = last_commit_failed;
  said_at_ = now;
  return failing_ ? Notice::Failing : Notice::WorksAgain;
}

SaveHealth::Notice SaveHealth::StepRemade(std::int64_t times_remade) {
  if (times_remade <= remade_) return Notice::None;
  remade_ = times_remade;
  return Notice::Remade;
}

std::string SaveHealth::Text(Notice n) {
  switch (n) {
    case Notice::MovedAside: return Loc::Get("Messages.SaveMovedAside");
    case Notice::MovedAsideNothingKept: return Loc::Get("Messages.SaveMovedAsideNothingKept");
    case Notice::Restored: return Loc::Get("Messages.SaveRestored");
    case Notice::NotKept: return Loc::Get("Messages.SaveNotKept");
    case Notice::Failing: return Loc::Get("Messages.SaveFailing");
    case Notice::WorksAgain: return Loc::Get("Messages.SaveWorksAgain");
    case Notice::Remade: return Loc::Get("Messages.SaveRemade");
    case Notice::None: break;
  }
  return {};
}

void SaveHealthController::Awake() { health_.SetStart(StartMovedAside, StartNotKept, StartKeptValues, StartRestored); }

void SaveHealthController::Update() {
  SaveHealth::Notice n = health_.Step(Prefs().LastCommitFailed(), Time::realtimeSinceStartup());
  if (n == SaveHealth::Notice::None) n = health_.StepRemade(Prefs().TimesRemade());
  // A later notice replaces one still waiting for the popup layer: only the current state matters.
  if (n != SaveHealth::Notice::None) waiting_ = n;
  if (waiting_ == SaveHealth::Notice::None) return;
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return;
  popups->ShowWarning(SaveHealth::Text(waiting_));
  waiting_ = SaveHealth::Notice::None;
}

}  // namespace orv
