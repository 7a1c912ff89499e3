// The modes' makers: one per mode, every mode made in id order over the shared sources, a maker
// that makes nothing left out, nothing made without a schedule, and each made mode's own teardown
// run when the list is dropped; the first owed-result checks of every mode spread by a jitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/events/framework/event_mode_factories.h"

namespace orv::events {
namespace {

struct Made final : MadeEventMode {
  Made(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) { log.push_back("made " + this->name); }
  ~Made() override { log.push_back("dropped " + name); }
  std::vector<std::string>& log;
  std::string name;
};

TEST(EventModeFactoriesTest, EveryModeIsMadeOnceInIdOrderOverTheSharedSources) {
  static std::vector<std::string> log;
  static std::vector<std::string> uids;
  static std::vector<double> jitters;
  // Registered out of id order; the terraform maker makes nothing (its mode is off).
  ASSERT_TRUE(EventModeFactories::Register(EventModeId::Exoplanet, [](const EventModeSources& s) {
    uids.push_back(s.identity.uid());
    // The shell gives no jitter: every mode's first owed-result checks are spread all the same.
    for (int i = 0; s.clock.jitter && i < 32; ++i) jitters.push_back(s.clock.jitter());
    return std::make_unique<Made>(log, "exoplanet");
  }));
  ASSERT_TRUE(EventModeFactories::Register(EventModeId::Gates, [](const EventModeSources& s) {
    uids.push_back(s.identity.uid());
    return std::make_unique<Made>(log, "gates");
  }));
  ASSERT_TRUE(EventModeFactories::Register(EventModeId::Terraform, [](const EventModeSources&) {
    return std::unique_ptr<MadeEventMode>();
  }));
  EXPECT_FALSE(EventModeFactories::Register(EventModeId::Gates, [](const EventModeSources&) {
    return std::make_unique<Made>(log, "second gates");
  })) << "one maker per mode";
  EXPECT_FALSE(EventModeFactories::Register(EventModeId::Dyson, nullptr)) << "an empty maker";
  EXPECT_EQ(EventModeFactories::Registered(),
            (std::vector<EventModeId>{EventModeId::Gates, EventModeId::Exoplanet, EventModeId::Terraform}));

  EventModeSources sources;
  sources.identity.uid = [] { return std::string("uid-1"); };
  EXPECT_TRUE(EventModeFactories::MakeAll(sources).empty()) << "no schedule: nothing made";
  EXPECT_TRUE(log.empty());

  const EventsConfig schedule = EventsConfig::Defaults();
  sources.events = &schedule;
  {
    auto made = EventModeFactories::MakeAll(sources);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(uids, (std::vector<std::string>{"uid-1", "uid-1"}));
    ASSERT_EQ(jitters.size(), 32u);
    for (const double u : jitters) EXPECT_TRUE(u >= 0.0 && u < 1.0) << u;
    EXPECT_LT(*std::min_element(jitters.begin(), jitters.end()), *std::max_element(jitters.begin(), jitters.end()));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"made gates", "made exoplanet", "dropped gates", "dropped exoplanet"}));
}

}  // namespace
}  // namespace orv::events
