#include "game/events/exoplanet/screens/exoplanet_popups_demo.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/json_record.h"
#include "game/events/shared/exoplanet_wire.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

// The shipped schedule (its rank bands) with every slot the exoplanet event's, so a window runs
// whatever the date.
EventsConfig ExoplanetSchedule() {
  Json file = Json::object();
  if (auto text = ReadTextFile(Loc::AssetDir() + "/server/events.json"))
    if (auto j = ParseJson(*text); j && j->is_object()) file = *j;
  file["lineup"] = {{"weekend", "exoplanet"}, {"weekday", "exoplanet"}};
  std::string error;
  auto c = ParseEventsConfig(file.dump(), &error);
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
  for (int i = 0; i < 60 && !event_->system().Window().IsActive; ++i) {
    const EventWindow w = event_->system().Window();
    now_ = (w.StartsAt > now_ ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
  }
  ScriptedEventServer::Bucket bucket;
  bucket.members = options_.members;
  bucket.own_rank = options_.own_rank;
  bucket.score = [](std::int32_t rank) { return EventScore::FromValue(std::floor(9400 * std::pow(0.88, rank - 1))); };
  server_.SetBucket(event_->system().Window(), bucket);
  // Each row's system: its seat on the arms and its planets, as the server's answer carries them.
  server_.decorate = [](const std::string&, Json& answer) {
    if (answer.contains("player") && answer["player"].is_object()) ExoplanetWire::PutSeat(answer["player"], {7, 3});
    if (auto b = answer.find("bucket"); b != answer.end() && b->is_array())
      for (Json& row : *b) {
        const int rank = row.value("rank", 1);
        ExoplanetWire::PutSeat(row, {rank, std::max(1, 10 - rank / 5)});
        row["planets"] = std::max(1, 10 - rank / 5);
      }
  };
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
