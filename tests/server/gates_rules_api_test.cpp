// The gates event's rules against the real server (in-process, loopback) on SQLite, and on
// PostgreSQL with ORVANTIS_TEST_SERVER_ON_POSTGRES=1: the score is the highest level cleared and a
// report rises at most one level above the stored best (a refusal for that says the best); a
// retired mode takes no new members while those it holds play their window out and claim. The
// clock is the test's.
#include <fstream>
#include <memory>

#include "tests/server/test_server.h"

namespace orv::server::testing {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC, a gates window's start
constexpr std::int64_t kEnd = kTuesday + 72 * 3600;

constexpr const char* kOpen = R"({
  "gates": {"maxLevelStep": 1, "bucketSize": 10, "graceSeconds": 20, "submitSpacingSeconds": 5, "resultDays": 30,
    "rankRewards": [{"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 70}]},
                    {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 4}]}]}
})";
constexpr const char* kRetired = R"({
  "gates": {"retired": true, "maxLevelStep": 1, "bucketSize": 10, "graceSeconds": 20, "submitSpacingSeconds": 5,
    "resultDays": 30,
    "rankRewards": [{"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 70}]},
                    {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 4}]}]}
})";

// Servers one after the other over one store (SQLite file or PostgreSQL schema) with one token key,
// so a session stays good across a change of the schedule file.
class GatesRules : public ::testing::Test {
 protected:
  GatesRules() : key_(codec::RandomBytes(32)) {
    if (PostgresSchema::Wanted()) pg_ = std::make_unique<PostgresSchema>();
    Start(kOpen);
  }
  void Start(const char* schedule) {
    const std::int64_t now = server_ ? server_->now_ms() : (kTuesday + 3600) * 1000;
    server_.reset();
    server_ = std::make_unique<TestServer>(
        [&](ServerSettings& s) {
          const std::string path = dir_.File("events.json");
          std::ofstream(path) << schedule;
          s.events_file = path;
          s.token_key = key_;
          s.id_token_ttl_seconds = 60LL * 86400;
          if (!pg_) s.database = "sqlite:" + dir_.File("kept.db");
        },
        nullptr, pg_ ? pg_->Open() : nullptr, pg_ ? pg_->OpenSqlDb() : nullptr);
    server_->SetNowMs(now);
  }
  Answer Call(const std::string& fn, const Json& body, const TestServer::Session& s) {
    return server_->Post("/functions/" + fn, body, s.id_token);
  }
  Answer Level(const TestServer::Session& s, std::int64_t level) {
    server_->Advance(6000);  // past the submit spacing
    return Call("submitgateslevel", Json{{"level", level}, {"includeBoard", true}}, s);
  }
  void Joined(const TestServer::Session& s) {
    const Answer r = Call("joingatesevent", Json::object(), s);
    ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  }

  TempDir dir_;
  Bytes key_;
  std::unique_ptr<PostgresSchema> pg_;  // before the servers: dropped after them
  std::unique_ptr<TestServer> server_;
};

TEST_F(GatesRules, AReportRisesAtMostOneLevelAboveTheBest) {
  const auto a = server_->Anonymous();
  Joined(a);
  struct Step {
    std::int64_t level;
    int status;
    const char* error;  // "" when taken
    std::int64_t best_after;
  };
  for (const Step& k : {Step{2, 409, "SCORE_TOO_HIGH", 0}, Step{1, 200, "", 1}, Step{3, 409, "SCORE_TOO_HIGH", 1},
                        Step{2, 200, "", 2}, Step{2, 409, "SCORE_NOT_HIGHER", 2}, Step{1, 409, "SCORE_NOT_HIGHER", 2},
                        Step{3, 200, "", 3}, Step{40, 409, "SCORE_TOO_HIGH", 3}}) {
    SCOPED_TRACE(k.level);
    const Answer r = Level(a, k.level);
    EXPECT_EQ(r.status, k.status) << r.text;
    EXPECT_EQ(r.body.value("error", ""), k.error) << r.text;
    if (k.status == 409 && std::string(k.error) == "SCORE_TOO_HIGH") {
      EXPECT_TRUE(r.body["rejected"].get<bool>());
      // The best held, for a client that heard of a higher one the server has since lost.
      ASSERT_TRUE(r.body.contains("player")) << r.text;
      EXPECT_EQ(r.body["player"]["level"], k.best_after) << r.text;
      EXPECT_TRUE(r.body["player"]["joined"].get<bool>()) << r.text;
    }
    const Answer open = Call("opengatesevent", Json::object(), a);
    EXPECT_EQ(open.body["player"]["level"].get<std::int64_t>(), k.best_after) << open.text;
  }
}

TEST_F(GatesRules, ARetiredModeLetsOnlyItsMembersFinish) {
  const auto held = server_->Anonymous();
  Joined(held);
  ASSERT_EQ(Level(held, 1).status, 200);
  const auto other = server_->Anonymous();
  // Before the retirement a newcomer may join: the open answer does not say otherwise.
  EXPECT_FALSE(Call("opengatesevent", Json::object(), other).body.value("joinClosed", false));
  Start(kRetired);

  // A newcomer hears it before trying: the open answer says joining is closed, the member's not.
  const Answer told = Call("opengatesevent", Json::object(), other);
  ASSERT_TRUE(told.body["success"].get<bool>()) << told.text;
  EXPECT_TRUE(told.body.value("joinClosed", false)) << told.text;
  EXPECT_FALSE(Call("opengatesevent", Json::object(), held).body.value("joinClosed", false));

  const Answer refused = Call("joingatesevent", Json::object(), other);
  EXPECT_FALSE(refused.body["success"].get<bool>()) << refused.text;
  EXPECT_EQ(refused.body.value("error", ""), "RETIRED");
  EXPECT_TRUE(refused.body["joinClosed"].get<bool>());
  EXPECT_TRUE(Level(other, 1).body["notJoined"].get<bool>()) << "nobody new gets in";

  // The member joined before plays the window out: its joins answer as before, its levels count.
  const Answer again = Call("joingatesevent", Json::object(), held);
  EXPECT_TRUE(again.body["success"].get<bool>()) << again.text;
  const Answer second = Level(held, 2);
  EXPECT_TRUE(second.body["success"].get<bool>()) << second.text;

  // After the window and its grace: the result, claimed once.
  server_->SetNowMs((kEnd + 3600) * 1000);
  const Answer open = Call("opengatesevent", Json::object(), held);
  ASSERT_TRUE(open.body["success"].get<bool>()) << open.text;
  ASSERT_TRUE(open.body.contains("pendingResult")) << open.text;
  EXPECT_EQ(open.body["pendingResult"]["level"].get<std::int64_t>(), 2);
  const Answer claim = Call("claimgatesreward", Json::object(), held);
  ASSERT_TRUE(claim.body["success"].get<bool>()) << claim.text;
  EXPECT_EQ(claim.body["result"]["rewards"][0]["amount"].get<std::int32_t>(), 70);
  const Answer twice = Call("claimgatesreward", Json::object(), held);
  EXPECT_FALSE(twice.body.value("success", false) && !twice.body.value("alreadyClaimed", false) &&
               !twice.body.value("nothingToClaim", false))
      << twice.text;
}

}  // namespace
}  // namespace orv::server::testing
