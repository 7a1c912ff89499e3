#pragma once
// The credit multiplier breakdown: one row per factor of the credit multiplier stack and the
// total, each read afresh from its source, and a view model that keeps the rows current while a
// screen shows them. The product of the factor rows equals the total outside an event economy.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"

namespace orv {

struct CreditMultiplierRow {
  std::string_view HeadingKey;
  double Value = 1;
  bool AlwaysShown = false;
  // "Common.Disabled" in the current language for a factor within 0.0001 of 1 (unless always
  // shown), else the multiplier text ("x1.00").
  std::string Text;
};

class CreditMultiplierBreakdown {
 public:
  static constexpr std::string_view kTitleKey = "Popups.CrMultiplier.Title";
  static constexpr double kNeutralTolerance = 0.0001;

  // Base, lifetime, gem store, equipped items, drones, satellites, surge skill, prestige, galaxy,
  // total, in that order.
  static std::vector<CreditMultiplierRow> Rows();
  static std::string ValueText(double value, bool always_shown);
  static std::string FormatMult(double value);
};

// Listens to every source of the rows from construction until destruction and rebuilds them on
// any change; Changed tells the screen to write them again.
class CreditMultiplierViewModel {
 public:
  CreditMultiplierViewModel();
  ~CreditMultiplierViewModel();
  CreditMultiplierViewModel(const CreditMultiplierViewModel&) = delete;
  CreditMultiplierViewModel& operator=(const CreditMultiplierViewModel&) = delete;

  const std::vector<CreditMultiplierRow>& rows() const { return rows_; }
  std::string title() const;
  void Refresh();
  int refreshCount() const { return refreshes_; }

  Signal<> Changed;

 private:
  std::vector<CreditMultiplierRow> rows_;
  std::vector<Connection> sources_;
  int refreshes_ = 0;
};

}  // namespace orv
