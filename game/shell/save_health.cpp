/*
 * Turns the state of the preference store into messages for the player. SaveHealth decides what to
 * say: SetStart queues one start notice, and the Step methods compare what the store reports with
 * what was last said, so a lasting condition is not announced every frame. Update asks them in a
 * fixed order and passes at most one notice a frame to the card. The banner is separate and stays
 * up for as long as saves do not land.
 */
#include "game/shell/save_health.h"

#include <utility>

#include "engine/core/time.h"
#include "engine/platform/prefs.h"
#include "engine/platform/stored_text.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"

namespace orv {

// One notice is chosen when several conditions hold: with not_kept and moved_aside both true, only
// NotKept is announced. moved_aside with kept_values 0 gives MovedAsideNothingKept.
void SaveHealth::SetStart(bool moved_aside, bool not_kept, std::size_t kept_values, bool restored) {
  start_ = not_kept      ? Notice::NotKept
           : moved_aside ? (kept_values > 0 ? Notice::MovedAside : Notice::MovedAsideNothingKept)
           : restored    ? Notice::Restored
                         : Notice::None;
}

SaveHealth::Notice SaveHealth::Step(bool last_commit_failed, double now) {
  // The start notice goes out first and failing_ is left alone, so a commit failure present in the
  // same call still counts as a change in the next one.
  if (start_ != Notice::None) {
    const Notice n = start_;
    start_ = Notice::None;
    return n;
  }
  if (last_commit_failed == failing_) {
    // With no change, a healthy store stays silent and a lasting failure is repeated. Said at 100,
    // it is said again by the first call at or after 100 + kRepeatSeconds.
    if (!failing_ || now - said_at_ < kRepeatSeconds) return Notice::None;
    said_at_ = now;
    return Notice::Failing;
  }
  failing_ = last_commit_failed;
  said_at_ = now;
  return failing_ ? Notice::Failing : Notice::WorksAgain;
}

SaveHealth::Notice SaveHealth::StepRemade(std::int64_t times_remade) {
  // The argument is a running count: a rise from 1 to 3 between two calls gives one notice, not
  // two.
  if (times_remade <= remade_) return Notice::None;
  remade_ = times_remade;
  return Notice::Remade;
}

SaveHealth::Notice SaveHealth::StepRecovered() {
  // Each call takes one bit, in this order, and leaves the rest set. With kFreshOverCopy and
  // kTakenBack both pending, the first call returns FreshKeptOverCopy and the second Restored.
  const std::pair<unsigned, Notice> order[] = {{kCopyOverFresh, Notice::RestoredOverFresh},
                                               {kFreshOverCopy, Notice::FreshKeptOverCopy},
                                               {kTakenBack, Notice::Restored}};
  for (const auto& [bit, notice] : order) {
    if (!(recovered_ & bit)) continue;
    recovered_ &= ~bit;
    return notice;
  }
  return Notice::None;
}

std::string SaveHealth::Text(Notice n, PreferenceStore::WriteFault fault) {
  using F = PreferenceStore::WriteFault;
  // NoSpace goes on to the switch, where Failing has its own text; here a fault other than
  // ReadOnly or Locked reads as a disk error.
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
    case Notice::RestoredOverFresh: return Loc::Get("Messages.SaveRestoredOverFresh");
    case Notice::FreshKeptOverCopy: return Loc::Get("Messages.SaveFreshKeptOverCopy");
    case Notice::None: break;
  }
  return {};
}

// The Start values must be set before this runs, because health_ takes them only here.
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

SaveNoticeCard SaveNoticeCard::Make() {
  namespace kit = ui::kit;
  const kit::Theme& theme = kit::Theme::Current();
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Popup, "SaveNotice");
  // Above the popups: a popup opened after the notice must not hide it.
  canvas->setSortingOrder(kit::kPopupSortingOrder + 50);
  SaveNoticeCard card;
  card.root_ = Ref<GameObject>(canvas->gameObject());
  DontDestroyOnLoad(canvas->gameObject());
  // Just under the strip (which ends 294 below the top), clear of the HUD's wallet bar.
  auto panel = kit::Panel(canvas, "Card").Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(640, 300).Pos(0, -306);
  // Kept free below the text for the button and a margin on either side of it, since the label
  // fills the panel and would otherwise run under the button.
  const float button_room = theme.spacing.button_height + 2 * theme.spacing.l;
  card.text_ = Ref<ui::Label>(kit::Label(panel, "", kit::TextStyle::Body)
                                  .Fill(ui::Padding{28, 28, 24, button_room})
                                  .Align(ui::HAlign::Center)
                                  .Wrap()
                                  .AutoSize()
                                  .Color(theme.palette.warning)
                                  .label());
  // The handler captures the root object, not the card, because the card is a local that is
  // returned by value.
  Ref<GameObject> root = card.root_;
  kit::FooterButton(panel, kit::Accent::Action, "OK", 240).Text(Loc::Get("Common.OK")).OnClick([root] {
    if (root) root->SetActive(false);
  });
  canvas->gameObject()->SetActive(false);
  return card;
}

void SaveNoticeCard::Show(const std::string& text) {
  // Built on first use, and built again if the root object has since been destroyed.
  if (!root_) *this = Make();
  if (text_) Loc::SetText(*text_, text);
  root_->SetActive(true);
}

bool SaveNoticeCard::Shown() const { return root_ && root_->activeSelf(); }

void SaveNoticeCard::Dismiss() {
  if (root_) root_->SetActive(false);
}

void SaveHealthController::OnDestroy() {
  if (banner_) Destroy(banner_);
  banner_ = nullptr;
  if (notice_.root()) Destroy(notice_.root());
  notice_ = {};
}

void SaveHealthController::Update() {
  // Shown for as long as nothing lands, not only when it starts.
  const bool unsaved = StartNotKept || Prefs().LastCommitFailed();
  // Created only once saves fail to land; from then on it is switched on and off, not rebuilt.
  if (unsaved && !banner_) banner_ = MakeBanner();
  if (banner_ && banner_->activeSelf() != unsaved) banner_->SetActive(unsaved);

  SaveHealth::Notice n = health_.Step(Prefs().LastCommitFailed(), Time::realtimeSinceStartup());
  // Skipped while Step has something to say. The stored count is then untouched, so the remake is
  // announced in a later frame instead of being lost.
  if (n == SaveHealth::Notice::None) n = health_.StepRemade(Prefs().TimesRemade());
  // A record's copy taken back waits until the card is free, so it hides no notice before it.
  health_.AddRecoveries(TakeRecoveries());
  // StepRecovered clears the bit it returns, so both conditions must be tested before the call;
  // otherwise a recovery would be used up without being shown.
  if (n == SaveHealth::Notice::None && !notice_.Shown()) n = health_.StepRecovered();
  if (n != SaveHealth::Notice::None) notice_.Show(SaveHealth::Text(n, Prefs().LastWriteFault()));
}

}  // namespace orv
