// Plays an idle event run at its fastest and prints its score over time: every generator level and
// upgrade bought the moment it is affordable (the costliest generator first), the x2 and x5 boosts
// kept running, both store bundles owned (their prestige multipliers and points), and a prestige
// whenever its gain reaches a share of the points held; the best of several shares is kept at every
// time. The Dyson run buys a ring cell whenever one is affordable (claims are always granted here).
// The terraform run (no prestige, no time warp in its store) is played the same way on its
// stations, planets and Terra Gem upgrades. The asteroid run is played on its real field and fleet,
// the ships' weapons breaking cells frame by frame; the gates levels through the session; the solar
// run on the main run's driver, its stops' planets broken by the ship's weapons.
//
//   orv-event-rates [hours=72] [step_seconds=1] [warp_hours=0] [warp_at_hours=0] [modes] [frames]
//
// With warp hours, time warps of that many hours in all (the run's unboosted income in credits,
// as the store pays them; 86 is one of each of the store's three) are bought at the given time.
// `modes` is a comma list of dyson, exoplanet, terraform (the default: these three), asteroid
// (or asteroid-solo, asteroid-fleet: one variant), gates, solar, main (the main game's run, as a
// fresh account's first run) and veteran (the main game's run of an experienced account, in each
// galaxy of ORV_VETERAN_GALAXIES, a comma list, else 1: the tournament's score); `frames` the
// asteroid, solar and main runs' frame times in seconds (default 0.016667,0.033333,0.05,0.1).
// ORV_SOLAR_GEAR=none or best plays one of the solar variants; ORV_SOLAR_PACKS=K and
// ORV_ASTEROID_PACKS=K own K of each gem pack instead of one. The shipped configurations of the
// asteroid, gates, solar and main run are read from the assets folder (ORV_ASSETS, else the
// checkout's).
//
// Prints per mode, at checkpoints: hours, log10 of the best score (gates: the level), and the Dyson
// cells (the exoplanet orbits, the terraform planet, the asteroid field); then for a few hourly
// rates the least start of a line from the join (orders = start + per_hour x hours) that covers
// every checkpoint.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/clock.h"
#include "engine/render/camera.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/scene/asteroid_session.h"
#include "game/events/dyson/dyson_economy.h"
#include "game/events/exoplanet/exoplanet_economy.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/gates/gates_config_io.h"
#include "game/events/gates/gates_level_generator.h"
#include "game/events/gates/scene/gates_autopilot.h"
#include "game/events/gates/scene/gates_session.h"
#include "game/events/solar/solar_weapon_set.h"
#include "game/events/solar/solar_ads.h"
#include "game/events/solar/solar_event_system.h"
#include "game/features/gameplay_features.h"
#include "game/drones/drone_config.h"
#include "game/items/item_catalog.h"
#include "game/items/item_level_table.h"
#include "game/items/item_stat_calculator.h"
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/store_shop.h"
#include "game/monetisation/rewarded_offer.h"
#include "game/mining/run_state.h"
#include "game/mining/sector_progress.h"
#include "game/progression/prestige_catalogue.h"
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/satellites/satellite_config.h"
#include "game/seams/drone_hooks.h"
#include "game/seams/event_mode_hooks.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/planet_completion_hooks.h"
#include "game/seams/satellite_hooks.h"
#include "game/skills/ship_skills.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_config.h"
#include "game/supernova/supernova_system.h"
#include "game/weapons/ui/weapon_purchases.h"
#include "game/events/terraform/terraform_economy.h"
#include "game/state/balance.h"
#include "game/state/save_scheduler.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

constexpr std::int64_t kStart = 1'800'000'000;
const std::vector<double> kSparse = {10.0 / 3600, 30.0 / 3600, 1.0 / 60, 2.0 / 60, 5.0 / 60, 0.25, 0.5, 1, 2, 3, 6, 12, 24, 48, 72};
// Dense: every second for 2 minutes, every 10 s to an hour, every minute to 3 hours, then every
// 10 minutes.
std::vector<double> DenseCheckpoints() {
  std::vector<double> out;
  for (int s = 1; s <= 120; ++s) out.push_back(s / 3600.0);
  for (int s = 130; s <= 3600; s += 10) out.push_back(s / 3600.0);
  for (int m = 61; m <= 180; ++m) out.push_back(m / 60.0);
  for (int m = 190; m <= 72 * 60; m += 10) out.push_back(m / 60.0);
  return out;
}
std::vector<double> kCheckpoints = kSparse;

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
  for (std::int64_t i = 0; i <= ticks && next < kCheckpoints.size(); ++i) {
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
  // A score only grows: a line covers the run between two checkpoints when it stands at the later
  // one's score already at the earlier one (from the join to the first checkpoint, at the start).
  for (double per_hour : {300.0, 100.0, 20.0, 5.0, 2.0, 0.5, 0.3, 0.1, 0.05, 0.02, 0.01, 0.005, 0.003}) {
    double start = 0, between = 0;
    for (std::size_t i = 0; i < best.size(); ++i) {
      start = std::max(start, best[i].orders - per_hour * best[i].hours);
      between = std::max(between, best[i].orders - per_hour * (i ? best[i - 1].hours : 0));
    }
    std::printf("  per hour %6.3f: start %.3f covers every checkpoint, %.3f the run between them\n", per_hour, start,
                between);
  }
}

