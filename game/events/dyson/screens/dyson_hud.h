#pragma once
// The three pieces around the Dyson scene. The screen is the scene's own canvas, kept just below
// the popups, its content inside the device's safe area (re-applied when it changes). The HUD on
// it shows the star being drained (name and energy bar), the player's rank, the running boosters
// and a home button while the camera is away from the seat. The tab bar takes the main tab bar's
// place in the mode's layout: shop, upgrades, prestige (with a badge while a prestige would at
// least double the points) and exit. The rules are plain functions beside the components.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/bignum.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/events/dyson/dyson_event.h"
#include "game/events/framework/views/idle_hud_rules.h"
#include "game/events/framework/views/idle_tab_bar.h"

namespace orv::ui {
class Canvas;
}

namespace orv::events {

class DysonEvent;
class DysonSession;

struct DysonHudRules : IdleHudRules {
  // The energy left as a percentage with one decimal, rounded down: 0.9999 reads "99.9%".
  static std::string EnergyText(double energy01);
};

// The popups the tab bar opens, by id (their owner declares the kinds).
struct DysonTabPopups {
  static constexpr const char* kShop = "DysonShopPopup";
  static constexpr const char* kUpgrades = "DysonUpgradesPopup";
  static constexpr const char* kPrestige = "DysonPrestigePopup";
};

class DysonEventHudUI;

class DysonScreenUI final : public Component {
 public:
  // A canvas under `parent` (none: the root) holding the safe area and the HUD in it.
  static DysonScreenUI* Build(Transform* parent, DysonEvent& event, DysonSession* scene);
  // The share of the screen's height the mode's weapon page (its generator rows) reaches up to,
  // from above the tab bar: the ring keeps the rest in every shape.
  static constexpr float kWeaponPageShare = 0.42f;
  // Room the page keeps for its rows at the least: two generator rows (92 units and a gap of 6),
  // so on a short landscape screen the row under the first (the unlock row) shows whole.
  static constexpr float kWeaponPageRowsRoom = 2 * 92 + 6;
  // The page's padding: the tab bar and its margin below, the rows' inset around them.
  static constexpr float kWeaponPageBottom = 112 + 8, kWeaponPageInset = 12;
  // The share of a safe area of `size` (canvas units) the page reaches up to.
  static float WeaponPageTop(Vec2 size);
  void LateUpdate() override;
  // This canvas draws one order below the popups' canvas, so every popup covers it.
  void PlaceUnder(const ui::Canvas* popup_canvas);
  ui::Canvas* Canvas() const { return canvas_.get(); }
  GameObject* SafeArea() const { return safe_.get(); }
  DysonEventHudUI* Hud() const { return hud_.get(); }

 private:
  Ref<ui::Canvas> canvas_;
  Ref<GameObject> safe_;
  Ref<DysonEventHudUI> hud_;
  Ref<ui::RectTransform> page_;
  float page_top_ = kWeaponPageShare;
};

class DysonEventHudUI final : public Component {
 public:
  static constexpr float kRefreshSeconds = 0.25f;
  Ref<ui::Label> PlanetText, EnergyText, RankText, BoostX2Text, BoostX5Text;
  Ref<ui::RectTransform> EnergyFill;
  Ref<ui::Button> HomeButton;
  // The unscaled clock (tests set it); absent: the engine's.
  std::function<double()> clock;

  void Build(GameObject* parent, DysonEvent& event, DysonSession* scene);
  void GoHome();
  void Update() override;
  // Writes the texts now.
  void Refresh();

 private:
  void SetBoost(ui::Label* label, bool x5);
  double Now() const;
  DysonEvent* event_ = nullptr;
  Ref<DysonSession> scene_;
  double next_refresh_ = 0;
  int home_shown_ = -1;
};

struct DysonTabMode {
  using Event = DysonEvent;
  static constexpr const char* kName = "Dyson";
  static constexpr const char* kShopPopup = DysonTabPopups::kShop;
  static constexpr const char* kUpgradesPopup = DysonTabPopups::kUpgrades;
  static constexpr const char* kPrestigePopup = DysonTabPopups::kPrestige;
};

using DysonEventTabBar = IdleEventTabBar<DysonTabMode>;

}  // namespace orv::events
