// Every event mode's analytics as the players' devices send them: each event of a mode's
// catalogue with its parameters' names, order, types and rounding, and the life-cycle events the
// framework reports for the mode (its join, entry, leaving and claimed result), one table per mode.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game_analytics_fixture.h"
#include "game/analytics/game_analytics.h"
#include "game/analytics/mode_analytics.h"
#include "game/events/framework/event_system.h"
#include "wire/events/event_wire.h"
#include "tests/game/online/online_fakes.h"

namespace orv {
namespace {

using events::EventModeId;

// The smallest record the life-cycle test can hand to StoredEventState: the framework's own event
// part, with no fields belonging to a mode.
struct ModeAnalyticsRecord {
  events::EventRecord Event;
};
ORV_RECORD(ModeAnalyticsRecord, Event)

// An event's own parameters as "name=type:value" ("i" a whole number, "d" a number, "s" a text).
std::vector<std::string> Typed(const analytics::Event& e) {
  // These names are skipped so that the tables list just what an event adds itself. A global
  // parameter that is sent with the events but not listed here would show up in the comparisons
  // and fail them.
  static const std::set<std::string> globals = {"session_number", "lifetime_ads_watched", "lifetime_purchase_count",
                                                "playtime_sec",   "prestige_count",       "planet_index",
                                                "galaxy_index",   "planet_global_index",  "game_session_id"};
  std::vector<std::string> out;
  for (const auto& p : e.params) {
    if (globals.count(p.name)) continue;
    // The type prefix is part of what is compared, because the text alone can hide a change of
    // type: a double 58.0 prints as "d:58" and differs from a whole 58 by its prefix alone.
    out.push_back(p.name + "=" + std::visit(
                                     [](const auto& x) -> std::string {
                                       using T = std::decay_t<decltype(x)>;
                                       // The branch is chosen at compile time from the type held.
                                       // Text and double are tested by name and what remains is
                                       // treated as a whole number, so a new alternative in the
                                       // variant would fall into the "i" branch.
                                       if constexpr (std::is_same_v<T, std::string>) return "s:" + x;
                                       else if constexpr (std::is_same_v<T, double>) return "d:" + fmt::ToInvariant(x);
                                       else return "i:" + fmt::ToInvariant(x);
                                     },
                                     p.value));
  }
  return out;
}

// One event in the form the life-cycle test compares, used both for the expected rows and for what
// was actually sent.
struct Sent {
  std::string name;
  std::vector<std::string> params;
};
// One direct ModeEvent call and its result. The values are given in call order, which need not be
// the order sent: solar_booster_granted puts product_id ahead of event_key, although the key is
// passed separately.
struct CatalogueCase {
  std::string name;
  std::vector<AnalyticsValue> values;  // after "event_key", which is "k"
  std::vector<std::string> sent;       // empty: nothing sent
};
// Everything expected of one mode. The catalogue rows are sent by hand through ModeEvent, while
// the life rows come from the framework's own signals. A mode with both lists empty, such as
// Tournament, must stay silent through its whole life cycle.
struct ModeCase {
  EventModeId mode;
  std::vector<CatalogueCase> catalogue;
  // Joined (no variant), joined ("fleet"), entered, left ("time_up"), claimed (rank 3, stage 5,
  // best 9), with the mode at stage 4 and its figures seat 7, cells 12, orbits 3.
  std::vector<Sent> life;
};

// Built on the first call and shared by both tests through the reference, so the table must stay
// constant.
const std::vector<ModeCase>& Modes() {
  // The numbers are chosen to show rounding. Multipliers keep two decimals, so 20.125 is sent as
  // 20.12. Seconds become whole numbers with halves going to the even neighbour: 94.5 gives 94,
  // 112.5 gives 112 and 13.5 gives 14. Most other figures differ from one another, so two swapped
  // parameters would not pass unnoticed.
  static const std::vector<ModeCase> modes = {
      {EventModeId::Tournament, {}, {}},
      {EventModeId::Solar,
       {
           {"solar_joined", {}, {"event_key=s:k"}},
           {"solar_entered", {25}, {"event_key=s:k", "stop=i:25"}},
           {"solar_left", {50, std::string("t3")}, {"event_key=s:k", "stop=i:50", "reason=s:t3"}},
           {"solar_stop_completed", {100, 125}, {"event_key=s:k", "stop=i:100", "boosters_bought=i:125"}},
           {"solar_booster_granted", {std::string("t6"), 175}, {"product_id=s:t6", "event_key=s:k", "stop=i:175"}},
           {"solar_result_claimed", {200, 225}, {"event_key=s:k", "final_rank=i:200", "stop=i:225"}},
       },
       {
           {"solar_joined", {"event_key=s:k"}},
           {"solar_joined", {"event_key=s:k"}},
           {"solar_entered", {"event_key=s:k", "stop=i:4"}},
           {"solar_left", {"event_key=s:k", "stop=i:4", "reason=s:time_up"}},
           {"solar_result_claimed", {"event_key=s:k", "final_rank=i:3", "stop=i:5"}},
       }},
      {EventModeId::Gates,
       {
           {"gates_joined", {}, {"event_key=s:k"}},
           {"gates_entered", {250}, {"event_key=s:k", "level=i:250"}},
           {"gates_left", {275, std::string("t12")}, {"event_key=s:k", "level=i:275", "reason=s:t12"}},
           {"gates_run_started", {325, 350}, {"event_key=s:k", "level=i:325", "tokens_left=i:350"}},
           {"gates_run_finished", {375, std::string("t16"), 425, 450, 475, 20.125, 525}, {"event_key=s:k", "level=i:375", "result=s:t16", "progress=i:425", "tokens_left=i:450", "gate_gems_earned=i:475", "multiplier=d:20.12", "upgrades_total=i:525"}},
           {"gates_upgrade_bought", {std::string("t22"), 575, 600, 625, 650, 675}, {"event_key=s:k", "track=s:t22", "level=i:575", "cost=i:600", "gate_gems_after=i:625", "upgrades_total=i:650", "ladder_level=i:675"}},
           {"gates_bundle_granted", {std::string("t28"), 29.125, 750}, {"event_key=s:k", "bundle=s:t28", "multiplier_after=d:29.12", "ladder_level=i:750"}},
           {"gates_tokens_added", {std::string("t31"), 800, 825}, {"event_key=s:k", "source=s:t31", "amount=i:800", "tokens_after=i:825"}},
           {"gates_result_claimed", {850, 875}, {"event_key=s:k", "final_rank=i:850", "level=i:875"}},
       },
       {
           {"gates_joined", {"event_key=s:k"}},
           {"gates_joined", {"event_key=s:k"}},
           {"gates_entered", {"event_key=s:k", "level=i:4"}},
           {"gates_left", {"event_key=s:k", "level=i:4", "reason=s:time_up"}},
           {"gates_result_claimed", {"event_key=s:k", "final_rank=i:3", "level=i:9"}},
       }},
      {EventModeId::Dyson,
       {
           {"dyson_joined", {900}, {"event_key=s:k", "seat=i:900"}},
           {"dyson_entered", {925, 950}, {"event_key=s:k", "planet=i:925", "cells=i:950"}},
           {"dyson_left", {975, std::string("t40")}, {"event_key=s:k", "planet=i:975", "reason=s:t40"}},
           {"dyson_generator_bought", {1025, 1050}, {"event_key=s:k", "generator=i:1025", "level=i:1050"}},
           {"dyson_upgrade_bought", {std::string("t43"), 1100}, {"event_key=s:k", "upgrade=s:t43", "level=i:1100"}},
           {"dyson_prestiged", {1125, 58.0, 59.25, 48.125}, {"event_key=s:k", "prestiges=i:1125", "dp_gained=d:58", "dp_base=d:59.25", "multiplier=d:48.12"}},
           {"dyson_column_claimed", {std::string("t49"), 1250, 1275}, {"event_key=s:k", "side=s:t49", "claim_l=i:1250", "claim_r=i:1275"}},
           {"dyson_storage_collected", {65.5}, {"event_key=s:k", "dcr=d:65.5"}},
           {"dyson_booster_used", {std::string("t53"), 1350}, {"event_key=s:k", "booster=s:t53", "gems_spent=i:1350"}},
           {"dyson_bundle_granted", {std::string("t55"), 56.125}, {"event_key=s:k", "bundle=s:t55", "multiplier_after=d:56.12"}},
           {"dyson_time_warp_granted", {std::string("t57"), 73.0, 74.25}, {"event_key=s:k", "pack=s:t57", "hours=d:73", "dcr=d:74.25"}},
           {"dyson_planet_completed", {1500, 1525}, {"event_key=s:k", "planet=i:1500", "rank=i:1525"}},
           {"dyson_result_claimed", {1550, 1575, 80.5}, {"event_key=s:k", "final_rank=i:1550", "planet=i:1575", "final_score=d:80.5"}},
           // The generators report level 1 and every 25th only.
           {"dyson_generator_bought", {2, 26}, {}},
           {"dyson_generator_bought", {2, 1}, {"event_key=s:k", "generator=i:2", "level=i:1"}},
       },
       {
           {"dyson_joined", {"event_key=s:k", "seat=i:7"}},
           {"dyson_joined", {"event_key=s:k", "seat=i:7"}},
           {"dyson_entered", {"event_key=s:k", "planet=i:99", "cells=i:12"}},
           {"dyson_left", {"event_key=s:k", "planet=i:99", "reason=s:time_up"}},
           {"dyson_result_claimed", {"event_key=s:k", "final_rank=i:3", "planet=i:99", "final_score=d:9"}},
       }},
      {EventModeId::Exoplanet,
       {
           {"exoplanet_joined", {1625}, {"event_key=s:k", "seat=i:1625"}},
           {"exoplanet_entered", {1650, 1675}, {"event_key=s:k", "orbits=i:1650", "planets=i:1675"}},
           {"exoplanet_left", {1700, std::string("t69")}, {"event_key=s:k", "planets=i:1700", "reason=s:t69"}},
           {"exoplanet_planet_bought", {1750, 1775}, {"event_key=s:k", "planet=i:1750", "level=i:1775"}},
           {"exoplanet_upgrade_bought", {std::string("t72"), 1825}, {"event_key=s:k", "upgrade=s:t72", "level=i:1825"}},
           {"exoplanet_prestiged", {1850, 94.25, 95.5, 77.125}, {"event_key=s:k", "prestiges=i:1850", "ep_gained=d:94.25", "ep_base=d:95.5", "multiplier=d:77.12"}},
           {"exoplanet_storage_collected", {98.0}, {"event_key=s:k", "ecr=d:98"}},
           {"exoplanet_booster_used", {std::string("t79"), 2000}, {"event_key=s:k", "booster=s:t79", "gems_spent=i:2000"}},
           {"exoplanet_bundle_granted", {std::string("t81"), 82.125}, {"event_key=s:k", "bundle=s:t81", "multiplier_after=d:82.12"}},
           {"exoplanet_time_warp_granted", {std::string("t83"), 105.5, 106.75}, {"event_key=s:k", "pack=s:t83", "hours=d:105.5", "ecr=d:106.75"}},
           {"exoplanet_result_claimed", {2150, 2175, 110.5}, {"event_key=s:k", "final_rank=i:2150", "planets=i:2175", "final_score=d:110.5"}},
           {"exoplanet_planet_bought", {2, 24}, {}},
       },
       {
           {"exoplanet_joined", {"event_key=s:k", "seat=i:7"}},
           {"exoplanet_joined", {"event_key=s:k", "seat=i:7"}},
           {"exoplanet_entered", {"event_key=s:k", "orbits=i:3", "planets=i:4"}},
           {"exoplanet_left", {"event_key=s:k", "planets=i:4", "reason=s:time_up"}},
           {"exoplanet_result_claimed", {"event_key=s:k", "final_rank=i:3", "planets=i:5", "final_score=d:9"}},
       }},
      {EventModeId::Asteroid,
       {
           {"asteroid_joined", {std::string("t89")}, {"event_key=s:k", "variant=s:t89"}},
           {"asteroid_entered", {2250}, {"event_key=s:k", "field=i:2250"}},
           {"asteroid_left", {2275, std::string("t92")}, {"event_key=s:k", "field=i:2275", "reason=s:t92"}},
           {"asteroid_field_completed", {2325, 94.5f, 2375}, {"event_key=s:k", "field=i:2325", "seconds=i:94", "boosters_bought=i:2375"}},
           {"asteroid_weapon_unlocked", {std::string("t96"), 2425, 2450}, {"event_key=s:k", "weapon=s:t96", "step=i:2425", "ship=i:2450"}},
           {"asteroid_ship_bought", {2475, 2500}, {"event_key=s:k", "ship=i:2475", "slots=i:2500"}},
           {"asteroid_upgrade_bought", {std::string("t101"), 2550}, {"event_key=s:k", "upgrade=s:t101", "level=i:2550"}},
           {"asteroid_booster_granted", {std::string("t103"), 2600}, {"product_id=s:t103", "event_key=s:k", "field=i:2600"}},
           {"asteroid_bundle_granted", {std::string("t105")}, {"event_key=s:k", "product_id=s:t105"}},
           {"asteroid_result_claimed", {2650, 2675}, {"event_key=s:k", "final_rank=i:2650", "field=i:2675"}},
           {"asteroid_field_completed", {1, 13.5f, 0}, {"event_key=s:k", "field=i:1", "seconds=i:14", "boosters_bought=i:0"}},
       },
       {
           {"asteroid_joined", {"event_key=s:k", "variant=s:solo"}},
           {"asteroid_joined", {"event_key=s:k", "variant=s:fleet"}},
           {"asteroid_entered", {"event_key=s:k", "field=i:4"}},
           {"asteroid_left", {"event_key=s:k", "field=i:4", "reason=s:time_up"}},
           {"asteroid_result_claimed", {"event_key=s:k", "final_rank=i:3", "field=i:5"}},
       }},
      {EventModeId::Terraform,
       {
           {"terraform_joined", {}, {"event_key=s:k"}},
           {"terraform_entered", {2700}, {"event_key=s:k", "planet=i:2700"}},
           {"terraform_left", {2725, std::string("t110")}, {"event_key=s:k", "planet=i:2725", "reason=s:t110"}},
           {"terraform_planet_completed", {2775, 112.5f, 2825}, {"event_key=s:k", "planet=i:2775", "seconds=i:112", "boosters_bought=i:2825"}},
           {"terraform_generator_opened", {2850, 2875}, {"event_key=s:k", "planet=i:2850", "station=i:2875"}},
           {"terraform_upgrade_bought", {std::string("t116"), 2925}, {"event_key=s:k", "upgrade=s:t116", "level=i:2925"}},
           {"terraform_booster_granted", {std::string("t118"), 2975}, {"product_id=s:t118", "event_key=s:k", "planet=i:2975"}},
           {"terraform_bundle_granted", {std::string("t120")}, {"event_key=s:k", "product_id=s:t120"}},
           {"terraform_result_claimed", {3025, 3050}, {"event_key=s:k", "final_rank=i:3025", "planet=i:3050"}},
       },
       {
           {"terraform_joined", {"event_key=s:k"}},
           {"terraform_joined", {"event_key=s:k"}},
           {"terraform_entered", {"event_key=s:k", "planet=i:4"}},
           {"terraform_left", {"event_key=s:k", "planet=i:4", "reason=s:time_up"}},
           {"terraform_result_claimed", {"event_key=s:k", "final_rank=i:3", "planet=i:5"}},
       }},
  };
  return modes;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class ModeAnalyticsTest : public GameAnalyticsTest {};

TEST_F(ModeAnalyticsTest, EachModesCatalogueSendsItsEventsAsBefore) {
  // Collects the event names the table covers, for the comparison with the registered catalogue at
  // the end. A set, because some events have several rows.
  std::set<std::string> named;
  for (const ModeCase& m : Modes()) {
    for (const CatalogueCase& t : m.catalogue) {
      named.insert(t.name);
      // Emptied for each row, so the count and Last() below speak of this call alone.
      service.events.clear();
      // A true result means the event is known, not that it was sent. A bought generator at level
      // 26 still returns true here and is then held back.
      ASSERT_TRUE(g->ModeEvent(t.name, "k", t.values)) << t.name;
      // Rows for purchases between the reported levels end here. For dyson_generator_bought, level
      // 26 sends nothing, while level 1050 is 42 times 25 and goes out.
      if (t.sent.empty()) {
        EXPECT_TRUE(service.events.empty()) << t.name;
        continue;
      }
      // Has to stop the test on failure, since Last() needs an event to read.
      ASSERT_EQ(service.events.size(), 1u) << t.name;
      EXPECT_EQ(Last().name, t.name);
      EXPECT_EQ(Typed(Last()), t.sent) << t.name;
    }
  }
  // No event is added to or missing from what the modes send.
  std::set<std::string> catalogue;
  // The sets must match both ways, so an event added to a mode's schema fails this test until it
  // gets a row in Modes().
  for (const auto& s : GameAnalytics::ModeEvents()) catalogue.insert(std::string(s.name));
  EXPECT_EQ(catalogue, named);
}

TEST_F(ModeAnalyticsTest, EachModesLifeCycleIsReportedAsBefore) {
  using namespace events;
  // The client is bound to a fake token source and a fake transport, so the systems built below
  // have a backend to point at without a real connection. These objects stand outside the loop and
  // outlive every system that is given a pointer to the client.
  online::testing::FakeTokens tokens;
  online::testing::FakeTransport net;
  online::FunctionsClient functions({}, tokens.Bind(), net.Bind());
  // Both time sources return constants, so the clock reads the same for every mode.
  EventClock clock{[] { return std::int64_t{1798502400}; }, [] { return 1000.0; }};
  EventIdentity who{[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string("DE"); }};
  for (const ModeCase& m : Modes()) {
    // State, mode and rewards are made anew for each mode, so nothing stored for one reaches the
    // next. They are declared before sys and are therefore destroyed after it.
    StoredEventState<ModeAnalyticsRecord> state("test.mode", "Mode");
    ClientMode mode;
    // The descriptor ties the system to the mode under test; everything else set on ClientMode
    // here is the same for all modes.
    mode.server = &ModeDescriptors::Of(m.mode);
    mode.save_key = "test.mode";
    // The live stage is 4 while the claimed record below says 5, which shows where a figure comes
    // from: solar_left reports stop 4 and solar_result_claimed reports stop 5.
    mode.stage = [] { return 4; };
    // A name other than the three known ones yields 99. Dyson's planet=99 rows thus prove that its
    // planet is asked for by name and not taken from the stage, whereas Exoplanet's planets=4 does
    // come from the stage.
    mode.analytics_value = [](const std::string& n) -> std::int64_t {
      return n == "seat" ? 7 : n == "cells" ? 12 : n == "orbits" ? 3 : 99;
    };
    RewardRegistry rewards("Mode");
    EventSystem sys(mode, EventsConfig::Defaults(), state, EventClient(*mode.server, &functions), rewards, clock, who);
    // Cleared after the system is built, so anything its construction might have sent is not
    // counted as part of the life cycle.
    service.events.clear();
    // An empty variant and a named one are both tried. Asteroid reports the empty one as "solo"
    // and passes "fleet" on, while the other modes send the same event twice because they have no
    // variant parameter.
    EventLifecycle::Joined.Emit(sys, "k", "");
    EventLifecycle::Joined.Emit(sys, "k", "fleet");
    EventLifecycle::Entered.Emit(sys, "k");
    EventLifecycle::Left.Emit(sys, "k", "time_up");
    // Rank, stage and best are all different, so each claimed parameter can be traced to its
    // field. Gates sends level 9, taken from best, where Solar sends stop 5, taken from the stage.
    ResultRecord r;
    r.key = "k";
    r.final_rank = 3;
    r.stage = 5;
    r.best = EventScore::FromValue(9);
    EventLifecycle::Claimed.Emit(sys, r);
    std::vector<Sent> sent;
    for (const auto& e : service.events) sent.push_back({e.name, Typed(e)});
    // Stops the test on a mismatch because the loop indexes both lists with the same i. For
    // Tournament both sizes are 0 and the loop does not run.
    ASSERT_EQ(sent.size(), m.life.size()) << mode.server->name;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].name, m.life[i].name) << mode.server->name;
      EXPECT_EQ(sent[i].params, m.life[i].params) << m.life[i].name;
    }
  }
}

