/*
 * Holds popup templates in a table keyed by id and opens them on the popup stack inherited from
 * PopupController. Create makes the canvas, installs the confirm template and points the shell's
 * PopupFactory handlers at this controller. An open by kind or id passes through OpenWith, which
 * looks up and tests the template, and then OpenKind, which gives ExecuteShow one step that builds
 * the popup and one for an open that failed. Confirm dialogs take a similar path of their own,
 * with an answer in place of a completion.
 */
#include "game/ui/game_popup_controller.h"

#include <map>
#include <stdexcept>

#include "engine/platform/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/clone.h"
#include "engine/ui/kit/kit.h"
#include "game/seams/popup_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/confirm_popup.h"

namespace orv::gameui {

namespace {
constexpr const char* kOwner = "GamePopupController";

const PopupKind kConfirmPopup{"ConfirmPopup", {.missing = MissingGroup::Error}};

// An id's name in the logs: the template slot authors know it by.
std::string SlotName(std::string_view id) { return std::string(id) + "Prefab"; }

// "SettingsPopupPrefab" gives "SettingsPopup", and a name without the suffix comes back as it is.
// The length test is strict, so the bare word "Prefab" is kept whole instead of becoming an empty
// id.
std::string_view IdOf(std::string_view name) {
  constexpr std::string_view kSuffix = "Prefab";
  if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix)
    name.remove_suffix(kSuffix.size());
  return name;
}

// The factory behind the shell's popup hook.
void InstallHook() {
  // The handlers look the controller up on each call and capture no pointer to it. When there is
  // none, a completion runs at once and a confirm gets false, so the caller still hears back.
  PopupFactory::Handlers h;
  h.is_popup_active = [] {
    GamePopupController* p = GamePopupController::Instance();
    return p && p->IsPopupActive();
  };
  h.show_popup = [](const std::string& name, Template templ, bool close_existing, PopupFactory::Callback done) {
    GamePopupController* p = GamePopupController::Instance();
    if (!p) {
      if (done) done();
      return;
    }
    if (!templ) {
      log::Warn(kOwner, name + " has no template; not shown");
      return;
    }
    p->ShowPopup(templ, std::move(done), close_existing);
  };
  h.close_active_popup = [](bool close_dark, PopupFactory::Callback done) {
    if (GamePopupController* p = GamePopupController::Instance()) {
      p->CloseActivePopup(close_dark, std::move(done));
    } else if (done) {
      done();
    }
  };
  h.close_all_popups = [](PopupFactory::Callback done) {
    if (GamePopupController* p = GamePopupController::Instance()) {
      p->CloseAllPopups(std::move(done));
    } else if (done) {
      done();
    }
  };
  h.show_confirm = [](const std::string& title, const std::string& body, const std::string& confirm,
                      const std::string& cancel, std::function<void(bool)> on_result) {
    if (GamePopupController* p = GamePopupController::Instance()) {
      p->ShowConfirmPopup(title, body, confirm, cancel, std::move(on_result));
    } else if (on_result) {
      on_result(false);
    }
  };
  PopupFactory::Installed = std::move(h);
}
}  // namespace

bool GamePopupController::EventEconomy() {
  return InEventEconomy ? InEventEconomy() : PlayerData::InEventEconomy();
}

// ---- template references -------------------------------------------------------------------------

TemplateRef TemplateRef::Of(GameObject* prototype) {
  TemplateRef r;
  r.prototype_ = prototype;
  // The flag outlasts the object: once the prototype is destroyed, IsSet still answers true while
  // IsLive answers false, which is how PrefabMissing tells a lost template from one never
  // assigned.
  r.prototype_set_ = prototype != nullptr;
  return r;
}

Template TemplateRef::Builder() const {
  if (builder_) return builder_;
  if (prototype_set_ && prototype_.alive()) return ui::kit::CloneTemplate(prototype_.get());
  return {};
}

// ---- templates by id -----------------------------------------------------------------------------

struct GamePopupController::TemplateTable final : detail::SignalCore {
  // The table is a SignalCore so that a HookHandle can end an installation the way a connection
  // ends: by number, through DisconnectId. The number 0 marks a slot that no installation holds,
  // and both lookups refuse to match it.
  struct Slot {
    TemplateRef templ;
    PopupTraits traits;
    std::uint64_t install = 0;  // the installation holding it; 0 when set by hand
  };
  std::map<std::string, Slot, std::less<>> slots;

  void DisconnectId(std::uint64_t which) override {
    if (which == 0) return;
    for (auto it = slots.begin(); it != slots.end(); ++it)
      if (it->second.install == which) {
        // Erasing invalidates the iterator, so the function has to return before the loop advances
        // it.
        slots.erase(it);
        return;
      }
  }
  bool ConnectedId(std::uint64_t which) const override {
    if (which == 0) return false;
    for (const auto& [id, slot] : slots)
      if (slot.install == which) return true;
    return false;
  }
};