void Keep(std::vector<Sample>& best, const std::vector<Sample>& run) {
  if (best.empty()) best = run;
  for (std::size_t i = 0; i < std::min(best.size(), run.size()); ++i)
    if (run[i].orders > best[i].orders) best[i] = run[i];
}

const double kShares[] = {0.1, 0.5, 1, 3, 1e300};

// The Dyson and exoplanet runs: both bundles owned (their prestige multipliers and points), every
// prestige share played from a fresh save, the best kept at every checkpoint. `Mode` names the
// economy, its state and upgrade kinds, and how a run begins and buys the mode's own kind.
template <class Mode>
void PlayIdle(const Warps& warps, double hours, double step) {
  using Economy = typename Mode::Economy;
  std::vector<Sample> best;
  for (double share : kShares) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());  // every run from a fresh save
    typename Economy::Config config;
    const auto& d = config.data();
    typename Mode::State state;
    state.EnsureRunFor("w1");
    std::int64_t now = kStart;
    Economy e(&config, state, HostFor(now, d.BundleA.PrestigeMultiplier * d.BundleB.PrestigeMultiplier));
    e.AddPoints(BigDouble(static_cast<double>(Mode::Points(d.BundleA) + Mode::Points(d.BundleB))));
    Mode::Begin(e);
    Keep(best, Play<Economy, typename Mode::Kind>(
                   e, warps, share, hours, step, now, Mode::Kinds(), [&] { Mode::BuyOwn(e); },
                   [&] { return Mode::Own(e); }));
  }
  Report(Mode::kName, Mode::kOwn, best);
}

// What the Dyson and exoplanet modes share: their types and their bundles' points member.
template <class E, class S, class K, class Bundle, std::int32_t Bundle::*BundlePoints>
struct IdleModeOf {
  using Economy = E;
  using State = S;
  using Kind = K;
  static std::int64_t Points(const Bundle& b) { return b.*BundlePoints; }
};

struct DysonMode
    : IdleModeOf<DysonEconomy, DysonEventState, DysonUpgradeKind, DysonBundleDef, &DysonBundleDef::DysonPoints> {
  static constexpr const char* kName = "dyson";
  static constexpr const char* kOwn = "cells";
  static void Begin(Economy& e) { e.Enter(); }
  static std::vector<Kind> Kinds() { return {Kind::Output, Kind::Speed, Kind::Storage}; }
  static void BuyOwn(Economy& e) {
    while (e.BuyExpand()) {
    }
  }
  static double Own(const Economy& e) { return static_cast<double>(e.Cells()); }
};

struct ExoplanetMode : IdleModeOf<ExoplanetEconomy, ExoplanetEventState, ExoplanetUpgradeKind, ExoplanetBundleDef,
                                  &ExoplanetBundleDef::ExoplanetPoints> {
  static constexpr const char* kName = "exoplanet";
  static constexpr const char* kOwn = "orbits";
  static void Begin(Economy& e) { e.ResetToStart(); }
  static std::vector<Kind> Kinds() { return {Kind::NewOrbit, Kind::Output, Kind::Speed, Kind::Storage}; }
  static void BuyOwn(Economy&) {}
  static double Own(const Economy& e) { return static_cast<double>(e.Orbits()); }
};

