#pragma once
// Turns game events into the named metrics that quests, achievements and other features read,
// counts play time, forwards every destroyed cell to the per-weapon accounting and runs the
// metric store's tick (daily reset, deferred save) once a frame. The run driver starts it at
// every build and ticks it every frame; the tick and the cell forwarding run whether or not a
// quest configuration exists. Static, main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/progression/quests/quest_config.h"

namespace orv::run {
class MiningGrid;
}

namespace orv::progression {

class QuestTracker {
 public:
  // While true the main game's mining and economy handlers ignore their events (event modes).
  static inline bool Suspended = false;

  // Once per process: configures the quest system (when a configuration exists), registers the
  // live metrics, subscribes the game events, seeds the weapon metrics and notes the day played.
  // A later call with a configuration when the first had none configures the quest system then.
  static void Init(std::shared_ptr<const QuestConfig> config);
  static bool Inited() { return inited_; }
  // The engine's scaled frame time.
  static void Tick(float dt);
  // The run driver's planet build: moves the cell subscription to the new grid.
  static void OnPlanetBuilt(run::MiningGrid* grid);
  static void OnPlanetCompleted();

  static void ReportSkillActivated();
  static void ReportSkillBought();
  static void ReportChestOpened(std::int32_t chest_type);
  static void ReportItemsSalvaged(std::int32_t count);
  static void ReportItemLooted(std::int32_t rarity);
  static void ReportBoostActivated();
  // A rewarded ad earned its reward (called by the ad service).
  static void ReportRewardedAd();
  static void ReportComboPeak(double multiplier);
  static void ReportComboCapHit();

  static double PlaytimeFraction() { return playtime_frac_; }
  // Forgets the subscriptions and the running counts (tests).
  static void ResetForTests();

 private:
  static void OnCellDestroyed(double hp, std::int32_t kind);
  static void Subscribe();
  static void RegisterLiveProviders();

  static inline bool inited_ = false;
  static inline bool configured_ = false;
  static inline run::MiningGrid* grid_ = nullptr;
  static inline Connection grid_link_;
  static inline std::vector<Connection> links_;
  static inline BigDouble planet_credits_{};
  static inline double playtime_frac_ = 0;
};

}  // namespace orv::progression
