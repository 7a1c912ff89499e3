// The exoplanet event whole over a scripted server, an in-memory store and a fake clock: the
// window's figures, unlocking, the join that starts the run, entering, reports that carry the
// orbits and stay due until the server echoes them, the final report kept through a throttle,
// the galaxy's members in rank order, the result claimed once, the store's products and a record
// that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/platform/prefs.h"
#include "engine/platform/stored_text.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/framework/window_clock.h"
#include "game/seams/product_grants.h"
#include "game/state/save_scheduler.h"
#include "tests/support/idle_event_whole_fixture.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC, a weekday slot start
constexpr std::int64_t kEnd = kTuesday + 72 * 3600;

EventsConfig Schedule(const std::string& exoplanet = "{}") {
  std::string error;
  auto c = ParseEventsConfig(R"({"lineup": {"weekend": "exoplanet", "weekday": "exoplanet"}, "exoplanet": )" +
                                 exoplanet + "}",
                             &error);
  EXPECT_TRUE(c) << error;
  return c ? *c : EventsConfig::Defaults();
}

class ExoplanetWhole : public IdleEventWhole<ExoplanetEvent> {
 protected:
  explicit ExoplanetWhole(const std::string& exoplanet = "{}")
      : IdleEventWhole(Schedule(exoplanet), EventModeId::Exoplanet, kTuesday + 3600) {
    server.decorate = [this](const std::string&, Json& answer) {
      if (answer.contains("player") && answer["player"].is_object()) {
        ExoplanetWire::PutSeat(answer["player"], {7, server_orbits});
        answer["player"]["planets"] = server_planets;
        answer["player"]["joinedAt"] = kTuesday + 100;
      }
      if (auto b = answer.find("bucket"); b != answer.end() && b->is_array())
        for (Json& row : *b)
          ExoplanetWire::PutSeat(row, row["userId"] == "me" ? ExoplanetSeatRecord{7, server_orbits}
                                                            : ExoplanetSeatRecord{row["rank"].get<int>(), 2});
    };
  }

  std::int32_t server_orbits = 0, server_planets = 0;
};

