#pragma once
// What the gameplay scene has built so far, as the feature list's entries fill and read it: each
// entry reads what the entries it follows have set. Pointers only; the scene owns the objects.
#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/json_record.h"

namespace orv {
class GameObject;
}  // namespace orv
namespace orv::online {
class UserService;
}
namespace orv::gameui {
class GameplayUI;
class GamePopupController;
struct TabData;
}  // namespace orv::gameui
namespace orv::run {
class PlanetMiningSetup;
class PlanetRenderer;
}  // namespace orv::run
namespace orv::weapons {
class WeaponListPage;
}

namespace orv::features {

struct GameplayParts {
  // Before the HUD is built: the main tab's page and the tab bar's tabs.
  GameObject* main_page = nullptr;
  std::shared_ptr<std::vector<gameui::TabData>> tabs;
  gameui::GameplayUI* hud = nullptr;
  run::PlanetMiningSetup* run = nullptr;
  weapons::WeaponListPage* weapon_list = nullptr;
  // The persistent popup factory (absent in a bare scene: popups are then skipped).
  gameui::GamePopupController* popups = nullptr;
  // What the shell lends the features below it; unset answers read as no.
  struct ShellServices {
    std::function<bool()> skip_onboarding;  // the developer switch
    std::function<bool()> show_everything;  // the remote switch that reveals every feature
    std::function<bool()> clock_trusted;    // the server's time was fetched
    // Fetches the server's time and answers through `done`; false when nothing can fetch it.
    std::function<bool(std::function<void(bool)>)> refresh_time;
    // The clock time away is measured on (TimeController::ConfirmedNow).
    std::function<std::int64_t()> offline_now;
  } shell;
  // The remote configuration's values, absent before they arrived or without a service root.
  const Json* remote_values = nullptr;
  std::function<online::UserService*()> user;
};

}  // namespace orv::features
