#pragma once
// The gates event's run currencies and store, kept in the run record of the current window and so
// reset with each new window: tokens (a framework token pool: one back per interval up to the
// maximum, ads a few a UTC day, bought ones past the maximum), gate gems (paid by every finished
// run, multiplied by the owned bundles; they buy the four ship upgrades) and the five store
// products (two bundles, three token packs). A product bought while no window runs is carried to
// the next run. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/analytics/analytics_controller.h"
#include "game/events/framework/economy/token_pool.h"
#include "game/events/gates/gates_event_config.h"
#include "game/events/gates/gates_state.h"

namespace orv::events {

// What the economy needs of the event around it; unset entries read as "no", 0 and nothing.
struct GatesEconomyHost {
  std::function<std::int64_t()> now;           // server-corrected Unix seconds
  std::function<bool()> has_current_run;       // the window runs and the run record is its own
  std::function<bool()> ensure_current_run;    // makes the running window's run current; false when none runs
  std::function<bool()> joined;                // joined to the running window
  std::function<std::int32_t()> next_level;
  std::function<void(std::int64_t gems, const std::string& source)> award_gems;  // main-game gems
  // The mode's analytics events ("tokens_added", ...) with their values after the window key.
  std::function<void(const std::string& event, const std::vector<AnalyticsValue>& values)> track;
  std::function<void()> upgrades_changed;      // the waiting level is built again with them
};

class GatesEconomy {
 public:
  static constexpr const char* kCheapBundle = "brasko.gatesoffer";
  static constexpr const char* kDeluxeBundle = "brasko.deluxegatesoffer";
  static constexpr const char* kPacks[3] = {"brasko.gatestokens1", "brasko.gatestokens2", "brasko.gatestokens3"};
  static constexpr std::int32_t kUnaffordable = 2147483647;

  GatesEconomy(const ::orv::gates::GatesEventConfig& config, GatesEventState& state, GatesEconomyHost host);

  // --- tokens ---
  TokenPool Pool() const;
  // After regeneration; the configuration's start tokens without a current run.
  std::int32_t Tokens();
  std::int64_t SecondsToNext();
  bool TrySpendToken();
  void AddTokens(std::int32_t amount, const std::string& source);
  std::int32_t AdsLeftToday();
  // One rewarded ad's tokens, counted for today (the caller holds the daily limit).
  void GrantAdTokens();

  // --- gate gems ---
  std::int32_t GateGems();
  // What a finished run pays now: the run's gate gems times the owned bundles' multiplier.
  std::int32_t RunPayout() const;
  // Pays a finished run (won or lost); the amount paid (0 without a current run).
  std::int32_t PayRun();
  // `sink` names the spending for analytics ("gates_upgrade_damage").
  bool TrySpendGems(std::int32_t cost, const std::string& sink);

  // --- store ---
  static bool IsShopProduct(const std::string& id);
  static bool IsBundle(const std::string& id) { return id == kCheapBundle || id == kDeluxeBundle; }
  const ::orv::gates::GatesTokenPackDef* Pack(const std::string& id) const;
  bool IsOpen() { return Has() && Joined(); }
  bool OwnsBundle(bool deluxe) { return Has() && state_.HasBundle(deluxe); }
  double GateGemMultiplier() const;
  // A completed purchase: false for another product. A bundle's main-game gems are paid at once;
  // the rest goes to the running window's run, or is carried to the next one.
  bool Grant(const std::string& id);
  void GrantToRun(const std::string& id);
  // Every carried purchase granted to the current run (the gems of a bundle were paid already).
  void ApplyCarriedGrants();

  // --- ship upgrades ---
  std::int32_t UpgradeCap() const { return std::max(1, config_.Gameplay.UpgradeCap); }
  ::orv::gates::GatesUpgradeLevels Owned();
  bool IsMaxed(::orv::gates::GatesUpgradeTrack t) { return Owned().Get(t) >= UpgradeCap(); }
  std::int32_t NextCost(::orv::gates::GatesUpgradeTrack t);
  bool CanAfford(::orv::gates::GatesUpgradeTrack t) { return !IsMaxed(t) && GateGems() >= NextCost(t); }
  bool TryBuyUpgrade(::orv::gates::GatesUpgradeTrack t);
  static const char* TrackId(::orv::gates::GatesUpgradeTrack t);
  // The effect of `level` on a track, in invariant digits: "+1" drones, "×1.04" damage, "×1.03"
  // fire rate; for the armour the share of losses it takes away in percent ("1.6"), the argument of
  // the screens' armour text.
  static std::string EffectText(const ::orv::gates::GatesConfig& c, ::orv::gates::GatesUpgradeTrack t, std::int32_t level);

  Signal<> Changed;

 private:
  bool Has() const { return host_.has_current_run && host_.has_current_run(); }
  bool Joined() const { return host_.joined && host_.joined(); }
  std::int64_t Now() const { return host_.now ? host_.now() : 0; }
  void Track(const std::string& event, const std::vector<AnalyticsValue>& values) const {
    if (host_.track) host_.track(event, values);
  }

  const ::orv::gates::GatesEventConfig& config_;
  GatesEventState& state_;
  GatesEconomyHost host_;
};

}  // namespace orv::events
