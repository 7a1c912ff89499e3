#pragma once
// The asteroid event's HUD on its own HUD canvas while the player is inside: the panel at the top
// (the wallets, the multiplier, the time left, the field's icon, name and progress with its cell
// count, the boost timers and the rank), the bottom bar (leave, fleet upgrades with a badge while
// anything is affordable, shop, and the ad boost button in the ad-ROAS mode), the selected ship's
// weapon strip above it, the ship tabs above the strip (a tab selects its ship), the field's
// minimap and the collector button. On a landscape screen the tabs, strip and bar keep to a column
// on the right, the panel to the left of it; on every shape the session frames the field in what
// the HUD leaves open.
// The values come from AsteroidHudModel, read as AsteroidHudCadence says; a text is rewritten only
// when its value changed. Gems won by a field are held on the readout and released as the flying
// gems land on it. The popups are not this HUD's: their buttons raise the AsteroidHudHooks signals,
// which the popups' owner hears (the leave button leaves through the run's switch).
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/kit/kit.h"
#include "game/events/asteroid/scene/asteroid_boost_ad_button_ui.h"
#include "game/events/asteroid/scene/asteroid_hud_cadence.h"
#include "game/events/asteroid/scene/asteroid_hud_model.h"
#include "game/events/asteroid/scene/asteroid_tab_bar_layout.h"
#include "game/events/asteroid/scene/asteroid_minimap_ui.h"
#include "game/events/asteroid/scene/asteroid_rewarded_ad_offer_ui.h"
#include "game/events/asteroid/scene/asteroid_screen_ui.h"
#include "game/events/asteroid/scene/asteroid_weapon_strip_ui.h"

namespace orv::events {

class AsteroidEvent;
class AsteroidSession;

struct AsteroidHudHooks {
  static inline Signal<> OpenShop, OpenUpgrades, OpenBoard, OpenBoostInfo;
  // The weapon strip's info button (weapon) and its unlock row of a ship with a free slot (ship).
  static inline Signal<std::int32_t> OpenWeaponInfo, OpenWeaponPick;
  // A ship tab was tapped (the weapon strip shows that ship's weapons and calls SetSelected).
  static inline Signal<std::int32_t> ShipSelected;
};

class AsteroidHudUI final : public Component {
 public:
  // Canvas units: the landscape column, the panel and the bottom bar.
  static constexpr float kColumnWidth = 600, kPanelHeight = 176, kBarHeight = 112, kMargin = 12;
  // Builds the canvas and its widgets for `event`; `session` (may be null) gets the gem hold and
  // flight handlers.
  void Build(AsteroidEvent& event, AsteroidSession* session);

  AsteroidHudModel& Model() { return model_; }
  // The ship tab shown as selected.
  void SetSelected(std::int32_t ship);
  std::int32_t Selected() const { return selected_; }
  // Shown tabs (one per ship of the fleet, none for a single ship).
  int ShownTabs() const;
  std::string TabText(std::int32_t ship) const;
  ui::Label* GemsLabel() const;
  ui::Label* CellsLabel() const;
  bool UpgradesBadgeShown() const { return badge_on_; }
  const AsteroidTabBarLayout& BarLayout() const { return bar_layout_; }
  AsteroidBoostAdButtonUI* BoostButton() const { return boost_.get(); }
  AsteroidRewardedAdOfferUI* OfferPickup() const { return pickup_.get(); }
  bool Landscape() const { return landscape_; }
  // Rests the cadence clock on an explicit time (tests); below 0 the unscaled clock.
  double clock_override = -1;
  AsteroidWeaponStripUI* Strip() const { return strip_.get(); }
  AsteroidMinimapUI* Minimap() const { return minimap_.get(); }
  AsteroidScreenUI* Screen() const { return screen_.get(); }

  // Flies `amount` held gems from the screen centre to the gem readout (released as they land).
  void FlyGems(std::int64_t amount);
  void Refresh();
  void Update() override { Refresh(); }
  void OnDestroy() override;

 private:
  struct Tab {
    ui::kit::ButtonElement button;
    ui::kit::LabelElement label;
    ui::kit::ImageElement mark;  // under the selected tab
  };
  void RefreshTabs();
  void PlaceTabs();
  void FrameField(float stack_top);
  void CheckShape();
  void LayOutBar();
  void BuildBar(ui::kit::Parent canvas);

  AsteroidEvent* event_ = nullptr;
  AsteroidSession* session_ = nullptr;
  AsteroidHudModel model_;
  AsteroidHudCadence cadence_;
  Ref<GameObject> canvas_;
  ui::kit::ImageElement panel_, bar_;
  ui::kit::LabelElement acr_, gems_, mult_, timer_, field_, cells_, percent_, x2_, x5_, ad_, rank_;
  ui::kit::ImageElement fill_, field_icon_;
  ui::kit::ButtonElement shop_, upgrades_, leave_;
  Ref<GameObject> badge_;
  Ref<AsteroidBoostAdButtonUI> boost_;
  Ref<AsteroidRewardedAdOfferUI> pickup_;
  Ref<GameObject> collector_;
  AsteroidTabBarLayout::Authored bar_authored_;
  AsteroidTabBarLayout bar_layout_;
  bool badge_on_ = false, mult_dirty_ = true;
  std::int32_t icon_field_ = -1;
  std::vector<Tab> tabs_;
  Ref<GameObject> tab_row_;
  Ref<AsteroidWeaponStripUI> strip_;
  Ref<AsteroidMinimapUI> minimap_;
  Ref<AsteroidScreenUI> screen_;
  std::int32_t selected_ = 0;
  bool landscape_ = false, shaped_ = false;
  Vec2 canvas_size_{};
  std::vector<Connection> links_;
};

}  // namespace orv::events