// A mode's schema replaces its earlier one, and a mode without one sends nothing of its own.
TEST_F(ModeAnalyticsTest, ASchemaReplacesTheModesEarlierOneAndItsAbsenceSendsNothing) {
  // The later steps change this mode's registered schema, so the test stops here if there is none
  // to begin with, before it has altered anything.
  const ModeAnalyticsSchema* before = ModeAnalytics::Of(EventModeId::Solar);
  ASSERT_NE(before, nullptr);
  // A copy, not the pointer, because the registration it points to is about to be replaced and
  // then removed. The copy is what gets registered again at the end.
  const ModeAnalyticsSchema kept = *before;
  ModeAnalyticsSchema other;
  other.mode = EventModeId::Solar;
  // The "k" passed to ModeEvent fills event_key, and the listed values fill the remaining
  // parameters, so {3} becomes depth=3.
  other.events = {{"solar_probe", {{"event_key", ModeEventKind::Text}, {"depth", ModeEventKind::Int}}}};
  ModeAnalytics::Register(other);
  EXPECT_TRUE(g->ModeEvent("solar_probe", "k", {3}));
  EXPECT_EQ(Typed(Last()), (std::vector<std::string>{"event_key=s:k", "depth=i:3"}));
  // Registering replaces the whole schema instead of merging into it, so an event of the earlier
  // one is now unknown and the call returns false.
  EXPECT_FALSE(g->ModeEvent("solar_joined", "k", {})) << "the earlier catalogue is gone";
  // With no schema left, Of returns null and even the probe event that worked a moment ago is
  // refused.
  ModeAnalytics::Unregister(EventModeId::Solar);
  EXPECT_EQ(ModeAnalytics::Of(EventModeId::Solar), nullptr);
  EXPECT_FALSE(g->ModeEvent("solar_probe", "k", {3}));
  // The schemas are shared by the whole process, so the other tests need Solar's own one back. The
  // checks in between are EXPECTs, which let the test run on to this line even when one of them
  // fails.
  ModeAnalytics::Register(kept);
  // Removes the probe event sent earlier, so the count of 1 shows that the restored schema sends
  // again.
  service.events.clear();
  EXPECT_TRUE(g->ModeEvent("solar_joined", "k", {}));
  EXPECT_EQ(service.events.size(), 1u);
}

}  // namespace
}  // namespace orv
