#pragma once
// An idle mode's installs against the real server: each device its own record, its session's
// token and the mode's system over the real transport, with an economy of plain figures the
// deriving device gives (its port); the fixture joins, steps and reads the board of a device.
#include <memory>
#include <string>

#include "game/events/framework/event_scene_host.h"
#include "tests/support/event_contract_fixture.h"
#include "tests/support/memory_event_state.h"

namespace orv::events::testing {

template <class System, class Port>
struct IdleContractDevice {
  using TestServer = server::testing::TestServer;

  IdleContractDevice(TestServer& server, HttpClient& http, TestServer::Session s, double& real, const std::string& name)
      : session(std::move(s)) {
    functions = ServerFunctions(server, http, [this] { return session.id_token; });
    sources.functions = functions.get();
    sources.clock = ServerClock(server, real);
    sources.identity = {[this] { return session.uid; }, [name] { return name; }, [] { return std::string("DE"); }};
    sources.grants.gems = [this](std::int64_t n, const std::string&) { gems += n; };
    sources.planets_completed = [] { return 1000; };
  }
  // The system over the device's economy; the device calls it once its figures are made.
  void Start(const EventsConfig& config, Port port) {
    EventSceneHost host;
    host.in_scene = [this] { return in_scene; };
    host.enter_scene = [this] { in_scene = true; };
    host.exit_scene = [this] { in_scene = false; };
    system = std::make_unique<System>(config, state, sources, std::move(port), std::move(host));
  }
  EventSystem& sys() { return system->system(); }
  bool Idle() { return !sys().SubmitInFlight(); }

  TestServer::Session session;
  std::unique_ptr<online::FunctionsClient> functions;
  typename System::Sources sources;
  MemoryState state;
  bool in_scene = false;
  std::unique_ptr<System> system;
  std::int64_t gems = 0;
};

class IdleModeContractTest : public EventContractTest {
 protected:
  using EventContractTest::EventContractTest;

  template <class Device>
  static void Join(Device& d) {
    JoinAndWait(*d.system);
  }
  // One frame inside the scene, its report answered.
  template <class Device>
  static void Frame(Device& d) {
    d.system->Tick(0.1f);
    Settle(d);
  }
  template <class Device>
  static void Board(Device& d) {
    bool done = false;
    d.sys().OpenBoard([&](const BoardReply&) { done = true; }, true);
    ASSERT_TRUE(Until([&] { return done; }));
  }
};

}  // namespace orv::events::testing
