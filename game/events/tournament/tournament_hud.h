#pragma once
// The tournament's parts the gameplay scene's entry joins to the HUD, declared without the event
// framework's headers: the framework's mode descriptor and the HUD's mode enum share a name in
// this namespace, so no file includes both.
#include <functional>

#include "engine/core/signal.h"

namespace orv {
class GameObject;
class Transform;
}  // namespace orv
namespace orv::gameui {
class GamePopupController;
}

namespace orv::events {

struct TournamentHud {
  // False without the tournament's services (a bare scene).
  static bool InstallScreens(gameui::GamePopupController* popups);
  static bool Enabled();
  static GameObject* BuildButton(Transform* parent);
  static Connection OnChanged(std::function<void()> fn);
  // Every registered mode.
  static void TickModes();
  static void FlushModes();
};

}  // namespace orv::events
