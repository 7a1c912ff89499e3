/*
 * Builds a terraform event that runs on a clock and server held by the demo, then steers it into a
 * chosen state. The constructor works in a fixed order: hooks, event, a clock moved into an active
 * window, the bucket for that window, and finally the join, entry and run. The event's hooks read
 * the demo's own fields through this, so moving the clock later changes what the event sees at
 * once.
 */
#include "game/events/terraform/popups/terraform_leaderboard_demo.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/json_record.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

// The shipped schedule (its rank bands) with every slot the terraform event's, so a window runs
// whatever the date.
EventsConfig TerraformSchedule() {
  // A missing or unreadable file leaves an empty object, so the lineup below is still set; a
  // refused parse gives a default EventsConfig.
  Json file = Json::object();
  if (auto text = ReadTextFile(Loc::AssetDir() + "/server/events.json"))
    if (auto j = ParseJson(*text); j && j->is_object()) file = *j;
  file["lineup"] = {{"weekend", "terraform"}, {"weekday", "terraform"}};
  std::string error;
  auto c = ParseEventsConfig(file.dump(), &error);
  return c ? *c : EventsConfig{};
}

}  // namespace

// Each rank has 88% of the one above, cut to whole thousands: rank 1 gives 9,400,000, rank 2 gives
// 8,272,000 and rank 3 gives 7,279,000.
EventScore TerraformLeaderboardDemo::ScoreAt(std::int32_t rank) {
  return EventScore::FromValue(std::floor(9400 * std::pow(0.88, rank - 1)) * 1000);
}

TerraformLeaderboardDemo::TerraformLeaderboardDemo(Options options)
    : options_(options), schedule_(TerraformSchedule()) {
  now_ = 1800316800 + 5 * 3600 + 1234;  // a weekday, five hours into its window
  TerraformEvent::Sources s;
  s.system.functions = &server_.functions();
  s.system.clock = {[this] { return now_; }, [this] { return real_; }};
  s.system.identity = {[] { return std::string("me"); }, [] { return std::string("You"); }, [] { return std::string("DE"); }};
  s.system.planets_completed = [] { return 100; };
  EventSceneHost h;
  h.in_scene = [this] { return in_scene_; };
  h.can_enter = [this] { return !in_scene_; };
  h.enter_scene = [this] { in_scene_ = true; };
  // The event hears of the closing while in_scene_ is still true; a second exit does nothing.
  h.exit_scene = [this] {
    if (!in_scene_) return;
    event_->events().OnScreenClosing();
    in_scene_ = false;
  };
  event_ = std::make_unique<TerraformEvent>(schedule_, TerraformEventConfig{}, std::move(s), std::move(h));
  event_->events().Init();
  // Each try moves the clock 5 h 1234 s past a window's start, the coming one if it lies ahead,
  // else the next. The limit of 60 ends the search when no window turns active.
  for (int i = 0; i < 60 && !event_->system().Window().IsActive; ++i) {
    const EventWindow w = event_->system().Window();
    now_ = (w.StartsAt > now_ ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
  }
  ScriptedEventServer::Bucket bucket;
  bucket.members = options_.members;
  bucket.own_rank = options_.join ? options_.own_rank : 0;
  bucket.score = &ScoreAt;
  // The leaders stand further along the route.
  bucket.stage = [](std::int32_t rank) { return std::max(1, 12 - rank / 4); };
  // The bucket belongs to one window, so it is set after the clock has settled and before the
  // join.
  server_.SetBucket(event_->system().Window(), bucket);
  if (!options_.join) return;
  event_->events().Join([](const BoardReply&) {});
  event_->events().TryEnter();
  TerraformEventState& st = event_->state();
  const std::int32_t planet = std::max(1, options_.planet);
  // For planet 4 this marks 1, 2 and 3 as rewarded before the run starts there.
  for (std::int32_t p = 1; p < planet; ++p) st.SetPlanetsRewarded(p);
  st.StartPlanet(planet, event_->config().StationCount(planet), BigDouble(event_->config().StartingPop(planet)));
  // Half the stations open, the first ones further along.
  TerraformEconomy& e = event_->economy();
  // With caps of 100, the opened stations would stand at 100, 80, 60 and so on, never below 1.
  for (std::int32_t i = 0; i < e.StationCount() / 2; ++i) e.SetLevel(i, std::max(1, e.StationCap(i) - 20 * i), false);
  if (options_.earned && options_.own_rank > 0) st.AddPop(ScoreAt(options_.own_rank).ToBigDouble());
}

TerraformLeaderboardDemo::~TerraformLeaderboardDemo() { event_.reset(); }

// Fixed values apart from the key, which follows the current window; the best score is the one
// ScoreAt gives the same rank 3.
ResultRecord TerraformLeaderboardDemo::Result() const {
  ResultRecord r;
  r.key = event_->system().Window().Key;
  r.final_rank = 3;
  r.member_count = 40;
  r.stage = 9;
  r.best = ScoreAt(3);
  r.rewards = {{"ChestLarge", 1}, {"TerraGem", 120}, {"Gem", 300}};
  return r;
}

}  // namespace orv::events
