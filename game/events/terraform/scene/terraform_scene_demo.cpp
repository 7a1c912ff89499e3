/*
 * Runs a terraform event against a scripted server, with clocks that move only when told to. The
 * constructor wires the event to this object's clocks and scene flag, then looks for a running
 * window and fills the server's bucket for it. The callbacks hold this, so the object must stay at
 * its address.
 */
#include "game/events/terraform/scene/terraform_scene_demo.h"

#include <algorithm>
#include <cmath>

#include "game/events/terraform/planet_art_files.h"
#include "game/events/terraform/scene/terraform_planet_look.h"

namespace orv::events {

TerraformSceneDemo::TerraformSceneDemo(const EventsConfig& schedule, TerraformEventConfig config, Options o)
    : schedule_(schedule) {
  TerraformEvent::Sources s;
  s.system.functions = &server_.functions();
  s.system.clock = {[this] { return now_; }, [this] { return real_; }};
  s.system.identity = {[] { return std::string("me"); }, [] { return std::string("You"); }, [] { return std::string("DE"); }};
  s.system.planets_completed = [] { return 100; };
  EventSceneHost host;
  host.in_scene = [this] { return in_scene_; };
  host.can_enter = [this] { return !in_scene_; };
  host.enter_scene = [this] { in_scene_ = true; };
  host.exit_scene = [this] { in_scene_ = false; };
  event_ = std::make_unique<TerraformEvent>(schedule_, std::move(config), std::move(s), std::move(host));
  now_ = 1800316800 + 5 * 3600 + 1234;  // a weekday slot, five hours in
  // The window follows now_, so each pass jumps 19,234 seconds past the next start and asks again,
  // for at most 60 passes.
  for (int i = 0; i < 60 && !event_->system().Window().IsActive; ++i) {
    const EventWindow w = event_->system().Window();
    now_ = (w.StartsAt > now_ ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
  }
  start_ = now_;
  ScriptedEventServer::Bucket bucket;
  bucket.members = o.members;
  bucket.own_rank = o.own_rank;
  // Rank 1 gets 4,000,000 and rank 2 3,600,000, a tenth less each place down.
  bucket.score = [](std::int32_t rank) { return EventScore::FromValue(std::floor(4.0e6 * std::pow(0.9, rank - 1))); };
  server_.SetBucket(event_->system().Window(), bucket);
  if (o.own_rank > 0) event_->events().Join([](const BoardReply&) {});
}

bool TerraformSceneDemo::Enter() {
  if (!event_->system().IsJoined()) event_->events().Join([](const BoardReply&) {});
  // Already being inside counts as success, even if TryEnter refuses.
  return event_->events().TryEnter() || in_scene_;
}

void TerraformSceneDemo::LevelTo(double share) {
  TerraformEconomy& e = event_->economy();
  for (std::int32_t s = 0; s < e.StationCount(); ++s)
    e.SetLevel(s, static_cast<std::int32_t>(std::floor(std::clamp(share, 0.0, 1.0) * e.StationCap(s))), false);
}

std::int32_t TerraformSceneDemo::LargestPlanet() const {
  const TerraformEventConfig& c = event_->config();
  // Starting below zero lets art of radius 0 count; on a tie the earlier planet stays.
  std::int32_t best = 1, radius = -1;
  for (std::int32_t p = 1; p <= c.PlanetCount(); ++p)
    if (const terraform::PlanetArtPlanet* art = TerraformPlanetLook::Art(c, p); art && art->radius > radius) {
      radius = art->radius;
      best = p;
    }
  return best;
}

void TerraformSceneDemo::Advance(double seconds) {
  real_ += seconds;
  // Floors the running total, not each step, so fractions add up: three steps of 0.4 seconds move
  // now_ by 1.
  now_ = start_ + static_cast<std::int64_t>(std::floor(real_ - 1000));
}

}  // namespace orv::events