// The terraform run has no prestige and no time warp: the stations opened and levelled cheapest
// first, the planet completed when every station is maxed, the Terra Gem upgrades bought cheapest
// first, the x2 and x5 boosts always running at no cost, the rewarded-ad boost always at its
// ladder's top, the collector emptied, both bundles owned and one of each gem pack bought at once.
void Terraform(const std::string& assets, double hours, double step) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  const TerraformEventConfig config = LoadTerraformConfig(assets);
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
  for (std::int64_t i = 0; i <= ticks && next < kCheckpoints.size(); ++i) {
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

// The asteroid run is played on its real field and fleet: the session builds each field, flies the
// fleet in and the ships' weapons fire and break cells at a fixed frame. Its score is the ACR the
// run earned. Every weapon unlock and level bought cheapest first the moment it is affordable (the
// first pick of each draw), every ship and slot and fleet upgrade bought as soon as the event gems
// pay, the x2 and x5 boosts always running at no cost, the ad boost always at its ladder's top, the
// collector emptied every frame, both bundles and `packs` of each gem pack owned at the join
// (ORV_ASTEROID_PACKS, one unless set). The solo and fleet variants are both played and the best
// kept at every checkpoint.
std::vector<Sample> PlayAsteroid(const std::string& assets, bool solo, bool save_for_ships, double hours,
                                 double frame, std::int64_t packs) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  EngineRandom::InitState(7);
  Balance::ResetToDefaults();
  std::string error;
  const EventsConfig schedule = *ParseEventsConfig(R"({"alwaysOn": true})", &error);
  ScriptedEventServer server(EventModeId::Asteroid);
  double clock = 0;
  AsteroidEvent::Sources src;
  src.functions = &server.functions();
  std::int64_t base = kStart;
  src.clock = {[&clock, &base] { return base + static_cast<std::int64_t>(clock); }, [&clock] { return 1000 + clock; }};
  src.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
  src.planets_completed = [] { return 1000; };
  AsteroidEvent event(schedule, LoadAsteroidConfig(assets), src);
  // Joined at the window's start, so the whole window is played; the run stops at its end.
  const EventWindow window = event.system().Window();
  base = window.StartsAt;
  const std::int64_t ends = window.EndsAt;
  std::fprintf(stderr, "asteroid: the window runs from %lld to %lld\n", static_cast<long long>(base),
               static_cast<long long>(ends));
  server.SetBucket(event.system().Window(), {.members = 3, .own_rank = 2});
  std::string refusal = "no answer";
  event.Join(solo, [&refusal](const BoardReply& r) { refusal = r.answer.success ? "" : r.answer.error + " " + r.answer.message; });
  if (!event.system().IsJoined() || !event.TryEnter()) {
    std::fprintf(stderr, "asteroid: the window could not be joined (%s, active %d)\n", refusal.c_str(),
                 event.system().Window().IsActive ? 1 : 0);
    return {};
  }
  AsteroidRun& run = event.run();
  run.shop.GrantToRun(AsteroidShop::kBundleA);
  run.shop.GrantToRun(AsteroidShop::kBundleB);
  for (const char* id : {AsteroidShop::kPackSmall, AsteroidShop::kPackMedium, AsteroidShop::kPackLarge})
    run.shop.GrantToRun(id, packs);
  AsteroidSession session(event, run::PlayerShip{}, AsteroidCameraSettings{}, 720.0f / 1280, 1280);
  session.completed_popup = [](const AsteroidFieldCompletion&, std::function<void()>) { return false; };
  constexpr float kAdTop = 5.0f;  // the rewarded-ad ladder's highest multiplier
  AsteroidEconomy& e = run.economy;
  std::vector<Sample> out;
  std::size_t next = 0;
  const auto frames = static_cast<std::int64_t>(hours * 3600 / frame);
  for (std::int64_t i = 0; i <= frames && next < kCheckpoints.size() && base + clock < ends; ++i) {
    for (bool x5 : {false, true})
      if (!run.boosts.IsActive(x5) && run.boosts.CanUseNow()) {
        run.gems.AwardDirect(run.boosts.Cost(x5), "boost");
        run.boosts.TryUse(x5);
      }
    if (!run.ad_boost.IsFull()) run.ad_boost.Grant(kAdTop);
    run.collector.Collect();
    // Event gems: ships and slots first (more weapons firing), then the fleet upgrades cheapest first.
    for (bool bought = true; bought;) {
      bought = false;
      for (std::int32_t ship = 0; ship < e.ShipCount(); ++ship)
        if (e.ShipNextCost(ship) != kAsteroidUnpayable && run.gems.CanAfford(e.ShipNextCost(ship)))
          bought = e.TryBuyShip(ship) || bought;
      // Saving for the ships: no fleet upgrade while a ship or slot is still to buy.
      bool ships_left = false;
      for (std::int32_t ship = 0; ship < e.ShipCount(); ++ship)
        ships_left = ships_left || e.ShipNextCost(ship) != kAsteroidUnpayable;
      std::int32_t cheapest = -1;
      for (std::int32_t k = 0; k < kAsteroidUpgradeKindCount && !(save_for_ships && ships_left); ++k) {
        const auto kind = static_cast<AsteroidUpgradeKind>(k);
        if (!run.upgrades.IsMaxed(kind) && run.upgrades.CanAfford(kind) &&
            (cheapest < 0 || run.upgrades.NextCost(kind) < run.upgrades.NextCost(static_cast<AsteroidUpgradeKind>(cheapest))))
          cheapest = k;
      }
      if (cheapest >= 0) bought = run.upgrades.TryBuy(static_cast<AsteroidUpgradeKind>(cheapest)) || bought;
    }
    // ACR: the next unlock or a level, cheapest first, while any is affordable.
    for (bool bought = true; bought;) {
      bought = false;
      std::int32_t level = -1;
      for (std::int32_t w = 0; w < e.WeaponCount(); ++w)
        if (e.IsWeaponOwned(w) && (level < 0 || e.LevelCost(w) < e.LevelCost(level))) level = w;
      const bool unlock = e.CanAffordUnlock() && (level < 0 || e.NextUnlockCost() <= e.LevelCost(level));
      if (unlock) {
        for (std::int32_t w : e.GetOrRollPicks(3)) {
          std::int32_t ship = 0;
          while (ship < e.ShipCount() && !e.IsOnEveryShip(w) && !e.HasFreeSlot(ship)) ++ship;
          if (e.TryUnlock(w, ship)) {
            bought = true;
            break;
          }
        }
      }
      if (!bought && level >= 0 && e.Wallet() >= e.LevelCost(level)) bought = e.TryLevelUp(level);
    }
    session.Update(static_cast<float>(frame), false);
    clock += frame;
    if (clock / 3600 >= kCheckpoints[next] - 1e-9) {
      const BigDouble score = event.state().Run().Earned;
      out.push_back({kCheckpoints[next], score >= BigDouble(1) ? score.Log10() : 0,
                     static_cast<double>(event.state().Field())});
      // A long run says where it stands as it goes.
      std::fprintf(stderr, "asteroid %s%s, frame %.4f s: %.4f h, %.3f orders, field %d\n", solo ? "solo" : "fleet",
                   save_for_ships ? " ships" : "", frame,
                   out.back().hours, out.back().orders, event.state().Field());
      ++next;
    }
  }
  return out;
}

