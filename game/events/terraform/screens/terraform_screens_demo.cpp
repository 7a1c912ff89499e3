#include "game/events/terraform/screens/terraform_screens_demo.h"

#include <cmath>

#include "engine/platform/json_record.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

// The shipped schedule (its rank bands) with every slot the terraform event's, so a window runs
// whatever the date.
EventsConfig TerraformSchedule() {
  Json file = Json::object();
  if (auto text = ReadTextFile(Loc::AssetDir() + "/server/events.json"))
    if (auto j = ParseJson(*text); j && j->is_object()) file = *j;
  file["lineup"] = {{"weekend", "terraform"}, {"weekday", "terraform"}};
  if (!file.contains("terraform")) file["terraform"] = Json::object();
  std::string error;
  auto c = ParseEventsConfig(file.dump(), &error);
  return c ? *c : EventsConfig{};
}

}  // namespace

TerraformScreensDemo::TerraformScreensDemo(Options options) : options_(std::move(options)), schedule_(TerraformSchedule()) {
  gems_ = options_.gems;
  now_ = 1800316800 + 5 * 3600 + 1234;  // a weekday, five hours into its window
  TerraformEvent::Sources s;
  s.system.functions = &server_.functions();
  s.system.clock = {[this] { return now_; }, [this] { return real_; }};
  s.system.identity = {[] { return std::string("me"); }, [] { return std::string("You"); }, [] { return std::string("DE"); }};
  s.system.planets_completed = [] { return 100; };
  s.gems = [this] { return gems_; };
  s.spend_gems = [this](std::int64_t n, const std::string&) { return gems_ >= n ? (gems_ -= n, true) : false; };
  s.award_gems = [this](std::int64_t n, const std::string&) { gems_ += n; };
  EventSceneHost h;
  h.in_scene = [this] { return in_scene_; };
  h.can_enter = [this] { return !in_scene_; };
  h.enter_scene = [this] { in_scene_ = true; };
  h.exit_scene = [this] {
    if (!in_scene_) return;
    event_->events().OnScreenClosing();
    in_scene_ = false;
  };
  TerraformEventConfig config;
  if (!options_.config.empty()) config.ApplyOverrides(options_.config);
  event_ = std::make_unique<TerraformEvent>(schedule_, std::move(config), std::move(s), std::move(h));
  event_->events().Init();
  for (int i = 0; i < 60 && !event_->system().Window().IsActive; ++i) {
    const EventWindow w = event_->system().Window();
    now_ = (w.StartsAt > now_ ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
  }
  ScriptedEventServer::Bucket bucket;
  bucket.members = options_.members;
  bucket.own_rank = options_.own_rank;
  bucket.score = [](std::int32_t rank) { return EventScore::FromValue(std::floor(9.4e6 * std::pow(0.88, rank - 1))); };
  server_.SetBucket(event_->system().Window(), bucket);
  if (!options_.join) return;
  event_->events().Join([](const BoardReply&) {});
  event_->events().TryEnter();
  TerraformEconomy& e = event_->economy();
  for (std::size_t i = 0; i < options_.levels.size(); ++i)
    e.SetLevel(static_cast<std::int32_t>(i), options_.levels[i], false);
  if (options_.pop > 0) e.Earn(options_.pop);
  if (options_.terra_gems > 0) e.AwardDirect(options_.terra_gems);
  if (options_.bundle_a) event_->shop().GrantToRun(TerraformShop::kBundleA);
  if (options_.bundle_b) event_->shop().GrantToRun(TerraformShop::kBundleB);
  e.GeneratorsChanged.Emit();
  e.RaiseMultiplierChanged();
}

TerraformScreensDemo::~TerraformScreensDemo() { event_.reset(); }

void TerraformScreensDemo::Wait(double seconds) {
  now_ += static_cast<std::int64_t>(seconds);
  real_ += seconds;
}

}  // namespace orv::events
