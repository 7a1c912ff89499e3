#include "game/shell/save_health.h"

#include "engine/core/time.h"
#include "engine/platform/prefs.h"
#include "engine/ui/kit/kit.h"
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

std::string SaveHealth::Text(Notice n, PreferenceStore::WriteFault fault) {
  using F = PreferenceStore::WriteFault;
  if (n == Notice::Failing && fault != F::NoSpace)
    return Loc::Get(fault == F::ReadOnly ? "Messages.SaveFailingReadOnly"
                    : fault == F::Locked ? "Messages.SaveFailingLocked"
                                         : "Messages.SaveFailingDiskError");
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

GameObject* SaveHealthController::MakeBanner() {
  namespace kit = ui::kit;
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Popup, "SaveBanner");
  GameObject* root = canvas->gameObject();
  DontDestroyOnLoad(root);
  // Below the HUD's wallet and planet bars, between the settings button and the minimap, so no
  // readout is covered.
  auto strip = kit::Panel(canvas, "Strip").Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(400, 46).Pos(0, -248);
  kit::Label(strip, Loc::Get("Messages.SaveBanner"), kit::TextStyle::Small)
      .Fill(ui::Padding{12, 12, 2, 2})
      .Align(ui::HAlign::Center)
      .Color(kit::Theme::Current().palette.warning);
  root->SetActive(false);
  return root;
}

void SaveHealthController::OnDestroy() {
  if (banner_) Destroy(banner_);
  banner_ = nullptr;
}

void SaveHealthController::Update() {
  // Shown for as long as nothing lands, not only when it starts.
  const bool unsaved = StartNotKept || Prefs().LastCommitFailed();
  if (unsaved && !banner_) banner_ = MakeBanner();
  if (banner_ && banner_->activeSelf() != unsaved) banner_->SetActive(unsaved);

  SaveHealth::Notice n = health_.Step(Prefs().LastCommitFailed(), Time::realtimeSinceStartup());
  if (n == SaveHealth::Notice::None) n = health_.StepRemade(Prefs().TimesRemade());
  // A later notice replaces one still waiting for the popup layer: only the current state matters.
  if (n != SaveHealth::Notice::None) waiting_ = n;
  if (waiting_ == SaveHealth::Notice::None) return;
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return;
  popups->ShowWarning(SaveHealth::Text(waiting_, Prefs().LastWriteFault()));
  waiting_ = SaveHealth::Notice::None;
}

}  // namespace orv
