#pragma once
// The solar event on the event framework: the framework's system does the window (the line-up's
// slot 1), join, the live report loop, board, owed results and claims; this adds what is the
// mode's own. It is played on the main run: entering overlays the run's wallet and weapons and
// rebuilds the run on the current stop (the run host does that); a cleared planet completes the
// stop, pays its milestone once, settles the collector and moves to the next stop. The score is
// the credits earned in the run. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/analytics/analytics_controller.h"
#include "game/events/framework/event_system.h"
#include "game/events/solar/solar_config.h"
#include "game/events/solar/solar_economy.h"
#include "game/events/solar/solar_rewards.h"
#include "game/events/solar/solar_state.h"

namespace orv::events {

// What the system needs of the main run's host; absent entries read as "no" and do nothing.
struct SolarHost {
  std::function<bool()> in_event;             // the run plays the solar stops now
  std::function<bool()> other_mode_running;   // another event mode holds the run
  std::function<bool()> completing;           // the planet completion sequence runs
  // Overlays the run's economy (cost stop, slot cap) and rebuilds the run on the current stop;
  // false when the run refused.
  std::function<bool()> enter_run;
  // Saves the stop's snapshot, restores the main wallet and weapons and rebuilds the main run.
  std::function<void(bool time_up)> exit_run;
  std::function<bool()> paused;
  std::function<void(std::int32_t stop)> set_cost_stop;
  std::function<void()> show_collector;  // the collector popup of a later entry into the run
};

// The record a completed stop hands the stop-completed popup.
struct SolarStopResult {
  std::int32_t completed_stop = 0;
  std::string stop_name, stop_icon, next_stop_name;
  std::int32_t rank_before = 0;  // 0 when no rank applies
  std::vector<Reward> milestone_rewards;
  std::int64_t solar_gems_awarded = 0;
};

class SolarEventSystem {
 public:
  static constexpr const char* kIgnoreUnlockPref = "orvantis.solarevent.debug.ignoreunlock";
  static constexpr std::int32_t kDefaultPlanetsToUnlock = 10;
  static constexpr double kExitRetrySeconds = 1;

  struct Sources {
    online::FunctionsClient* functions = nullptr;
    EventClock clock;
    EventIdentity identity;
    SolarRewardGrants grants;  // its solar gems are the economy's
    std::function<std::int32_t()> planets_completed;  // lifetime planets of the main game
    std::function<bool()> ignore_unlock;              // the debug preference (absent: read from prefs)
    std::function<bool()> show_everything;
    std::function<std::optional<std::int32_t>()> remote_planets_to_unlock;
    std::function<bool()> in_event_economy;
    std::function<void(std::int64_t gems, const std::string& source)> award_gems;  // a bundle's
    std::function<void(std::int32_t slot_cap)> set_slot_cap;
    std::function<void()> boost_changed;
    // The mode's own analytics events ("stop_completed", "booster_granted") after the key.
    std::function<void(const std::string& event, const std::string& key, const std::vector<AnalyticsValue>&)> track;
  };

  SolarEventSystem(const EventsConfig& events, const SolarEventConfig& config, SolarEventState& state, Sources sources,
                   SolarHost host = {});
  ~SolarEventSystem();
  SolarEventSystem(const SolarEventSystem&) = delete;
  SolarEventSystem& operator=(const SolarEventSystem&) = delete;

  // The game's instance (the latest one built and still alive).
  static SolarEventSystem* Instance() { return instance_; }

  EventSystem& system() { return *system_; }
  const EventSystem& system() const { return *system_; }
  SolarEconomy& economy() { return *economy_; }
  SolarRewards& rewards() { return rewards_; }
  SolarEventState& state() { return state_; }
  const SolarEventConfig& config() const { return config_; }
  void SetHost(SolarHost host) { host_ = std::move(host); }

  bool Enabled() const { return config_->Enabled && system_->Enabled(); }
  bool IsUnlocked() const;
  std::int32_t PlanetsToUnlock() const;
  bool InEvent() const { return host_.in_event && host_.in_event(); }
  bool IsJoined() const { return system_->IsJoined(); }
  bool IsButtonVisible() const;
  bool JoinOpen() const;
  std::int32_t CurrentStop() { return state_.Stop(); }
  std::string StopName(std::int32_t stop) const { return config_.StopName(stop); }
  BigDouble Score() { return state_.ScrEarned(); }
  // The share of the current stop broken, from the grid's remaining health (0 while completing).
  double StopProgress01(double remaining_hp);
  // The reward bands: the server configuration's, else the configuration's preview.
  std::vector<RankBand> RankBands() const;

  // --- life cycle (the run host) ---
  void Init();
  void Join(EventSystem::BoardDone done);
  // Refused while the window is not running or not joined, while already inside, while another
  // mode holds the run and while a planet completion runs.
  bool TryEnter();
  void Leave();
  void Tick(float dt);  // every frame inside
  void TickOutside();   // every frame outside
  void OnCellDestroyed(double hp_awarded);
  // Once per cleared stop.
  SolarStopResult CompleteStop();
  // The last completed stop, for the stop-completed popup.
  const SolarStopResult& LastStop() const { return last_stop_; }
  void FlushFinalScore() { system_->FlushLiveScore(); }
  void ResetSession();
  void ApplyRemoteOverrides(std::optional<std::int32_t> planets_to_unlock) { remote_unlock_ = planets_to_unlock; }

  Signal<> StateChanged;
  Signal<const BoardAnswer*> BoardDataReceived;
  Signal<> StopCompleted;

 private:
  ClientMode Mode();
  bool Enter(const std::string& key);
  void Track(const std::string& event, const std::vector<AnalyticsValue>& values);
  double Real() const { return sources_.clock.realtime ? sources_.clock.realtime() : 0; }

  const SolarEventConfig& config_;
  SolarEventState& state_;
  Sources sources_;
  SolarHost host_;
  SolarRewards rewards_;
  std::unique_ptr<SolarEconomy> economy_;
  std::unique_ptr<EventSystem> system_;
  std::optional<std::int32_t> remote_unlock_;
  std::string end_handled_key_;
  double next_exit_attempt_ = 0;
  SolarStopResult last_stop_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  static inline SolarEventSystem* instance_ = nullptr;
};

}  // namespace orv::events
