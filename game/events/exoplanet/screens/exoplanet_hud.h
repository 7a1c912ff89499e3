#pragma once
// The three pieces around the exoplanet scene. The screen is the scene's own canvas, kept just
// below the popups, its content inside the device's safe area (re-applied when it changes), with
// the planet rows on its weapon page. The HUD strip on it shows the own system: the planets built
// of all, the rank the scene shows, the running boosters, and a home button while the camera is
// away from the own system. The tab bar takes the main tab bar's place in the mode's layout: shop,
// upgrades, prestige (with a badge while a prestige would at least double the points) and exit.
#include <functional>

#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/events/exoplanet/screens/exoplanet_generator_strip_ui.h"
#include "game/events/exoplanet/screens/exoplanet_screen_models.h"
#include "game/events/framework/views/idle_tab_bar.h"

namespace orv::ui {
class Canvas;
}

namespace orv::events {

class ExoplanetSession;
class ExoplanetEventHudUI;

class ExoplanetScreenUI final : public Component {
 public:
  // A canvas under `parent` (none: the root) holding the safe area, the weapon page and the HUD.
  static ExoplanetScreenUI* Build(Transform* parent, ExoplanetEvent& event, ExoplanetSession* scene);
  // The share of the screen's height the weapon page (the planet rows) reaches up to, from above
  // the tab bar; on a short screen it grows to keep two rows whole.
  static constexpr float kWeaponPageShare = 0.42f;
  static constexpr float kWeaponPageRowsRoom = 2 * 92 + 6;
  static constexpr float kWeaponPageBottom = 112 + 8, kWeaponPageInset = 12;
  static float WeaponPageTop(Vec2 size);
  void LateUpdate() override;
  // This canvas draws one order below the popups' canvas, so every popup covers it.
  void PlaceUnder(const ui::Canvas* popup_canvas);
  ui::Canvas* Canvas() const { return canvas_.get(); }
  GameObject* SafeArea() const { return safe_.get(); }
  ExoplanetEventHudUI* Hud() const { return hud_.get(); }
  ExoplanetGeneratorStripUI* Strip() const { return strip_.get(); }

 private:
  Ref<ui::Canvas> canvas_;
  Ref<GameObject> safe_;
  Ref<ExoplanetEventHudUI> hud_;
  Ref<ExoplanetGeneratorStripUI> strip_;
  Ref<ui::RectTransform> page_;
  float page_top_ = kWeaponPageShare;
};

class ExoplanetEventHudUI final : public Component {
 public:
  static constexpr float kRefreshSeconds = 0.25f;
  Ref<ui::Label> PlanetText, HomeText, EnergyText, RankText, BoostX2Text, BoostX5Text;
  Ref<ui::RectTransform> EnergyFill;
  Ref<ui::Button> HomeButton;
  // The unscaled clock (tests set it); absent: the engine's.
  std::function<double()> clock;

  void Build(ExoplanetEvent& event, ExoplanetSession* scene);
  void GoHome();
  void Update() override;
  // Writes the texts now.
  void Refresh();

 private:
  void SetBoost(ui::Label* label, bool x5);
  double Now() const;
  ExoplanetEvent* event_ = nullptr;
  Ref<ExoplanetSession> scene_;
  double next_refresh_ = 0;
  int home_shown_ = -1;
};

struct ExoplanetTabMode {
  using Event = ExoplanetEvent;
  static constexpr const char* kName = "Exoplanet";
  static constexpr const char* kShopPopup = "ExoplanetShopPopup";
  static constexpr const char* kUpgradesPopup = "ExoplanetUpgradesPopup";
  static constexpr const char* kPrestigePopup = "ExoplanetPrestigePopup";
};

using ExoplanetEventTabBar = IdleEventTabBar<ExoplanetTabMode>;

}  // namespace orv::events