// Every frame time a device may run at (the client paces to 60 a second; the session takes at most
// 0.1 s of motion a frame), each variant; the best kept at every checkpoint.
void Asteroid(const std::string& assets, const std::string& variants, const std::string& gems,
              const std::vector<double>& frames, double hours) {
  std::vector<Sample> best;
  for (double frame : frames)
    for (bool solo : {true, false})
      for (bool save : {false, true})
        if ((variants.empty() || variants == (solo ? "solo" : "fleet")) && (gems.empty() || gems == (save ? "ships" : "cheapest"))) {
          const char* packs = std::getenv("ORV_ASTEROID_PACKS");
          const std::vector<Sample> run =
              PlayAsteroid(assets, solo, save, hours, frame, packs ? std::max(1LL, std::atoll(packs)) : 1);
          std::printf("asteroid %s, gems %s, at a frame of %.4f s:", solo ? "solo" : "fleet", save ? "for the ships first" : "cheapest first", frame);
          for (const Sample& s : run) std::printf(" %.3f", s.orders);
          std::printf("\n");
          Keep(best, run);
        }
  Report("asteroid", "field", best);
}

// A gates level is won only by breaking its boss, which the level's plan brings in at its boss
// time; the world steps 1/60 s of game time for each 1/60 s of the frames (no faster with any
// device), and the report follows the ending. So no level is finished sooner than its boss time
// plus the ending, whoever plays it. Levels 1 to `played` are played through the session by the
// autopilot with every upgrade at its cap (the best army any player can field) to show the
// measured wins take at least that; the boss time of every level up to `planned` is read from the
// generator. The fastest climb is then a won level every boss time plus ending, one after another
// with no lobby time, each reported at once (the spacing is shorter).
void Gates(const std::string& assets, double hours, int played, int planned) {
  const gates::GatesEventConfig event = gates::LoadGatesEventConfig(assets);
  const gates::GatesConfig& cfg = event.Gameplay;
  gates::GatesSession session(cfg);
  session.Upgrades = {cfg.UpgradeCap, cfg.UpgradeCap, cfg.UpgradeCap, cfg.UpgradeCap};
  double least_win = 1e9, least_margin = 1e9;
  int won = 0;
  for (int level = 1; level <= played; ++level) {
    session.Prepare(level);
    std::optional<gates::GatesRunOutcome> got;
    session.Begin([&got](const gates::GatesRunOutcome& o) { got = o; });
    gates::GatesAutopilot pilot;
    constexpr float kStep = gates::GatesWorld::Step;
    int frames = 0;
    for (; frames < 60 * 120 && !got; ++frames)
      session.Frame({.dt = kStep, .unscaled_dt = kStep, .drag = pilot.Drag(*session.World(), session.TargetX()),
                     .held = true});
    if (!got || !got->Won()) continue;
    ++won;
    const double seconds = frames * static_cast<double>(kStep);
    least_win = std::min(least_win, seconds);
    least_margin = std::min(least_margin, seconds - (session.LevelDef()->Boss.Time + gates::GatesSession::EndingSeconds));
  }
  std::printf("gates\n  levels 1-%d played at every upgrade's cap: %d won; the quickest win took %.2f s, at least "
              "%.2f s more than its boss time plus the ending\n",
              played, won, least_win, least_margin);
  // The fastest climb: level n is reached after the boss times plus endings of levels 1 to n.
  std::vector<double> reached;  // seconds to finish each level
  double t = 0, least_boss = 1e9;
  for (int level = 1; level <= planned && t <= hours * 3600; ++level) {
    const double boss = gates::GatesLevelGenerator::Generate(cfg, level).Boss.Time;
    least_boss = std::min(least_boss, boss);
    t += boss + gates::GatesSession::EndingSeconds;
    reached.push_back(t);
  }
  std::printf("  the least boss time of levels 1-%zu: %.2f s\n  hours      level\n", reached.size(), least_boss);
  std::vector<Sample> out;
  for (double h : kCheckpoints) {
    if (h > hours) break;
    const auto n = std::upper_bound(reached.begin(), reached.end(), h * 3600) - reached.begin();
    out.push_back({h, static_cast<double>(n), 0});
    std::printf("  %9.4f  %9ld\n", h, static_cast<long>(n));
  }
  for (double per_hour : {120.0, 150.0, 175.0, 180.0, 200.0}) {
    double start = 0;
    for (const Sample& s : out) start = std::max(start, s.orders - per_hour * s.hours);
    std::printf("  per hour %6.2f: start %.3f covers every checkpoint\n", per_hour, start);
  }
}


// An experienced account for the main run: what the shipped configurations allow at their top,
// written into the save the run reads at start. `galaxy` 0 plays a fresh account.
struct Veteran {
  std::int32_t galaxy = 0;
};

// The uncapped prestige upgrades (the credit and damage multipliers) past their authored top.
constexpr std::int32_t kVeteranUncappedLevel = 100;

