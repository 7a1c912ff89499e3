/*
 * Connects the online flows to the popups that ask the player something. InstallOnlinePopups
 * registers the templates, and has to run before anything here can open one. WireAccountScreens
 * then fills the callbacks through which the account flows show warnings, confirmations and the
 * save conflict, and sets the nickname form's Submit hook. Where a popup can't be shown, the
 * waiting caller still gets an answer: the close, complete or "no" callback runs instead.
 */
#include "game/online/views/online_popups.h"

#include "game/localization/localization.h"
#include "game/online/online_services.h"
#include "game/online/profile_client.h"
#include "game/online/views/account_popup.h"
#include "game/online/views/cloud_save_conflict_popup.h"
#include "game/online/views/nickname_popup.h"
#include "game/seams/online_hooks.h"
#include "game/ui/game_popup_controller.h"

namespace orv::online {

const gameui::PopupKind kNicknamePopup{"NicknamePopup", {.order = gameui::InitOrder::ShowFirst}};
const gameui::PopupKind kAccountPopup{"AccountPopup"};
const gameui::PopupKind kCloudSaveConflictPopup{"CloudSaveConflictPopup"};

// Does nothing without a popup controller, so calling it too early installs no templates.
void InstallOnlinePopups() {
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return;
  auto install = [popups](const gameui::PopupKind& kind, Template make) {
    // A template already registered under the id stays in place, so repeated calls add nothing.
    // The handle goes to the controller's Kept set rather than to the caller.
    if (!popups->Find(kind.id())) popups->Kept() += popups->Install(kind, std::move(make));
  };
  install(kCloudSaveConflictPopup, CloudSaveConflictPopup::MakeTemplate());
  install(kNicknamePopup, NicknamePopup::MakeTemplate());
  install(kAccountPopup, AccountPopup::MakeTemplate());
}

void ShowAccountPopup(AccountController* account, bool sign_in, std::string prefill_email,
                      std::function<void()> on_complete) {
  auto* p = gameui::GamePopupController::Instance();
  if (!p || !p->IsLive(kAccountPopup.id())) {
    if (p) p->Open(kAccountPopup);  // logs the missing template
    // Completes at once, so a flow waiting for the form to finish is not left hanging.
    if (on_complete) on_complete();
    return;
  }
  // The account is captured as a raw pointer and must still exist when the setup function runs.
  p->Open(kAccountPopup, std::move(on_complete), false,
              [account, sign_in, prefill_email](gameui::Popup& popup) {
                auto* form = dynamic_cast<AccountPopup*>(&popup);
                // Reached when some other popup type was installed under this id; without the
                // check the fields below would be written through a null pointer.
                if (!form) throw std::runtime_error("the account template is not an account popup");
                form->Account = account;
                form->StartMode = sign_in ? AccountPopup::Mode::SignIn : AccountPopup::Mode::SignUp;
                form->PrefillEmail = prefill_email;
              });
}

void WireAccountScreens(OnlineServices& services) {
  // The chosen name goes to the server, which stores it and answers with the stored form.
  Ref<OnlineServices> owner(&services);
  // The hook is static and can outlive the services, so the owner and its functions are checked on
  // each call. If either is gone, the form gets a network refusal and stays open.
  NicknamePopup::Submit = [owner](const std::string& name, std::function<void(bool, std::string)> done) {
    if (!owner || !owner->functions()) return done(false, Loc::Get("Messages.Account.Network"));
    ProfileClient::UpdateName(*owner->functions(), name, UserController::GetCountryCode(), std::move(done));
  };
  AccountController::Ui& ui = services.accountUi;
  ui.show_warning = [](const std::string& text) {
    if (auto* p = gameui::GamePopupController::Instance()) p->ShowWarning(text);
  };
  ui.show_confirm = [](const std::string& title, const std::string& body, const std::string& confirm,
                       const std::string& cancel, std::function<void()> yes, std::function<void()> no) {
    auto* p = gameui::GamePopupController::Instance();
    // With nobody to ask, the answer counts as "no".
    if (!p) return no ? no() : void();
    p->ShowConfirmPopup(title, body, confirm, cancel, [yes, no](bool ok) {
      if (ok && yes) yes();
      if (!ok && no) no();
    });
  };
  ui.conflict_popup_open = [] {
    auto* p = gameui::GamePopupController::Instance();
    return p && p->HasPopupOfType<CloudSaveConflictPopup>();
  };
  ui.any_popup_active = [] {
    auto* p = gameui::GamePopupController::Instance();
    return p && p->IsPopupActive();
  };
  // The lambda is stored inside services, so it may hold a reference to it. The age function below
  // goes into the popup instead, and therefore holds a Ref that it tests before use.
  ui.show_conflict = [&services](const ConflictSides& sides, std::function<void(ConflictChoice)> on_choice,
                                 std::function<void()> on_closed) {
    auto* p = gameui::GamePopupController::Instance();
    // Checked before opening because on_closed has to run when no conflict popup can appear;
    // otherwise the flow would wait for a choice that can't come.
    if (!p || !p->IsLive(kCloudSaveConflictPopup.id())) {
      if (p) p->Open(kCloudSaveConflictPopup);  // logs the missing template
      if (on_closed) on_closed();
      return;
    }
    Ref<OnlineServices> owner(&services);
    auto age = [owner](std::int64_t ms) {
      return owner && owner->account() ? owner->account()->FormatAgo(ms) : std::string();
    };
    p->Open(kCloudSaveConflictPopup, {}, false,
                [sides, age, on_choice, on_closed](gameui::Popup& popup) {
                  auto* conflict = dynamic_cast<CloudSaveConflictPopup*>(&popup);
                  if (!conflict) throw std::runtime_error("the conflict template is not a conflict popup");
                  conflict->SetData(sides, age, on_choice, on_closed);
                });
  };
}

}  // namespace orv::online
