#pragma once
// The three pieces around the exoplanet scene: the framework's screen frame with the planet rows
// on its weapon page; its HUD strip showing the own system (the planets built of all, the rank the
// scene shows, the running boosters, and a home button while the camera is away from the own
// system); and the idle modes' tab bar (shop, upgrades, prestige with its badge, exit).
#include "game/events/exoplanet/screens/exoplanet_generator_strip_ui.h"
#include "game/events/exoplanet/screens/exoplanet_screen_models.h"
#include "game/events/framework/views/event_screen_frame.h"
#include "game/events/framework/views/idle_tab_bar.h"

namespace orv::events {

class ExoplanetSession;
class ExoplanetEventHudUI;

// The framework's frame with the planet rows on its weapon page and the own system's strip.
class ExoplanetScreenUI final : public EventScreenFrame {
 public:
  // A canvas under `parent` (none: the root) holding the safe area, the weapon page and the HUD.
  static ExoplanetScreenUI* Build(Transform* parent, ExoplanetEvent& event, ExoplanetSession* scene);
  ExoplanetEventHudUI* Hud() const;
  ExoplanetGeneratorStripUI* Strip() const { return strip_.get(); }
  // The frame's step with the page no higher than its planet rows need, then the scene's view kept
  // between the weapon page and the wallets, and the minimap in its place.
  void LateUpdate() override;
  // The minimap's rectangle (under the safe area): in the top right corner of a tall screen; on a
  // wide one beside the weapon page, which gives it room, out of the galaxy's view.
  void HoldMinimap(ui::RectTransform* map) { EventScreenFrame::HoldMinimap(map, kMinimapSize); }
  static constexpr float kMinimapSize = 200;
  static MinimapPlace MinimapPlaceFor(Vec2 size, float page_top) {
    return EventScreenFrame::MinimapPlaceFor(size, page_top, kMinimapSize, kMinimapSize);
  }

 private:
  // How far up the screen the mode's wallet pills begin (1 without them).
  float WalletsFootOnScreen() const;
  Ref<ExoplanetGeneratorStripUI> strip_;
  Ref<ExoplanetSession> scene_;
};

// The strip counts the own system: the planets built of all, the rank the scene shows.
class ExoplanetEventHudUI final : public EventHudStrip {
 public:
  void Build(ExoplanetEvent& event, ExoplanetSession* scene);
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
