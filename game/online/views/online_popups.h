#pragma once
// Puts the online popups into the popup factory and wires the account flows' questions to them.
#include <functional>
#include <string>

#include "game/ui/popup_kind.h"

namespace orv::online {
extern const gameui::PopupKind kNicknamePopup;
extern const gameui::PopupKind kAccountPopup;
extern const gameui::PopupKind kCloudSaveConflictPopup;

class AccountController;
class OnlineServices;
// Installs the conflict, nickname and account templates where none is; the canvas keeps them (the
// account flows run before and between scenes). Call once the popup canvas exists.
void InstallOnlinePopups();
// The account flows' screens: warnings, confirmations, the conflict popup and the sign-in form of
// the reconnect flow.
void WireAccountScreens(OnlineServices& services);
// Opens the e-mail form over the account flows (sign-up mode unless `sign_in`).
void ShowAccountPopup(AccountController* account, bool sign_in, std::string prefill_email, std::function<void()> on_complete);
}  // namespace orv::online
