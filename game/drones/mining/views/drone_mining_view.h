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
#include "game/drones/mining/views/mine_milestone_ui.h"
#include "services/ads/rewarded_ads.h"


namespace orv::drones {

class DroneMiningView final : public Component {
 public:
  static constexpr int RenderTextureSize = 713;
  static constexpr float TimerUpdateInterval = 1.0f;
  // A floating omnium amount rises this far (UI units) over its life (game seconds).
  static constexpr float OmniumFloatRise = 22.0f;
  static constexpr float OmniumFloatSeconds = 0.9f;
  // The milestone claim: the beat before the omnium flies (game time) and the longest wait for it
  // to land (unscaled time), after which the held omnium shows at once.
  static constexpr float MilestoneReachedBeat = 0.35f;
  static constexpr float MilestoneFlightTimeout = 4.0f;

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
  ui::Label* MilestoneText() const;
  MineMilestoneUI* Milestone() const { return milestone_.get(); }
  GameObject* StopOverlay() const { return stop_overlay_.get(); }
  ui::Button* AutoMineButton() const { return auto_button_.get(); }
  // The amounts rising from broken omnium blocks, pooled: a label is free once inactive.
  struct FloatingAmount {
    Ref<ui::Label> label;
    Vec3 world{};
    float age = 0;
  };
  const std::vector<FloatingAmount>& FloatingAmounts() const { return floats_; }
  // Omnium already paid by a milestone but not yet landed on the counter.
  std::int32_t OmniumHeld() const { return omnium_held_; }
  bool ClaimingMilestone() const { return milestone_phase_ != MilestonePhase::Idle; }

  void OnToolButton(DroneMiningToolType tool);
  void OnAutoMineButton();
  // A tap on the picture at u, v (0..1 from its lower-left corner).
  void TapPicture(Vec2 uv);
  // A press on the picture highlights the block under it until the release.
  void PressPicture(Vec2 uv);
  void ReleasePicture();
  void ShowOmniumFloat(Vec3 world, std::int32_t amount);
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
  void RefreshOreCounters();
  void PunchOmniumCounter();
  void ShowNextMilestone();
  void StepMilestone(float dt);
  void StepFloats(float dt);
  void StopFloats();
  void ReportVisit(const DroneMiningController& c);
  ui::RectTransform* OmniumTarget() const;

  enum class MilestonePhase { Idle, Claim, Beat, Landing };

  Ref<DroneMiningWorld> world_;
  std::shared_ptr<RenderTexture> texture_;
  Ref<ui::RawImage> picture_;
  Ref<ui::RectTransform> root_rect_, picture_rect_, header_rect_, counters_rect_, depth_rect_, tools_rect_,
      auto_rect_, back_rect_, timer_rect_, milestone_rect_, title_rect_;
  Ref<ui::Label> title_, depth_text_, level_text_, depth_fill_text_, timer_text_, auto_text_;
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
  std::vector<FloatingAmount> floats_;
  Ref<MineMilestoneUI> milestone_;
  MilestonePhase milestone_phase_ = MilestonePhase::Idle;
  std::int32_t omnium_held_ = 0, milestone_paid_ = 0;
  float milestone_beat_left_ = 0, milestone_give_up_ = 0;
  bool milestone_landed_ = false;
  // Raised at every close, so a flight still landing after it changes nothing.
  std::uint32_t visit_ = 0;
};

}  // namespace orv::drones
