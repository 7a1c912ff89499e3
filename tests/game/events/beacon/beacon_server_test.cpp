// The beacon mode, which only its own folder knows, against the real server (in-process,
// loopback): the engine serves the four functions its descriptor names, from the schedule member
// its name gives, with its own board.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/server/test_server.h"

namespace orv::server::testing {
namespace {

constexpr std::int64_t kStart = 1800230400;  // 2027-01-18 00:00 UTC, the rolling anchor
constexpr const char* kSchedule = R"({
  "beacon": {"rolling": true, "rollingAnchorDateUtc": "2027-01-18", "durationHours": 72, "bucketSize": 4,
    "graceSeconds": 20, "submitSpacingSeconds": 5, "resultDays": 60,
    "rankRewards": [{"id": "all", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 5}]}]}
})";

class BeaconServerTest : public ::testing::Test {
 protected:
  BeaconServerTest()
      : server_([this](ServerSettings& s) {
          const std::string path = dir_.File("events.json");
          std::ofstream(path) << kSchedule;
          s.events_file = path;
          s.id_token_ttl_seconds = 60LL * 86400;
        }) {
    server_.SetNowMs((kStart + 3600) * 1000);
  }
  Answer Call(const std::string& fn, const Json& body, const TestServer::Session& s) {
    return server_.Post("/functions/" + fn, body, s.id_token);
  }

  TempDir dir_;
  TestServer server_;
};

TEST_F(BeaconServerTest, ItsFunctionsJoinReportAndListItsBoard) {
  const auto a = server_.Anonymous(), b = server_.Anonymous();
  for (const auto* s : {&a, &b}) {
    const Answer r = Call("joinbeaconevent", Json{{"slot", "weekday"}}, *s);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_TRUE(r.body["success"].get<bool>()) << r.text;
    EXPECT_EQ(r.body["window"]["key"], "2027-01-18") << r.text;
  }
  Answer r = Call("submitbeaconscore", Json{{"points", 30}, {"slot", "weekday"}, {"includeBoard", true}}, a);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  server_.Advance(6000);
  r = Call("submitbeaconscore", Json{{"points", 12}, {"slot", "weekday"}, {"includeBoard", true}}, b);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;

  r = Call("openbeaconevent", Json{{"slot", "weekday"}, {"includeBoard", true}}, b);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["player"]["rank"], 2) << r.text;
  ASSERT_EQ(r.body["bucket"].size(), 2u) << r.text;
  EXPECT_EQ(r.body["bucket"][0]["userId"], a.uid) << r.text;

  // A name no mode registered is no function.
  EXPECT_EQ(Call("openlighthouseevent", Json::object(), a).status, 404);
}

}  // namespace
}  // namespace orv::server::testing
