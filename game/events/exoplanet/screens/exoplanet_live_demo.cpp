/*
 * Sets up an exoplanet event that talks to a scripted server and runs on a clock held in this
 * object. The order matters: the event is made first, then the clock is moved into an active
 * window, and only then is the bucket set for that window.
 */
#include "game/events/exoplanet/screens/exoplanet_live_demo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/events/exoplanet/screens/exoplanet_popups_demo.h"
#include "game/events/shared/exoplanet_wire.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"

namespace orv::events {

ExoplanetLiveDemo::ExoplanetLiveDemo() : schedule_(ExoplanetDemoMode::Schedule()) {
  ExoplanetEvent::Sources s;
  s.system.functions = &server_.functions();
  // The callbacks read the fields through this object, so later changes to now_ move the event's
  // clock, and the object must stay where it was built.
  s.system.clock = {[this] { return now_; }, [this] { return real_; }};
  s.system.identity = {[] { return std::string("me"); }, [] { return std::string("You"); }, [] { return std::string("DE"); }};
  s.system.planets_completed = [] { return 100; };
  s.gems = [] { return PlayerData::Gems(); };
  s.spend_gems = [](std::int64_t n, const std::string& sink) { return PlayerData::TrySpendGems(n, sink); };
  s.award_gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
  event_ = std::make_unique<ExoplanetEvent>(schedule_, LoadExoplanetConfig(Loc::AssetDir()), std::move(s));
  now_ = 1800316800 + 5 * 3600 + 1234;  // a weekday slot, five hours in
  // Each try lands 19234 seconds after a start: the reported window's if it is still ahead, else
  // the next one's. Sixty tries bound the search.
  for (int i = 0; i < 60 && !event_->system().Window().IsActive; ++i) {
    const EventWindow w = event_->system().Window();
    now_ = (w.StartsAt > now_ ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
  }
  ScriptedEventServer::Bucket bucket;
  // 99 others: with the player, once joined, the bucket is full.
  bucket.members = 99;
  bucket.own_rank = 0;
  // Scores fall by 5% a rank and are rounded down: 9000, 8550, 8122.
  bucket.score = [](std::int32_t rank) { return EventScore::FromValue(std::floor(9000 * std::pow(0.95, rank - 1))); };
  server_.SetBucket(event_->system().Window(), bucket);
  server_.decorate = [](const std::string&, Json& answer) {
    if (answer.contains("player") && answer["player"].is_object()) ExoplanetWire::PutSeat(answer["player"], {100, 1});
    if (auto b = answer.find("bucket"); b != answer.end() && b->is_array())
      for (Json& row : *b) {
        // A row without a rank counts as rank 1. Planets fall by one every 11 ranks: rank 1 has
        // 10, rank 50 has 6, rank 99 has 1.
        const int rank = row.value("rank", 1);
        ExoplanetWire::PutSeat(row, {rank, std::max(1, 10 - rank / 11)});
        row["planets"] = std::max(1, 10 - rank / 11);
      }
  };
}

}  // namespace orv::events
