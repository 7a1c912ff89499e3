#pragma once
// The solar event's pieces on the main run's HUD while its layout is on. The HUD panel shows the
// window's time left, the current stop with the share of its planet broken, the credit multiplier,
// the running x2 and x5 boosts with their clocks and the player's rank; its buttons leave the
// event, open the board and open the shop, and its collector button opens the collector. The tab
// bar takes the main one's place: shop, ship upgrades and exit, making room for the ad boost's
// button while the ad-ROAS mode is on. Every text is rewritten only when its value changes.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"

namespace orv::widgets {
class NotificationUI;
}

namespace orv::events {

class SolarEventSystem;

// The HUD's and the tab bar's buttons open nothing without a popup controller or over another popup.
struct SolarHudRules {
  static bool CanOpen(bool has_controller, bool popup_open) { return has_controller && !popup_open; }
  static constexpr double kRankRefreshSeconds = 2;
};

class SolarCollectorButtonUI final : public Component {
 public:
  float FillCycleSeconds = 2;
  Ref<ui::Button> Button;
  Ref<ui::Image> FillImage;
  Ref<widgets::NotificationUI> Notification;

  void OnEnable() override { drawn_ = false; }
  void Update() override;
  void Open();
  // The loop's fill at an unscaled time.
  static float FillAt(double unscaled_seconds, float cycle_seconds);
  bool BadgeShown() const { return full_; }

 private:
  bool drawn_ = false, full_ = false;
};

SolarCollectorButtonUI* BuildSolarCollectorButton(ui::kit::Parent parent, float size);

class SolarEventTabBar;

class SolarEventHudUI final : public Component {
 public:
  // Short enough to leave a portrait screen's planet its top: the band between the run strip
  // and the weapon list is the planet's.
  static constexpr float kWidth = 392, kMinWidth = 320, kHeight = 216;
  // A landscape screen's view beside the weapon list is too small for the panel and the planet
  // both: the panel goes wide and short into the tab bar's band, left of the bar's buttons, in
  // two columns (the stop on the left; rank, multiplier and buttons on the right).
  static constexpr float kWideWidth = 560, kWideMinWidth = 480, kWideHeight = 132, kWideMargin = 12;
  // The room the panel keeps free on the left and right of its parent (0 on the right: its width
  // stays); it narrows down to kMinWidth to keep clear of both.
  float room_left = 0, room_right = 0;
  // Its place from the parent's top-left corner on a portrait screen.
  Vec2 tall_pos{};
  // The bar whose band the wide panel shares: it draws over the bar, and the bar's buttons make
  // room for it.
  Ref<SolarEventTabBar> tab_bar;
  Ref<ui::Label> TimerText, StopText, StopProgressText, MultiplierText, BoostX2Text, BoostX5Text, RankText;
  Ref<ui::Image> StopIcon;
  Ref<ui::RectTransform> StopProgressFill;
  Ref<ui::Button> LeaveButton, LeaderboardButton, ShopButton;
  Ref<SolarCollectorButtonUI> Collector;
  // The unscaled clock (tests set it); absent: the engine's.
  std::function<double()> clock;
  // The remaining health of the stop's planet (the feature reads the run's grid); absent: none.
  std::function<double()> remaining_hp;

  static SolarEventHudUI* Build(ui::kit::Parent parent);
  // Shows or hides the panel; showing (enabling) resets every remembered value so the first frame
  // writes all.
  void SetActive(bool on);
  void OnEnable() override;
  void OnDisable() override;
  void Update() override { Refresh(); }
  void LateUpdate() override;
  void Refresh();
  void RefreshRank();
  void RefreshMultiplier();
  void OpenBoard();
  void OpenShop();
  // Forgets the values shown, so the next refresh writes every text.
  void Forget();

 private:
  void RefreshBoost(ui::Label* label, bool x5, std::int32_t& last);
  // Places the parts for the tall (one column) or the wide (two columns) form.
  void Arrange(bool wide);
  double Now() const;
  Ref<ui::RectTransform> progress_track_, collector_root_;
  std::optional<bool> wide_;
  // The HUD's skill strip, hidden while the panel shows, and whether it was shown before.
  Ref<GameObject> strip_;
  bool strip_was_shown_ = false;
  std::int64_t last_minutes_ = -1;
  std::int32_t last_stop_ = -1, last_x2_ = -1, last_x5_ = -1, last_percent_ = -1;
  double next_rank_refresh_ = 0;
  std::vector<Connection> listening_;
};

class SolarEventTabBar final : public Component {
 public:
  static constexpr float kHeight = 148;
  Ref<ui::Button> ShopButton, UpgradesButton, ExitButton;
  Ref<ui::RectTransform> BoostButtonRoot, ShopButtonRoot, UpgradesButtonRoot, ExitButtonRoot;
  // The span the buttons are laid out in: the whole bar but the room left of it for the wide
  // HUD panel.
  Ref<ui::RectTransform> ButtonsArea;
  // Whether the ad boost's button shows (absent: the ad-ROAS mode's switch).
  std::function<bool()> boost_shown;

  // The bar under `parent`, anchored to its foot; `boost` builds the ad boost's button in its root
  // (absent: the root stays empty).
  static SolarEventTabBar* Build(Transform* parent, std::function<void(ui::kit::Parent root)> boost = {});
  void OnEnable() override;
  void OnDisable() override;
  // Places the buttons for the bar's width: exit, upgrades and shop at a sixth, a half and five
  // sixths of it, the boost's room between exit and upgrades; then the boost's layout.
  void ApplyLayout();
  // Lays out again when the bar's width changed (a rotation, another screen shape).
  void LateUpdate() override;
  void OpenShop();
  void OpenUpgrades();
  // Keeps `width` free at the bar's left edge (0: the whole bar is the buttons').
  void SetLeftRoom(float width);

 private:
  float shop_x_ = 0, upgrades_x_ = 0;
  float laid_width_ = -1;
  bool authored_ = false;
  Connection roas_;
};

}  // namespace orv::events

namespace orv::gameui {
class GameplayUI;
}

namespace orv::events {

// The solar layout of the main run's HUD: the solar gem readout in the main gem readout's place
// (the gem flights aim at it), the HUD panel under the run strip and the tab bar in the main one's
// place, all wired into the HUD's layout of the mode so its switch shows and hides them.
struct SolarHudLayout {
  Ref<GameObject> gem_pill, panel, tab_bar;
  // The HUD's readouts of the stop's name and the solar gems, for as long as the layout lives.
  HookHandles hooks;
  // The solar gem readout follows the balance: the HUD itself only redraws it on the mode's switch
  // and the flights' holds, so a purchase or a stop's pay would otherwise stay unseen.
  Connection gems_changed;
  std::vector<Connection> multiplier_changed;
  static SolarHudLayout Build(gameui::GameplayUI& hud);
  void Destroy();
};

}  // namespace orv::events
