#include "game/events/exoplanet/screens/exoplanet_popups_demo.h"

#include <cmath>

namespace orv::events {
namespace {

// Every slot is the exoplanet event's, so a window runs whatever the date.
EventsConfig ExoplanetSchedule() {
  std::string error;
  auto c = ParseEventsConfig(R"({"lineup": {"weekend": "exoplanet", "weekday": "exoplanet"}})", &error);
  return c ? *c : EventsConfig{};
}

}  // namespace

ExoplanetPopupsDemo::ExoplanetPopupsDemo(Options options) : options_(std::move(options)), schedule_(ExoplanetSchedule()) {
  gems_ = options_.gems;
  now_ = 1800316800 + 5 * 3600 + 1234;  // a weekday, five hours into its window
  ExoplanetEvent::Sources s;
  s.system.functions = &server_.functions();
  s.system.clock = {[this] { return now_; }, [this] { return real_; }};
  s.system.identity = {[] { return std::string("me"); }, [] { return std::string("You"); }, [] { return std::string("DE"); }};
  s.system.planets_completed = [] { return 100; };
  s.gems = [this] { return gems_; };
  s.spend_gems = [this](std::int64_t n, const std::string&) { return gems_ >= n ? (gems_ -= n, true) : false; };
  s.award_gems = [this](std::int64_t n, const std::string&) { gems_ += n; };
  ExoplanetHost h;
  h.in_scene = [this] { return in_scene_; };
  h.can_enter = [this] { return !in_scene_; };
  h.enter_scene = [this] { in_scene_ = true; };
  h.exit_scene = [this] {
    if (!in_scene_) return;
    event_->events().OnScreenClosing();
    in_scene_ = false;
  };
  ExoplanetEventConfig config;
  if (!options_.config.empty()) config.ApplyOverrides(options_.config);
  event_ = std::make_unique<ExoplanetEvent>(schedule_, std::move(config), std::move(s), std::move(h));
  event_->events().Init();
  ScriptedEventServer::Bucket bucket;
  bucket.members = options_.members;
  bucket.own_rank = options_.own_rank;
  bucket.score = [](std::int32_t rank) { return EventScore::FromValue(std::floor(9400 * std::pow(0.88, rank - 1))); };
  server_.SetBucket(event_->system().Window(), bucket);
  if (!options_.join) return;
  event_->events().Join([](const BoardReply&) {});
  event_->events().TryEnter();
  ExoplanetEventState& st = event_->state();
  for (std::size_t i = 0; i < options_.levels.size(); ++i) st.SetGeneratorLevel(static_cast<std::int32_t>(i), options_.levels[i]);
  st.SetUpgradeLevel(static_cast<std::int32_t>(ExoplanetUpgradeKind::NewOrbit), std::max(0, options_.orbits - 1));
  ExoplanetEconomy& e = event_->economy();
  if (options_.lifetime > 0) {
    e.EarnCredits(BigDouble(options_.lifetime));
    e.TrySpendCredits(BigDouble(options_.lifetime));
  }
  e.EarnCredits(BigDouble(options_.credits));
  e.AddPoints(BigDouble(options_.points));
  e.GeneratorsChanged.Emit();
  e.UpgradesChanged.Emit();
}

ExoplanetPopupsDemo::~ExoplanetPopupsDemo() { event_.reset(); }

void ExoplanetPopupsDemo::AwayFor(std::int64_t seconds) {
  event_->events().Leave();
  now_ += seconds;
  real_ += static_cast<double>(seconds);
  event_->events().TryEnter();
}

}  // namespace orv::events
