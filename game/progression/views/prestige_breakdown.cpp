/*
 * Turns upgrade levels and reward figures into the strings shown on screen. EffectFmt picks the
 * format for one effect value, and BuildEffectString calls it for the current and the next level
 * to make a row's text. PrestigeBreakdown::Now reads the player and prestige state at the moment
 * of the call and returns plain strings, so a caller must call it again to see a change.
 */
#include "game/progression/views/prestige_breakdown.h"

#include <cmath>

#include "engine/platform/bignum.h"
#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"

namespace orv::progression {

std::string FormatMult(float value) { return "x" + fmt::Format(value, "0.0"); }

bool EffectIsMult(PrestigeEffectId effect) { return IsMultiplicativeEffect(static_cast<std::int32_t>(effect)); }

double EffectIdentity(PrestigeEffectId effect) { return EffectIsMult(effect) ? 1.0 : 0.0; }

// The minutes are rounded with ties going to the even one: 0.025 hours is 1.5 minutes and gives 2,
// passed on as 120 seconds, while half a minute gives 0 and takes the zero text.
std::string HoursMinutes(double hours) {
  const float minutes = static_cast<float>(hours * 60.0);
  const std::int64_t m = RoundHalfEvenToInt64(static_cast<double>(minutes));
  if (m < 1) return Loc::DurationUnit(0, Loc::TimeUnit::Hours);
  return Loc::Duration(static_cast<double>(m) * 60.0, 2, false, false);
}

std::string EffectFmt(double v, PrestigeEffectId effect) {
  switch (effect) {
    case PrestigeEffectId::EnergyRegen:
      return Loc::Get("UI.Prestige.EffectPerSecond", "+" + fmt::Format(v, "0.##"));
    case PrestigeEffectId::StartingIncome:
      return "+" + Methods::NotateInt(BigDouble(v), 2);
    case PrestigeEffectId::ComboBonus:
      return "+" + fmt::Format(v * 100.0, "0") + "%";
    case PrestigeEffectId::WeaponSlots:
      // The row shows the total, base slots plus `v`, so it carries no plus sign.
      return fmt::Format(static_cast<double>(PlayerData::BaseWeaponSlots) + v, "0");
    case PrestigeEffectId::OfflineCapHours:
      return "+" + HoursMinutes(v);
    default:
      return (EffectIsMult(effect) ? "\u00d7" : "+") + fmt::Format(v, "0.##");
  }
}

std::string BuildEffectString(std::int32_t index, std::int32_t level) {
  const auto* def = PrestigeUpgrades::Def(index);
  if (!def) return {};
  // Below level 1 the row starts from the value that changes nothing, 1 for a multiplier and 0
  // otherwise. The maxed check comes before the next level is read, so a maxed upgrade never asks
  // EffectAt for a level past its last.
  const double now = level < 1 ? EffectIdentity(def->Effect) : def->EffectAt(level);
  if (PrestigeUpgrades::IsMaxed(index)) return Loc::Get("UI.Prestige.EffectMaxed", EffectFmt(now, def->Effect));
  return EffectFmt(now, def->Effect) + " \u2192 " + EffectFmt(def->EffectAt(level + 1), def->Effect);
}

std::string PrestigeAmount(std::int64_t amount) {
  return "<sprite=" + std::to_string(kIconPrestige) + ">" + fmt::Format(amount, "N0");
}

PrestigeBreakdown PrestigeBreakdown::Now() {
  PrestigeBreakdown b;
  const std::string disabled = Loc::Get("Common.Disabled");
  b.Credits = GameUtilities::FormatCost(PlayerData::CreditsThisPrestige());
  b.BaseReward = PrestigeAmount(PrestigeSystem::BasePrestigeGainPreview());
  b.StarterMult = PlayerData::HasPrestigeBoost2() ? FormatMult(2.0f) : disabled;
  b.EpicMult = PlayerData::HasPrestigeBoost3() ? FormatMult(3.0f) : disabled;
  b.NoAdsMult = PlayerData::HasNoAds() ? FormatMult(2.0f) : disabled;
  // An unset hook counts as a factor of 1, which hides the row and leaves SupernovaMult empty.
  const double supernova =
      PrestigeSystem::Installed.supernova_gain_mult ? PrestigeSystem::Installed.supernova_gain_mult() : 1.0;
  b.ShowSupernova = supernova > 1.0;
  if (b.ShowSupernova) b.SupernovaMult = FormatMult(static_cast<float>(supernova));
  b.TotalMult = FormatMult(static_cast<float>(PrestigeSystem::TotalGainMultiplier()));
  b.TotalReward = PrestigeAmount(PrestigeSystem::PrestigeGainPreview(1.0f));
  return b;
}

}  // namespace orv::progression
