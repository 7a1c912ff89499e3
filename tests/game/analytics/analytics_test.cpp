// The analytics controller's own events: global parameters (a caller's value wins), the service's
// value types, currency events with the weapon-milestone gems summed until a flush, the spend's
// optional ids, the install's attribution once per distinct record, and the acquisition segment.
#include <gtest/gtest.h>

#include <thread>

#include "../state/state_fixture.h"
#include "game/analytics/acquisition_info.h"
#include "game/analytics/analytics_controller.h"
#include "game/analytics/analytics_ids.h"
#include "game/analytics/tracking_controller.h"
#include "services/analytics/analytics_service.h"

namespace orv {
namespace {

using analytics::ParamValue;

// Gives every test its own controller over a recording service. The controller starts subscribed
// but not initialised, so a test decides itself when Init is called and with what result.
class AnalyticsTest : public test::StateTest {
 protected:
  analytics::RecordingAnalytics service;
  // Nine different numbers, so a parameter filled from the wrong function shows up. The last one,
  // 12, is what game_session_id is expected to carry.
  AnalyticsGlobals globals{[] { return 4; }, [] { return 5; }, [] { return 6; }, [] { return 7; },
                           [] { return 8; }, [] { return 9; }, [] { return 10; }, [] { return 11; },
                           [] { return 12; }};
  std::unique_ptr<AnalyticsController> c;

