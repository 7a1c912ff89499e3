// Plays an idle event run at its fastest and prints its score over time: every generator level and
// upgrade bought the moment it is affordable (the costliest generator first), the x2 and x5 boosts
// kept running, both store bundles owned (their prestige multipliers and points), and a prestige
// whenever its gain reaches a share of the points held; the best of several shares is kept at every
// time. The Dyson run buys a ring cell whenever one is affordable (claims are always granted here).
// The terraform run (no prestige, no time warp in its store) is played the same way on its
// stations, planets and Terra Gem upgrades.
//
//   orv-event-rates [hours=72] [step_seconds=1] [warp_hours=0] [warp_at_hours=0]
//
// With warp hours, time warps of that many hours in all (the run's unboosted income in credits,
// as the store pays them; 86 is one of each of the store's three) are bought at the given time.
//
// Prints per mode, at checkpoints: hours, log10 of the best score, and the Dyson cells (the
// exoplanet orbits, the terraform planet); then for a few hourly rates the least start of a line from the join
// (orders = start + per_hour x hours) that covers every checkpoint.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "game/events/dyson/dyson_economy.h"
#include "game/events/exoplanet/exoplanet_economy.h"
#include "game/events/terraform/terraform_economy.h"
#include "game/state/save_scheduler.h"