GamePopupController::TemplateTable& GamePopupController::Table() {
  if (!table_) table_ = std::make_shared<TemplateTable>();
  return *table_;
}

HookHandle GamePopupController::Install(const PopupKind& kind, TemplateRef templ) {
  if (kind.id().empty() || !templ.IsSet()) return {};
  TemplateTable& table = Table();
  auto it = table.slots.find(kind.id());
  // A slot that Field made but nobody filled counts as free, and the install takes it over with
  // its own traits and number. A filled slot is left untouched and the caller gets an empty
  // handle.
  if (it != table.slots.end() && it->second.templ.IsSet()) {
    if (it->second.install != 0)
      log::Error(kOwner, "the popup template " + kind.id() + " is held already; the second install is refused");
    return {};
  }
  TemplateTable::Slot& slot = table.slots[kind.id()];
  slot.templ = std::move(templ);
  slot.traits = kind.traits();
  slot.install = detail::NextConnectionId();
  // The handle holds the table weakly, so it does not keep the table alive after the controller
  // has gone.
  return HookHandle(Connection(std::weak_ptr<detail::SignalCore>(table_), slot.install));
}

const TemplateRef* GamePopupController::Find(std::string_view id) const {
  const TemplateTable* table = TableIfAny();
  if (!table) return nullptr;
  auto it = table->slots.find(id);
  return it == table->slots.end() ? nullptr : &it->second.templ;
}

bool GamePopupController::Open(const PopupKind& kind, Action on_complete, bool close_existing,
                               std::function<void(Popup&)> handover) {
  return OpenWith(kind.id(), kind.traits(), std::move(on_complete), close_existing, std::move(handover));
}

bool GamePopupController::Open(std::string_view id, Action on_complete, bool close_existing,
                               std::function<void(Popup&)> handover) {
  PopupTraits traits;
  const TemplateTable* table = TableIfAny();
  // Without a table the iterator is a mere placeholder that must not be compared or read, so the
  // test below checks the table first. Traits come from the slot, then from the declared kind,
  // then from the PopupTraits defaults.
  const auto it = table ? table->slots.find(id) : std::map<std::string, TemplateTable::Slot, std::less<>>::const_iterator();
  if (table && it != table->slots.end()) {
    traits = it->second.traits;
  } else if (const PopupKind* declared = PopupKind::Find(id)) {
    traits = declared->traits();
  }
  return OpenWith(id, traits, std::move(on_complete), close_existing, std::move(handover));
}

bool GamePopupController::OpenWith(std::string_view id, const PopupTraits& traits, Action on_complete,
                                   bool close_existing, std::function<void(Popup&)> handover) {
  const TemplateRef* found = Find(id);
  const TemplateRef templ = found ? *found : TemplateRef();
  // This kind ends without a log line, since Missing is not reached, and the caller gets false
  // although its completion has run. For other kinds a missing template leaves on_complete
  // uncalled, and the returned false tells the caller.
  if (traits.completes_when_missing && !templ.IsLive()) {
    if (on_complete) on_complete();
    return false;
  }
  if (Missing(templ, SlotName(id), traits.missing)) return false;
  OpenKind(templ, traits.order, std::move(on_complete), close_existing, std::move(handover), traits.dark_alpha);
  return true;
}

// ---- the factory ---------------------------------------------------------------------------------

GamePopupController* GamePopupController::Create() {
  if (instance_) return instance_.get();
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup, "[Popups]");
  DontDestroyOnLoad(canvas->gameObject());
  auto* factory = canvas->gameObject()->AddComponent<GamePopupController>();
  factory->Build(canvas);
  // Install's handle has to be stored: its end would take the confirm template out of the table
  // again.
  factory->kept_ += factory->Install(kConfirmPopup, ConfirmPopup::MakeTemplate());
  instance_ = factory;
  InstallHook();
  return factory;
}

void GamePopupController::Awake() {
  if (!instance_) instance_ = this;
}

void GamePopupController::OnDestroy() {
  PopupController::OnDestroy();
  // Only the registered controller clears the shared state, so the end of a spare one does not
  // unhook the live one from the shell.
  if (instance_.get() == this) {
    instance_.reset();
    PopupFactory::Installed = {};
  }
}

TemplateRef* GamePopupController::Field(std::string_view name) {
  const std::string_view id = IdOf(name);
  if (id.empty()) return nullptr;
  TemplateTable& table = Table();
  auto it = table.slots.find(id);
  if (it != table.slots.end()) return &it->second.templ;
  // The new slot is unset, with install 0. It takes the declared traits now because Open by id
  // prefers a slot's traits and would otherwise see the defaults. The returned pointer stays good
  // while other ids are added, since map nodes do not move, but ends with the slot.
  TemplateTable::Slot& slot = table.slots[std::string(id)];
  if (const PopupKind* declared = PopupKind::Find(id)) slot.traits = declared->traits();
  return &slot.templ;
}