TEST(ExoplanetWindow, DurationsAndClockTexts) {
  struct Duration {
    int hours;
    std::int64_t seconds;
  };
  for (const Duration d : {Duration{0, 3600}, Duration{-5, 3600}, Duration{72, 72 * 3600}, Duration{200, 168 * 3600}}) {
    const EventSchedule s = Schedule(R"({"durationHours": )" + std::to_string(d.hours) + "}").ScheduleOf(EventModeId::Exoplanet);
    EXPECT_EQ(s.DurationSeconds(), d.seconds) << d.hours;
  }
  struct Clock {
    double seconds;
    const char* text;
  };
  for (const Clock c : {Clock{59.2, "1:00"}, Clock{0, "0:00"}, Clock{-3, "0:00"}, Clock{3599.5, "1:00:00"},
                        Clock{3600, "1:00:00"}, Clock{3725, "1:02:05"}})
    EXPECT_EQ(EventWindowClock::FormatClock(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(EventWindowClock::CountdownMinutes(0.5), 0);
  EXPECT_EQ(EventWindowClock::CountdownMinutes(61), 2);
}

TEST_F(ExoplanetWhole, UnlockFromPlanetsOverrideAndPreference) {
  planets_done = 9;
  EXPECT_FALSE(event->events().IsUnlocked());
  EXPECT_FALSE(event->events().IsButtonVisible());
  event->ApplyRemoteOverrides(9);
  EXPECT_TRUE(event->events().IsUnlocked());
  event->ApplyRemoteOverrides(-1);  // not a threshold: the configuration's stands
  EXPECT_FALSE(event->events().IsUnlocked());
  Prefs().SetInt(ExoplanetEventSystem::kIgnoreUnlockPref, 1);
  EXPECT_TRUE(event->events().IsUnlocked());
  EXPECT_TRUE(event->events().IsButtonVisible());
  EXPECT_TRUE(event->events().JoinOpen());
}

TEST_F(ExoplanetWhole, TheJoinStartsTheRunAndReportsCarryOrbitsUntilEchoed) {
  Join();
  const std::string key = event->system().Window().Key;
  EXPECT_EQ(event->state().RunKey(), key) << "the join starts the window's run";
  EXPECT_EQ(event->state().Run().Seat, 7) << "and keeps the seat the server gave";
  EXPECT_EQ(event->state().Run().JoinedAt, kTuesday + 100);
  EXPECT_EQ(economy().Level(0), 1);
  const Json join = ParseJson(server.Bodies().back()).value();
  EXPECT_EQ(join["scheduleModel"], "weekly");
  EXPECT_EQ(join["slot"], "weekday");

  ASSERT_TRUE(event->events().TryEnter());
  EXPECT_TRUE(in_scene);
  EXPECT_EQ(event->state().Run().Entries, 1);
  event->events().Tick(0.5f);
  ASSERT_EQ(Submits(), 1) << "the server holds no orbit or planet yet";
  Json body = LastSubmit();
  EXPECT_EQ(body["points"], 0.0);
  EXPECT_EQ(body["orbits"], 1);
  EXPECT_EQ(body["planets"], 1);

  // The server now echoes what was sent.
  server_orbits = 1;
  server_planets = 1;
  real += 61;
  event->events().Tick(0.1f);
  const int echoed = Submits();
  EXPECT_EQ(echoed, 2);
  // An orbit opened is news although the points did not rise; it goes at the spacing.
  economy().AddPoints(2);
  ASSERT_TRUE(economy().TryBuyUpgrade(ExoplanetUpgradeKind::NewOrbit));
  real += 30;
  event->events().Tick(0.1f);
  EXPECT_EQ(Submits(), echoed) << "60 s apart";
  real += 31;
  event->events().Tick(0.1f);
  ASSERT_EQ(Submits(), echoed + 1);
  EXPECT_EQ(LastSubmit()["orbits"], 2);
  // That answer still held one orbit: the report stays due until the server echoes two. The
  // server keeps the most planets reported: holding more than are built now (a prestige cleared
  // them) is no news.
  server_orbits = 2;
  server_planets = 3;
  real += 61;
  event->events().Tick(0.1f);
  EXPECT_EQ(Submits(), echoed + 2);
  real += 61;
  event->events().Tick(0.1f);
  EXPECT_EQ(Submits(), echoed + 2) << "echoed: nothing new";

  // Whole points: what a prestige would pay now, rounded down.
  economy().EarnCredits(1'000'000);
  real += 61;
  event->events().Tick(0.1f);
  EXPECT_EQ(LastSubmit()["points"], 69.0);
}

// A board request read before a report was stored but answered after the report's answer (answers
// on parallel connections come in any order): the player's system stays the report's.
TEST_F(ExoplanetWhole, AnOpenAnswerOvertakenByAReportsAnswerLeavesTheReportsOrbits) {
  server_orbits = server_planets = 1;
  JoinAndEnter();
  event->events().Tick(0.5f);
  server.hold = [](const std::string& f) { return f == "openexoplanetevent"; };
  event->system().OpenBoard(nullptr, true);
  ASSERT_EQ(server.Held(), 1u) << "the board was asked for";
  server.hold = nullptr;
  economy().AddPoints(2);
  ASSERT_TRUE(economy().TryBuyUpgrade(ExoplanetUpgradeKind::NewOrbit));
  server_orbits = 2;
  ASSERT_TRUE(event->system().SubmitNow(Json::object(), false, nullptr));
  ASSERT_EQ(event->events().OwnSystem().orbits, 2);
  const int reports = Submits();
  server.DeliverHeld();
  EXPECT_EQ(event->events().OwnSystem().orbits, 2) << "the older answer came last";
  EXPECT_EQ(event->events().ServerOrbits(), 2);
  EXPECT_EQ(event->state().Run().ReportedOrbits, 2);
  real += 61;
  event->events().Tick(0.1f);
  EXPECT_EQ(Submits(), reports) << "the server holds the orbits already";
}

TEST_F(ExoplanetWhole, TheGalaxyListsTheMembersInRankOrderWithPlainNames) {
  JoinAndEnter();
  real += 4;  // past the entry flight: the board is read
  event->events().Tick(0.1f);
  ASSERT_TRUE(event->system().BoardLoaded());
  const auto members = event->events().Members();
  ASSERT_EQ(members.size(), 3u);
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(members[i].rank, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(members[i].name.find('<'), std::string::npos) << members[i].name;
  }
  EXPECT_EQ(members[1].name, "Hax0r");
  EXPECT_EQ(members[0].system.seat, 1);
  EXPECT_EQ(members[0].system.orbits, 2);
  // The player's place is the server's row (10 points), not a live figure it has not taken.
  economy().EarnCredits(1e12);
  const auto again = event->events().Members();
  ASSERT_TRUE(again[2].own);
  EXPECT_DOUBLE_EQ(again[2].points, 10);
  EXPECT_EQ(again[2].system.seat, 7);
}

TEST_F(ExoplanetWhole, ThrottledFinalReportIsKeptAndSent) {
  JoinAndEnter();
  event->events().Tick(0.1f);
  ASSERT_EQ(Submits(), 1);
  bool throttle = true;
  server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
    if (f != "submitexoplanetscore" || !throttle) return std::nullopt;
    throttle = false;
    BoardAnswer a;
    a.error = "THROTTLED";
    a.throttled = true;
    a.retry_after_ms = 4000;
    return Answer(429, EventWire::WriteBoard(ModeDescriptors::Of(EventModeId::Exoplanet), a));
  };
  economy().EarnCredits(1'000'000);
  now = kEnd + 2;
  real += 11;
  event->events().Tick(0.1f);
  EXPECT_EQ(Submits(), 2);
  EXPECT_FALSE(in_scene) << "taken out at the window's end";
  EXPECT_TRUE(event->state().HasPendingSubmit());
  EXPECT_EQ(event->state().PendingScore(), EventScore::FromValue(69));
  real += 5;
  now += 5;
  event->events().TickOutside();
  EXPECT_EQ(Submits(), 3);
  EXPECT_EQ(LastSubmit()["points"], 69.0);
  EXPECT_EQ(LastSubmit()["orbits"], 1);
  EXPECT_FALSE(event->state().HasPendingSubmit());
}

TEST_F(ExoplanetWhole, TheResultIsClaimedOnceAndAnAlreadyClaimedOneGrantsNothing) {
  JoinAndEnter();
  event->events().Tick(0.1f);
  now = kEnd + 1;
  event->events().Tick(0.1f);
  EXPECT_FALSE(in_scene);
  ResultRecord r;
  r.key = "2027-01-19";
  r.final_rank = 1;
  r.member_count = 3;
  r.rewards = {{"Gem", 800}, {"ExoplanetPoints", 5}, {"NoSuchReward", 3}};
  server.EditBoard().pending_result = r;
  server.result = r;
  now = kEnd + 120;
  for (int i = 0; i < 40 && !event->system().PendingResult(); ++i) {
    real += 31;
    event->events().TickOutside();
  }
  ASSERT_TRUE(event->system().PendingResult());
  EXPECT_TRUE(event->system().ResultDue());

  bool granted = false;
  server.EditBoard().pending_result->claimed = true;  // as the server holds it once claimed
  event->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_TRUE(granted);
  EXPECT_EQ(reward_gems, 800) << "an unknown type is skipped, the rest granted";
  EXPECT_EQ(economy().Points(), BigDouble(5)) << "the run's points reach its wallet";
  EXPECT_EQ(event->state().GrantedResultKey(), "2027-01-19");
  EXPECT_FALSE(event->system().ResultDue());
  // The same result again: granted on this device already, nothing more.
  event->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_FALSE(granted);
  // Claimed through another sign-in and nothing left to claim: nothing, whatever the key.
  server.result.key = "2027-01-22";
  server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
    if (f != "claimexoplanetreward") return std::nullopt;
    ClaimAnswer a;
    a.success = a.already_claimed = a.nothing_to_claim = true;
    a.result = server.result;
    return Answer(200, EventWire::WriteClaim(ModeDescriptors::Of(EventModeId::Exoplanet), a));
  };
  event->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_FALSE(granted);
  EXPECT_EQ(reward_gems, 800);
}

