#pragma once
// The drone collection's popups and the cost row they share: the craft popup of a drone not yet
// crafted, the upgrade popup of an owned drone, and the info popup with equip, unequip and
// upgrade. Missing ores can be covered with omnium; every rule belongs to the drone system, these
// screens show its answers and call it. Each popup redraws on `DroneSystem::Changed` while open.
#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/drones/drone_config.h"
#include "game/ui/popup.h"

namespace orv::drones {

// One ore line of a cost: the ore's badge, held / required, and the omnium that covers the rest.
class DroneCostRowUI final : public Component {
 public:
  Ref<ui::Image> OreIconImage;
  Ref<ui::Label> OreNameText;
  Ref<ui::Label> AmountText;
  Ref<ui::Label> CoverText;
  void Bind(SpaceOreType ore, std::int32_t required, bool cover_mode = false, bool cover_affordable = false);
  static GameObject* Build(Transform* parent);
};

// What the craft, upgrade and info popups share: the drone's header, its stats and the redraw.
class DroneDetailPopup : public gameui::Popup {
 public:
  const DroneDefinition* Drone = nullptr;
  Ref<ui::Image> IconImage, BackgroundImage;
  Ref<ui::Label> NameText, RarityText, LevelText, MainStatText, SubStatText;
  Ref<ui::Button> CloseButton;

  void Init(Action on_complete) override;
  virtual void Refresh();
  void Close();

 protected:
  void RefreshHeader(std::int32_t level, std::int32_t next_level);
};

// The craft and upgrade popups: cost rows, the omnium balance in cover mode and one action.
class DroneCostPopup : public DroneDetailPopup {
 public:
  Ref<GameObject> CostContainerTop, CostContainerBottom;
  Ref<GameObject> OmniumCounterRoot;
  Ref<ui::Label> OmniumCountText, DescriptionText;
  Ref<ui::Button> ActionButton;
  Ref<ui::Image> ActionButtonImage;
  Ref<ui::Label> ActionButtonText;
  // The panel, whose height follows the lines of rows and the omnium counter.
  Ref<ui::RectTransform> ContentTransform;
  float OneRowHeight = 0, RowLineHeight = 0, CounterHeight = 0;
  std::int32_t MaxLinesPerRow = 3;

  void Init(Action on_complete) override;
  void Refresh() override;
  // The rows in display order, as last drawn (tests).
  const std::vector<DroneOreCost>& SortedCosts() const { return sorted_costs_; }
  bool CoverMode() const { return cover_; }
  bool UsesSecondLine() const;

 protected:
  virtual bool IsCraft() const = 0;
  void OnAction();
  void OnDisabledTap();
  std::vector<Ref<DroneCostRowUI>> rows_;
  std::vector<DroneOreCost> sorted_costs_;
  bool cover_ = false;
};

class DroneCraftPopup final : public DroneCostPopup {
 public:
  static Template MakeTemplate(const DroneDefinition* drone);
  void Refresh() override;

 protected:
  bool IsCraft() const override { return true; }
};

class DroneUpgradePopup final : public DroneCostPopup {
 public:
  static Template MakeTemplate(const DroneDefinition* drone);

 protected:
  bool IsCraft() const override { return false; }
};

class DroneInfoPopup final : public DroneDetailPopup {
 public:
  Ref<ui::Button> EquipButton, UpgradeButton;
  Ref<ui::Label> EquipButtonText, UpgradeButtonText;
  // Called once the popup closed because every slot is taken: the page lets the player pick one.
  std::function<void(const DroneDefinition*)> OnReplaceRequested;

  static Template MakeTemplate(const DroneDefinition* drone, std::function<void(const DroneDefinition*)> on_replace);
  void Init(Action on_complete) override;
  void Refresh() override;

 private:
  void OnEquip();
};

// Opening through the popup factory (nothing without one).
struct DronePopups {
  static void ShowCraft(const DroneDefinition* drone, std::function<void()> on_complete = {});
  static void ShowUpgrade(const DroneDefinition* drone);
  static void ShowInfo(const DroneDefinition* drone, std::function<void(const DroneDefinition*)> on_replace);
  static void Warn(const std::string& message);
};

}  // namespace orv::drones
