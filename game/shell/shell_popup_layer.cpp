/*
 * Keeps popups in a stack on one persistent overlay canvas and answers the popup requests that
 * arrive through PopupFactory::Installed. InstallIfMissing builds the canvas and points the four
 * hooks at the free functions below, which forward to the instance while there is one. Show stores
 * each popup with its completion callback, and CloseTop destroys the newest and runs that
 * callback; CloseAll repeats CloseTop. The dim backdrop goes on with a shown popup and off when
 * CloseTop leaves the stack empty.
 */
#include "game/shell/shell_popup_layer.h"

#include <algorithm>

#include "engine/anim/tween.h"
#include "game/seams/popup_hooks.h"
#include "game/shell/shell_look.h"

namespace orv {

namespace {
bool IsActive();
void ShowPopup(const std::string&, Template templ, bool close_existing, PopupFactory::Callback done);
void CloseActive(bool close_dark, PopupFactory::Callback done);
void CloseEvery(PopupFactory::Callback done);

// Whether the installed stack is still this layer (the popup subsystem may have replaced it).
bool LayerInstalled() {
  using ShowFn = void (*)(const std::string&, Template, bool, PopupFactory::Callback);
  // target() gives null unless the hook holds exactly this function pointer type, so ShowFn must
  // keep the same signature as ShowPopup. An empty hook or one holding a lambda also gives null
  // and counts as not ours.
  const ShowFn* fn = PopupFactory::Installed.show_popup.target<ShowFn>();
  return fn && *fn == &ShowPopup;
}
}  // namespace

void ShellPopupLayer::InstallIfMissing() {
  if (PopupFactory::Installed.show_popup && !LayerInstalled()) return;
  if (!instance_) {
    ui::Canvas* canvas = shell_look::MakeOverlayCanvas("[Popup Layer]", 30000);
    DontDestroyOnLoad(canvas->gameObject());
    auto* layer = canvas->gameObject()->AddComponent<ShellPopupLayer>();
    ui::RectTransform* dim = shell_look::Fill("Dim", canvas->transform());
    shell_look::SolidImage(dim, shell_look::kDim);  // also catches taps meant for the game below
    dim->gameObject()->SetActive(false);
    layer->dim_ = dim->gameObject();
    instance_ = layer;
  }
  PopupFactory::Installed.is_popup_active = &IsActive;
  PopupFactory::Installed.show_popup = &ShowPopup;
  PopupFactory::Installed.close_active_popup = &CloseActive;
  PopupFactory::Installed.close_all_popups = &CloseEvery;
}

namespace {
bool IsActive() { return ShellPopupLayer::Instance() && ShellPopupLayer::Instance()->openCount() > 0; }

void ShowPopup(const std::string&, Template templ, bool close_existing, PopupFactory::Callback done) {
  if (ShellPopupLayer* layer = ShellPopupLayer::Instance()) layer->Show(templ, close_existing, std::move(done));
}

void CloseActive(bool close_dark, PopupFactory::Callback done) {
  if (ShellPopupLayer* layer = ShellPopupLayer::Instance()) {
    layer->CloseTop(close_dark, done);
  } else if (done) {
    done();
  }
}

void CloseEvery(PopupFactory::Callback done) {
  if (ShellPopupLayer* layer = ShellPopupLayer::Instance()) {
    layer->CloseAll(done);
  } else if (done) {
    done();
  }
}
}  // namespace

int ShellPopupLayer::openCount() const {
  return static_cast<int>(std::count_if(stack_.begin(), stack_.end(), [](const Entry& e) {
    return e.popup && !e.popup->destroyPending();
  }));
}

void ShellPopupLayer::Show(const Template& templ, bool close_existing, std::function<void()> on_complete) {
  if (close_existing) CloseAll({});
  GameObject* popup = Instantiate(templ, transform());
  if (!popup) return;
  if (dim_) dim_->SetActive(true);
  stack_.push_back({popup, std::move(on_complete)});
  popup->transform()->setLocalScale({0.85f, 0.85f, 1});
  anim::Scale(popup->transform(), 1.0f, 0.25f).SetEase(anim::Ease::OutBack).SetUpdate(true);
}

void ShellPopupLayer::CloseTop(bool close_dark, const std::function<void()>& on_complete) {
  // Entries whose popup is already gone are dropped first, so that back() is a live popup.
  std::erase_if(stack_, [](const Entry& e) { return !e.popup || e.popup->destroyPending(); });
  std::function<void()> closed;
  if (!stack_.empty()) {
    Destroy(stack_.back().popup.get());
    // The callback is moved out and runs only after the pop and the backdrop update. One that
    // shows another popup then finds the stack settled, and its backdrop is not switched off
    // behind it.
    closed = std::move(stack_.back().on_complete);
    stack_.pop_back();
  }
  if (dim_ && stack_.empty()) dim_->SetActive(false);
  if (closed) closed();
  if (on_complete) on_complete();
}

void ShellPopupLayer::CloseAll(const std::function<void()>& on_complete) {
  while (openCount() > 0) CloseTop(true, {});
  if (on_complete) on_complete();
}

void ShellPopupLayer::OnDestroy() {
  if (instance_.get() != this) return;
  instance_.reset();
  // The hooks are emptied only while they are still ours; a stack installed since then keeps its
  // own.
  if (LayerInstalled()) PopupFactory::Installed = {};
}

}  // namespace orv
