#pragma once
// The event schedule of the suites that play a tournament against the real server (the server's
// own and the client's): Tuesdays only, buckets of 3, a 5 s submit spacing and a 20 s grace.
namespace orv::server::testing {

inline constexpr const char* kTournamentTestSchedule = R"({
  "alwaysOn": false,
  "tournament": {"weekdays": [2], "startHourUtc": 0, "durationHours": 24, "bucketSize": 3, "graceSeconds": 20,
    "submitSpacingSeconds": 5, "leagues": 3, "promoteCount": 1, "demoteCount": 1,
    "rankRewards": {"1": [{"minRank": 1, "maxRank": 1, "rewards": [{"type": "Gem", "amount": 100}]},
                          {"minRank": 2, "maxRank": 3, "rewards": [{"type": "Gem", "amount": 10}]}]}}
})";

}  // namespace orv::server::testing
