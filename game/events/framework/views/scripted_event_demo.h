#pragma once
// A mode's event over a scripted server, the base of its scenarios' and tests' demos: a clock the
// caller moves, inside a running window of the mode's slot (`schedule` gives every slot to it), a
// bucket of `members` players with the player at `own_rank`, and main gems from `gems` that the
// store and boosts spend as in the game. The demo joins and enters when asked.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/events/framework/event_scene_host.h"
#include "game/events/framework/event_client.h"
#include "game/events/framework/scripted_event_server.h"
#include "wire/events/events_config.h"

namespace orv::events {

template <class EventT>
class ScriptedEventDemo {
 public:
  using Event = EventT;
  struct Setup {
    EventModeId mode;
    EventsConfig schedule;
    std::int32_t members = 40, own_rank = 7;
    std::int64_t gems = 0;
    std::string config{};  // the configuration's JSON over the built-in one (empty: unchanged)
    double top_score = 9400;  // the leader's score; each next rank has 0.88 of the one above
  };

  explicit ScriptedEventDemo(Setup setup) : schedule_(std::move(setup.schedule)), server_(setup.mode) {
    gems_ = setup.gems;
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
    if (!setup.config.empty()) config.ApplyOverrides(setup.config);
    event_ = std::make_unique<Event>(schedule_, std::move(config), std::move(s), std::move(h));
    event_->events().Init();
    // A line-up of rolling windows may start the clock between two: move it into the next.
    for (int i = 0; i < 60 && !event_->system().Window().IsActive; ++i) {
      const EventWindow w = event_->system().Window();
      now_ = (w.StartsAt > now_ ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
    }
    ScriptedEventServer::Bucket bucket;
    bucket.members = setup.members;
    bucket.own_rank = setup.own_rank;
    bucket.score = [top = setup.top_score](std::int32_t rank) {
      return EventScore::FromValue(std::floor(top * std::pow(0.88, rank - 1)));
    };
    server_.SetBucket(event_->system().Window(), bucket);
  }
  ~ScriptedEventDemo() { event_.reset(); }
  ScriptedEventDemo(const ScriptedEventDemo&) = delete;
  ScriptedEventDemo& operator=(const ScriptedEventDemo&) = delete;

  Event& event() { return *event_; }
  std::int64_t Now() const { return now_; }
  void SetNow(std::int64_t now) { now_ = now; }
  // Moves the server clock and the real clock on by `seconds`.
  void Wait(std::int64_t seconds) {
    now_ += seconds;
    real_ += static_cast<double>(seconds);
  }
  // Leaves the scene, waits `seconds` and enters again (the return flow runs).
  void AwayFor(std::int64_t seconds) {
    event_->events().Leave();
    Wait(seconds);
    event_->events().TryEnter();
  }
  bool InScene() const { return in_scene_; }
  std::int64_t Gems() const { return gems_; }
  ScriptedEventServer& server() { return server_; }

 protected:
  // Joins the running window and enters the event.
  void JoinAndEnter() {
    event_->events().Join([](const BoardReply&) {});
    event_->events().TryEnter();
  }

 private:
  EventsConfig schedule_;
  std::int64_t now_ = 0;
  double real_ = 1000;
  bool in_scene_ = false;
  std::int64_t gems_ = 0;
  ScriptedEventServer server_;
  std::unique_ptr<Event> event_;
};

}  // namespace orv::events
