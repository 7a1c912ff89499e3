/*
 * Ties together the popup stack, the queue of waiting opens, the shared backdrop and the toast.
 * Direct opens pass through ExecuteShow and queued ones through Update; both end in
 * RunShowActionGuarded, which undoes an open that throws. An open from a template raises the
 * backdrop, builds the popup, calls Init, pushes it and calls Show. The stack calls back through
 * its hooks to reorder or hide the backdrop and to tell the queue when a close happened. Opens
 * that may run later check a Ref to the controller first.
 */
#include "game/ui/popup_controller.h"

#include <exception>

#include "engine/anim/pool.h"
#include "engine/anim/tween.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/ui_tweens.h"
#include "game/core/perf_probe.h"

namespace orv::gameui {

namespace {
constexpr const char* kOwner = "Popups";
// Unscaled time, so queue delays keep running while the game's time scale is zero.
double Now() { return Time::unscaledTimeAsDouble(); }
}  // namespace

// Adapts a popup component to the stack's interface. It holds a Ref, so a popup destroyed by other
// code reads as not alive instead of leaving a dangling pointer.
class PopupController::Entry final : public StackedPopup {
 public:
  explicit Entry(Popup* p) : popup(p) {}
  // Destruction takes effect at the end of the frame, so a popup already marked for it counts as
  // gone.
  bool Alive() const override { return popup && !popup->gameObject()->destroyPending(); }
  bool ClosesOnlyByInstance() const override { return popup && popup->ClosesOnlyByInstance(); }
  void Hide(Action done) override {
    if (Popup* p = popup.get()) {
      p->Hide(std::move(done), true);
    } else if (done) {
      // The popup has vanished, but the completion still runs, so whoever waits on this close can
      // go on.
      done();
    }
  }
  void Kill() override {
    if (Popup* p = popup.get()) p->Kill();
  }
  Ref<Popup> popup;
};

PopupController::PopupController() {
  // The hooks capture a bare `this`; that holds because the controller owns the stack.
  PopupStack::Hooks hooks;
  hooks.now = &Now;
  hooks.reorder = [this] { UpdateDarkImageOrder(); };
  hooks.hide_dark = [this] { DeactivateDarkImage(); };
  hooks.closed = [this](double at) { queue_.NoteClosed(at); };
  hooks.log = [](const std::string& line) { log::Info(kOwner, line); };
  stack_ = std::make_unique<PopupStack>(std::move(hooks));
}

// Defined here because the header only forward-declares ObjectPool, and the unique_ptr needs the
// complete type to delete it.
PopupController::~PopupController() = default;

void PopupController::Build(ui::Canvas* canvas) {
  popupCanvas = canvas;
  auto dark = ui::kit::Backdrop(canvas).Name("DarkImage");
  darkImage = dark.image();
  auto* tap = dark.object()->AddComponent<ui::PointerListener>();
  Ref<PopupController> self(this);
  tap->onClick.Connect([self](ui::PointerEventData&) {
    if (self) self->OnDarkImageClicked();
  });
  dark.Active(false);
  // A toast template installed before Build is kept.
  if (!notificationUIPrefab) notificationUIPrefab = WarningUI::MakeTemplate();
}

void PopupController::OnDestroy() {
  stack_->Forget();
  queue_.Clear();
}

// ---- queries -------------------------------------------------------------------------------------

std::shared_ptr<PopupController::Entry> PopupController::EntryOf(const Popup* popup) const {
  if (!popup) return nullptr;
  for (const StackedPtr& e : stack_->entries()) {
    // The cast relies on each stacked object being an Entry, as PushPopup makes them; pushing
    // another type through stack() would break it.
    auto entry = std::static_pointer_cast<Entry>(e);
    if (entry->popup.get() == popup) return entry;
  }
  return nullptr;
}

Popup* PopupController::ActivePopup() const {
  auto* top = static_cast<Entry*>(stack_->Active());
  return top ? top->popup.get() : nullptr;
}

std::vector<Popup*> PopupController::OpenPopups() const {
  std::vector<Popup*> out;
  for (const StackedPtr& e : stack_->entries())
    if (e->Alive()) out.push_back(static_cast<Entry*>(e.get())->popup.get());
  return out;
}

bool PopupController::IsPopupShowing() const { return stack_->IsShowing(); }
bool PopupController::IsPopupActive() const { return IsPopupShowing() || !queue_.empty(); }

// ---- opening -------------------------------------------------------------------------------------

bool PopupController::EnqueuePopup(Action show, float delay, int priority, std::optional<std::string> key) {
  return queue_.Enqueue(std::move(show), Now(), delay, priority, std::move(key));
}

void PopupController::Update() {
  if (queue_.empty()) return;
  // With no hook installed the main screen counts as uncovered.
  const bool covered = mainScreenCovered && mainScreenCovered();
  queue_.Pump(
      Now(), covered, [this] { return !ActivePopup() && !stack_->closing(); },
      [this](Action show) { RunShowActionGuarded(show); });
}

void PopupController::ShowRateUsPopup(Action on_complete, Action on_shown) {
  Ref<PopupController> self(this);
  EnqueuePopup(
      [self, on_complete = std::move(on_complete), on_shown = std::move(on_shown)] {
        // The template is checked when the queue runs this, not when it is queued, so it may be
        // installed in between.
        if (!self) return;
        if (!self->rateUsPopup) {
          log::Warn(kOwner, "no rating popup template; the rating prompt is not shown");
          return;
        }
        self->ActivateDarkImage(kDarkAlpha);
        Popup* popup = self->InstantiatePopup(self->rateUsPopup);
        if (!popup) return;
        popup->Init(on_complete);
        self->PushPopup(popup);
        popup->Show(false);
        if (on_shown) on_shown();
      },
      2.0f, 10, std::string("rate_us"));
}

void PopupController::ExecuteShow(Action open, bool close_existing, Action on_failed) {
  if (!open) return;
  Ref<PopupController> self(this);
  stack_->ExecuteShow(
      [self, open = std::move(open), on_failed = std::move(on_failed)] {
        // The open may have waited for a close to finish, so the controller is checked again. The
        // timer starts here too and leaves that wait out of the measurement.
        if (!self) return;
        const auto started = PerfProbe::Now();
        const bool ok = self->RunShowActionGuarded(open);
        self->UpdateDarkImageOrder();
        PerfProbe::LastPopupMs = PerfProbe::MsSince(started);
        Popup* top = self->ActivePopup();
        PerfProbe::LastPopupName = top ? top->gameObject()->name() : "-";
        // Runs after the guard has cleaned up, so the callback finds the stack without the failed
        // popup.
        if (!ok && on_failed) on_failed();
      },
      close_existing);
}

void PopupController::ShowPopup(const Template& templ, Action on_complete, bool close_existing) {
  ShowPopup(templ, kDarkAlpha, std::move(on_complete), close_existing);
}

void PopupController::ShowPopup(const Template& templ, float dark_alpha, Action on_complete, bool close_existing) {
  Ref<PopupController> self(this);
  // Shared because both the open and the failure callback need the same completion; moving it into
  // one would leave the other empty.
  auto done = std::make_shared<Action>(std::move(on_complete));
  ExecuteShow(
      [self, templ, dark_alpha, done] {
        self->ActivateDarkImage(dark_alpha);
        Popup* popup = self->InstantiatePopup(templ);
        // Throwing sends this case down the guard's failure path, which tidies the backdrop and
        // leads to the completion below.
        if (!popup) throw std::runtime_error("the popup template built nothing");
        popup->Init(*done);
        self->PushPopup(popup);
        popup->Show(false);
      },
      close_existing,
      // A popup that never opened never closes: its completion runs now instead.
      [done] {
        if (*done) (*done)();
      });
}

// Takes a popup built elsewhere and gives it the backdrop, the canvas as parent and a place on the
// stack. Init and Show are not called here, so they are the caller's part. The popup may be
// destroyed while the open waits, hence the Ref.
void PopupController::PresentPopup(Popup* popup, float dark_alpha) {
  if (!popup) return;
  Ref<PopupController> self(this);
  Ref<Popup> p(popup);
  ExecuteShow(
      [self, p, dark_alpha] {
        if (!p) return;
        self->ActivateDarkImage(dark_alpha);
        if (self->popupCanvas && p->transform()->parent() != self->popupCanvas->transform()) {
          p->transform()->SetParent(self->popupCanvas->transform(), false);
        }
        self->PushPopup(p.get());
      },
      false);
}

Popup* PopupController::InstantiatePopup(const Template& templ) {
  if (!templ) return nullptr;
  GameObject* go = Instantiate(templ, popupCanvas ? popupCanvas->transform() : transform());
  if (!go) return nullptr;
  // Recorded at once, so the guard can find and destroy the object if the open fails before the
  // push.
  building_.emplace_back(go);
  Popup* popup = go->GetComponent<Popup>();
  if (!popup) popup = go->AddComponent<HostedPopup>();
  return popup;
}

void PopupController::PushPopup(Popup* popup) {
  // A popup already on the stack keeps its one entry.
  if (!popup || EntryOf(popup)) return;
  stack_->Push(std::make_shared<Entry>(popup));
}

bool PopupController::RunShowActionGuarded(const Action& show) {
  if (!show) return true;
  const std::size_t count = stack_->size();
  // These two marks limit the undo to this open. If an outer open built A and a nested one builds
  // B and throws, first_built is 1 for the nested call: B at index 1 is destroyed and A at index 0
  // stays.
  const std::size_t first_built = building_.size();
  ++guard_depth_;
  bool ok = true;
  try {
    show();
  } catch (const std::exception& e) {
    ok = false;
    log::Error(kOwner, std::string("a popup failed to open: ") + e.what());
  } catch (...) {
    ok = false;
    log::Error(kOwner, "a popup failed to open");
  }
  --guard_depth_;
  if (!ok) {
    stack_->DiscardAbove(count);
    // Built but never pushed: half-made popups go too.
    for (std::size_t i = building_.size(); i-- > first_built;) {
      GameObject* go = building_[i].get();
      if (go && !go->destroyPending() && !EntryOf(go->GetComponent<Popup>())) {
        // Deactivated first because Destroy waits for the end of the frame, and the half-made
        // popup would stay visible until then.
        go->SetActive(false);
        orv::Destroy(go);
      }
    }
    if (stack_->AliveCount() == 0) {
      DeactivateDarkImage();
    } else {
      UpdateDarkImageOrder();
    }
  }
  // An enclosing guarded open keeps what this one built, in case it fails after.
  if (guard_depth_ == 0) building_.clear();
  return ok;
}

// ---- closing -------------------------------------------------------------------------------------

void PopupController::CloseActivePopup(bool close_dark, Action on_complete) {
  stack_->CloseActive(close_dark, std::move(on_complete));
}

void PopupController::ClosePopup(Popup* popup, Action on_complete) {
  auto entry = EntryOf(popup);
  stack_->Close(entry.get(), std::move(on_complete));
}

void PopupController::CloseAllPopups(Action on_complete) { stack_->CloseAll(std::move(on_complete)); }

void PopupController::OnDarkImageClicked() {
  Popup* top = ActivePopup();
  // The popup decides first, and its override may act on the tap. Its own completion goes with the
  // close, so the opener is told just as when a button closes it.
  if (top && top->OnDarkImageClicked()) CloseActivePopup(true, top->Callback());
}

void PopupController::ResetForSceneReload() {
  queue_.Clear();
  stack_->Reset();
  building_.clear();
  if (warning_) warning_->Release();
  warning_.reset();
  DeactivateDarkImage();
}

// ---- toast ---------------------------------------------------------------------------------------

void PopupController::ShowWarning(const std::string& message, WarningUI::AnimationType type) {
  if (warning_) {
    WarningUI* old = warning_.get();
    warning_.reset();
    old->Release();
  }
  if (!notificationUIPrefab) return;
  if (!warning_pool_) warning_pool_ = std::make_unique<anim::ObjectPool>(notificationUIPrefab, transform());
  GameObject* go = warning_pool_->Spawn(popupCanvas ? popupCanvas->transform() : transform());
  WarningUI* toast = go ? go->GetComponent<WarningUI>() : nullptr;
  if (!toast) return;
  toast->pool = warning_pool_.get();
  go->transform()->SetAsLastSibling();
  warning_ = toast;
  Ref<PopupController> self(this);
  Ref<WarningUI> mine(toast);
  toast->Show(message, [self, mine] {
    // An old toast may finish after a different one has taken the slot; the comparison keeps it
    // from clearing the newer reference.
    if (self && self->warning_.get() == mine.get()) self->warning_.reset();
  }, type);
}

void PopupController::TriggerOpenStore() {
  if (!OnOpenStoreTriggered.empty()) OnOpenStoreTriggered.Emit();
}

// ---- backdrop ------------------------------------------------------------------------------------

void PopupController::ActivateDarkImage(float alpha) {
  ui::Image* dark = darkImage.get();
  if (!dark) return;
  GameObject* go = dark->gameObject();
  // Read before SetActive below, since it decides between a fade and a jump. The first popup fades
  // the backdrop from 0 to, say, 0.49; another opened over it sets its own alpha at once, without
  // a flash back to clear.
  const bool was_on = go->activeSelf();
  // A fade still running would overwrite the colour set below.
  anim::Tweens::Kill(dark);
  go->SetActive(true);
  if (was_on) {
    dark->setColor(dark->color().WithAlpha(alpha));
    return;
  }
  // The backdrop fades in while the panel scales in.
  dark->setColor(dark->color().WithAlpha(0));
  ui::tween::Fade(dark, alpha, ui::kit::Theme::Current().motion.popup_in).SetUpdate(true);
}

void PopupController::DeactivateDarkImage() {
  ui::Image* dark = darkImage.get();
  if (!dark) return;
  anim::Tweens::Kill(dark);
  dark->setColor(dark->color().WithAlpha(0));
  dark->gameObject()->SetActive(false);
}

// Reorders by moving to the end in turn: children A, B, backdrop, toast with B on top become A,
// backdrop, B, toast. Changing the order of the three moves changes what covers what.
void PopupController::UpdateDarkImageOrder() {
  // Dead entries go first, so the top found next is a living popup.
  stack_->Prune();
  Popup* top = ActivePopup();
  if (!top) return;
  if (darkImage) darkImage->transform()->SetAsLastSibling();
  top->transform()->SetAsLastSibling();  // the backdrop sits directly beneath it
  if (warning_) warning_->transform()->SetAsLastSibling();
}

}  // namespace orv::gameui