// Writes the experienced account's save: every general prestige upgrade at its top (the uncapped
// ones at kVeteranUncappedLevel), every weapon meta-upgrade bought, every supernova upgrade at its
// top with the five supernova weapons, every skill owned at the top rarity and equipped, the
// lifetime credit boost, the account in `galaxy` with every galaxy to it unlocked; and installs
// the gear's credit profit (the top rarity at level 50 in every slot) and the drones' and
// satellites' credit bonuses at the catalogues' best (their slots' worth, the drones at the top
// level). The gear's damage and speed come with PlaySolar's `gear`.
void SeedVeteran(const std::string& assets, const Veteran& v) {
  const std::shared_ptr<const PrestigeConfig> prestige = ShippedPrestigeConfig(assets);
  PlayerDataDto d;
  d.SaveVersion = PlayerData::kCurrentSaveVersion;
  for (const auto& u : prestige->GeneralUpgrades) d.PrestigeUpgradeLevels.push_back(u.Uncapped ? kVeteranUncappedLevel : u.MaxLevel);
  d.PrestigeUpgradeUnlockCount = static_cast<std::int32_t>(prestige->GeneralUpgrades.size());
  for (const auto& w : prestige->WeaponUpgrades)
    d.WeaponUpgradeStates.push_back({static_cast<AttackKind>(w.Weapon), static_cast<std::int32_t>(w.Upgrades.size())});
  d.WeaponMetaUnlockCount = static_cast<std::int32_t>(prestige->WeaponUpgrades.size());
  static const SupernovaConfig supernova_config;
  d.SupernovaCount = 1;
  for (const auto& u : supernova_config.GeneralUpgrades) d.SupernovaUpgradeLevels.push_back(u.MaxLevel);
  for (const auto& w : supernova_config.Weapons) d.SupernovaWeaponsUnlocked.push_back(static_cast<std::int32_t>(w.Weapon));
  for (std::int32_t k = 0; k < kSkillKindCount; ++k) {
    d.SkillStates.push_back({static_cast<SkillKind>(k), true, Rarity::Ultimate, 1});
    d.EquippedSkills.push_back(k);
  }
  d.OnboardingStage = static_cast<std::int32_t>(OnboardingStage::Completed);
  d.HasLifetimeCreditBoost = true;
  Prefs().SetString(PlayerData::kKey, ToJsonText(d));
  for (std::int32_t g = 2; g <= v.galaxy; ++g) run::SectorProgress::UnlockGalaxy(g);
  if (v.galaxy > 1) run::SectorProgress::TravelTo(v.galaxy);
  PlayerData::DropCache();
  PlayerData::EnsureLoaded();
  SupernovaSystem::Config = &supernova_config;
  SupernovaSystem::Install();
  InstallWeaponMeta(assets);
  skills::ShipSkills::Install(assets);
  // The gear's main stat (credit profit) at the top rarity and level in each slot.
  const float items = kInventoryItemTypeCount * items::ItemStatCalculator::GetMiningProfit(items::kRarityCount - 1, 50);
  static HookHandles held;
  held += InventoryItemStatCalculator::MiningProfitBonusHandler.Install([items] { return items; });
  const drones::DroneConfig drones = drones::LoadDroneConfig(assets);
  std::vector<float> drone_percent;
  for (const drones::DroneDefinition& def : drones.Drones) drone_percent.push_back(drones.GetCreditMultPercent(&def, drones.MaxLevel));
  std::sort(drone_percent.rbegin(), drone_percent.rend());
  float drone_total = 0;
  for (std::size_t i = 0; i < drone_percent.size() && i < static_cast<std::size_t>(drones.SlotCount); ++i) drone_total += drone_percent[i];
  held += DroneHooks::CreditMultPercentHandler.Install([drone_total] { return drone_total; });
  const satellites::SatelliteConfig satellites = satellites::LoadSatelliteConfig(assets);
  std::vector<float> satellite_percent;
  for (const auto& def : satellites.Data().Satellites) satellite_percent.push_back(def.CreditMultPercent);
  std::sort(satellite_percent.rbegin(), satellite_percent.rend());
  float satellite_total = 0;
  for (std::size_t i = 0; i < satellite_percent.size() && static_cast<int>(i) < satellites.SlotCount(); ++i)
    satellite_total += satellite_percent[i];
  held += SatelliteHooks::CreditMultPercentHandler.Install([satellite_total] { return satellite_total; });
  std::fprintf(stderr, "veteran, galaxy %d: gear +%.0f %%, drones +%.0f %%, satellites +%.0f %% credits\n", v.galaxy, items,
               drone_total, satellite_total);
}

// The solar run is played on the main run's driver in a scene of its own, as the gameplay scene
// holds it (its feature list's solar entry, the shipped run and solar configurations, a fixed
// seed): the ship flies the stop's planet and its weapons break cells frame by frame, a cleared
// planet completes the stop and the next one is built. Its score is the credits the run earned.
// Every weapon unlock (the first pick of each hand) and level is bought cheapest first the moment
// the run's credits pay; every ship upgrade (slots, damage, speeds, credits, gold) cheapest first
// as soon as the solar gems pay; the x2 and x5 boosts always run at no cost, the rewarded-ad boost
// is always on at its ladder's top, the collector is emptied every frame, both bundles and one of
// each gem pack are owned from the join (ORV_SOLAR_PACKS=K: K of each; ORV_SOLAR_PACKS_AT=H: the
// packs past the first of each bought H hours after the join).
// With `gear`, the main game's gear the solar run keeps (the items' mining damage and movement
// speed; prestige, weapon meta-upgrades, drones, satellites, skills and supernova effects read
// neutral inside it) at the most the shipped catalogue holds: each slot's highest of each.
// The solar gem packs the run owns: `count` of each, all from the join, or one of each from the join
// and the rest bought at `at_hours`.
struct SolarPacks {
  std::int64_t count = 1;
  double at_hours = 0;
};

