/*
 * Decides when a prestige or a galaxy change is allowed, works out its payout and carries out the
 * reset. Prestige, travel and supernova differ only in target, payout and boost, and meet in
 * PerformPrestigeInto. That method first captures what the reset will erase, then pays, wipes,
 * moves the sector, rebuilds the run and signals listeners. Hooks to other systems are optional
 * and are tested before each call.
 */
#include "game/progression/prestige_system.h"

#include "engine/platform/log.h"
#include "game/core/perf_probe.h"
#include "game/seams/product_grants.h"
#include "game/progression/prestige_gain.h"
#include "game/mining/run_state.h"
#include "game/mining/sector_progress.h"
#include "game/seams/progression_hooks.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/state/records.h"

namespace orv {

bool PrestigeSystem::CanPrestige() {
  return !PlayerData::InEventEconomy() && run::SectorProgress::Current() > 2;
}

// Travel does not require CanPrestige; TravelToGalaxy uses that only to decide whether the trip
// pays.
bool PrestigeSystem::CanTravelTo(std::int32_t galaxy) {
  return !PlayerData::InEventEconomy() && galaxy != run::SectorProgress::Galaxy() &&
         run::SectorProgress::IsGalaxyUnlocked(galaxy);
}

double PrestigeSystem::BasePrestigeGain() {
  return PrestigeGain::Base(PlayerData::CreditsThisPrestige().ToDouble(), Config);
}

std::int64_t PrestigeSystem::BasePrestigeGainPreview() { return PrestigeGain::Clamp(BasePrestigeGain()); }

double PrestigeSystem::TotalGainMultiplier() {
  // Without the hook the factor is 1, so the product is just the player's own multiplier.
  const double supernova = Installed.supernova_gain_mult ? Installed.supernova_gain_mult() : 1.0;
  return supernova * static_cast<double>(PlayerData::PrestigeGainMultiplier());
}

std::int64_t PrestigeSystem::PrestigeGainPreview(float extra_multiplier) {
  return PrestigeGain::Preview(BasePrestigeGain(), TotalGainMultiplier(), extra_multiplier);
}

// Requests a payout without testing CanPrestige, so the caller has to test it first.
void PrestigeSystem::PerformPrestige(float extra_multiplier) {
  PerfProbe::MarkFrame("prestige");
  PerformPrestigeInto(run::SectorProgress::Galaxy(), extra_multiplier, true, false);
}

void PrestigeSystem::PerformSupernovaReset() {
  PerfProbe::MarkFrame("supernova");
  // The reset runs even when no prestige is due; CanPrestige decides only whether points are paid
  // with it.
  PerformPrestigeInto(run::SectorProgress::Galaxy(), 1.0f, CanPrestige(), true);
}

bool PrestigeSystem::TravelToGalaxy(std::int32_t galaxy, float extra_multiplier) {
  if (!CanTravelTo(galaxy)) return false;
  // Read once before the reset, since the answer depends on the sector progress that the reset
  // changes.
  const bool paid = CanPrestige();
  PerfProbe::MarkFrame("travel");
  // Reported ahead of the reset, while Galaxy() still names the place being left.
  if (Installed.track_travel) Installed.track_travel(run::SectorProgress::Galaxy(), galaxy, paid);
  // An unpaid trip drops the boost, so it is not recorded as ad boosted either.
  PerformPrestigeInto(galaxy, paid ? extra_multiplier : 1.0f, paid, false);
  return true;
}

void PrestigeSystem::PerformPrestigeInto(std::int32_t target_galaxy, float extra_multiplier, bool payout,
                                         bool supernova) {
  // Repeated here because PerformPrestige and a direct call arrive without this check.
  if (PlayerData::InEventEconomy()) {
    log::Warn("Prestige", "[Prestige] Ignored: a prestige can't run inside the Solar System Event.");
    return;
  }
  // Both amounts depend on the current credits, so they must be taken before those are reset. The
  // unboosted one serves the rating prompt.
  const std::int64_t amount = payout ? PrestigeGainPreview(extra_multiplier) : 0;
  const std::int64_t unboosted = payout ? PrestigeGainPreview(1.0f) : 0;
  // Kept for the tracking and completion calls, which need the old position.
  const std::int32_t planet = run::SectorProgress::Current();
  const std::int32_t galaxy = run::SectorProgress::Galaxy();

  last_credits_ = PlayerData::CreditsThisPrestige();
  // The count is read ahead of the award; an unpaid reset never counts as the first.
  last_first_ = payout && Metrics::Get("lifetime_prestige_count") <= 0;
  last_ad_boosted_ = extra_multiplier > 1.0f;
  last_unpaid_travel_ = !payout && !supernova;
  // Read before the award because the amount is added separately below; a total that already
  // included it would count it twice.
  const std::int64_t lifetime =
      supernova && Installed.supernova_lifetime_points ? Installed.supernova_lifetime_points() : 0;

  // The award is written and flushed on its own before anything is reset: a process killed part
  // way keeps the points together with the old credits, never loses both.
  if (payout) {
    PlayerData::AwardPrestige(amount, "prestige_reset");
    if (Installed.track_prestige) Installed.track_prestige(amount, planet, galaxy);
  }

  // Credits and weapons, and for a supernova the dark-matter half of the reset, reach the store in
  // one flush: a process killed part way keeps either the old state or the whole new one.
  PlayerData::Batch([&] {
    if (supernova && Installed.supernova_apply_reset) Installed.supernova_apply_reset(lifetime + amount, planet, galaxy);
    // Must come before the starting income, which would otherwise be wiped with the old credits.
    PlayerData::ResetCreditsForPrestige();
    if (Installed.starting_income) {
      const BigDouble income = Installed.starting_income();
      if (income.Sign() > 0) PlayerData::GrantStartingCredits(income);
    }
    PlayerData::ResetAttacksToInitial();
  });
  // The current planet is unfinished: leaving from planet 5 records 4 as completed in the old
  // galaxy.
  run::SectorProgress::NoteCompletedIn(galaxy, planet - 1);
  if (target_galaxy == galaxy) {
    run::SectorProgress::ResetToFirst();
  } else {
    run::SectorProgress::TravelTo(target_galaxy);
  }
  // The sector already points at the new planet here, so the rebuild starts from the new position
  // with an empty run record.
  run::RunState::Clear();
  if (Installed.rebuild_run) Installed.rebuild_run();
  // Raised after the rebuild, so listeners see the finished state.
  PrestigePerformed.Emit();
  // The same moment for listeners below the progression layer (the prestige sound).
  PrestigeEffects::Performed.Emit();
  // The ad boost never decides the rating prompt.
  if (unboosted >= kRatePromptMinGain) RateUs::TryShow(static_cast<std::int32_t>(RateUsTrigger::PrestigeGain));
}

HookHandles PrestigeSystem::InstallProductGrants() {
  // The gem counts are copied into the callbacks, which outlive this local.
  const ProductAmounts amounts;
  HookHandles held;
  held += ProductGrants::InstallGrant(
      ProductGrants::kStarterPack,
      [gems = amounts.prestige2_bonus_gems] {
        // Gems depend on the boost call returning true, yet the grant reports true either way, so
        // a repeat that returns false succeeds without a second bonus.
        if (PlayerData::GrantPrestigeBoost2() && gems > 0) PlayerData::AwardGems(gems, ProductGrants::kIapSource);
        return true;
      },
      [] { return PlayerData::HasPrestigeBoost2(); });
  held += ProductGrants::InstallGrant(
      ProductGrants::kEpicPack,
      [gems = amounts.prestige3_bonus_gems] {
        if (PlayerData::GrantPrestigeBoost3() && gems > 0) PlayerData::AwardGems(gems, ProductGrants::kIapSource);
        return true;
      },
      [] { return PlayerData::HasPrestigeBoost3(); });
  return held;
}

}  // namespace orv
