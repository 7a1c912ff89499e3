// The game's event catalogue: reasons and keys as sent, first uses counted once and only once the
// service is ready, offers' show counts by session, shortfalls, the event modes' catalogue with
// its rounding and generator filter, and a mode's life cycle reported through the framework.
#include <gtest/gtest.h>

#include <set>

#include "engine/platform/format.h"

#include "game_analytics_fixture.h"
#include "game/analytics/analytics_controller.h"
#include "game/analytics/game_analytics.h"
#include "game/events/framework/event_system.h"
#include "wire/events/event_wire.h"
#include "game/seams/game_tracking.h"
#include "services/analytics/analytics_service.h"
#include "tests/game/online/online_fakes.h"

namespace orv {
namespace {

using analytics::ParamValue;

// The smallest record the stored state is used with here: the framework's own part and no fields
// of a mode.
struct ModeTestRecord {
  events::EventRecord Event;
};
ORV_RECORD(ModeTestRecord, Event)

TEST_F(GameAnalyticsTest, ReasonsAndKeysAreSentInOneForm) {
  const std::pair<std::optional<std::string>, std::string> reasons[] = {
      {" Server  Busy ", "server__busy"}, {std::nullopt, "unknown"}, {"   ", "unknown"}, {"NOT READY", "not_ready"},
      {std::string(150, 'a'), std::string(100, 'a')}};
  // The text is trimmed and lowercased, and each inner blank becomes one underscore, so two blanks
  // give "server__busy". Nothing, or only blanks, gives "unknown", and 150 letters are cut to 100.
  for (const auto& [in, out] : reasons) EXPECT_EQ(GameAnalytics::NormalizeReason(in), out);
  EXPECT_EQ(GameAnalytics::EventKey(""), "unknown");
  EXPECT_EQ(GameAnalytics::EventKey(std::nullopt), "unknown");
  EXPECT_EQ(GameAnalytics::EventKey("2026-12-29"), "2026-12-29");
  EXPECT_EQ(GameAnalytics::OfferResult(true, true, false), "purchased");
  // Without a purchase the last flag decides between cancelled and dismissed.
  EXPECT_EQ(GameAnalytics::OfferResult(false, false, true), "purchase_cancelled");
  EXPECT_EQ(GameAnalytics::OfferResult(false, false, false), "dismissed");
}

TEST_F(GameAnalyticsTest, AFeatureIsReportedOnceAndNotBeforeTheServiceIsReady) {
  // A second controller, not yet initialised, over the same service and Prefs, because the
  // fixture's own is already started.
  auto late = std::make_unique<AnalyticsController>(service, Prefs(), AnalyticsGlobals{}, [] { return std::int64_t{1}; });
  GameAnalytics early(*late, Prefs(), nullptr, nullptr);
  // Must not mark the feature as used. If it did, the call after Init would find it already
  // counted and its event would be lost.
  early.FeatureUsed("prestige");
  EXPECT_TRUE(service.events.empty());
  late->Init(true);
  early.FeatureUsed("prestige");
  early.FeatureUsed("prestige");
  // An empty name is ignored and uses up no number, so chest_open is second and not third.
  early.FeatureUsed("");
  early.FeatureUsed("chest_open");
  ASSERT_EQ(Names(), (std::vector<std::string>{"feature_first_use", "feature_first_use"}));
  EXPECT_EQ(Own(service.events[0]), (std::vector<std::string>{"feature=prestige", "first_use_order=1"}));
  EXPECT_EQ(Own(service.events[1]), (std::vector<std::string>{"feature=chest_open", "first_use_order=2"}));
  // The names are kept in the order of their first use, and the list is what a later run checks
  // against.
  EXPECT_EQ(Prefs().GetString(GameAnalytics::kFirstUseKey), "prestige,chest_open");
  GameAnalytics next_run(*late, Prefs(), nullptr, nullptr);
  next_run.FeatureUsed("chest_open");
  EXPECT_EQ(service.events.size(), 2u) << "kept across app runs";
}

TEST_F(GameAnalyticsTest, TheTrackingHooksReportTheirEventsAfterTheFeature) {
  // The static hook reaches the catalogue through Install. The first roll also raises
  // feature_first_use, which comes ahead of the roll itself.
  GameTracking::SkillRolled(3, true, 2);
  // The same last argument as before, but the false flag keeps unlock_order out of the event.
  GameTracking::SkillRolled(3, false, 2);
  GameTracking::LanguageChanged("", "de");
  ASSERT_EQ(Names(), (std::vector<std::string>{"feature_first_use", "skill_rolled", "skill_rolled", "language_changed"}));
  EXPECT_EQ(Own(service.events[1]).back(), "unlock_order=2");
  EXPECT_EQ(Own(service.events[2]).back(), "roll_number=2") << "no unlock order for a repeat";
  EXPECT_EQ(Own(Last()), (std::vector<std::string>{"from_language=unknown", "to_language=de"}));
}

TEST_F(GameAnalyticsTest, OffersCountShowsForeverAndPerGameSession) {
  // The returned number counts this offer's shows. The last argument says whether the show also
  // counts for the session.
  EXPECT_EQ(g->OfferShown("starter_pack", "brasko.starterpack", "session_start", true), 1);
  EXPECT_EQ(Own(Last()), (std::vector<std::string>{"offer_id=starter_pack", "product_id=brasko.starterpack",
                                                   "trigger=session_start", "show_count=1", "session_show_count=1",
                                                   "price_available=1", "price=4.99", "currency=EUR"}));
  g->OfferShown("starter_pack", "brasko.starterpack", "prestige_popup", false);
  EXPECT_EQ(g->SessionShowCount(), 1) << "the prestige popup's card does not count for the session";
  session = 2;
  // The count is kept per offer, so epic_pack starts at 1 although starter_pack has been shown
  // before.
  EXPECT_EQ(g->OfferShown("epic_pack", std::nullopt, "hud", true), 1);
  EXPECT_EQ(g->SessionShowCount(), 1) << "a new session";
  EXPECT_EQ(Own(Last())[1], "product_id=unknown");
  // Without a price the event ends here, with no price or currency after it.
  EXPECT_EQ(Own(Last()).back(), "price_available=0");
  // A negative time on screen is reported as 0.
  g->OfferClosed("epic_pack", "brasko.epicpack", "hud", 1, "dismissed", false, -3);
  EXPECT_EQ(Own(Last())[6], "sec_on_screen=0");
}

TEST_F(GameAnalyticsTest, AShortfallIsReportedOnlyBelowTheCost) {
  g->CurrencyShort("gem", "store_chest", 100, 100);
  EXPECT_TRUE(service.events.empty()) << "a balance equal to the cost";
  // One below the cost is enough. The optional resource id is added at the end, and only when
  // given.
  g->CurrencyShort("drone_ore", "drone_craft", 100, 99, "iron");
  EXPECT_EQ(Own(Last()), (std::vector<std::string>{"currency=drone_ore", "sink=drone_craft", "cost=100", "balance=99",
                                                   "resource_id=iron"}));
}

TEST_F(GameAnalyticsTest, TournamentJoinsCountSuccessesAndNormaliseFailures) {
  g->TournamentJoined(true, "t-1", std::nullopt, false);
  EXPECT_EQ(Own(Last()), (std::vector<std::string>{"result=joined", "tournament_key=t-1", "join_count=1"}));
  // A failed join carries a normalised reason in place of join_count, and an empty key becomes
  // "unknown".
  g->TournamentJoined(false, "", " Server  Busy ", false);
  EXPECT_EQ(Own(Last()), (std::vector<std::string>{"result=failed", "tournament_key=unknown", "error_reason=server__busy"}));
  // The last flag outranks the given reason: "x" is dropped for "not_ready".
  g->TournamentJoined(false, "t-1", "x", true);
  EXPECT_EQ(Own(Last()).back(), "error_reason=not_ready");
}

TEST_F(GameAnalyticsTest, ModeEventsFollowTheCatalogue) {
  struct Case {
    std::string name;
    std::optional<std::string> key;
    std::vector<AnalyticsValue> values;
    // In the order sent, which is the catalogue's: solar_booster_granted puts product_id ahead of
    // event_key.
    std::vector<std::string> sent;  // empty: nothing sent
  };
  // Halves are rounded to the even neighbour: 12.5 seconds give 12, 13.5 give 14 and 2.5 give 2,
  // and 2.125 with two decimals gives 2.12. The generator bought at level 26 is filtered out while
  // level 50 is sent; the exoplanet purchase has no such filter at level 1.
  const Case cases[] = {
      {"asteroid_field_completed", "k", {3, 12.5f, 2}, {"event_key=k", "field=3", "seconds=12", "boosters_bought=2"}},
      {"asteroid_field_completed", "k", {3, 13.5f, 2}, {"event_key=k", "field=3", "seconds=14", "boosters_bought=2"}},
      {"terraform_planet_completed", "", {1, 2.5, 0}, {"event_key=unknown", "planet=1", "seconds=2", "boosters_bought=0"}},
      {"solar_booster_granted", "k", {std::string("boost_x2"), 4}, {"product_id=boost_x2", "event_key=k", "stop=4"}},
      {"gates_bundle_granted", "k", {std::string("cheap"), 2.125, 3},
       {"event_key=k", "bundle=cheap", "multiplier_after=2.12", "ladder_level=3"}},
      {"dyson_generator_bought", "k", {0, 26}, {}},
      {"dyson_generator_bought", "k", {0, 50}, {"event_key=k", "generator=0", "level=50"}},
      {"exoplanet_planet_bought", "k", {2, 1}, {"event_key=k", "planet=2", "level=1"}},
      {"asteroid_joined", "k", {std::string("fleet")}, {"event_key=k", "variant=fleet"}},
  };
  for (const auto& t : cases) {
    service.events.clear();
    // True means that the name and the number of values fit the catalogue, not that an event was
    // sent: the filtered level 26 returns true as well.
    ASSERT_TRUE(g->ModeEvent(t.name, t.key, t.values)) << t.name;
    if (t.sent.empty()) {
      EXPECT_TRUE(service.events.empty()) << t.name;
    } else {
      ASSERT_EQ(service.events.size(), 1u) << t.name;
      EXPECT_EQ(Last().name, t.name);
      EXPECT_EQ(Own(Last()), t.sent) << t.name;
    }
  }
  // One value where three are expected is refused, and so is a name the catalogue does not have.
  EXPECT_FALSE(g->ModeEvent("asteroid_field_completed", "k", {3}));
  EXPECT_FALSE(g->ModeEvent("asteroid_party", "k", {}));
  EXPECT_EQ(GameAnalytics::ModeEvents().size(), 58u) << "the catalogue names every event of the six modes";
}

// A mode's join, entry, leaving and claim through the framework report its life cycle.
TEST_F(GameAnalyticsTest, AModesLifeCycleIsReportedThroughTheFramework) {
  using namespace events;
  online::testing::FakeTokens tokens;
  online::testing::FakeTransport net;
  online::FunctionsClient functions({}, tokens.Bind(), net.Bind());
  // Captured by reference in the clock, so assigning to it moves the time the event system sees.
  std::int64_t now = 1798502400 + 3600;
  EventClock clock{[&] { return now; }, [] { return 1000.0; }};
  EventIdentity who{[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string("DE"); }};
  StoredEventState<ModeTestRecord> state("test.gates", "Gates");
  ClientMode mode;
  mode.server = &ModeDescriptors::Of(EventModeId::Gates);
  mode.save_key = "test.gates";
  // This stage is the level=4 in the entered and left events.
  mode.stage = [] { return 4; };
  RewardRegistry rewards("Gates");
  EventSystem sys(mode, EventsConfig::Defaults(), state, EventClient(*mode.server, &functions), rewards, clock, who);
  const EventWindow w0 = sys.Window();
  // The starting time may fall outside an active window. The clock then moves to a minute after
  // the window's start, and the window is asked for again.
  if (!w0.IsActive) now = w0.StartsAt + 60;
  const EventWindow w = sys.Window();
  ASSERT_TRUE(w.IsActive);

  sys.Join(nullptr);
  BoardAnswer ok;
  ok.success = true;
  ok.window = w;
  PlayerRecord p;
  p.user_id = "me";
  p.joined = true;
  ok.player = p;
  // Completes the pending join. The body is written by the wire code, so the client reads it as it
  // would a server's answer.
  net.Answer(200, EventWire::WriteBoard(*mode.server, ok).dump());
  ASSERT_TRUE(sys.TryEnter());
  sys.Leave("time_up");
  ASSERT_EQ(Names(), (std::vector<std::string>{"gates_joined", "gates_entered", "gates_left"}));
  // The joined event carries no level; entering and leaving do.
  EXPECT_EQ(Own(service.events[0]), (std::vector<std::string>{"event_key=" + w.Key}));
  EXPECT_EQ(Own(service.events[1]), (std::vector<std::string>{"event_key=" + w.Key, "level=4"}));
  EXPECT_EQ(Own(service.events[2]), (std::vector<std::string>{"event_key=" + w.Key, "level=4", "reason=time_up"}));

  // The window ends and its result is claimed.
  now = w.EndsAt + 60;
  ResultRecord r;
  r.key = w.Key;
  r.final_rank = 3;
  // A different number from the stage's 4, so level=9 in the claim event can only come from the
  // result.
  r.best = EventScore::FromValue(9);
  r.rewards = {{"Gem", 5}};
  // Gives the result's Gem reward a handler that does nothing, so the claim can grant it without
  // touching the balance.
  rewards.Register("Gem", 0, [](std::int32_t) {});
  ClaimAnswer claim;
  claim.success = true;
  claim.result = r;
  sys.Claim(nullptr);
  net.Answer(200, EventWire::WriteClaim(*mode.server, claim).dump());
  EXPECT_EQ(Last().name, "gates_result_claimed");
  EXPECT_EQ(Own(Last()), (std::vector<std::string>{"event_key=" + w.Key, "final_rank=3", "level=9"}));
  const auto n = service.events.size();
  // The same claim with the same answer once more. The number of events must not change.
  sys.Claim(nullptr);
  net.Answer(200, EventWire::WriteClaim(*mode.server, claim).dump());
  EXPECT_EQ(service.events.size(), n) << "a result granted once is reported once";
}

}  // namespace
}  // namespace orv