// With `main_run`, the main game's run outside the event (see Main).
std::vector<Sample> PlaySolar(const std::string& assets, double hours, double frame, bool gear, bool main_run = false,
                              const SolarPacks& packs = {}, Veteran veteran = {}) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  EngineRandom::InitState(7);
  Balance::ResetToDefaults();
  PlayerData::DropCache();
  PlayerData::ResetLimits();
  Metrics::DropCache();
  run::RunState::DropCache();
  run::SectorProgress::DropCache();
  EventModeHooks::Reset();
  InventoryStats::Reset();
  if (gear) {
    const std::shared_ptr<items::ItemCatalog> catalog = items::LoadItemCatalog(assets);
    std::array<float, kInventoryItemTypeCount> damage{}, move{};
    for (const auto& item : catalog->AllItems) {
      const auto t = static_cast<std::size_t>(item->Type);
      if (t >= damage.size()) continue;
      float d = 0, m = 0;
      const auto counted = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, item->SubStatCount)), item->SubStats.size());
      for (std::size_t i = 0; i < counted; ++i) {
        if (item->SubStats[i].Type == items::ItemSubStatType::MiningDamage) d += item->SubStats[i].BaseValue;
        if (item->SubStats[i].Type == items::ItemSubStatType::MovementSpeed) m += item->SubStats[i].BaseValue;
      }
      damage[t] = std::max(damage[t], d);
      move[t] = std::max(move[t], m);
    }
    float d = 0, m = 0;
    for (std::size_t t = 0; t < damage.size(); ++t) d += damage[t], m += move[t];
    InventoryStats::DamageMultiplier = 1 + d / 100;
    InventoryStats::MoveSpeedMultiplier = 1 + m / 100;
    std::fprintf(stderr, "%s: gear x%.2f damage, x%.2f movement speed\n", main_run ? "main" : "solar",
                 InventoryStats::DamageMultiplier, InventoryStats::MoveSpeedMultiplier);
  }
  if (veteran.galaxy > 0) SeedVeteran(assets, veteran);
  run::PlanetCompletionHooks::ShowPopup = nullptr;
  run::PlanetCompletionHooks::GrantReward = nullptr;
  run::PlanetCompletionHooks::MainScreenCovered = nullptr;
  std::string error;
  const EventsConfig schedule = *ParseEventsConfig(R"({"alwaysOn": true, "lineup": {"weekend": "solar", "weekday": "solar"}})", &error);
  const SolarEventConfig config = LoadSolarConfig(assets);
  ScriptedEventServer server(EventModeId::Solar);
  SolarEventState state;
  double clock = 0;
  std::int64_t base = kStart;
  const auto now = [&clock, &base] { return base + static_cast<std::int64_t>(clock); };
  const auto set_clock = [&] { clock::SetFakeUnixMillis((base * 1000) + static_cast<std::int64_t>(clock * 1000)); };
  set_clock();
  SolarEventSystem::Sources src;
  src.functions = &server.functions();
  src.clock = {now, [&clock] { return 1000 + clock; }};
  src.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
  src.planets_completed = [] { return 1000; };
  src.ignore_unlock = [] { return false; };
  src.in_event_economy = [] { return PlayerData::InEventEconomy(); };
  SolarEventSystem solar(schedule, config, state, src);
  const EventWindow window = solar.system().Window();
  base = window.StartsAt;
  set_clock();
  const std::int64_t ends = window.EndsAt;
  server.SetBucket(solar.system().Window(), {.members = 3, .own_rank = 2});
  const HookHandles weapons = SolarRunWeapons{[&solar] { return solar.InEvent(); },
                                              [&config] { return &config->EventWeapons; },
                                              [&config](AttackKind k) { return config.WeaponName(static_cast<std::int32_t>(k)); },
                                              [&config](AttackKind k) { return config.WeaponDescription(static_cast<std::int32_t>(k)); }}
                                  .Install();
  {
    GameObject* go = GameObject::Create("Main Camera");
    go->setTag("MainCamera");
    go->AddComponent<Camera>()->SetAspect(720.0f / 1280.0f);
  }
  features::GameplayFeatures* features = features::GameplayFeatures::Create({});
  auto* driver = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
  driver->SetConfig(run::MiningGameConfig::Load(assets));
  const auto step = [&](double dt) {
    clock += dt;
    set_clock();
    Engine::Tick(dt);
  };
  step(frame);
  bool joined = false;
  solar.Join([&joined](const BoardReply& r) { joined = r.answer.success; });
  std::vector<Sample> out;
  if (!main_run && (!joined || !solar.TryEnter())) {
    std::fprintf(stderr, "solar: the window could not be joined or entered\n");
  } else {
    SolarEconomy& e = solar.economy();
    if (!main_run) {
      e.shop.GrantToRun(SolarShop::kBundleA);
      e.shop.GrantToRun(SolarShop::kBundleB);
      for (const char* id : SolarShop::kPacks) e.shop.GrantToRun(id, packs.at_hours > 0 ? 1 : packs.count);
    }
    monetisation::BoostAdButton ad;
    ad.event = main_run ? nullptr : &solar::kBoostButton;
    const float ad_top = ad.Ladder().Max;
    std::size_t next = 0;
    double next_ad = 0;
    const monetisation::RewardedAdOfferConfig& offer = monetisation::ActiveRewardedAdOfferConfig();
    monetisation::IncomeWindow income;
    income.RetentionSeconds = offer.CreditRewardWindowSeconds;
    const ScopedConnection earned = PlayerData::CreditsAwarded.Connect([&](BigDouble amount) { income.Record(clock, amount); });
    double next_offer = clock + offer.InitialDelay;
    std::int64_t offer_day = -1;
    std::int32_t offers_today = 0;
    using K = SolarShipUpgradeKind;
    const auto frames = static_cast<std::int64_t>(hours * 3600 / frame);
    for (std::int64_t i = 0; i <= frames && next < kCheckpoints.size() && (main_run || now() < ends); ++i) {
      for (bool x5 : {false, true})
        if (!main_run && !e.boosts.IsActive(x5) && e.boosts.CanUseNow()) {
          e.gems.AwardDirect(e.boosts.Cost(x5));
          e.boosts.TryUse(x5);
        }
      // The ad boost stacks to its cap: one more watch whenever a watch's time has run off.
      if (clock >= next_ad) {
        ad.GrantLadder(ad_top);
        next_ad = clock + ad.add_seconds_per_ad;
      }
      if (!main_run) e.collector.Collect();
      if (!main_run && packs.at_hours > 0 && clock / 3600 >= packs.at_hours && clock - frame < packs.at_hours * 3600)
        for (const char* id : SolarShop::kPacks) e.shop.GrantToRun(id, packs.count - 1);
      if (offer.Enabled && clock >= next_offer) {
        if (const std::int64_t day = now() / 86400; day != offer_day) offer_day = day, offers_today = 0;
        if (offers_today < offer.DailyLimit) {
          const BigDouble credits = offer.ComputeCreditReward(income.SumLast(clock, offer.CreditRewardWindowSeconds));
          monetisation::IncomeWindow::PayUncounted([&credits] { PlayerData::Award(credits); });
          ++offers_today;
        }
        next_offer = clock + std::max(offer.Cooldown, 1.0f);
      }
      for (bool bought = !main_run; bought;) {
        std::optional<K> cheapest;
        for (std::int32_t k = 0; k < kSolarShipUpgradeKinds; ++k) {
          const auto kind = static_cast<K>(k);
          if (!e.upgrades.IsMaxed(kind) && e.upgrades.CanAfford(kind) &&
              (!cheapest || e.upgrades.NextCost(kind) < e.upgrades.NextCost(*cheapest)))
            cheapest = kind;
        }
        bought = cheapest && e.upgrades.TryBuy(*cheapest);
      }
      if (veteran.galaxy > 0) {
        // Both gem boosts kept running (the account's gems pay them), every skill cast when ready.
        for (const monetisation::ShopBooster& b : {monetisation::StoreShop::Boost2, monetisation::StoreShop::Boost5})
          if (!PlayerData::RunningBoost(b.source)) PlayerData::GrantTimedCreditBoost(b.multiplier, b.seconds, b.source);
        if (run::ShipView* ship = driver->Ship())
          for (int k = 0; k < static_cast<int>(ship->Logic().Skills().size()); ++k) ship->Logic().TryActivateSkill(k);
      }
      if (!driver->IsCompletionRunning()) weapons::BuyAffordableWeapons();
      step(frame);
      if (clock / 3600 >= kCheckpoints[next] - 1e-9) {
        const BigDouble score = main_run ? PlayerData::CreditsThisPrestige() : solar.Score();
        const std::int32_t stage = main_run ? run::SectorProgress::Current() : state.Stop();
        out.push_back({kCheckpoints[next], score >= BigDouble(1) ? score.Log10() : 0, static_cast<double>(stage)});
        std::fprintf(stderr, "%s%s, frame %.4f s: %.4f h, %.3f orders, %s %d\n", main_run ? "main" : "solar",
                     gear ? " gear" : "", frame, out.back().hours, out.back().orders, main_run ? "planet" : "stop", stage);
        ++next;
      }
    }
    if (!main_run) solar.Leave();
  }
  if (features) Destroy(features->gameObject());
  step(frame);
  Engine::Reset();
  EventModeHooks::Reset();
  InventoryStats::Reset();
  return out;
}

