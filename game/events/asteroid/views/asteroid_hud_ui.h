#pragma once
// The asteroid event's HUD on its own HUD canvas while the player is inside: the panel at the top
// (the wallets, the multiplier, the time left, the field's name and progress with its cell count,
// the boost timers and the rank), the bottom bar (shop, fleet upgrades, leave), the selected
// ship's weapon strip above it, the ship tabs above the strip (a tab selects its ship) and the
// field's minimap under the panel; on a landscape screen the strip and tabs keep to the right. The values come from AsteroidHudModel; a text is rewritten only
// when its value changed. Gems won by a field are held on the readout and released as the flying
// gems land on it. The popups are not this HUD's: their buttons raise the AsteroidHudHooks signals,
// which the popups' owner hears (the leave button leaves through the run's switch).
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/kit/kit.h"
#include "game/events/asteroid/views/asteroid_hud_model.h"
#include "game/events/asteroid/views/asteroid_minimap_ui.h"
#include "game/events/asteroid/views/asteroid_screen_ui.h"
#include "game/events/asteroid/views/asteroid_weapon_strip_ui.h"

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
  static constexpr float kLandscapeStripWidth = 700;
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
  void CheckShape();

  AsteroidEvent* event_ = nullptr;
  AsteroidSession* session_ = nullptr;
  AsteroidHudModel model_;
  Ref<GameObject> canvas_;
  ui::kit::LabelElement acr_, gems_, mult_, timer_, field_, cells_, percent_, x2_, x5_, ad_, rank_;
  ui::kit::ImageElement fill_;
  std::vector<Tab> tabs_;
  Ref<GameObject> tab_row_;
  Ref<AsteroidWeaponStripUI> strip_;
  Ref<AsteroidMinimapUI> minimap_;
  Ref<AsteroidScreenUI> screen_;
  std::int32_t selected_ = 0;
  bool landscape_ = false, shaped_ = false;
  std::vector<Connection> links_;
};

}  // namespace orv::events
