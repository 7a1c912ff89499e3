/*
 * Boots the starter scene against a scripted timeline and checks when, and how often, it opens the
 * game. Play replaces the controller's services with lambdas that write into a Run, then steps
 * frames of 1/20 s and emits the configuration, time and cloud events as they fall due. The tests
 * read the returned Run against the timeline's expectations. Signals are static, so the engine is
 * reset between boots.
 */
#include <cmath>
#include <optional>

#include "tests/game/shell/shell_fixture.h"

namespace orv::testing {
namespace {

// One boot: when remote configuration is ready, the time fetch results, and how the cloud
// decision goes (measured from the start of the reconcile).
struct Timeline {
  const char* what;
  std::optional<double> config_at;
  // Seconds from the start of the run, in ascending order: Play sends them from the front and
  // waits on the first one not yet due.
  std::vector<std::pair<double, bool>> time_results;
  std::optional<double> cloud_decides_after;
  std::optional<double> cloud_popup_after;
  std::optional<double> expect_start;  // none: never within the run
  bool expect_popups_closed = false;
};

class BootGateTest : public ShellTest {
 protected:
  struct Run {
    std::optional<double> started_at;
    int scene_opens = 0, sessions = 0, popups_closed = 0, abandons = 0;
    std::int64_t register_time = -1;
  };

  // The service lambdas refer to this call's locals, so the controller must not run another frame
  // once Play has returned.
  Run Play(const Timeline& t, double run_seconds, std::int64_t register_time = -1) {
    Run run;
    run.register_time = register_time;
    auto* c = GameObject::Create("Starter")->AddComponent<StarterSceneController>();
    c->useDefaultServices = false;
    double now = 0;
    std::optional<double> reconcile_at;
    std::function<void()> decided;
    BootServices& s = c->services;
    s.begin_cloud_reconcile = [&](std::function<void()> on_decided, std::function<void()> on_choice) {
      reconcile_at = now;
      decided = std::move(on_decided);
      popup_cb = std::move(on_choice);
    };
    // Giving up counts as a decision. The callback is emptied before it is called, so the scripted
    // decision cannot fire it a second time.
    s.abandon_cloud_reconcile = [&] {
      ++run.abandons;
      if (decided) std::exchange(decided, nullptr)();
    };
    s.close_all_popups = [&] { ++run.popups_closed; };
    s.get_register_time = [&] { return run.register_time; };
    s.set_register_time = [&](std::int64_t v) { run.register_time = v; };
    s.current_time = [] { return std::int64_t{1'900'000'000}; };
    s.open_scene = [&](const std::string& name) {
      EXPECT_EQ(name, "GameplayScene");
      ++run.scene_opens;
      if (!run.started_at) run.started_at = now;
    };
    s.increase_session_count = [&] { ++run.sessions; };

    const double dt = 1.0 / 20;
    std::size_t next_time = 0;
    bool config_sent = false, popup_sent = false;
    for (int frame = 0; now < run_seconds; ++frame) {
      driver.RunFrames(1, dt);
      // The clock moves on after the frame has run, so a start inside the frame that ends at 8.0
      // is recorded as 7.95. The 1e-9 below absorbs rounding in this product.
      now = (frame + 1) * dt;
      if (t.config_at && !config_sent && now >= *t.config_at - 1e-9) {
        config_sent = true;
        RemoteConfigBoot::RemoteConfigReady.Emit();
      }
      while (next_time < t.time_results.size() && now >= t.time_results[next_time].first - 1e-9)
        TimeController::TimeFetchCompleted.Emit(t.time_results[next_time++].second);
      if (reconcile_at && t.cloud_popup_after && !popup_sent && now >= *reconcile_at + *t.cloud_popup_after - 1e-9) {
        popup_sent = true;
        popup_cb();
      }
      if (reconcile_at && decided && t.cloud_decides_after && now >= *reconcile_at + *t.cloud_decides_after - 1e-9)
        std::exchange(decided, nullptr)();
    }
    return run;
  }
  std::function<void()> popup_cb;
};

TEST_F(BootGateTest, OpensWhenTimeCloudAndConfigOrTheWaitAreThere) {
  // Cloud time counts from the first successful fetch: 2 + 1 = 3, 40 + 1 = 41, and with the caps 2
  // + 20 = 22 and 1 + 120 = 121.
  const Timeline cases[] = {
      {"config 1 s, time 2 s, cloud 3 s", 1.0, {{2.0, true}}, 1.0, {}, 3.0},
      {"config never: the 8 s wait stands in", {}, {{2.0, true}}, 1.0, {}, 8.0},
      {"every fetch fails: never, whatever else is ready", 0.5, {{2, false}, {6, false}, {12, false}}, 0.0, {}, {}},
      {"fails, then a retry at 40 s succeeds", 0.5, {{2, false}, {20, false}, {40, true}}, 1.0, {}, 41.0},
      {"a failure after a success keeps the gate's time", 1.0, {{2.0, true}, {2.5, false}}, 1.0, {}, 3.0},
      {"cloud never decides: the 20 s cap", 1.0, {{2.0, true}}, {}, {}, 22.0},
      {"conflict popup at 10 s, no choice: the 120 s cap", 1.0, {{1.0, true}}, {}, 10.0, 121.0, true},
  };
  for (const Timeline& t : cases) {
    SCOPED_TRACE(t.what);
    Engine::Reset();
    ResetStatics();
    const Run run = Play(t, 130);
    if (!t.expect_start) {
      // The streamed value is read only when the expectation fails, which is when started_at holds
      // one.
      EXPECT_FALSE(run.started_at) << "started at " << *run.started_at;
      EXPECT_EQ(run.sessions, 0);
      continue;
    }
    ASSERT_TRUE(run.started_at);
    // Just over one frame of 0.05 s.
    EXPECT_NEAR(*run.started_at, *t.expect_start, 0.06);
    EXPECT_EQ(run.scene_opens, 1);
    EXPECT_EQ(run.sessions, 1) << "one more session per start from the gate";
    EXPECT_EQ(run.popups_closed > 0, t.expect_popups_closed);
  }
}

TEST_F(BootGateTest, RegistrationTimeIsSetOnceAndGameReadyRaisedOnce) {
  int ready = 0;
  ScopedConnection ready_link = StarterSceneController::GameReady.Connect([&] { ++ready; });
  // The second success, at 0.4 s, comes after the expected start at 0.3 s and must not raise
  // GameReady again.
  const Timeline t{"quick", 0.1, {{0.2, true}, {0.4, true}}, 0.1, {}, 0.3};
  Run fresh = Play(t, 2);
  EXPECT_EQ(fresh.register_time, 1'900'000'000);
  EXPECT_EQ(ready, 1);
  Engine::Reset();
  Run kept = Play(t, 2, 1'700'000'000);
  EXPECT_EQ(kept.register_time, 1'700'000'000);
  EXPECT_TRUE(Logged("Time Fetch Completed - Success: True"));
  EXPECT_TRUE(Logged("Remote Config Ready"));
}

}  // namespace
}  // namespace orv::testing
