#pragma once
// The tournament, the event framework's first user. Its score is the most credits earned in one
// prestige run, counting runs that began after the player joined the running window and then
// prestiged once (the first prestige arms scoring; the run it ended does not count). Its record
// adds the armed key and the chosen-name flag to the framework layer; its rewards are gems,
// satellite currency, prestige points and three chest kinds, by rank range per league.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"
#include "game/events/framework/event_system.h"
#include "game/events/framework/event_view_model.h"

namespace orv::events {

struct TournamentRecord {
  EventRecord Event;
  std::string ScoringArmedKey;
  bool HasChosenName = false;
};
ORV_RECORD(TournamentRecord, Event, ScoringArmedKey, HasChosenName)

using TournamentState = StoredEventState<TournamentRecord>;

// The grants behind the reward types; an absent one grants nothing (satellite currency while
// satellites are locked).
struct TournamentGrants {
  std::function<void(std::int32_t)> gems, satellite_currency, prestige, chest_small, chest_large, chest_tournament;
  // Wraps one result's grants (absent: none): the player record is written once for all of them.
  std::function<void(const std::function<void()>&)> batch;
  // Gems, prestige points and chests through the player record (satellite currency is left to the
  // satellites, which know whether they are unlocked).
  static TournamentGrants Player();
};

// One league's rows of the reward table, as the reward popup shows them.
struct LeagueRewardsView {
  std::int32_t league_index = 1;
  std::vector<RewardRange> ranges;  // rewards of each range by display order, unknown types left out
};

class Tournament {
 public:
  Tournament(const EventsConfig& config, online::FunctionsClient* functions, EventClock clock, EventIdentity identity,
             TournamentGrants grants, std::function<BigDouble()> credits_this_prestige);

  EventSystem& system() { return system_; }
  TournamentState& state() { return state_; }
  const RewardRegistry& rewards() const { return rewards_; }

  static void RegisterRewards(RewardRegistry& registry, const TournamentGrants& grants);

  // Every reset of the run (a prestige, a galaxy travel, a supernova) with the credits the ended
  // run earned: arms scoring for the joined window, or stages the run's credits as unsent.
  void OnPrestige(const BigDouble& last_run_credits);
  // Every change of the credit balance (every paid block break): the report loop's cheap checks
  // come first.
  void OnCreditsChanged() { system_.TrySubmitLive(false); }
  bool ScoringArmed();
  bool HasChosenName() { return state_.Record().HasChosenName; }
  // The leaderboard name was stored (the nickname changed): joins no longer ask for one.
  void UpdateName(const std::string& name);

  // The reward table by league: each league's from the server's cached configuration when it
  // reads, else the schedule file's.
  std::map<std::int32_t, std::vector<RewardRange>> LeagueRewards();
  LeagueRewardsView RewardsView(std::int32_t league);

  // The cached configuration's rank rewards, league by league: a league whose name or ranges hold a
  // member of the wrong type is left out and its name (cut to 32 bytes, at most 16) added to
  // `faults`. nullopt when the text has no table of leagues.
  static std::optional<std::map<std::int32_t, std::vector<RewardRange>>> ReadLeagueRewards(
      std::string_view json, std::vector<std::string>* faults = nullptr);

 private:
  static ClientMode Mode(TournamentState& state, std::function<BigDouble()> credits);

  std::map<std::int32_t, std::vector<RewardRange>> configured_;
  TournamentState state_;
  RewardRegistry rewards_;
  EventSystem system_;
};

}  // namespace orv::events