// The run driver leaves process-wide state behind (the engine's scene, the player's caches, the
// hooks' registries), so each run is played in a child process of its own and its samples read back.
std::vector<Sample> InItsOwnProcess(const std::function<std::vector<Sample>()>& play) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    close(fds[0]);
    const std::vector<Sample> run = play();
    const auto bytes = static_cast<std::size_t>(run.size() * sizeof(Sample));
    for (std::size_t done = 0; done < bytes;) {
      const ssize_t n = write(fds[1], reinterpret_cast<const char*>(run.data()) + done, bytes - done);
      if (n <= 0) _exit(1);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::vector<char> bytes;
  char chunk[4096];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  std::vector<Sample> run(bytes.size() / sizeof(Sample));
  std::memcpy(run.data(), bytes.data(), run.size() * sizeof(Sample));
  return run;
}

// Every frame time (a weapon fires at most once a frame, so a coarser frame may be slower), with
// and without the best gear (`gear`: "best" or "none" plays one); the best kept at every checkpoint.
// With more packs than one of each, also how far each shipped line would have to rise to cover the
// run with its half order to spare (between checkpoints), which the bound adds per verified pack.
void Solar(const std::string& assets, const std::string& gear, const std::vector<double>& frames, double hours,
           const SolarPacks& packs) {
  std::vector<Sample> best;
  for (double frame : frames)
    for (bool with : {false, true})
      if (gear.empty() || gear == (with ? "best" : "none")) {
        const std::vector<Sample> run =
            InItsOwnProcess([&] { return PlaySolar(assets, hours, frame, with, false, packs); });
        std::printf("solar %s, at a frame of %.4f s:", with ? "with the best gear" : "without gear", frame);
        for (const Sample& s : run) std::printf(" %.3f", s.orders);
        std::printf("\n");
        Keep(best, run);
      }
  Report("solar", "stop", best);
  const GrowthCeiling& g = ModeDescriptors::Of(EventModeId::Solar).default_growth;
  std::vector<GrowthLine> lines = g.lines;
  lines.insert(lines.begin(), GrowthLine{g.first_slack >= 0 ? g.first_slack : g.slack, g.per_hour});
  std::printf("  %lld packs of each (from %.4f h): the lines' rise to hold half an order above the run\n",
              static_cast<long long>(packs.count), packs.at_hours);
  double most = -1e9;
  for (const GrowthLine& l : lines) {
    double between = 0;
    for (std::size_t i = 0; i < best.size(); ++i)
      between = std::max(between, best[i].orders - l.per_hour * (i ? best[i - 1].hours : 0));
    std::printf("    %g + %g: %.3f\n", l.start, l.per_hour, between + 0.5 - l.start);
    most = std::max(most, between + 0.5 - l.start);
  }
  std::printf("    most: %.3f\n", most);
}

