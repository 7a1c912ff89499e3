#pragma once
// The Supernova sub-tab of the prestige page: the dark-matter balance, the five general upgrades,
// the supernova button (opening the reward breakdown) with its requirement, and the weapons button.
// Refreshes from the player state's change events and a short unscaled timer.
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/supernova/supernova_system.h"

namespace orv::supernova {

// Gives the screens' texts the weapons' base values and the prestige layer's weapon slots.
void InstallScreenReaders();

// Shows the toast of a refused purchase with its own reason.
void WarnRefusal(SupernovaRefusal why);

class SupernovaUpgradeElementUI final : public Component {
 public:
  Ref<ui::Label> NameText, DescriptionText, LevelText, EffectText, CostText;
  Ref<ui::Button> UpgradeButton;
  void Bind(std::int32_t index);
  void Refresh();
  void RefreshButton();
  void OnUpgradeClicked();
  std::int32_t index() const { return index_; }

 private:
  std::int32_t index_ = -1;
  bool subscribed_ = false;
};

class SupernovaView final : public Component {
 public:
  // Builds the view under the page's supernova root; the sub-tabs sit over its top band.
  static SupernovaView* Build(ui::kit::Parent root, float tabs_band);
  static GameObject* BuildRow();

  Ref<ui::Button> SupernovaButton, WeaponsButton;
  Ref<ui::Label> DarkMatterBalanceText, SupernovaButtonText;
  Ref<GameObject> RequirementObject;
  Ref<Transform> ElementsParent;

  void Awake() override;
  void OnEnable() override { OnShown(); }
  void Update() override;
  void OnShown();
  void RebuildRows();
  void RefreshBalance();
  void RefreshGate();
  int RowCount() const { return static_cast<int>(rows_.size()); }

 private:
  std::vector<Ref<SupernovaUpgradeElementUI>> rows_;
  float gate_timer_ = 0;
};

}  // namespace orv::supernova
