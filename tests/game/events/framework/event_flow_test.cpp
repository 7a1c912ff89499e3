// The fuzz target's body over a small corpus of hostile answers, for every mode, answered with a
// 200 and with a refusal's status: the event system, the grants and the view model keep their
// bounds (each broken property aborts the run).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "fuzz/event_flow.h"

namespace orv::fuzzing {
namespace {

const char* const kHostile[] = {
    // A joined board whose owed result is worth far more than any band.
    R"({"success":true,"tournament":{"key":"2026-12-29","isActive":true,"startsAt":1798502400,"endsAt":1798761600},
        "player":{"userId":"me","joined":true,"leagueIndex":-4,"rank":-5,"best":{"sm":5,"se":3}},
        "leaderboard":[{"userId":"u1","rank":-1,"best":{"sm":9,"se":9}},{"userId":"u2","rank":2}],
        "leaderboardIncluded":true,"promotion":{"promoteCount":2147483647,"demoteCount":2147483647},
        "pendingResult":{"key":"2026-12-25","rewards":[{"type":"Gem","amount":2147483647},
          {"type":"ChestTournament","amount":2147483647},{"type":"Gem","amount":-9}]},
        "key":"2026-12-25","newLeagueIndex":2147483647,
        "rewards":[{"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647},
          {"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647},
          {"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647},
          {"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647},
          {"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647},
          {"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647},{"type":"Gem","amount":2147483647}]})",
    // The modes' dialect: a window that ends before it starts, a key no date has, a result twice.
    R"({"success":true,"window":{"key":"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
        "isActive":true,"startsAt":1798600000,"endsAt":1798500000,"joinClosesAt":-7},
        "player":{"userId":"me","joined":true,"rank":99,"points":12},"bucketIncluded":true,"memberCount":3,
        "bucket":[{"userId":"me","points":12,"rank":1},{"userId":"u9"},{"userId":"u8","points":-3}],
        "pendingResult":{"key":"k","claimed":false,"rewards":[{"type":"ChestLarge","amount":2147483647}]},
        "lastResult":{"key":"k","rewards":[{"type":"Prestige","amount":2147483647}]},
        "result":{"key":"k","rewards":[{"type":"ChestSmall","amount":2147483647}]}})",
    // A window announced a year ahead and one that runs for a year.
    R"({"success":true,"window":{"key":"2027-12-29","isActive":false,"startsAt":1830000000,"endsAt":1830086400},
        "tournament":{"key":"2026-12-29","isActive":true,"startsAt":1798502400,"endsAt":1830000000}})",
    // Never settled, for a window the answers keep calling joined.
    R"({"success":true,"unsettled":true,"player":{"userId":"me","joined":false}})",
    R"({"success":true,"unsettled":true,"window":{"key":"2026-12-29","isActive":true,"startsAt":1798502400,
        "endsAt":1798761600},"tournament":{"key":"2026-12-29","isActive":true,"startsAt":1798502400,
        "endsAt":1798761600},"player":{"userId":"me","joined":true,"points":4,"best":{"sm":4,"se":1}}})",
    // Unsettled for good, naming as joined a window no schedule places (a month 13, no start):
    // each answer writes the ended key back, and the owed check must not start over.
    R"({"success":true,"unsettled":true,"window":{"key":"2026-12-29","isActive":true,"startsAt":1798502400,"endsAt":1798761600},
        "tournament":{"key":"2026-13-29","isActive":true,"st":true,"unsettled":true,"windoartsAt":1798502400,"endsAt":1798761600},
        "player":{"userId":"me","joined":true,"points":4,"best":{"sm":4,"se":1}}})",
    // Unsettled for good, naming as joined a window that ends thousands of years ahead: written back
    // by every answer, left before its end each time, and the owed check must not start over.
    R"({"success":true,"unsettled":true,"window":{"key":"2026-12-29","isActive":true,"startsAt":1798502400,"endsAt":1798761600},
        "tournament":{"key":"6236-12-29","isActive":true,"startsAt":1798502400,"endsAt":1798761600},
        "player":{"userId":"me","joined":true,"points":4,"best":{"sm":4,"se":1}}})",
    // A rank outside the bucket it names, without the bucket's rows.
    R"({"success":true,"memberCount":3,"player":{"userId":"me","joined":true,"rank":-5,"points":8,"best":{"sm":8,"se":0}}})",
    // Refusals and numbers past any range.
    R"({"success":false,"error":"SCORE_TOO_HIGH","rejected":true,"throttled":true,"retryAfterMs":1e400,
        "player":{"userId":"me","rank":1e400,"best":{"sm":1e400,"se":-9223372036854775808}}})",
    R"({"success":true,"nothingToClaim":false,"alreadyClaimed":false,"result":null,"window":[],"player":"me"})",
    "[]",
    "null",
    "",
    "{\"success\":tr",
};

TEST(EventFlowTest, HostileAnswersKeepTheEventSystemsBounds) {
  log::SetSink([](log::Level, const std::string&) {});
  for (const char* body : kHostile) {
    for (std::uint8_t first = 0; first < 16; ++first) {
      SCOPED_TRACE(std::string(body).substr(0, 60) + " / " + std::to_string(first));
      std::vector<std::uint8_t> input{first};
      input.insert(input.end(), body, body + std::char_traits<char>::length(body));
      EventFlow(input.data(), input.size());
    }
  }
  log::SetSink(nullptr);
}

}  // namespace
}  // namespace orv::fuzzing