// The main game's run on the same driver outside the event: the credits of one prestige run (the
// tournament's score is the most credits one run earns), every weapon unlock and level bought the
// moment it pays, the ad boost always at its ladder's top, the rewarded offer taken whenever due
// (credits). Without galaxies, a fresh account's first run; with them, the experienced account of
// SeedVeteran in each galaxy, the best kept at every checkpoint.
void Main(const std::string& assets, const std::vector<double>& frames, const std::vector<std::int32_t>& galaxies,
          double hours) {
  std::vector<Sample> best;
  for (std::int32_t galaxy : galaxies)
    for (double frame : frames) {
      const std::vector<Sample> run =
          InItsOwnProcess([&] { return PlaySolar(assets, hours, frame, galaxy > 0, true, {}, Veteran{galaxy}); });
      std::printf("main run%s at a frame of %.4f s:", galaxy > 0 ? (" of the experienced account in galaxy " + std::to_string(galaxy)).c_str() : "", frame);
      for (const Sample& s : run) std::printf(" %.3f", s.orders);
      std::printf("\n");
      Keep(best, run);
    }
  Report(galaxies == std::vector<std::int32_t>{0} ? "main run (a fresh account's first run)" : "main run (the experienced account)",
         "planet", best);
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
  const std::string modes = argc > 5 ? argv[5] : "dyson,exoplanet,terraform";
  if (std::getenv("ORV_RATES_DENSE")) events::kCheckpoints = events::DenseCheckpoints();
  std::vector<double> frames;
  for (std::string list = argc > 6 ? argv[6] : "0.016667,0.033333,0.05,0.1"; !list.empty();) {
    const std::size_t comma = list.find(',');
    frames.push_back(std::clamp(std::atof(list.substr(0, comma).c_str()), 0.001, 0.1));
    list = comma == std::string::npos ? "" : list.substr(comma + 1);
  }
  const std::string assets = std::getenv("ORV_ASSETS") ? std::getenv("ORV_ASSETS") : ORV_SOURCE_DIR "/assets";
  const auto wanted = [&modes](const char* mode) { return ("," + modes + ",").find(std::string(",") + mode + ",") != std::string::npos; };
  if (wanted("dyson")) events::PlayIdle<events::DysonMode>(warps, hours, step);
  if (wanted("exoplanet")) events::PlayIdle<events::ExoplanetMode>(warps, hours, step);
  if (wanted("terraform")) events::Terraform(assets, hours, step);
  if (wanted("gates")) events::Gates(assets, hours, 400, 100000);
  if (wanted("main")) events::Main(assets, frames, {0}, hours);
  if (wanted("veteran")) {
    // ORV_VETERAN_GALAXIES: the galaxies played (a comma list), else 1.
    std::vector<std::int32_t> galaxies;
    for (std::string list = std::getenv("ORV_VETERAN_GALAXIES") ? std::getenv("ORV_VETERAN_GALAXIES") : "1"; !list.empty();) {
      const std::size_t comma = list.find(',');
      galaxies.push_back(std::clamp(std::atoi(list.substr(0, comma).c_str()), 1, 10000));
      list = comma == std::string::npos ? "" : list.substr(comma + 1);
    }
    events::Main(assets, frames, galaxies, hours);
  }
  if (wanted("solar"))
    events::Solar(assets, std::getenv("ORV_SOLAR_GEAR") ? std::getenv("ORV_SOLAR_GEAR") : "", frames, hours,
                  {std::getenv("ORV_SOLAR_PACKS") ? std::max(1LL, std::atoll(std::getenv("ORV_SOLAR_PACKS"))) : 1,
                   std::getenv("ORV_SOLAR_PACKS_AT") ? std::atof(std::getenv("ORV_SOLAR_PACKS_AT")) : 0});
  for (const char* variant : {"", "solo", "fleet"})
    if (wanted((std::string("asteroid") + (*variant ? "-" : "") + variant).c_str()))
      events::Asteroid(assets, variant, std::getenv("ORV_ASTEROID_GEMS") ? std::getenv("ORV_ASTEROID_GEMS") : "", frames,
                       hours);
  SaveScheduler::Discard();
  SaveScheduler::Detach();
  return 0;
}