  void SetUp() override {
    StateTest::SetUp();
    // The clock stands still at 1000, which is the ts_ms the tests expect on an event.
    c = std::make_unique<AnalyticsController>(service, Prefs(), globals, [] { return std::int64_t{1000}; });
    c->EnableDebugLogs = false;
    // The balance is read through this function when an event is built, so balance_after is the
    // balance at sending time.
    c->gem_balance = [] { return PlayerData::Gems(); };
    // From here on the static PlayerData and GameEvents calls reach the controller, which is why
    // many tests never call it directly.
    c->Subscribe();
  }
  void TearDown() override {
    // The controller goes first, while the state it was built over is still set up.
    c.reset();
    StateTest::TearDown();
  }
  // Finds a parameter by name and gives nullptr when the event has none, which is how tests check
  // that one was left out. The pointer points into the event, so it has to be used before
  // service.events is cleared or grows.
  const ParamValue* P(const analytics::Event& e, const std::string& name) {
    for (const auto& p : e.params)
      if (p.name == name) return &p.value;
    return nullptr;
  }
};

TEST_F(AnalyticsTest, NothingIsSentBeforeTheServiceIsReadyAndAFailedStartSendsNothingAtAll) {
  c->LogEvent("tutorial_step");
  EXPECT_TRUE(service.events.empty());
  std::vector<bool> heard;
  // This listener waits for Init. The one registered after Init is told the settled result at
  // once, so both end up in heard.
  c->SubscribeSdkInit([&](bool ok) { heard.push_back(ok); });
  c->Init(false);
  // The first result stands: the later true neither calls the listener again nor opens the
  // service, so heard holds two false values and the next event is not sent.
  c->Init(true);  // settles once
  c->SubscribeSdkInit([&](bool ok) { heard.push_back(ok); });
  EXPECT_EQ(heard, (std::vector<bool>{false, false}));
  c->LogEvent("tutorial_step");
  EXPECT_TRUE(service.events.empty());
}

TEST_F(AnalyticsTest, EveryEventCarriesTheGlobalParametersInOrderUnlessTheCallerSetOne) {
  c->Init(true);
  // One value of each accepted kind. The flag becomes the integer 1, the absent value an empty
  // text that is still sent, and 1 << 40 needs more than 32 bits, so a narrowed integer would
  // show.
  AnalyticsParams params{{"planet_index", 99}, {"flag", true}, {"single", 0.1f}, {"text", std::string("a")},
                         {"absent", std::monostate{}}, {"big", std::int64_t{1} << 40}};
  c->LogEvent("custom", &params);
  ASSERT_EQ(service.events.size(), 1u);
  const auto& e = service.events[0];
  EXPECT_EQ(e.ts_ms, 1000);
  EXPECT_EQ(std::get<std::int64_t>(*P(e, "planet_index")), 99);
  EXPECT_EQ(std::get<std::int64_t>(*P(e, "flag")), 1);
  // The float is widened to double as it is, which gives about 0.100000001 and not the double 0.1,
  // so the expectation has to go through the same cast.
  EXPECT_EQ(std::get<double>(*P(e, "single")), static_cast<double>(0.1f));
  EXPECT_EQ(std::get<std::string>(*P(e, "absent")), "");
  EXPECT_EQ(std::get<std::int64_t>(*P(e, "big")), std::int64_t{1} << 40);
  std::vector<std::string> names;
  for (const auto& p : e.params) names.push_back(p.name);
  // The caller's six come first in the order given, then the globals in a fixed order.
  // planet_index is not repeated in the tail because the caller set it, so eight of the nine
  // globals follow.
  EXPECT_EQ(names, (std::vector<std::string>{"planet_index", "flag", "single", "text", "absent", "big",
                                              "session_number", "lifetime_ads_watched", "lifetime_purchase_count",
                                              "playtime_sec", "prestige_count", "galaxy_index",
                                              "planet_global_index", "game_session_id"}));
  EXPECT_EQ(std::get<std::int64_t>(*P(e, "game_session_id")), 12);
}

TEST_F(AnalyticsTest, MilestoneGemsAreSummedUntilAFlushAndSentAsOneEvent) {
  // Three awards make a batch with the sum 5 + 5 + 10 = 20 and the count 3. It is kept in Prefs,
  // not in an event.
  for (int gems : {5, 5, 10}) PlayerData::AwardGems(gems, "attack_milestone");
  EXPECT_TRUE(service.events.empty());
  c->FlushBatchedEarnings();  // not ready: the batch stays
  EXPECT_EQ(Prefs().GetInt("analytics.batch.attack_milestone.count"), 3);

  c->Init(true);
  PlayerData::AwardGems(7, "shop");  // any other source goes at once
  // A single event shows that the shop award went out alone and did not take the waiting batch
  // with it. Its balance is 27, since the 20 milestone gems were credited at once and only their
  // report waits.
  ASSERT_EQ(service.events.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(*P(service.events[0], "balance_after")), 27);

  c->FlushBatchedEarnings();
  ASSERT_EQ(service.events.size(), 2u);
  const auto& e = service.events[1];
  EXPECT_EQ(e.name, "earn_virtual_currency");
  EXPECT_EQ(std::get<std::int64_t>(*P(e, "currency_amount")), 20);
  EXPECT_EQ(std::get<std::int64_t>(*P(e, "batched_count")), 3);
  EXPECT_EQ(std::get<std::string>(*P(e, "source_name")), "attack_milestone");
  EXPECT_EQ(std::get<std::string>(*P(e, "currency_type")), "gem");
  // The balance belongs to the flush, not to the awards: the batch sums to 20, but the 7 shop gems
  // that came after it are included.
  EXPECT_EQ(std::get<std::int64_t>(*P(e, "balance_after")), 27);
  // All three keys must go with the flush. A sum or count left behind would be added to the next
  // batch or sent again.
  for (const char* k : {".amount", ".count", ".currency"})
    EXPECT_FALSE(Prefs().HasKey(std::string("analytics.batch.attack_milestone") + k)) << k;
  c->FlushBatchedEarnings();
  EXPECT_EQ(service.events.size(), 2u) << "a second flush sends nothing";
}

TEST_F(AnalyticsTest, ABatchWithAnUnreadableSumCountsItAsZero) {
  // The sum is stored as text, and a text that is not wholly a number counts as 0. Reading the
  // leading 12 would make the event say 17 instead of 5.
  Prefs().SetString("analytics.batch.attack_milestone.amount", "12abc");
  PlayerData::AwardGems(5, "attack_milestone");
  c->Init(true);
  c->FlushBatchedEarnings();
  ASSERT_EQ(service.events.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(*P(service.events[0], "currency_amount")), 5);
}

TEST_F(AnalyticsTest, ASpendCarriesItsUpgradeIdOnlyWhenOneIsPresentEvenAnEmptyOne) {
  c->Init(true);
  struct Case {
    std::optional<std::string> upgrade, resource;
    bool has_upgrade, has_resource;
  };
  // The second case is the telling one: an empty text is still a present id, so upgrade_id is
  // sent, while nullopt leaves it out.
  const Case cases[] = {{std::nullopt, std::nullopt, false, false},
                        {std::string(), std::nullopt, true, false},
                        {std::string("credit_mult"), std::string("basalt"), true, true}};
  for (const Case& k : cases) {
    // Each case must see only its own event, because the checks read the first one.
    service.events.clear();
    // The level 2 is passed in every case, so whether level_after appears depends on the upgrade
    // id alone.
    GameEvents::SpendVirtualCurrency("prestige", 3, "upgrade", 10, k.upgrade, 2, k.resource);
    ASSERT_EQ(service.events.size(), 1u);
    const auto& e = service.events[0];
    EXPECT_EQ(P(e, "upgrade_id") != nullptr, k.has_upgrade);
    EXPECT_EQ(P(e, "level_after") != nullptr, k.has_upgrade);
    EXPECT_EQ(P(e, "resource_id") != nullptr, k.has_resource);
  }
  // A gem spend names no upgrade.
  PlayerData::AwardGems(50, "shop");
  service.events.clear();
  // The 50 gems awarded above cover this, so the spend succeeds and raises its event. The award's
  // own event was cleared first, which leaves the spend as the only one.
  ASSERT_TRUE(PlayerData::TrySpendGems(20, "skills"));
  ASSERT_EQ(service.events.size(), 1u);
  EXPECT_EQ(P(service.events[0], "upgrade_id"), nullptr);
}

TEST(AcquisitionSegment, TheCampaignTokenAndTheNetworkDecideTheSegment) {
  struct Case {
    const char* network;
    const char* campaign;
    const char* segment;
  };
  // The campaign is looked at before the network, so an organic network with US_Adroas_2024 is
  // still adroas. The token counts in any letter case but must stand alone: underscores, spaces
  // and the long dash separate it, while the digits in ADROAS2024 and the hyphen inside ad-roas
  // break the match. Without the token the network decides, again in any case, and whatever is not
  // organic, unattributed or untrusted is paid, an empty network with a campaign included.
  const Case cases[] = {
      {"Some Network", "US_Adroas_2024", "adroas"}, {"Organic", "US_Adroas_2024", "adroas"},
      {"", "x adroas", "adroas"},                   {"Net", "ADROAS2024", "paid"},
      {"Net", "ad-roas", "paid"},                   {"Net", "Spring—ADROAS", "adroas"},
      {"Organic", "spring", "organic"},             {"Some Organic Partner", "", "organic"},
      {"unattributed", "", "unattributed"},         {"UNATTRIBUTED", "", "unattributed"},
      {"Untrusted Devices", "", "untrusted"},       {"Facebook", "", "paid"},
      {"", "spring", "paid"},
  };
  for (const Case& k : cases) {
    AcquisitionInfo a;
    a.Network = k.network;
    a.Campaign = k.campaign;
    EXPECT_EQ(a.Segment(), k.segment) << k.network << " / " << k.campaign;
  }
  AcquisitionInfo only_network;
  only_network.Network = "Net";
  // The fingerprint joins five fields with bars and keeps the empty ones in place, so one network
  // alone gives four bars. Equal values in different fields therefore give different fingerprints.
  EXPECT_EQ(only_network.Fingerprint(), "Net||||");
  // A single filled field is enough to count as resolved; a record with nothing in it is not.
  EXPECT_TRUE(only_network.IsResolved());
  EXPECT_FALSE(AcquisitionInfo{}.IsResolved());
}

TEST_F(AnalyticsTest, AnAttributionIsReportedOncePerDistinctRecord) {
  c->Init(true);
  TrackingController t(Prefs());
  int updates = 0;
  // The signal is static and shared by all controllers, so the connection is scoped to the test.
  // It also hears the second controller built at the end.
  ScopedConnection on = TrackingController::AttributionUpdated.Connect([&] { ++updates; });
  AttributionRecord r;
  r.network = "Net";
  r.campaign = "US_Adroas_2024";
  r.cost_amount = 0.5;
  // The same record from the current attribution and the change callback, from another thread.
  std::thread([&] {
    // Two equal records in a row must lead to one update.
    t.OnAttributionChanged(r);
    t.OnAttributionChanged(r);
    t.OnAttributionChanged(AttributionRecord{});  // unresolved: ignored
    t.CacheDeviceId(TrackingController::kAdidKey, std::string("device-123"));
  }).join();
  // The thread has been joined by now, so all four calls are finished. The zero therefore shows
  // that they were queued, not that they were slow.
  EXPECT_EQ(updates, 0) << "callbacks wait for the main thread";
  // Tick runs the queued callbacks on the calling thread. Of the three records the repeat and the
  // empty one announce nothing, which leaves one update.
  t.Tick();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(t.Acquisition().Segment(), "adroas");
  EXPECT_EQ(t.AttributionAdid(), "device-123");

  // The -1 stands for an unknown install time and comes out as minutes_since_install -1, not as a
  // difference from 100000. The second, equal call sends nothing.
  c->SyncAttribution(t.Acquisition(), t.AttributionAdid(), -1, 100000);
  c->SyncAttribution(t.Acquisition(), t.AttributionAdid(), -1, 100000);
  ASSERT_EQ(service.events.size(), 1u);
  const auto& e = service.events[0];
  EXPECT_EQ(e.name, "attribution_resolved");
  EXPECT_EQ(std::get<std::string>(*P(e, "acq_segment")), "adroas");
  EXPECT_EQ(std::get<std::int64_t>(*P(e, "is_update")), 0);
  EXPECT_EQ(std::get<std::int64_t>(*P(e, "minutes_since_install")), -1);
  EXPECT_EQ(std::get<double>(*P(e, "cost_amount")), 0.5);
  // An empty attribution text is left out of the event altogether.
  EXPECT_EQ(P(e, "adgroup"), nullptr);

  AcquisitionInfo changed = t.Acquisition();
  // A different campaign makes a distinct record, so it is sent again, this time with is_update 1.
  changed.Campaign = "autumn";
  // Both times are in seconds: 125 * 60 = 7500 seconds after the install is reported as 125
  // minutes.
  c->SyncAttribution(changed, "", 1000, 1000 + 125 * 60);
  ASSERT_EQ(service.events.size(), 2u);
  EXPECT_EQ(std::get<std::int64_t>(*P(service.events[1], "is_update")), 1);
  EXPECT_EQ(std::get<std::int64_t>(*P(service.events[1], "minutes_since_install")), 125);

  // A later run reads the cached record without announcing it.
  TrackingController again(Prefs());
  // The constructor alone loads what the first controller cached. The campaign is still the old
  // one because only a copy was changed above, and updates stays at 1.
  EXPECT_EQ(again.Acquisition().Campaign, "US_Adroas_2024");
  EXPECT_EQ(updates, 1);
}

// The cached record is outside input: its texts are held to what a service report keeps.
TEST_F(AnalyticsTest, ACachedAttributionIsCutAsTheServicesReportsAre) {
  const std::string long_text(600, 'n');
  // The record has to be in Prefs before the controller is built, since it is read there. Two of
  // its texts are 600 bytes long, over the limit.
  Prefs().SetString(TrackingController::kRecordKey,
                    R"({"Network":")" + long_text + R"(","Campaign":"spring_adroas","CostCurrency":")" + long_text + R"("})");
  const TrackingController t(Prefs());
  EXPECT_EQ(t.Acquisition().Network, long_text.substr(0, TrackingController::kMaxTextBytes));
  EXPECT_EQ(t.Acquisition().CostCurrency.size(), TrackingController::kMaxTextBytes);
  // Only the overlong texts are cut. The short campaign stays whole, so the segment can still be
  // worked out from it.
  EXPECT_EQ(t.Acquisition().Campaign, "spring_adroas");
  EXPECT_EQ(t.Acquisition().Segment(), "adroas");
}

TEST_F(AnalyticsTest, DebugLinesNeverCarryIdValues) {
  c->Init(true);
  c->EnableDebugLogs = true;
  std::vector<std::string> lines;
  // The sink writes into the local vector, so it has to be taken off again before the test ends.
  log::SetSink([&](log::Level, const std::string& l) { lines.push_back(l); });
  AnalyticsParams params{{"adid", std::string("device-123")}, {"creative_id", std::string("cr-9")},
                         {"amount", 3}};
  c->LogEvent("ad_show", &params);
  log::SetSink(nullptr);
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  // The event's name and its plain amount must be in the output. Without these two checks the ones
  // below would also pass if nothing had been logged.
  EXPECT_NE(all.find("LogEvent: ad_show"), std::string::npos);
  EXPECT_NE(all.find("amount: 3"), std::string::npos);
  EXPECT_EQ(all.find("device-123"), std::string::npos);
  EXPECT_EQ(all.find("cr-9"), std::string::npos);
}

TEST(AnalyticsIdsTable, UnknownValuesAndTheWeaponLevels) {
  // The table has gaps as well as ends: 8 and 9 have no name, 21 is the last known weapon and 22
  // lies past it. A number without a name gives "unknown".
  EXPECT_EQ(AnalyticsIds::Weapon(8), "unknown");
  EXPECT_EQ(AnalyticsIds::Weapon(9), "unknown");
  EXPECT_EQ(AnalyticsIds::Weapon(21), "prism_lattice");
  EXPECT_EQ(AnalyticsIds::Weapon(22), "unknown");
  EXPECT_EQ(AnalyticsIds::Ore(0), "unknown");
  EXPECT_EQ(AnalyticsIds::AdPlacement(4), "unknown");
  EXPECT_EQ(AnalyticsIds::AdPlacement(13), "speed_boost_ad");
  EXPECT_EQ(AnalyticsIds::AdPlacement(-1), "unknown");
  EXPECT_EQ(AnalyticsIds::PrestigeUpgrade(12), "unknown");
  EXPECT_EQ(AnalyticsIds::Offer(10), "tournament_offer_3");
  // The text has a fixed number of slots, and weapons that are not listed are filled with 0.
  EXPECT_EQ(AnalyticsIds::WeaponLevels({{0, 3}, {1, 1}}), "3,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
  // Levels are capped at 99999, so 250000 does not appear. Weapon 2 is listed twice but still
  // takes one slot, the third.
  EXPECT_EQ(AnalyticsIds::WeaponLevels({{2, 4}, {2, 250000}}), "0,0,99999,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
}

}  // namespace
}  // namespace orv