TEST_F(ExoplanetWhole, RankBandsAreTheServersElseTheConfigurationsPreview) {
  // Without a server configuration: the preview's seven bands, ranged for a full bucket.
  std::vector<std::string> labels;
  const auto preview = event->events().RankBands();
  for (const RankRange& r : ExoplanetRewards::Ranges(preview, 100)) labels.push_back(r.Label());
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3", "4-10", "11-20", "21-50", "51-100"}));
  EXPECT_EQ(ExoplanetRewards::AmountOf(preview[0].rewards, "Gem"), 800);
  // The server's cached configuration names its own, bounded; an unreadable one keeps the preview.
  event->state().SetConfig("v2", R"({"rankRewards": [{"id": "all", "toPercent": 250,
      "rewards": [{"type": "Gem", "amount": 99999999}, {"type": 3, "amount": 1}]}]})");
  const auto served = event->events().RankBands();
  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].id, "all");
  EXPECT_FLOAT_EQ(served[0].to_percent, 100);
  ASSERT_EQ(served[0].rewards.size(), 1u);
  EXPECT_EQ(served[0].rewards[0].amount, kMaxRewardAmount);
  event->state().SetConfig("v3", "{not json");
  EXPECT_EQ(event->events().RankBands().size(), 7u);
}

TEST_F(ExoplanetWhole, AnUnreadableRecordIsKeptAsideAndANewRunStarts) {
  prefs->SetString(ExoplanetSavedKeys::kRecord, R"({"Run": {"ReportedOrbits": 3)");
  Make();
  EXPECT_EQ(event->state().RunKey(), "");
  EXPECT_EQ(event->state().Stored().last_read(), StoredRead::Unreadable);
  EXPECT_EQ(prefs->GetString(UnreadableKey(ExoplanetSavedKeys::kRecord)), R"({"Run": {"ReportedOrbits": 3)");
  JoinAndEnter();
  EXPECT_EQ(economy().Level(0), 1);
  EXPECT_FALSE(event->state().RunKey().empty());
}

