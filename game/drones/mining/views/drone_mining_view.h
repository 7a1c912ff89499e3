#pragma once
// The drone-mining screen: a panel over the drones page showing the mining world's picture (its
// render texture) with the HUD around it: a counter per ore, depth and mine level with the
// level's progress bar, the time to the next laser, the three tool buttons (a rewarded-ad refill
// when a tool is out, within the daily limit), auto-mine with the overlay that stops it, and the
// milestone badge that pays omnium for the mine levels reached. Taps on the picture become grid
// cells for the controller. Open builds the world, Close saves and removes it.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/render/texture.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/drones/mining/views/drone_mining_world.h"
#include "services/ads/rewarded_ads.h"


namespace orv::drones {

class DroneMiningView final : public Component {
 public:
  static constexpr int RenderTextureSize = 713;
  static constexpr float TimerUpdateInterval = 1.0f;

  // Builds the screen filling `parent`, closed (inactive).
  static DroneMiningView* Build(Transform* parent);

  Signal<> BackRequested;

  void Open();
  void Close();
  bool IsOpen() const { return open_; }
  DroneMiningWorld* World() const { return world_.get(); }
  DroneMiningController* Controller() const;

  // The HUD's parts, for the screen's own refreshes and for tests.
  struct ToolButton {
    DroneMiningToolType tool = DroneMiningToolType::Laser;
    Ref<ui::Button> button;
    Ref<ui::Image> background;
    Ref<ui::Label> name, count, ad_count, daily_limit;
    Ref<GameObject> default_parent, ad_parent;
  };
  struct OreCounter {
    SpaceOreType ore = SpaceOreType::Basalt;
    Ref<ui::Label> text;
    Ref<ui::RectTransform> icon;
  };
  const std::vector<ToolButton>& ToolButtons() const { return tools_; }
  const std::vector<OreCounter>& OreCounters() const { return counters_; }
  ui::Label* DepthText() const { return depth_text_.get(); }
  ui::Label* LaserTimerText() const { return timer_text_.get(); }
  ui::Label* MilestoneText() const { return milestone_text_.get(); }
  GameObject* StopOverlay() const { return stop_overlay_.get(); }

  void OnToolButton(DroneMiningToolType tool);
  void OnAutoMineButton();
  // A tap on the picture at u, v (0..1 from its lower-left corner).
  void TapPicture(Vec2 uv);
  void UpdateUI();
  void TryCollectMilestones();
  // Lays the screen out for its size; true when wide (picture left, controls right).
  bool ApplyLayout();

  void Update() override;
  void OnDestroy() override;

 private:
  void Subscribe();
  void Unsubscribe();
  void RefreshToolButtons();
  void RefreshTimer();
  void RefreshAutoMineButton();
  void GrantRefill(DroneMiningToolType tool);
  bool UvOfScreen(Vec2 screen, Vec2& uv) const;

  Ref<DroneMiningWorld> world_;
  std::shared_ptr<RenderTexture> texture_;
  Ref<ui::RawImage> picture_;
  Ref<ui::RectTransform> root_rect_, picture_rect_, header_rect_, counters_rect_, depth_rect_, tools_rect_,
      auto_rect_, back_rect_, timer_rect_, milestone_rect_, title_rect_;
  Ref<ui::Label> title_, depth_text_, level_text_, depth_fill_text_, timer_text_, auto_text_, milestone_text_;
  Ref<ui::Image> depth_fill_;
  Ref<ui::Button> back_, auto_button_, stop_button_;
  Ref<GameObject> stop_overlay_;
  std::vector<ToolButton> tools_;
  std::vector<OreCounter> counters_;
  std::array<std::unique_ptr<ads::RewardedAdFlow>, 3> ad_flows_;
  std::vector<Connection> subscriptions_;
  bool open_ = false;
  float timer_accumulator_ = 0;
  float session_started_ = 0;
  int session_depth_before_ = 0, session_ore_gained_ = 0, session_ad_refills_ = 0;
  Vec2 laid_out_{-1, -1};
};

}  // namespace orv::drones
