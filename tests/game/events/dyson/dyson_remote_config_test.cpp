// The event's numbers from the remote configuration: the hub takes the server's answer and the
// event made by its folder's registration reads its own key from it, whether the event was made
// before the answer landed or after; an unreadable text keeps the shipped numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/events/dyson/dyson_event.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/localization/localization.h"
#include "game/remote/remote_config_controller.h"
#include "game/state/remote_gameplay_overrides.h"
#include "tests/support/mode_registration_fixture.h"

namespace orv::events {
namespace {

class DysonRemoteConfigTest : public ModeRegistrationTest {
 protected:
  // The scaler of the prestige curve: shipped at 100, a plain number to see an override land.
  static double Scaler() { return DysonEvent::Instance() ? DysonEvent::Instance()->config()->GainScaler : -1; }
};

TEST_F(DysonRemoteConfigTest, TheEventReadsItsKeyFromTheAnswerBeforeOrAfterItIsMade) {
  struct Case {
    const char* what;
    const char* answer;
    double scaler;
  } cases[] = {
      {"a readable text", R"({"dyson_event_config": "{\"GainScaler\": 250}"})", 250},
      {"no key: the shipped numbers", R"({"remote_config_version": 3})", 100},
      {"not JSON: the shipped numbers", R"({"dyson_event_config": "{\"GainScaler\": "})", 100},
      {"a member of the wrong type", R"({"dyson_event_config": "{\"GainScaler\": \"big\"}"})", 100},
      {"not a text: the shipped numbers", R"({"dyson_event_config": {"GainScaler": 250}})", 100},
  };
  for (const Case& c : cases) {
    for (const bool made_first : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (made_first ? ", made before the answer" : ", made after it"));
      Reset();
      std::vector<std::unique_ptr<MadeEventMode>> made;
      if (made_first) made = EventModeFactories::MakeAll(sources);
      Apply(c.answer);
      if (!made_first) made = EventModeFactories::MakeAll(sources);
      ASSERT_NE(registry.Find(EventModeId::Dyson), nullptr);
      EXPECT_DOUBLE_EQ(Scaler(), c.scaler);
    }
  }
}

// A refused text is told with the member at fault, and the shipped numbers stay.
TEST_F(DysonRemoteConfigTest, ARefusedTextIsToldWithTheMemberAtFault) {
  std::vector<std::string> lines;
  log::SetSink([&](log::Level, const std::string& line) { lines.push_back(line); });
  const auto made = EventModeFactories::MakeAll(sources);
  Apply(R"({"dyson_event_config": "{\"Generators\": [{\"BaseCost\": \"4\"}]}"})");
  log::SetSink(nullptr);
  EXPECT_DOUBLE_EQ(Scaler(), 100);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "[DysonEvent] dyson_event_config is not a readable configuration (the member "
                      "Generators[0].BaseCost has the wrong type); keeping the shipped one."),
            lines.end())
      << ::testing::PrintToString(lines);
}

// An answer that lands after the first run build waits for the next start, as every gameplay
// value does, and a dropped event no longer listens.
TEST_F(DysonRemoteConfigTest, ALateAnswerWaitsAndADroppedEventStopsListening) {
  {
    auto made = EventModeFactories::MakeAll(sources);
    RemoteGameplayOverrides::ApplyGameplayOverrides();  // the first run build latches the values
    Apply(R"({"dyson_event_config": "{\"GainScaler\": 250}"})");
    EXPECT_DOUBLE_EQ(Scaler(), 100);
  }
  Reset();
  Apply(R"({"dyson_event_config": "{\"GainScaler\": 250}"})");  // nothing made listens: no crash
  auto made = EventModeFactories::MakeAll(sources);
  EXPECT_DOUBLE_EQ(Scaler(), 250);
}

}  // namespace
}  // namespace orv::events
