#include "game/events/tournament/tournament.h"

#include "engine/platform/log.h"
#include "game/satellites/satellite_system.h"
#include "wire/save/saved_keys.h"
#include "game/state/player_data.h"
#include "game/events/tournament/tournament_saved_keys.h"

namespace orv::events {
namespace {

constexpr const char* kSource = "tournament";
constexpr std::int32_t kMaxLeagues = 64, kMaxRanges = 64, kMaxRewards = 16;

}  // namespace

TournamentGrants TournamentGrants::Player() {
  TournamentGrants g;
  g.gems = [](std::int32_t n) { PlayerData::AwardGems(n, kSource); };
  g.prestige = [](std::int32_t n) { PlayerData::AwardPrestige(n, kSource); };
  // Each chest is queued on its own; the batch writes the record once for all of them.
  auto chests = [](ChestType type) {
    return [type](std::int32_t n) {
      PlayerData::Batch([&] {
        for (std::int32_t i = 0; i < n; ++i) PlayerData::GrantChest(type, kSource, nullptr);
      });
    };
  };
  g.chest_small = chests(ChestType::Small);
  g.chest_large = chests(ChestType::Large);
  g.chest_tournament = chests(ChestType::Tournament);
  // Dropped before the satellites unlock, as the reward table hides it.
  g.satellite_currency = [](std::int32_t n) { satellites::SatelliteSystem::GrantReward(n, kSource); };
  g.batch = [](const std::function<void()>& body) { PlayerData::Batch(body); };
  return g;
}

void Tournament::RegisterRewards(RewardRegistry& registry, const TournamentGrants& g) {
  registry.SetBatch(g.batch);
  registry.Register("Gem", 0, g.gems);
  registry.Register("SatelliteCurrency", 1, g.satellite_currency);
  registry.Register("Prestige", 2, g.prestige);
  registry.Register("ChestSmall", 2, g.chest_small);
  registry.Register("ChestLarge", 2, g.chest_large);
  registry.Register("ChestTournament", 2, g.chest_tournament);
}

ClientMode Tournament::Mode(TournamentState& state, std::function<BigDouble()> credits) {
  ClientMode m;
  m.server = &ModeDescriptors::Of(EventModeId::Tournament);
  m.save_key = TournamentSavedKeys::kRecord;
  m.scoring_allowed = [&state](const std::string& key) { return state.Record().ScoringArmedKey == key; };
  m.live_score = [credits = std::move(credits)] { return credits ? EventScore::From(credits()) : EventScore::None(); };
  return m;
}

Tournament::Tournament(const EventsConfig& config, online::FunctionsClient* functions, EventClock clock,
                       EventIdentity identity, TournamentGrants grants, std::function<BigDouble()> credits_this_prestige)
    : configured_(config.Of(EventModeId::Tournament).league_rewards),
      state_(TournamentSavedKeys::kRecord, "Tournament"),
      rewards_("Tournament"),
      system_(Mode(state_, std::move(credits_this_prestige)), config, state_,
              EventClient(ModeDescriptors::Of(EventModeId::Tournament), functions), rewards_, std::move(clock),
              std::move(identity)) {
  RegisterRewards(rewards_, grants);
  system_.on_player = [this](const PlayerRecord& p) {
    if (state_.Record().HasChosenName != p.has_chosen_name) {
      state_.Record().HasChosenName = p.has_chosen_name;
      state_.Save();
    }
  };
}

bool Tournament::ScoringArmed() {
  const std::string key = system_.Window().Key;
  return state_.IsJoined(key) && state_.Record().ScoringArmedKey == key;
}

void Tournament::OnPrestige(const BigDouble& last_run_credits) {
  if (!system_.Enabled()) return;
  const EventWindow w = system_.Window();
  if (!w.IsActive || !state_.IsJoined(w.Key)) return;
  if (state_.Record().ScoringArmedKey != w.Key) {
    // The run that just ended began before scoring was armed: it does not count.
    state_.Record().ScoringArmedKey = w.Key;
    state_.Save();
  } else {
    const EventScore s = EventScore::From(last_run_credits);
    if (EventScore::Compare(s, system_.BestKnown()) > 0) state_.StagePendingSubmit(w.Key, s, 0);
    system_.TrySubmitLive(false);
  }
  system_.NotifyChanged();
}

void Tournament::UpdateName(const std::string& name) {
  if (name.empty() || state_.Record().HasChosenName) return;
  state_.Record().HasChosenName = true;
  state_.Save();
  system_.NotifyChanged();
}

namespace {
// One league's ranges as the cached configuration holds them; nullopt when a member is of the
// wrong type.
std::optional<std::vector<RewardRange>> ReadLeagueRanges(const Json& list, std::size_t max_ranges, std::size_t max_rewards) {
  if (!list.is_array() || list.size() > max_ranges) return std::nullopt;
  std::vector<RewardRange> ranges;
  for (const Json& r : list) {
    if (!r.is_object()) return std::nullopt;
    const auto lo = r.find("minRank"), hi = r.find("maxRank"), rewards = r.find("rewards");
    if (lo == r.end() || hi == r.end() || !lo->is_number_integer() || !hi->is_number_integer()) return std::nullopt;
    RewardRange range;
    range.min_rank = static_cast<std::int32_t>(std::clamp<std::int64_t>(lo->get<std::int64_t>(), 0, 1'000'000));
    range.max_rank = static_cast<std::int32_t>(std::clamp<std::int64_t>(hi->get<std::int64_t>(), 0, 1'000'000));
    if (rewards != r.end()) {
      if (!rewards->is_array() || rewards->size() > max_rewards) return std::nullopt;
      for (const Json& w : *rewards) {
        const auto type = w.is_object() ? w.find("type") : w.end();
        const auto amount = w.is_object() ? w.find("amount") : w.end();
        if (!w.is_object() || type == w.end() || amount == w.end() || !type->is_string() || !amount->is_number_integer())
          return std::nullopt;
        range.rewards.push_back(
            {type->get<std::string>(),
             static_cast<std::int32_t>(std::clamp<std::int64_t>(amount->get<std::int64_t>(), 0, 1'000'000'000))});
      }
    }
    ranges.push_back(std::move(range));
  }
  return ranges;
}
}  // namespace

std::optional<std::map<std::int32_t, std::vector<RewardRange>>> Tournament::ReadLeagueRewards(
    std::string_view text, std::vector<std::string>* faults) {
  const auto j = ParseJson(text);
  if (!j || !j->is_object()) return std::nullopt;
  const auto by_league = j->find("rankRewards");
  if (by_league == j->end() || !by_league->is_object()) return std::nullopt;
  std::map<std::int32_t, std::vector<RewardRange>> out;
  for (const auto& [name, list] : by_league->items()) {
    std::int32_t league = 0;
    for (char c : name) {
      if (c < '0' || c > '9' || league > kMaxLeagues) {
        league = 0;
        break;
      }
      league = league * 10 + (c - '0');
    }
    auto ranges = league >= 1 && league <= kMaxLeagues && out.size() < static_cast<std::size_t>(kMaxLeagues)
                      ? ReadLeagueRanges(list, kMaxRanges, kMaxRewards)
                      : std::nullopt;
    if (ranges) out[league] = std::move(*ranges);
    else if (faults && faults->size() < 16) faults->push_back(name.substr(0, 32));
  }
  return out;
}

std::map<std::int32_t, std::vector<RewardRange>> Tournament::LeagueRewards() {
  const std::string& cached = state_.ConfigJson();
  if (cached.empty()) return configured_;
  // League by league: a league the cached table cannot give keeps the schedule file's.
  std::vector<std::string> faults;
  const auto read = ReadLeagueRewards(cached, &faults);
  if (!read) {
    log::Warn("Tournament", "Cached config parse failed: unreadable rank rewards");
    return configured_;
  }
  for (const std::string& league : faults)
    log::Warn("Tournament", "Cached config: the rank rewards of league \"" + league + "\" cannot be read; the schedule's stand");
  std::map<std::int32_t, std::vector<RewardRange>> out = configured_;
  for (const auto& [league, ranges] : *read) out[league] = ranges;
  return out;
}

LeagueRewardsView Tournament::RewardsView(std::int32_t league) {
  LeagueRewardsView v;
  v.league_index = league;
  const auto all = LeagueRewards();
  const auto it = all.find(league);
  if (it == all.end()) return v;
  for (RewardRange r : it->second) {
    std::vector<Reward> shown;
    for (const Reward& w : rewards_.Sorted(r.rewards))
      if (w.amount > 0 && rewards_.Knows(w.type)) shown.push_back(w);
    r.rewards = std::move(shown);
    v.ranges.push_back(std::move(r));
  }
  return v;
}

}  // namespace orv::events
