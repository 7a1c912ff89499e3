// The tournament offer button's window answer against the tournament's own event system (its
// schedule file, a scripted server, a clock the test moves): the button shows inside the window
// and hides outside it, and reads closed while the tournament is switched off or not running.
#include <gtest/gtest.h>

#include <fstream>

#include "../state/state_fixture.h"
#include "engine/platform/json_record.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/tournament/tournament_services.h"
#include "game/monetisation/offer_button_rules.h"
#include "game/monetisation/offer_kinds.h"
#include "game/monetisation/offer_popup_director.h"

namespace orv {
namespace {

using events::EventModeId;
using monetisation::OfferButtonMode;
using monetisation::OfferButtonRules;
using monetisation::OfferHooks;

constexpr std::int64_t kTuesday = 1798502400;  // 2026-12-29 00:00 UTC: a 24 h tournament window starts
// The real schedule from the source tree, so a change to the tournament's days or hours there
// shows up in these tests.
const std::string kEventsFile = std::string(ORV_SOURCE_DIR) + "/assets/server/events.json";

// Runs the tournament's services over a registry, a server and a clock that belong to the test.
// The clock reads the member now at each call, so assigning to it moves time without a restart.
class TournamentOfferWindowTest : public test::StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    // The feature's answer, over this test's registry instead of the game's.
    answer = OfferHooks::TournamentOfferActive.Install([this] { return events::TournamentServices::OfferWindowOpen(registry); });
    // Seen from the start in each test, so the button's answers differ only by the window and the
    // tournament's state.
    PlayerData::MarkOfferSeen(static_cast<std::int32_t>(OfferPopupKind::TournamentOffer));
  }
  void TearDown() override {
    // The services hold pointers to the registry and the server and a clock that reads this
    // fixture, so they go first.
    services.reset();
    answer.Disconnect();
    StateTest::TearDown();
  }
  // Kept out of SetUp so that a test can ask before a tournament is registered, or start from a
  // schedule of its own.
  void Start(const std::string& file = kEventsFile) {
    events::TournamentServices::Sources s;
    s.functions = &server.functions();
    s.uid = [] { return std::string("me"); };
    s.nickname = [] { return std::string("You"); };
    s.country_code = [] { return std::string("DE"); };
    s.events_file = file;
    s.clock = {[this] { return now; }, [] { return 1000.0; }, [] { return 0.0; }};
    s.registry = &registry;
    services = std::make_unique<events::TournamentServices>(std::move(s));
  }
  static bool ButtonShows() {
    return OfferButtonRules::Visible(OfferButtonMode::Fixed, OfferPopupKind::TournamentOffer, false).has_value();
  }

  // The server and the registry are declared before the services that point to them, and so are
  // destroyed after them.
  events::ScriptedEventServer server{EventModeId::Tournament};
  events::EventModeRegistry registry;
  std::unique_ptr<events::TournamentServices> services;
  HookHandle answer;
  std::int64_t now = kTuesday + 3600;
};

TEST_F(TournamentOfferWindowTest, TheButtonFollowsTheTournamentsWindow) {
  // The clock already stands inside Tuesday's window, so the closed answer comes from the empty
  // registry and not from the time.
  EXPECT_FALSE(events::TournamentServices::OfferWindowOpen(registry)) << "no tournament registered";
  EXPECT_FALSE(ButtonShows());
  Start();
  // The end is exclusive: 86399 s after the start is still open, 86400 s is closed.
  const struct {
    const char* when;
    std::int64_t at;
    bool open;
  } cases[] = {
      {"an hour into Tuesday's window", kTuesday + 3600, true},
      {"its last second", kTuesday + 24 * 3600 - 1, true},
      {"its end", kTuesday + 24 * 3600, false},
      {"Wednesday noon, between windows", kTuesday + 36 * 3600, false},
      {"Friday's window", kTuesday + 3 * 24 * 3600 + 60, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    now = c.at;
    // The event system, the registry's answer, the button and the popup director must agree at
    // each moment; a difference would offer the pack in one place and not in another.
    EXPECT_EQ(services->tournament().system().Window().IsActive, c.open);
    EXPECT_EQ(events::TournamentServices::OfferWindowOpen(registry), c.open);
    EXPECT_EQ(ButtonShows(), c.open);
    EXPECT_EQ(monetisation::OfferPopupDirector::IsTournamentOfferActive(), c.open);
  }
  // The clock still stands in Friday's window, so only the missing services can close it.
  services.reset();
  EXPECT_FALSE(events::TournamentServices::OfferWindowOpen(registry)) << "gone with its services";
}

TEST_F(TournamentOfferWindowTest, ASwitchedOffTournamentKeepsTheButtonHiddenInsideItsWindow) {
  std::ifstream in(kEventsFile);
  Json events = *ParseJson(std::string(std::istreambuf_iterator<char>(in), {}));
  events["tournament"]["enabled"] = false;
  const std::string file = ::testing::TempDir() + "/events_tournament_off.json";
  // The unnamed stream is closed at the end of this statement, so the file is complete before
  // Start reads it.
  std::ofstream(file) << events.dump();
  Start(file);
  // The window itself is open, which leaves the switch as the only reason for the closed answers
  // below.
  ASSERT_TRUE(services->tournament().system().Window().IsActive);
  EXPECT_FALSE(services->tournament().system().Enabled());
  EXPECT_FALSE(events::TournamentServices::OfferWindowOpen(registry));
  EXPECT_FALSE(ButtonShows());
}

}  // namespace
}  // namespace orv