namespace orv::events {
namespace {

constexpr std::int64_t kStart = 1'800'000'000;
const double kCheckpoints[] = {10.0 / 3600, 30.0 / 3600, 1.0 / 60, 2.0 / 60, 5.0 / 60, 0.25, 0.5, 1, 2, 3, 6, 12, 24, 48, 72};

struct Sample {
  double hours = 0, orders = 0, cells = 0;
};

IdleEconomyHost HostFor(std::int64_t& now, double multiplier) {
  IdleEconomyHost h;
  h.now = [&now] { return now; };
  h.window_end = [](const std::string&) { return kStart + 72 * 3600; };
  h.boosts_usable = [] { return true; };
  h.gems = [] { return std::int64_t{1'000'000'000}; };
  h.spend_gems = [](std::int64_t, const std::string&) { return true; };
  h.prestige_multiplier = [multiplier] { return multiplier; };
  return h;
}

// One run with one prestige share; `buy_own` buys the mode's own kind (cells, orbits).
struct Warps {
  double hours = 0;
  double at_hours = 0;
};

template <class Economy, class Kind>
std::vector<Sample> Play(Economy& e, const Warps& warps, double share, double hours, double step, std::int64_t& now,
                         const std::vector<Kind>& kinds, const std::function<void()>& buy_own,
                         const std::function<double()>& cells) {
  std::vector<Sample> out;
  std::size_t next = 0;
  const auto ticks = static_cast<std::int64_t>(hours * 3600 / step);
  double clock = 0;
  bool warped = !(warps.hours > 0);
  for (std::int64_t i = 0; i <= ticks && next < std::size(kCheckpoints); ++i) {
    for (bool x5 : {false, true})
      if (!e.BoostActive(x5)) e.TryUseBoost(x5);
    if (!warped && clock / 3600 >= warps.at_hours) {
      e.EarnCredits(e.IncomeForHours(warps.hours));
      warped = true;
    }
    // Points first: the mode's own kind, then the upgrades, cheapest first, while any is affordable.
    for (bool bought = true; bought;) {
      bought = false;
      buy_own();
      Kind best{};
      bool any = false;
      for (Kind k : kinds)
        if (e.CanAffordUpgrade(k) && (!any || e.UpgradeCost(k) < e.UpgradeCost(best))) best = k, any = true;
      if (any) bought = e.TryBuyUpgrade(best);
    }
    for (std::int32_t g = e.GeneratorCount() - 1; g >= 0; --g)
      if (const std::int32_t n = e.MaxBuyable(g); n > 0) e.TryBuy(g, n);
    const BigDouble gain = e.PrestigeGain();
    if (gain >= BigDouble(1) && gain >= e.Points() * BigDouble(share)) e.TryPrestige();
    e.Tick(static_cast<float>(step));
    clock += step;
    now = kStart + static_cast<std::int64_t>(clock);
    if (clock / 3600 >= kCheckpoints[next] - 1e-9) {
      const double score = e.Score();
      out.push_back({kCheckpoints[next], score >= 1 ? std::log10(score) : 0, cells()});
      ++next;
    }
  }
  return out;
}

void Report(const char* mode, const char* own, const std::vector<Sample>& best) {
  std::printf("%s\n  hours      log10(points)  %s\n", mode, own);
  for (const Sample& s : best) std::printf("  %9.4f  %13.3f  %5.0f\n", s.hours, s.orders, s.cells);
  for (double per_hour : {300.0, 20.0, 2.0, 0.5, 0.3, 0.05, 0.02, 0.01}) {
    double start = 0;
    for (const Sample& s : best) start = std::max(start, s.orders - per_hour * s.hours);
    std::printf("  per hour %6.2f: start %.3f covers every checkpoint\n", per_hour, start);
  }
}

void Keep(std::vector<Sample>& best, const std::vector<Sample>& run) {
  if (best.empty()) best = run;
  for (std::size_t i = 0; i < std::min(best.size(), run.size()); ++i)
    if (run[i].orders > best[i].orders) best[i] = run[i];
}

const double kShares[] = {0.1, 0.5, 1, 3, 1e300};

void Dyson(const Warps& warps, double hours, double step) {
  std::vector<Sample> best;
  for (double share : kShares) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());  // every run from a fresh save
    DysonEventConfig config;
    const auto& d = config.data();
    DysonEventState state;
    state.EnsureRunFor("w1");
    std::int64_t now = kStart;
    DysonEconomy e(&config, state, HostFor(now, d.BundleA.PrestigeMultiplier * d.BundleB.PrestigeMultiplier));
    e.AddPoints(BigDouble(static_cast<double>(d.BundleA.DysonPoints + d.BundleB.DysonPoints)));
    e.Enter();
    using K = DysonUpgradeKind;
    Keep(best, Play<DysonEconomy, K>(
                   e, warps, share, hours, step, now, {K::Output, K::Speed, K::Storage},
                   [&] {
                     while (e.BuyExpand()) {
                     }
                   },
                   [&] { return static_cast<double>(e.Cells()); }));
  }
  Report("dyson", "cells", best);
}

void Exoplanet(const Warps& warps, double hours, double step) {
  std::vector<Sample> best;
  for (double share : kShares) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    ExoplanetEventConfig config;
    const auto& d = config.data();
    ExoplanetEventState state;
    state.EnsureRunFor("w1");
    std::int64_t now = kStart;
    ExoplanetEconomy e(&config, state, HostFor(now, d.BundleA.PrestigeMultiplier * d.BundleB.PrestigeMultiplier));
    e.AddPoints(BigDouble(static_cast<double>(d.BundleA.ExoplanetPoints + d.BundleB.ExoplanetPoints)));
    e.ResetToStart();
    using K = ExoplanetUpgradeKind;
    Keep(best, Play<ExoplanetEconomy, K>(
                   e, warps, share, hours, step, now, {K::NewOrbit, K::Output, K::Speed, K::Storage}, [] {},
                   [&] { return static_cast<double>(e.Orbits()); }));
  }
  Report("exoplanet", "orbits", best);
}

// The terraform run has no prestige and no time warp: the stations opened and levelled cheapest
// first, the planet completed when every station is maxed, the Terra Gem upgrades bought cheapest
// first, the x2 and x5 boosts always running at no cost, the rewarded-ad boost always at its
// ladder's top, the collector emptied, both bundles owned and one of each gem pack bought at once.
void Terraform(double hours, double step) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  TerraformEventConfig config;
  const auto& d = config.data();
  TerraformEventState state;
  state.StartRunFor("w1", config);
  double clock = 0;
  std::mt19937_64 rng(7);
  TerraformEconomyHost h;
  h.unscaled_time = [&clock] { return clock; };
  h.server_now_ms = [&clock] { return (kStart + static_cast<std::int64_t>(clock)) * 1000; };
  h.boosts_usable = [] { return true; };
  h.random = [&rng] { return std::uniform_real_distribution<double>(0, 1)(rng); };
  TerraformEconomy e(config, state, h);
  for (bool second : {false, true}) state.SetBundleOwned(second);
  e.AwardDirect(std::int64_t{d.BundleA.TerraGems} + d.BundleB.TerraGems + d.PackSmall.TerraGems +
                d.PackMedium.TerraGems + d.PackLarge.TerraGems);
  e.StartCollectorIfNeeded();
  constexpr float kAdTop = 5.0f;  // the rewarded-ad ladder's highest multiplier
  using K = TerraformUpgradeKind;
  std::vector<Sample> out;
  std::size_t next = 0;
  const auto ticks = static_cast<std::int64_t>(hours * 3600 / step);
  for (std::int64_t i = 0; i <= ticks && next < std::size(kCheckpoints); ++i) {
    for (bool x5 : {false, true})
      if (!e.BoostActive(x5)) {
        e.AwardDirect(e.BoostCost(x5));
        e.TryUseBoost(x5);
      }
    if (!e.AdFull()) e.GrantAdBoost(kAdTop);
    e.Collect();
    for (bool bought = true; bought;) {
      bought = false;
      K best{};
      bool any = false;
      for (K k : {K::PopMultiplier, K::CycleSpeed, K::LuckyCycle, K::InstantCycle, K::CollectorCapacity})
        if (e.CanAffordUpgrade(k) && (!any || e.UpgradeNextCost(k) < e.UpgradeNextCost(best))) best = k, any = true;
      if (any) bought = e.TryBuyUpgrade(best);
    }
    for (bool bought = true; bought;) {
      if (e.PlanetDone()) e.CompletePlanet();
      bought = e.TryOpenNext();
      std::int32_t best = -1;
      for (std::int32_t s = 0; s < e.StationCount(); ++s)
        if (e.IsOpen(s) && !e.IsMaxed(s) && (best < 0 || e.LevelCost(s) < e.LevelCost(best))) best = s;
      if (best >= 0 && e.TryLevelUp(best)) bought = true;
    }
    e.Tick(step);
    e.TickBoosts(step);
    e.TickAdBoost();
    clock += step;
    if (clock / 3600 >= kCheckpoints[next] - 1e-9) {
      const BigDouble score = state.Run().Earned;
      out.push_back({kCheckpoints[next], score >= BigDouble(1) ? score.Log10() : 0, static_cast<double>(e.Planet())});
      ++next;
    }
  }
  Report("terraform", "planet", out);
}

}  // namespace
}  // namespace orv::events

int main(int argc, char** argv) {
  using namespace orv;
  const double hours = argc > 1 ? std::atof(argv[1]) : 72;
  const double step = argc > 2 ? std::atof(argv[2]) : 1;
  SaveScheduler::EnsureRunner = [] {};
  SaveScheduler::Attach([] { return 0.0; });
  const events::Warps warps{argc > 3 ? std::atof(argv[3]) : 0, argc > 4 ? std::atof(argv[4]) : 0};
  events::Dyson(warps, hours, step);
  events::Exoplanet(warps, hours, step);
  events::Terraform(hours, step);
  SaveScheduler::Discard();
  SaveScheduler::Detach();
  return 0;
}
