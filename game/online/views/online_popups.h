#pragma once
// Puts the online popups into the popup factory and wires the account flows' questions to them.
namespace orv::online {
class OnlineServices;
// Assigns the conflict and nickname templates; call once the popup canvas exists.
void InstallOnlinePopups();
// The account flows' screens: warnings, confirmations and the conflict popup.
void WireAccountScreens(OnlineServices& services);
}  // namespace orv::online
