#pragma once
// The pieces around the terraform scene. The screen is the scene's own canvas (the framework's
// frame) with the station rows on its page. The HUD strip on it shows the current planet: its
// name, how much of it is alive, the rank, the running boosts (x2, x5 and the ad boost), and under
// them the time left, the POP multiplier (a tap opens its factors) and the collector (a badge while
// full, a tap opens it). The wallets (POP, Terra Gems) stand in the HUD's wallet row. The tab bar
// takes the main tab bar's place in the mode's layout: shop, upgrades (a badge while one is
// affordable), the rewarded-ad boost while the ad mode is on, and exit.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/events/framework/views/event_screen_frame.h"
#include "game/events/terraform/screens/terraform_generator_strip_ui.h"

namespace orv::events {

class TerraformEventHudUI;

class TerraformScreenUI final : public EventScreenFrame {
 public:
  // A canvas under `parent` (none: the root) holding the safe area, the station page and the HUD.
  static TerraformScreenUI* Build(Transform* parent, TerraformEvent& event);
  TerraformEventHudUI* Hud() const;
  TerraformGeneratorStripUI* Strip() const { return strip_.get(); }

 private:
  Ref<TerraformGeneratorStripUI> strip_;
};

// The HUD strip's texts, plain functions beside the component.
struct TerraformHudRules {
  // "Ends in 2 h 05 min" by whole minutes rounded up; "0 min" once over.
  static std::string Timer(double seconds_left);
  // "x2  29:59" of the ad boost: the ladder's multiplier format and its clock.
  static std::string AdBoostText(double multiplier, double seconds_left);
};

class TerraformEventHudUI final : public EventHudStrip {
 public:
  static constexpr float kExtrasSeconds = 0.25f;
  Ref<ui::Label> TimerText, MultiplierText;
  Ref<ui::Button> MultiplierButton, CollectorButton;
  Ref<GameObject> CollectorBadge;

  void Build(TerraformEvent& event);
  void Update() override;
  // Writes the timer, the multiplier and the collector's badge now.
  void RefreshExtras();
  bool CollectorBadgeShown() const { return badge_on_; }

 private:
  TerraformEvent* event_ = nullptr;
  double next_extras_ = 0;
  bool badge_on_ = false;
};

class TerraformEventTabBar final : public Component {
 public:
  static constexpr float kBadgeSeconds = 0.5f, kHeight = 112;
  Ref<ui::Button> ShopButton, UpgradesButton, BoostButton, ExitButton;
  Ref<GameObject> UpgradesNotification;
  // The unscaled clock and the ad mode (tests set them); absent: the engine's and the game's.
  std::function<double()> clock;
  std::function<bool()> ad_mode;

  // The bar under `parent`, anchored to its foot.
  static TerraformEventTabBar* Build(Transform* parent);
  // False without a controller or over another popup.
  bool OpenShop();
  bool OpenUpgrades();
  bool OpenAdBoost();
  void Update() override;
  void RefreshBadge();
  bool BadgeShown() const { return badge_on_; }

 private:
  double Now() const;
  double next_refresh_ = 0;
  bool badge_on_ = false;
  int boost_shown_ = -1;
};

}  // namespace orv::events
