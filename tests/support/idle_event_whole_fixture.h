#pragma once
// An idle mode's event whole over a scripted server, an in-memory store and the test's clocks: the
// event made (again, over the same store, by Make(): what a restart reads back) with the main
// game's gems, its reward gems and its tracked events kept, a run host whose scene the test sees,
// and a bucket of three with the player last. The mode's own answers are the deriving fixture's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/state/save_scheduler.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {

template <class Event>
class IdleEventWhole : public ::testing::Test {
 protected:
  IdleEventWhole(EventsConfig schedule_in, EventModeId mode, std::int64_t now_in)
      : schedule(std::move(schedule_in)), server(mode), now(now_in), mode_(mode) {
    auto store = std::make_unique<MemoryPreferenceStore>();
    prefs = store.get();
    SetPrefs(std::move(store));
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    Make();
    server.SetBucket(event->system().Window(),
                     {.members = 3, .own_rank = 3, .score = [](std::int32_t r) { return EventScore::FromValue(10.0 * (4 - r)); }});
  }
  ~IdleEventWhole() override {
    event.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }

  // A new event over the same store: what a restart of the app reads back.
  void Make() {
    event.reset();
    typename Event::Sources s;
    s.system.functions = &server.functions();
    s.system.clock = {[this] { return now; }, [this] { return real; }};
    s.system.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); },
                         [] { return std::string("DE"); }};
    s.system.planets_completed = [this] { return planets_done; };
    s.system.grants.gems = [this](std::int64_t n, const std::string&) { reward_gems += n; };
    s.gems = [this] { return gems; };
    s.spend_gems = [this](std::int64_t n, const std::string&) { return gems >= n ? (gems -= n, true) : false; };
    s.award_gems = [this](std::int64_t n, const std::string&) { gems += n; };
    s.track = [this](const auto& t) { tracked.push_back(t.event); };
    EventSceneHost h;
    h.in_scene = [this] { return in_scene; };
    h.can_enter = [this] { return !in_scene; };
    h.enter_scene = [this] { in_scene = true; };
    h.exit_scene = [this] {
      if (!in_scene) return;
      event->events().OnScreenClosing();
      in_scene = false;
    };
    event = std::make_unique<Event>(schedule, config, std::move(s), std::move(h));
    event->events().Init();
  }
  void Join() {
    bool ok = false;
    event->events().Join([&](const BoardReply& r) { ok = r.answer.success; });
    ASSERT_TRUE(ok);
  }
  void JoinAndEnter() {
    Join();
    ASSERT_TRUE(event->events().TryEnter());
  }
  // The body of the last score report.
  Json LastSubmit() const {
    for (std::size_t i = server.Calls().size(); i-- > 0;)
      if (server.Calls()[i] == Submit()) return ParseJson(server.Bodies()[i]).value();
    return Json();
  }
  int Submits() const { return static_cast<int>(std::count(server.Calls().begin(), server.Calls().end(), Submit())); }
  static std::optional<HttpResponse> Answer(int status, const Json& body) {
    HttpResponse r;
    r.answered = true;
    r.status = status;
    r.body = body.dump();
    return r;
  }
  auto& economy() { return event->economy(); }

  EventsConfig schedule;
  typename Event::Config config;
  ScriptedEventServer server;
  MemoryPreferenceStore* prefs = nullptr;
  std::unique_ptr<Event> event;
  std::int64_t now;
  double real = 1000;
  std::int32_t planets_done = 10;
  bool in_scene = false;
  std::int64_t gems = 0, reward_gems = 0;
  std::vector<std::string> tracked;

 private:
  std::string Submit() const { return ModeDescriptors::Of(mode_).functions.submit; }
  EventModeId mode_;
};

}  // namespace orv::events
