/*
 * Collects the credit multiplier's factors and their total into display rows, and rebuilds those
 * rows whenever a source reports a change. Rows is stateless; the view model stores its result and
 * passes the news on through Changed.
 */
#include "game/shell/credit_multiplier_breakdown.h"

#include <cmath>

#include "game/localization/localization.h"
#include "game/mining/credit_multiplier_sources.h"
#include "game/mining/sector_progress.h"
#include "game/seams/drone_hooks.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/run_hooks.h"
#include "game/seams/satellite_hooks.h"
#include "game/state/balance.h"
#include "game/state/economy.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/state/records.h"

namespace orv {

std::string CreditMultiplierBreakdown::FormatMult(double value) { return GameUtilities::FormatMultiplier(value); }

std::string CreditMultiplierBreakdown::ValueText(double value, bool always_shown) {
  // The distance from 1 counts in both directions, so 0.99995 also reads as disabled, while a
  // penalty such as 0.5 is still shown as a multiplier.
  if (!always_shown && std::fabs(value - 1.0) < kNeutralTolerance) return Loc::Get("Common.Disabled");
  return FormatMult(value);
}

std::vector<CreditMultiplierRow> CreditMultiplierBreakdown::Rows() {
  struct Source {
    std::string_view key;
    double value;
    bool always;
  };
  // The popup takes the last entry as the total and pairs rows with labels by index, so a new
  // factor belongs above the total. The total comes from CreditEconomy and is not multiplied up
  // from these rows.
  const Source sources[] = {
      {"Common.BaseMult", 1.0, true},
      {"Popups.CrMultiplier.Lifetime", static_cast<double>(PlayerData::LifetimeCreditBoostMultiplier()), false},
      {"Popups.CrMultiplier.GemStore", static_cast<double>(PlayerData::TimedCreditBoostMultiplier()), false},
      {"Popups.CrMultiplier.EquippedItems", CreditEconomy::ItemsCreditMultiplier(), false},
      {"Popups.CrMultiplier.EquippedDrones", CreditEconomy::DronesCreditMultiplier(), false},
      {"Popups.CrMultiplier.EquippedSatellites", CreditEconomy::SatellitesCreditMultiplier(), false},
      {"Popups.CrMultiplier.SurgeSkill", static_cast<double>(SkillBuffs::CreditMultiplier()), false},
      {"Popups.CrMultiplier.Prestige", PrestigeEffects::CreditMult(), false},
      {"Popups.CrMultiplier.Galaxy", Balance::GalaxyIncomeMult(orv::SectorProgressHooks::Galaxy()), false},
      {"Common.TotalMult", CreditEconomy::TotalCreditMultiplier(), true},
  };
  std::vector<CreditMultiplierRow> rows;
  rows.reserve(std::size(sources));
  for (const Source& s : sources) rows.push_back({s.key, s.value, s.always, ValueText(s.value, s.always)});
  return rows;
}

CreditMultiplierViewModel::CreditMultiplierViewModel() {
  sources_.push_back(run::CreditMultiplierSources::Changed().Connect([this] { Refresh(); }));
  Refresh();
}

CreditMultiplierViewModel::~CreditMultiplierViewModel() {
  // The handler captures a raw pointer to this model, so the connection must be cut before the
  // model is gone.
  for (Connection& c : sources_) c.Disconnect();
}

std::string CreditMultiplierViewModel::title() const { return Loc::Get(CreditMultiplierBreakdown::kTitleKey); }

void CreditMultiplierViewModel::Refresh() {
  // The rows are replaced before Changed is emitted, so listeners read the new ones. It emits even
  // when no value differs.
  rows_ = CreditMultiplierBreakdown::Rows();
  ++refreshes_;
  Changed.Emit();
}

}  // namespace orv