bool GamePopupController::PrefabMissing(const TemplateRef& templ, std::string_view field_name) {
  if (templ.IsLive()) return false;
  const std::string field(field_name);
  if (!templ.IsSet()) {
    log::Error(kOwner, "GamePopupController." + field +
                           " is empty: assign its popup template on the GamePopupController in \"StarterScene\".");
  } else {
    log::Error(kOwner, "GamePopupController." + field +
                           " is assigned but its object is gone.\n"
                           "- If this goes away after restarting the game in the authoring tools, the template asset "
                           "failed to load: re-import it or restart the tools.\n"
                           "- If it survives a fresh start, something destroyed the template at run time: report the "
                           "steps that led here.");
  }
  return true;
}

bool GamePopupController::Missing(const TemplateRef& templ, std::string_view field, MissingGroup group) {
  // Each group answers true when the template is not live and differs only in what it logs: a
  // warning, PrefabMissing's detailed error, or nothing. A value outside the enum falls through to
  // the final true and stops the open.
  switch (group) {
    case MissingGroup::Warning:
      if (templ.IsLive()) return false;
      log::Warn(kOwner, "GamePopupController: " + std::string(field) + " is not assigned.");
      return true;
    case MissingGroup::Error:
      return PrefabMissing(templ, field);
    case MissingGroup::Silent:
      return !templ.IsLive();
  }
  return true;
}

void GamePopupController::OpenKind(const TemplateRef& templ, InitOrder order, Action on_complete, bool close_existing,
                                   std::function<void(Popup&)> handover, float dark_alpha) {
  Ref<GamePopupController> self(this);
  auto done = std::make_shared<Action>(std::move(on_complete));
  // The builder is taken now, so the step uses the template as it stood at the call even if its
  // slot changes before the step runs.
  ExecuteShow(
      [self, builder = templ.Builder(), order, done, handover = std::move(handover), dark_alpha] {
        if (!self) return;
        self->ActivateDarkImage(dark_alpha);
        Popup* popup = self->InstantiatePopup(builder);
        if (!popup) throw std::runtime_error("the popup template built nothing");
        if (handover) handover(*popup);
        // InitFirst runs Init while the popup is still off the stack and not yet shown; the other
        // order runs it once both have happened. The handover precedes either, so Init can rely on
        // the data.
        if (order == InitOrder::InitFirst) {
          popup->Init(*done);
          self->PushPopup(popup);
          popup->Show(false);
        } else {
          self->PushPopup(popup);
          popup->Show(false);
          popup->Init(*done);
        }
      },
      close_existing,
      // A popup that never opened never closes: its completion runs now instead.
      [done] {
        if (*done) (*done)();
      });
}

void GamePopupController::ShowConfirmPopup(std::string title, std::string body, std::string confirm_label,
                                           std::string cancel_label, std::function<void(bool)> on_result) {
  const TemplateRef* found = Find(kConfirmPopup.id());
  const TemplateRef confirm = found ? *found : TemplateRef();
  if (PrefabMissing(confirm, SlotName(kConfirmPopup.id()))) {
    if (on_result) on_result(false);
    return;
  }
  // The dialog's callback and the failure step share this one function. Whichever comes first
  // empties it, so the caller hears one answer: a dialog that said yes and then failed does not
  // also send no.
  auto answer = std::make_shared<std::function<void(bool)>>(std::move(on_result));
  Ref<GamePopupController> self(this);
  ExecuteShow(
      [self, builder = confirm.Builder(), title = std::move(title), body = std::move(body),
       confirm_label = std::move(confirm_label), cancel_label = std::move(cancel_label), answer] {
        if (!self) return;
        self->ActivateDarkImage(kDarkAlpha);
        Popup* popup = self->InstantiatePopup(builder);
        auto* dialog = dynamic_cast<ConfirmPopup*>(popup);
        if (!dialog) throw std::runtime_error("the confirm template has no confirm dialog");
        dialog->SetData(title, body, confirm_label, cancel_label, [answer](bool yes) {
          if (!*answer) return;
          // The function is moved out and the shared one set to null before the call, so a nested
          // answer finds nothing to call.
          auto a = std::move(*answer);
          *answer = nullptr;
          a(yes);
        });
        self->PushPopup(dialog);
        dialog->Show(false);
        // SetData has filled the texts that Init now writes to the labels. The completion is empty
        // because the result travels through the answer callback.
        dialog->Init({});
      },
      false,
      // A dialog that never opened answers no, unless it answered before failing.
      [self, answer] {
        (void)self;
        if (*answer) {
          auto a = std::move(*answer);
          *answer = nullptr;
          a(false);
        }
      });
}

}  // namespace orv::gameui
