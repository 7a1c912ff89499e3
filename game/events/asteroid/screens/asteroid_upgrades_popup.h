#pragma once
// Where event gems are spent: one row per ship of the fleet (unlock, then weapon slots) and one per
// fleet upgrade, each with its level, its effect now and after the next level and a buy button
// priced in event gems; the gem balance on top. A refused purchase warns (not for a maxed row).
#include "game/events/asteroid/screens/asteroid_popup.h"

namespace orv::events {

class AsteroidUpgradesPopup final : public AsteroidPopup {
 public:
  static constexpr int kMaxRows = 16;
  static Template MakeTemplate();
  Ref<ui::Label> BalanceText;
  void Render() override;
  void OnBuyClicked(std::size_t row);
  const std::vector<UpgradeRowView>& Shown() const { return shown_; }

 private:
  std::vector<UpgradeRowView> shown_;
};

}  // namespace orv::events
