#pragma once
// The drone-mining screen's popups: auto-mine's set-up (one toggle per ore, the lasers, start; the
// ore choice is kept in the drone-mining record as an off-mask) and the ore chances of the current
// mine level beside the next one.
#include <functional>
#include <optional>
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
  // The chance of `ore` in percent among the weights of the mine level's rarity (0 without one).
  static double Chance(std::int32_t mine_level, SpaceOreType ore);
  // "%12.5": the chance in the invariant form the configuration tools read.
  static std::string RateText(std::int32_t mine_level, SpaceOreType ore);
  // "12.5%": the chance as the popup writes it.
  static std::string ChanceText(std::int32_t mine_level, SpaceOreType ore);
  // The first mine level above `mine_level` whose chances differ (the next rarity band), or none
  // when the level is in the last band.
  static std::optional<std::int32_t> NextRarityLevel(std::int32_t mine_level);

  void Init(Action on_complete) override;

 private:
  void Refresh();
};

// Turns a mined ore, or gems, into omnium in whole steps at the settings' rates; gem exchanges of
// more than one step ask first.
class OmniumExchangePopup final : public gameui::Popup {
 public:
  struct SourceTile {
    SpaceOreType Ore = SpaceOreType::Basalt;
    bool Gems = false;
    Ref<ui::Button> Button;
    Ref<ui::Image> Background, Icon;
    Ref<ui::Label> CountText;
  };
  struct AmountChip {
    std::int32_t Steps = 1;  // 0 or less: the most the balance allows
    Ref<ui::Button> Button;
    Ref<ui::Image> Background;
    Ref<ui::Label> Label;
    Ref<GameObject> SelectedMark;
  };
  std::vector<SourceTile> Sources;
  std::vector<AmountChip> Amounts;
  Ref<ui::Label> FromAmountText, RateText, ToAmountText, OmniumCountText;
  Ref<ui::Label> GiveCaption, RateCaption, GetCaption;  // over the three amounts
  Ref<ui::Button> ExchangeButton, CloseButton;
  float DimAlpha = 0.35f;

  static std::function<GameObject*()> MakeTemplate();
  static bool Show();

  void Init(Action on_complete) override;
  void Select(int tile);
  void SelectAmount(int chip);
  void OnExchangePressed();
  // A tile's step cost, step gain, balance and most steps; the steps the chip picks.
  static std::int64_t StepIn(const SourceTile& t);
  static std::int64_t StepOut(const SourceTile& t);
  static std::int64_t Held(const SourceTile& t);
  static std::int32_t MaxSteps(const SourceTile& t);
  std::int32_t PickedSteps(const SourceTile& t) const;
  int Selected() const { return selected_; }

 private:
  void Refresh();
  void Exchange(int tile, std::int32_t steps);
  int selected_ = 0, amount_ = 0;
};

}  // namespace orv::drones
