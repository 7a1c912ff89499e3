#pragma once
// An idle mode's event over a scripted server, for its popups' scenarios and tests: a clock the
// caller moves, inside a running window of the mode's slot, a bucket of `members` players, the
// player joined and inside the scene with a run that has built some generators, earned some
// credits and points. The store and boosts act as in the game (main gems from `gems`).
//
// `M` names the mode: its Event; its Options (members, own_rank, join, levels, credits, lifetime,
// points, gems, config and the mode's own knobs); kMode; Schedule() (a line-up whose every slot is
// the mode's); Decorate(server) (what the mode's answers carry beyond the board, may do nothing);
// Open(state, options) (the upgrades the mode's own knobs stand for).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "game/events/framework/event_scene_host.h"
#include "game/events/framework/scripted_event_server.h"

namespace orv::events {

template <class M>
class IdlePopupsDemo {
 public:
  using Event = typename M::Event;
  using Options = typename M::Options;
  using Economy = typename Event::Economy;

  explicit IdlePopupsDemo(Options options) : options_(std::move(options)), schedule_(M::Schedule()) {
    gems_ = options_.gems;
    now_ = 1800316800 + 5 * 3600 + 1234;  // a weekday, five hours into its window
    typename Event::Sources s;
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
    typename Event::Config config;
    if (!options_.config.empty()) config.ApplyOverrides(options_.config);
    event_ = std::make_unique<Event>(schedule_, std::move(config), std::move(s), std::move(h));
    event_->events().Init();
    // A line-up of rolling windows may start the clock between two: move it into the next.
    for (int i = 0; i < 60 && !event_->system().Window().IsActive; ++i) {
      const EventWindow w = event_->system().Window();
      now_ = (w.StartsAt > now_ ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
    }
    ScriptedEventServer::Bucket bucket;
    bucket.members = options_.members;
    bucket.own_rank = options_.own_rank;
    bucket.score = [](std::int32_t rank) { return EventScore::FromValue(std::floor(9400 * std::pow(0.88, rank - 1))); };
    server_.SetBucket(event_->system().Window(), bucket);
    M::Decorate(server_);
    if (!options_.join) return;
    event_->events().Join([](const BoardReply&) {});
    event_->events().TryEnter();
    auto& st = event_->state();
    for (std::size_t i = 0; i < options_.levels.size(); ++i) st.SetGeneratorLevel(static_cast<std::int32_t>(i), options_.levels[i]);
    M::Open(st, options_);
    Economy& e = event_->economy();
    if (options_.lifetime > 0) {
      e.EarnCredits(BigDouble(options_.lifetime));
      e.TrySpendCredits(BigDouble(options_.lifetime));
    }
    e.EarnCredits(BigDouble(options_.credits));
    e.AddPoints(BigDouble(options_.points));
    e.GeneratorsChanged.Emit();
    e.UpgradesChanged.Emit();
  }
  ~IdlePopupsDemo() { event_.reset(); }
  IdlePopupsDemo(const IdlePopupsDemo&) = delete;
  IdlePopupsDemo& operator=(const IdlePopupsDemo&) = delete;

  Event& event() { return *event_; }
  Economy& economy() { return event_->economy(); }
  std::int64_t Now() const { return now_; }
  void SetNow(std::int64_t now) { now_ = now; }
  // Leaves the scene, waits `seconds` and enters again (the return flow runs).
  void AwayFor(std::int64_t seconds) {
    event_->events().Leave();
    now_ += seconds;
    real_ += static_cast<double>(seconds);
    event_->events().TryEnter();
  }
  bool InScene() const { return in_scene_; }
  std::int64_t Gems() const { return gems_; }
  ScriptedEventServer& server() { return server_; }

 private:
  Options options_;
  EventsConfig schedule_;
  std::int64_t now_ = 0;
  double real_ = 1000;
  bool in_scene_ = false;
  std::int64_t gems_ = 0;
  ScriptedEventServer server_{M::kMode};
  std::unique_ptr<Event> event_;
};

}  // namespace orv::events
