#pragma once
// What the gameplay scene has built so far, as the feature list's entries fill and read it: each
// entry reads what the entries it follows have set. Pointers only; the scene owns the objects.
#include <functional>
#include <memory>
#include <vector>

namespace orv {
class GameObject;
class TimeController;
class GameResources;
class RemoteConfigBoot;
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
  // The service root's services, absent without one.
  TimeController* time = nullptr;
  GameResources* resources = nullptr;
  const RemoteConfigBoot* remote = nullptr;
  std::function<online::UserService*()> user;
};

}  // namespace orv::features