TEST_F(ExoplanetWhole, ShopProductsGrantedInTheRunOrCarriedToTheNextEntry) {
  ExoplanetShop& shop = event->shop();
  // No window joined: a warp is carried, a bundle pays its gems at once and carries the rest.
  now = kTuesday - 3600;  // before the window
  ASSERT_TRUE(shop.Grant(ExoplanetShop::kWarpMedium));
  ASSERT_TRUE(shop.Grant(ExoplanetShop::kBundleB));
  EXPECT_EQ(gems, 700);
  EXPECT_EQ(event->state().CarriedGrantCount(), 2);
  EXPECT_FALSE(shop.Grant("brasko.dysonoffer")) << "not this store's";
  now = kTuesday + 3600;
  JoinAndEnter();
  EXPECT_EQ(event->state().CarriedGrantCount(), 0);
  EXPECT_TRUE(shop.OwnsBundle(true));
  EXPECT_DOUBLE_EQ(shop.PrestigeMultiplier(), 3);
  // The carried warp was priced at the income of the entry: 12 hours of 1.5 credits a second.
  EXPECT_DOUBLE_EQ(economy().Credits().ToDouble(), 1.5 * 12 * 3600);
  ASSERT_TRUE(shop.Grant(ExoplanetShop::kBundleA));
  EXPECT_DOUBLE_EQ(shop.PrestigeMultiplier(), 6) << "both bundles";
  EXPECT_DOUBLE_EQ(shop.BundlePrestigeMultiplier(false) * shop.BundlePrestigeMultiplier(true), 6);
  // The prestige gain takes the bundles' multiplier.
  const BigDouble base = economy().PrestigeBaseGain();
  EXPECT_EQ(economy().PrestigeGain(), (base * BigDouble(6)).Floor());
  // A warp bought in the run pays its hours of the unboosted income at once.
  BigDouble paid;
  shop.TimeWarpPaid.Connect([&](const BigDouble& p) { paid = p; });
  const BigDouble before = economy().Credits();
  ASSERT_TRUE(shop.Grant(ExoplanetShop::kWarpSmall));
  EXPECT_DOUBLE_EQ(paid.ToDouble(), 1.5 * 2 * 3600);
  EXPECT_EQ(economy().Credits(), before + paid);
  // With no income a warp pays nothing and says so to no one but analytics.
  event->state().SetGeneratorLevel(0, 0);
  paid = BigDouble();
  tracked.clear();
  ASSERT_TRUE(shop.Grant(ExoplanetShop::kWarpLarge));
  EXPECT_TRUE(paid.IsZero());
  EXPECT_EQ(tracked, (std::vector<std::string>{"time_warp_granted"}));
}

TEST_F(ExoplanetWhole, ProductGrantsReachTheStoreThroughThePurchasePath) {
  const HookHandles held = ExoplanetEvent::InstallProductGrants(*event);
  EXPECT_TRUE(ProductGrants::Grant(ExoplanetShop::kBundleA));
  EXPECT_EQ(gems, 100);
}

class ExoplanetRolling : public ExoplanetWhole {
 protected:
  ExoplanetRolling() : ExoplanetWhole(R"({"rolling": true, "rollingAnchorDateUtc": "2027-01-19"})") {}
};

TEST_F(ExoplanetRolling, ARollingWindowIsToldAsRolling) {
  JoinAndEnter();
  event->events().Tick(0.1f);
  ASSERT_GE(Submits(), 1);
  EXPECT_EQ(LastSubmit()["scheduleModel"], "rolling");
  for (std::size_t i = 0; i < server.Calls().size(); ++i)
    EXPECT_EQ(ParseJson(server.Bodies()[i]).value()["scheduleModel"], "rolling") << server.Calls()[i];
}

}  // namespace
}  // namespace orv::events
