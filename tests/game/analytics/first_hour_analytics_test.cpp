// The first hour's play with the game's analytics attached, sent through the kept queue to a real
// server's POST /analytics: every event the play raised is in the server's store, in order, with
// its time and every parameter as it was raised.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/analytics/analytics_controller.h"
#include "game/analytics/game_analytics.h"
#include "game/analytics/hooks/main_game_tracking.h"
#include "services/analytics/queued_analytics.h"
#include "tests/game/progression/first_hour/first_hour_player.h"
#include "tests/server/test_server.h"

namespace orv::test {
namespace {

// Keeps what it is given and hands it on.
class Tee final : public analytics::AnalyticsService {
 public:
  // The next service is held by reference and must outlive the tee, as the queue declared before
  // it does.
  explicit Tee(analytics::AnalyticsService& next) : next_(next) {}
  void LogEvent(analytics::Event event) override {
    // The copy has to come before the hand-over, because the move leaves the event without its
    // contents.
    raised.push_back(event);
    next_.LogEvent(std::move(event));
  }
  void SetUserId(const std::string& uid) override { next_.SetUserId(uid); }
  void SetUserProperty(const std::string& name, const std::optional<std::string>& value) override {
    next_.SetUserProperty(name, value);
  }
  // In the order the events were raised, so that entry i can be held against row i of the server's
  // store.
  std::vector<analytics::Event> raised;

 private:
  analytics::AnalyticsService& next_;
};

Json ParamsOf(const analytics::Event& e) {
  Json j = Json::object();
  // Each value goes in with the type it holds, so an integer stays an integer and a text a text
  // when compared with what the server stored.
  for (const auto& p : e.params) std::visit([&](const auto& v) { j[p.name] = v; }, p.value);
  return j;
}

TEST_F(FirstHourTest, EveryEventOfTheFirstHourReachesTheServersStoreWithItsFields) {
  server::testing::TestServer server;
  // The account's token goes with every post, and its uid later picks out the rows to compare.
  const auto player_account = server.Anonymous();
  ASSERT_FALSE(player_account.id_token.empty());

  // The one simulated clock. The controller reads it through a reference, and the queue is handed
  // it at each Tick.
  std::int64_t now_ms = kDayMs;
  analytics::QueuedAnalytics queue(&Prefs(), "analytics.queue");
  int refused = 0;
  // The post is answered within this call, so the queue learns the status before its Tick returns.
  // A refusal is counted and marks the test as failed, but the play goes on and the queue still
  // gets the status.
  queue.SetSender([&](std::string body, std::function<void(long)> done) {
    const auto answer = server.Post("/analytics", body, player_account.id_token);
    if (answer.status != 200) {
      ++refused;
      ADD_FAILURE() << "refused with " << answer.status << ": " << answer.text;
    }
    done(answer.status);
  });
  // The tee sits between the controller and the queue, so raised holds the events as they were
  // before any queueing or sending.
  Tee tee(queue);
  // Declared before the globals that capture it by reference. The game needs the controller and
  // the controller needs the globals, so until the game is built they answer 0 and 1.
  std::unique_ptr<GameAnalytics> game;
  AnalyticsGlobals globals;
  globals.playtime_sec = [] { return static_cast<std::int64_t>(Metrics::Get("lifetime_playtime_sec")); };
  globals.prestige_count = [&] { return game ? game->PrestigeCount() : 0; };
  globals.planet_global_index = [&] { return game ? game->PlanetGlobalIndex() : 1; };
  globals.planet_index = [] { return std::int64_t{run::SectorProgress::Current()}; };
  globals.galaxy_index = [] { return std::int64_t{run::SectorProgress::Galaxy()}; };
  AnalyticsController controller(tee, Prefs(), std::move(globals), [&] { return now_ms; });
  controller.EnableDebugLogs = false;
  controller.gem_balance = [] { return PlayerData::Gems(); };
  controller.Subscribe();
  controller.Init(true);
  game = std::make_unique<GameAnalytics>(controller, Prefs(), [] { return std::int64_t{1}; }, nullptr);
  game->playtime_sec = [] { return static_cast<std::int64_t>(Metrics::Get("lifetime_playtime_sec")); };
  game->lifetime_planets_completed = [] { return Metrics::Get("lifetime_planets_completed"); };
  game->flush_batched_earnings = [&] { controller.FlushBatchedEarnings(); };
  // The hooks are in place before the save is started, so what the start raises is heard too.
  game->Install();
  MainGameTracking tracking(*game);

  // A fatal failure inside a helper only leaves the helper; this wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(StartFreshSave());
  Player player;
  const progression::BattlePassTier first_tier = BattlePassSystem::Tiers().front();
  // The first function keeps the play going until an upgrade has been bought and the first battle
  // pass tier is claimed. The second is given the simulated seconds so far: 90.5 puts the clock at
  // kDayMs + 90500.
  const double played = Play(
      player,
      [&](double) { return !(Player::first_upgrade_bought() && BattlePassSystem::IsClaimed(first_tier, false)); },
      [&](double played) {
        // The queue and the server's clock follow the simulated time, so batches go at the
        // queue's own pace and the account's limit refills as it would.
        const std::int64_t at = kDayMs + static_cast<std::int64_t>(played * 1000);
        // The server moves by the difference to the old time, so this must come before now_ms is
        // overwritten. It also comes before the Tick, so that posts meet a server clock that is up
        // to date.
        server.Advance(at - now_ms);
        now_ms = at;
        queue.Tick(now_ms);
      });
  // Milestone gems may still be waiting as a batch. They have to join the queue before it is
  // drained.
  controller.FlushBatchedEarnings();
  // Each turn moves both clocks by one sending interval, so the queue is due to send. The bound of
  // 1000 turns makes a queue that never empties fail below instead of hanging the test.
  for (int i = 0; i < 1000 && queue.size() > 0; ++i) {
    now_ms += analytics::QueuedAnalytics::kSendEveryMs;
    server.Advance(analytics::QueuedAnalytics::kSendEveryMs);
    queue.Tick(now_ms);
  }
  ASSERT_EQ(queue.size(), 0u) << "the queue never emptied";
  EXPECT_EQ(queue.dropped(), 0u);
  EXPECT_EQ(refused, 0);

  const auto stored = server.server().analytics()->OfUser(player_account.uid, 100000);
  std::printf("%zu events in %.1f simulated minutes\n", tee.raised.size(), played / 60);
  // Must hold before the loop, which uses the same index for both lists.
  ASSERT_EQ(stored.size(), tee.raised.size());
  std::map<std::string, int> counts;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const analytics::Event& e = tee.raised[i];
    ++counts[e.name];
    EXPECT_EQ(stored[i].name, e.name) << i;
    // The stored time is the moment the event was raised, although its batch was posted later.
    EXPECT_EQ(stored[i].client_ms, e.ts_ms) << e.name;
    const auto params = ParseJson(stored[i].params_json);
    ASSERT_TRUE(params) << stored[i].params_json;
    // Comparing whole objects also catches a parameter that was added, lost or changed in type.
    EXPECT_EQ(*params, ParamsOf(e)) << e.name;
  }
  for (const auto& [name, n] : counts) std::printf("  %-26s %d\n", name.c_str(), n);
  // What the first hour must have raised.
  for (const char* name : {"onboarding_step", "feature_first_use", "feature_revealed", "weapon_unlocked",
                           "planet_completed", "prestige_completed", "daily_quest_claimed", "earn_virtual_currency"})
    EXPECT_GT(counts[name], 0) << name;
}

}  // namespace
}  // namespace orv::test
