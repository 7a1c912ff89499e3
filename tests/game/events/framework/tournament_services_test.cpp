// The tournament as the game runs it: the schedule file read (or refused to the built-in values),
// registered with a registry and gone from it with the services, the nickname signal recording a
// chosen name, a replaced local save forgetting the session and re-reading the record, and the
// first owed-result check spread by the random delay.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/tournament/tournament_services.h"
#include "game/online/user_service.h"
#include "wire/save/saved_keys.h"
#include "game/state/local_save.h"
#include "tests/game/online/online_fakes.h"
#include "game/events/tournament/tournament_saved_keys.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1798502400;  // 2026-12-29 00:00 UTC: a tournament window starts

// The services from Make are given pointers and callbacks into this fixture, so each test holds
// them in a local that is destroyed before the fixture.
class TournamentServicesTest : public ::testing::Test {
 protected:
  // functions_ is built from tokens_ and net, so both must stay declared above it: members are
  // constructed in declaration order, whatever the initializer list says.
  TournamentServicesTest() : functions_({}, tokens_.Bind(), net.Bind()) {}
  // A fresh store before and after each test keeps a saved tournament record from reaching the
  // next one.
  void SetUp() override { SetPrefs(std::make_unique<MemoryPreferenceStore>()); }
  void TearDown() override { SetPrefs(std::make_unique<MemoryPreferenceStore>()); }

  std::unique_ptr<TournamentServices> Make(std::string file = std::string(ORV_SOURCE_DIR) + "/assets/server/events.json") {
    TournamentServices::Sources s;
    s.functions = &functions_;
    s.uid = [] { return std::string("me"); };
    s.nickname = [] { return std::string(); };
    s.country_code = [] { return std::string("DE"); };
    s.events_file = std::move(file);
    // The callbacks read the fields when called, not when Make runs, so a test can move now, real
    // or jitter under services that already exist.
    s.clock = {[this] { return now; }, [this] { return real; }, [this] { return jitter; }};
    s.registry = &registry;
    return std::make_unique<TournamentServices>(std::move(s));
  }

  online::testing::FakeTransport net;
  EventModeRegistry registry;
  std::int64_t now = kTuesday + 3600;
  double real = 1000, jitter = 0;

 private:
  online::testing::FakeTokens tokens_;
  online::FunctionsClient functions_;
};

TEST_F(TournamentServicesTest, RegistersWhileItLivesAndReadsTheScheduleFile) {
  {
    auto s = Make();
    ASSERT_EQ(registry.Find(EventModeId::Tournament), &s->tournament().system());
    EXPECT_TRUE(s->tournament().system().Window().IsActive) << "the shipped schedule runs a window on Tuesday";
  }
  // The inner block has destroyed the services by now, so an entry left behind would be a dangling
  // pointer.
  EXPECT_EQ(registry.Find(EventModeId::Tournament), nullptr);
  auto missing = Make(std::string(ORV_SOURCE_DIR) + "/no/such/events.json");
  EXPECT_EQ(missing->config().Of(EventModeId::Tournament).bucket_size,
            EventsConfig::Defaults().Of(EventModeId::Tournament).bucket_size);
}

TEST_F(TournamentServicesTest, AChosenNicknameIsRecordedOnce) {
  auto s = Make();
  int changes = 0;
  auto c = s->tournament().system().Changed.Connect([&] { ++changes; });
  online::UserService::NicknameChanged.Emit("");
  EXPECT_FALSE(s->tournament().HasChosenName()) << "a cleared name is no choice";
  online::UserService::NicknameChanged.Emit("Nova");
  EXPECT_TRUE(s->tournament().HasChosenName());
  online::UserService::NicknameChanged.Emit("Vega");
  // One count covers all three emits: the empty name adds nothing, Nova adds one, and Vega adds
  // nothing because a choice is already recorded.
  EXPECT_EQ(changes, 1);
  c.Disconnect();
}

TEST_F(TournamentServicesTest, AReplacedSaveForgetsTheSessionAndReadsTheRecordAgain) {
  auto s = Make();
  EventSystem& sys = s->tournament().system();
  // This read also makes the system hold its copy of the record. The write below goes straight to
  // the preferences, so 4 shows only after the Replaced signal.
  EXPECT_EQ(sys.LeagueIndex(), 1);
  TournamentRecord replaced;
  replaced.Event.LeagueIndex = 4;
  Prefs().SetString(TournamentSavedKeys::kRecord, ToJsonText(replaced));
  EXPECT_EQ(sys.LeagueIndex(), 1) << "the held copy stays until the save is replaced";
  LocalSave::Replaced.Emit();
  EXPECT_EQ(sys.LeagueIndex(), 4);
}

TEST_F(TournamentServicesTest, TheFirstOwedCheckWaitsForItsRandomDelay) {
  for (const double u : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE(u);
    // Without a new store, the record of the previous pass would carry its state into this one.
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    net.pending.clear();
    real = 1000;
    jitter = u;
    auto s = Make();
    s->tournament().state().SetRewardPending(true);
    // At u = 0.5 the check is due half the maximum delay after 1000. The ticks fall half a second
    // before that moment and one second after it; at u = 0 nothing lies before it, so the early
    // tick is skipped.
    const double delay = u * EventSystem::kFirstCheckMaxDelaySeconds;
    if (delay > 0) {
      real = 1000 + delay - 0.5;
      s->tournament().system().Tick();
      EXPECT_TRUE(net.pending.empty()) << "no check before the delay";
    }
    real = 1000 + delay + 1;
    s->tournament().system().Tick();
    ASSERT_EQ(net.pending.size(), 1u);
    EXPECT_NE(net.sent.back().url.find("opentournament"), std::string::npos) << net.sent.back().url;
  }
}

}  // namespace
}  // namespace orv::events
