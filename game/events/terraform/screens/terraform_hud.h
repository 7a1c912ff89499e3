#pragma once
// The pieces on the terraform scene's screen. The frame (the framework's, laid into the screen's
// safe area) holds the station rows on its page. The HUD strip on it shows the current planet: its
// name, how much of it is alive, the rank, the running x2 and x5 boosts, and under them the Terra
// Gems (less what is held back until flying gems land), the time left, the ad boost's timer, the POP
// multiplier (a tap opens its factors) and the collector (a badge while full, a tap opens it). The
// POP wallet stands in the HUD's wallet row. The tab bar stands at the screen's foot: shop,
// upgrades (a badge while one is affordable), the rewarded-ad boost while the ad mode is on, and
// exit.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/events/framework/views/event_screen_frame.h"
#include "game/events/terraform/screens/terraform_generator_strip_ui.h"

namespace orv::events {

class TerraformEventHudUI;
class TerraformEventTabBar;
class TerraformScreenUI;

class TerraformScreenFrame final : public EventScreenFrame {
 public:
  // The station page and the HUD strip laid into `area` (the scene screen's safe area).
  static TerraformScreenFrame* Build(GameObject* area, TerraformEvent& event);
  TerraformEventHudUI* Hud() const;
  TerraformGeneratorStripUI* Strip() const { return strip_.get(); }
  struct Parts {
    TerraformScreenFrame* frame = nullptr;
    TerraformEventTabBar* tabs = nullptr;
  };
  // The frame and the tab bar on the scene's screen, the strip's Terra Gem readout lent to it.
  static Parts BuildOn(TerraformScreenUI& screen, TerraformEvent& event);
  void LateUpdate() override;
  // The lowest line of the HUD strip over the scene (its timer), as a share of the screen's
  // height from the bottom; 1 when nothing is laid out or the strip stands beside the planet
  // (a wide screen).
  float HudFootOnScreen() const;
  // The timer line's width, narrowed to end before the HUD's wallet pills where they stand beside it.
  static constexpr float kTimerWidth = 216;
  void KeepTimerClearOfWallets();

 private:
  Ref<TerraformGeneratorStripUI> strip_;
  Ref<TerraformScreenUI> screen_;  // whose session keeps the planet above the station page
  int wide_ = -1;
};

// The HUD strip's texts, plain functions beside the component.
struct TerraformHudRules {
  // "Ends in 2 h 05 min" by whole minutes rounded up; "0 min" once over.
  static std::string Timer(double seconds_left);
  // "x2  29:59" of the ad boost: the ladder's multiplier format and its clock.
  static std::string AdBoostText(double multiplier, double seconds_left);
  // The Terra Gems shown while `held` are still flying: never below 0.
  static std::int64_t ShownGems(std::int64_t balance, std::int64_t held);
};

class TerraformEventHudUI final : public EventHudStrip {
 public:
  static constexpr float kExtrasSeconds = 0.25f;
  float FillCycleSeconds = 2;  // the collector button's fill sweeps once this often
  Ref<ui::Label> GemsText, TimerText, AdBoostText, MultiplierText;
  Ref<ui::Button> MultiplierButton, CollectorButton;
  Ref<ui::Image> CollectorFill;
  Ref<GameObject> CollectorBadge;

  // The multiplier and collector buttons at the right: under the scene's minimap (its corner on a
  // tall screen), or at the top where the minimap stands beside the station page (a wide one).
  static constexpr float kRightInset = 16, kRightWidth = 170, kRightHeight = 64, kRightGap = 8;
  void Build(TerraformEvent& event);
  void PlaceRightColumn(bool under_minimap);
  void Update() override;
  void OnDestroy() override {
    for (Connection& c : links_) c.Disconnect();
    links_.clear();
  }
  // Writes the timer, the multiplier and the collector's badge now.
  void RefreshExtras();
  bool CollectorBadgeShown() const { return badge_on_; }
  // Terra Gems held back from the readout until they land (amounts below 1 do nothing).
  void HoldGems(std::int64_t amount);
  void ReleaseGems(std::int64_t amount);
  void ClearHeldGems();
  std::int64_t HeldGems() const { return held_; }

 private:
  void ShowGems();
  TerraformEvent* Live() const;
  TerraformEvent* event_ = nullptr;
  std::int64_t held_ = 0;
  std::vector<Connection> links_;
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
