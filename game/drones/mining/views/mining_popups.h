#pragma once
// The drone-mining screen's popups: auto-mine's set-up (one toggle per ore, the lasers, start; the
// ore choice is kept in the drone-mining record as an off-mask) and the ore chances of the current
// mine level beside the next one.
#include <functional>
#include <vector>

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/drones/drone_config.h"
#include "game/ui/popup.h"

namespace orv::drones {

class AutoMinePopup final : public gameui::Popup {
 public:
  struct OreToggle {
    SpaceOreType Ore = SpaceOreType::Basalt;
    Ref<ui::Button> Button;
    Ref<ui::Image> Icon, Background;
    Ref<GameObject> OnMark;
  };
  std::vector<OreToggle> Toggles;
  Ref<ui::Button> StartButton, CloseButton;
  Ref<ui::Label> LasersText;
  float OffIconAlpha = 0.3f;
  std::function<void(std::int32_t off_mask)> StartRequested;

  static std::function<GameObject*()> MakeTemplate(std::function<void(std::int32_t)> start);
  // Opens the popup through the popup factory; false without one.
  static bool Show(std::function<void(std::int32_t)> start);

  void Init(Action on_complete) override;
  void Toggle(SpaceOreType ore);
  void OnStartPressed();
  std::int32_t OffMask() const { return off_mask_; }

 private:
  void Refresh();
  std::int32_t off_mask_ = 0;
};

class MiningRarityPopup final : public gameui::Popup {
 public:
  Ref<ui::Label> CurrentLvlText, NextLvlText;
  // Entry i: the chance of ore i + 1 (Basalt .. Lumite).
  std::vector<Ref<ui::Label>> OreCurrentRateTexts, OreNextRateTexts;
  Ref<ui::Button> CloseButton;

  static std::function<GameObject*()> MakeTemplate();
  static bool Show();
  // "%12.5": the chance of `ore` among the weights of the mine level's rarity.
  static std::string RateText(std::int32_t mine_level, SpaceOreType ore);

  void Init(Action on_complete) override;

 private:
  void Refresh();
};

}  // namespace orv::drones
