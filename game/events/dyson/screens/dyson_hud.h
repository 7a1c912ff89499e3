#pragma once
// The three pieces around the Dyson scene: the framework's screen frame and HUD strip, the strip
// showing the star being drained (name and energy bar), the player's rank, the running boosters
// and a home button while the camera is away from the seat; and the idle modes' tab bar (shop,
// upgrades, prestige with its badge, exit). The rules are plain functions beside the components.
#include <string>

#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/screens/dyson_generator_strip_ui.h"
#include "game/events/framework/views/event_screen_frame.h"
#include "game/events/framework/views/idle_hud_rules.h"
#include "game/events/framework/views/idle_tab_bar.h"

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

// The framework's frame with the Dyson rows on its weapon page and the Dyson strip.
class DysonScreenUI final : public EventScreenFrame {
 public:
  // A canvas under `parent` (none: the root) holding the safe area and the HUD in it.
  static DysonScreenUI* Build(Transform* parent, DysonEvent& event, DysonSession* scene);
  DysonEventHudUI* Hud() const;
  // The minimap, on a tall screen in the top right corner of the safe area beside the strip's
  // panel, on a wide one beside the weapon page's rows, clear of the sphere's arc.
  GameObject* AddMinimap(DysonSession* scene);
  // The frame's step with the page no higher than its generator rows need.
  void LateUpdate() override;

 protected:
  float TallMinimapSide(float width, float side) const override;

 private:
  Ref<DysonGeneratorStripUI> strip_;
  bool strip_sought_ = false;
};

// The minimap beside the strip's panel on a tall screen: at most its full side, smaller where the
// safe area is narrower than both (a tall phone's canvas), never under the panel.
struct DysonMinimapPlace {
  static constexpr float kSide = 232, kMinSide = 120, kMargin = 16;
  // The side that fits a safe area `width` canvas units wide.
  static float Side(float width);
};

// The strip counts the star being drained: its name, the energy left, the board's rank.
class DysonEventHudUI final : public EventHudStrip {
 public:
  void Build(DysonEvent& event, DysonSession* scene);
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
