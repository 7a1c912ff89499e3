#pragma once
// The popup factory: the popup stack plus the popup templates by id. Each owner declares its popup
// kinds (game/ui/popup_kind.h) and installs their templates with a handle from its registration
// place; callers open a kind, or an id, with its data. A missing template (unset, or an authored
// object since destroyed) opens nothing and logs which template is empty, by the kind's missing
// group; kinds whose callers wait on the completion complete at once, and the confirm dialog
// answers no.
//
// A kind with data hands it over through `PopupInput<...>`, which its popup class implements; a
// template whose popup does not take the kind's data fails to open (logged, nothing left behind,
// the completion runs).
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/hook.h"
#include "game/ui/popup_controller.h"
#include "game/ui/popup_kind.h"

namespace orv::gameui {

// A template reference: unset, set and live, or set to an authored object that has since been
// destroyed.
class TemplateRef {
 public:
  TemplateRef() = default;
  TemplateRef(Template builder) : builder_(std::move(builder)) {}  // NOLINT: a builder is a template
  // An authored object copied on every open.
  static TemplateRef Of(GameObject* prototype);

  bool IsSet() const { return static_cast<bool>(builder_) || prototype_set_; }
  bool IsLive() const { return static_cast<bool>(builder_) || (prototype_set_ && prototype_.alive()); }
  bool IsDestroyed() const { return IsSet() && !IsLive(); }
  // What an open builds from; empty when not live.
  Template Builder() const;

 private:
  Template builder_;
  Ref<GameObject> prototype_;
  bool prototype_set_ = false;
};

// The data a popup kind is handed before its Init.
template <class... A>
class PopupInput {
 public:
  virtual ~PopupInput() = default;
  virtual void SetInput(const A&... values) = 0;
};

// The handover of a kind's data: the new popup takes it through its `PopupInput<A...>`; a popup
// that does not fails the open.
template <class... A>
std::function<void(Popup&)> HandOver(A... values) {
  return [=](Popup& popup) {
    auto* input = dynamic_cast<PopupInput<A...>*>(&popup);
    if (!input) throw std::runtime_error("the template's popup does not take this kind's data");
    input->SetInput(values...);
  };
}

class GamePopupController final : public PopupController {
 public:
  using MissingGroup = gameui::MissingGroup;

  // The persistent popup canvas with the factory on it (one; a second call returns it), installed
  // as the shell's popup stack.
  static GamePopupController* Create();
  static GamePopupController* Instance() { return instance_.get(); }

  // What the variant rules and guards read; the subsystems install them (neutral defaults).
  static inline Hook<bool()> InEventEconomy{"GamePopupController::InEventEconomy"};
  static inline Hook<bool()> IsAwayFromOwnPlanet{"GamePopupController::IsAwayFromOwnPlanet"};
  // Whether the player's economy is an event mode's now (InEventEconomy, else the player's data).
  static bool EventEconomy();

  // ---- templates by id ----------------------------------------------------------------------------
  // The owner's installation of its kind's template; the handle's end removes it. A second install
  // of an id held by another install is refused and logged; one set by hand (scenarios, tests)
  // stays, and the install is refused quietly.
  [[nodiscard]] HookHandle Install(const PopupKind& kind, TemplateRef templ);
  // Installs the kind's template where none is, kept by the canvas for its life: templates of the
  // process (installed before any scene) and of screens built without the gameplay scene's feature
  // list (scenarios, tests). A feature's templates go through Install and its entry's handles.
  void InstallKept(const PopupKind& kind, TemplateRef templ) {
    if (!Find(kind.id())) kept_ += Install(kind, std::move(templ));
  }
  // The template under `id`, or null.
  const TemplateRef* Find(std::string_view id) const;
  bool IsLive(std::string_view id) const {
    const TemplateRef* t = Find(id);
    return t && t->IsLive();
  }
  // Opens the kind's template: tests it by the kind's missing group (a completed kind completes at
  // once when missing), then opens it in the kind's order, handing over its data. False when missing.
  bool Open(const PopupKind& kind, Action on_complete = {}, bool close_existing = false,
            std::function<void(Popup&)> handover = {});
  // The same by id, with the traits it was installed or declared with.
  bool Open(std::string_view id, Action on_complete = {}, bool close_existing = false,
            std::function<void(Popup&)> handover = {});

  // The template slot of an id ("SettingsPopup", or its authored name "SettingsPopupPrefab"), made
  // on demand, for scenarios and tests that set a template by hand; null for an empty name.
  TemplateRef* Field(std::string_view name);

  // True (logged as an error naming the field and why) when the template is unset or destroyed.
  bool PrefabMissing(const TemplateRef& templ, std::string_view field_name);
  // The template test of a missing group (the field named in its log line); true when the open must stop.
  bool Missing(const TemplateRef& templ, std::string_view field, MissingGroup group);
  // The handles the canvas keeps for its own life: scenarios' and process-level installs.
  HookHandles& Kept() { return kept_; }

  // The common open of a kind: ActivateDarkImage, build, hand over, Init/push/Show in `order`.
  // `handover` throws to fail the open.
  void OpenKind(const TemplateRef& templ, InitOrder order, Action on_complete, bool close_existing,
                std::function<void(Popup&)> handover = {}, float dark_alpha = kDarkAlpha);

  // The answer goes to on_result; a missing dialog counts as a refusal.
  void ShowConfirmPopup(std::string title, std::string body, std::string confirm_label, std::string cancel_label,
                        std::function<void(bool)> on_result);

  void Awake() override;
  void OnDestroy() override;

 private:
  bool OpenWith(std::string_view id, const PopupTraits& traits, Action on_complete, bool close_existing,
                std::function<void(Popup&)> handover);
  struct TemplateTable;
  TemplateTable& Table();
  const TemplateTable* TableIfAny() const { return table_.get(); }
  std::shared_ptr<TemplateTable> table_;
  HookHandles kept_;
  static inline Ref<GamePopupController> instance_;
};

}  // namespace orv::gameui
