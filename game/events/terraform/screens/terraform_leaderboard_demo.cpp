/*
 * Gives a scripted server a bucket for the current window and, when the player joins, builds a run
 * to match it. ScoreAt supplies the scores of the bucket, of the player's earned POP and of the
 * finished result, so all three agree on what a rank is worth. The bucket is set before the player
 * joins, and the run is filled in after that.
 */
#include "game/events/terraform/screens/terraform_leaderboard_demo.h"

#include <algorithm>
#include <cmath>

#include "game/events/framework/views/event_scenario_kit.h"

namespace orv::events {

EventScore TerraformLeaderboardDemo::ScoreAt(std::int32_t rank) {
  // Ranks count from 1 and each is worth 88 percent of the one above, rounded down: 9400000,
  // 8272000, 7279360.
  return EventScore::FromValue(std::floor(kTopScore * std::pow(0.88, rank - 1)));
}

TerraformLeaderboardDemo::TerraformLeaderboardDemo(Options o)
    : ScriptedEventDemo({.mode = EventModeId::Terraform, .schedule = ScenarioScheduleFor("terraform"), .members = o.members,
                         .own_rank = o.join ? o.own_rank : 0, .top_score = kTopScore}) {
  // The rows' planets: the leaders stand further along the route.
  ScriptedEventServer::Bucket bucket;
  bucket.members = o.members;
  bucket.own_rank = o.join ? o.own_rank : 0;
  bucket.score = &ScoreAt;
  // Integer division lowers the planet once every four ranks: ranks 1 to 3 stand on 12, rank 4 on
  // 11, rank 40 on 2, and from 44 on the floor of 1 holds.
  bucket.stage = [](std::int32_t rank) { return std::max(1, 12 - rank / 4); };
  server().SetBucket(event().system().Window(), bucket);
  if (!o.join) return;
  JoinAndEnter();
  TerraformEventState& st = event().state();
  const std::int32_t planet = std::max(1, o.planet);
  for (std::int32_t p = 1; p < planet; ++p) st.SetPlanetsRewarded(p);
  st.StartPlanet(planet, event().config().StationCount(planet), BigDouble(event().config().StartingPop(planet)));
  // Half the stations open, the first ones further along.
  TerraformEconomy& e = event().economy();
  // With a cap of 100, stations 0, 1 and 2 would get levels 100, 80 and 60; the floor of 1 keeps
  // every opened station at a real level.
  for (std::int32_t i = 0; i < e.StationCount() / 2; ++i) e.SetLevel(i, std::max(1, e.StationCap(i) - 20 * i), false);
  if (o.earned && o.own_rank > 0) st.AddPop(ScoreAt(o.own_rank).ToBigDouble());
}

ResultRecord TerraformLeaderboardDemo::Result() {
  ResultRecord r;
  r.key = event().system().Window().Key;
  r.final_rank = 3;
  r.member_count = 40;
  r.stage = 9;
  r.best = ScoreAt(3);
  r.rewards = {{"ChestLarge", 1}, {"TerraGem", 120}, {"Gem", 300}};
  return r;
}

}  // namespace orv::events
