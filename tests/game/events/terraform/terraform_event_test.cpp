// The terraform event whole over a scripted server, an in-memory store and a fake clock: the join
// that starts the run, entering, reports carrying the POP earned and the planet, a planet completed
// inside the event, the final report kept through a throttle, the board's members with plain
// names, the result claimed once (its Terra Gems through the run's income), the reward bands and
// the store's products through the purchase path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/platform/prefs.h"
#include "engine/platform/stored_text.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/terraform/terraform_event.h"
#include "game/seams/product_grants.h"
#include "game/state/save_scheduler.h"
#include "tests/support/idle_event_whole_fixture.h"
#include "wire/events/rank_bands.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC, a weekday slot start
constexpr std::int64_t kEnd = kTuesday + 72 * 3600;

EventsConfig Schedule() {
  std::string error;
  auto c = ParseEventsConfig(R"({"lineup": {"weekend": "terraform", "weekday": "terraform"}, "terraform": {}})", &error);
  EXPECT_TRUE(c) << error;
  return c ? *c : EventsConfig::Defaults();
}

class TerraformWhole : public IdleEventWhole<TerraformEvent> {
 protected:
  TerraformWhole() : IdleEventWhole(Schedule(), EventModeId::Terraform, kTuesday + 3600) {
    // The server echoes the POP and the planet of the last report it took.
    server.decorate = [this](const std::string& f, Json& answer) {
      if (f == "submitterraformscore")
        if (auto b = ParseJson(server.Bodies().back()); b && b->contains("planet")) {
          echoed_planet = (*b)["planet"];
          echoed_best = {{"sm", (*b)["sm"]}, {"se", (*b)["se"]}};
        }
      if (auto p = answer.find("player"); p != answer.end() && p->is_object()) {
        (*p)["planet"] = echoed_planet;
        if (!echoed_best.is_null()) (*p)["best"] = echoed_best;
      }
    };
  }
  // The POP of the last report (a big number as mantissa and exponent).
  double SubmittedPop() const {
    const Json b = LastSubmit();
    return b["sm"].get<double>() * std::pow(10.0, b["se"].get<double>());
  }

  std::int32_t echoed_planet = 1;
  Json echoed_best;
};

TEST_F(TerraformWhole, UnlockFromPlanetsOverrideAndPreference) {
  planets_done = 9;
  EXPECT_FALSE(event->events().IsUnlocked());
  event->ApplyRemoteOverrides(9);
  EXPECT_TRUE(event->events().IsUnlocked());
  event->ApplyRemoteOverrides(std::nullopt);
  EXPECT_FALSE(event->events().IsUnlocked());
  Prefs().SetInt(TerraformEventSystem::kIgnoreUnlockPref, 1);
  EXPECT_TRUE(event->events().IsUnlocked());
  EXPECT_TRUE(event->events().JoinOpen());
}

TEST_F(TerraformWhole, TheJoinStartsTheRunAndReportsCarryThePlanet) {
  Join();
  const std::string key = event->system().Window().Key;
  EXPECT_EQ(event->state().RunKey(), key) << "the join starts the window's run";
  EXPECT_EQ(economy().Wallet(), BigDouble(7));
  ASSERT_TRUE(event->events().TryEnter());
  EXPECT_EQ(event->state().Run().Entries, 1);
  EXPECT_TRUE(event->state().Run().CollectorStarted) << "the collector starts at the first entry";
  ASSERT_TRUE(economy().TryOpenNext());
  event->events().Tick(0.5f);
  EXPECT_EQ(Submits(), 0) << "nothing earned yet";
  event->events().Tick(0.5f);  // one cycle of station 0
  ASSERT_EQ(Submits(), 1);
  EXPECT_EQ(LastSubmit()["planet"], 1);
  EXPECT_DOUBLE_EQ(SubmittedPop(), 1) << "whole POP";

  // POP earned is the score the reports carry.
  for (int i = 0; i < 10; ++i) event->events().Tick(1.f);
  EXPECT_GT(event->state().Run().Earned.ToDouble(), 0);
  real += 61;
  event->events().Tick(0.01f);
  ASSERT_EQ(Submits(), 2);
  EXPECT_DOUBLE_EQ(SubmittedPop(), std::floor(event->state().Run().Earned.ToDouble()));
}

TEST_F(TerraformWhole, APlanetDoneInsideTheEventIsCompletedAndReported) {
  JoinAndEnter();
  event->state().AddPop(BigDouble(50));
  event->events().Tick(0.1f);
  const int before = Submits();
  ASSERT_EQ(before, 1);
  std::int32_t completed = 0;
  std::int64_t paid = -1;
  event->PlanetCompleted.Connect([&](std::int32_t p, std::int64_t g) {
    completed = p;
    paid = g;
  });
  event->HoldCompletion(true);
  for (std::int32_t i = 0; i < economy().StationCount(); ++i) economy().SetLevel(i, economy().StationCap(i), false);
  event->events().Tick(0.1f);
  EXPECT_EQ(completed, 0) << "held for the scene's sequence";
  event->HoldCompletion(false);
  event->events().Tick(0.1f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(paid, 10);
  EXPECT_EQ(economy().Planet(), 2);
  // The POP did not rise, but the new planet is news until the server echoes it.
  real += 61;
  event->events().Tick(0.1f);
  ASSERT_EQ(Submits(), before + 1);
  EXPECT_EQ(LastSubmit()["planet"], 2);
  real += 61;
  event->events().Tick(0.1f);
  EXPECT_EQ(Submits(), before + 1) << "echoed: nothing new";
  // The server keeps the furthest planet reported: holding a further one (reported from another
  // device) is no news either.
  echoed_planet = 5;
  event->system().OpenBoard(nullptr, false);
  real += 61;
  event->events().Tick(0.1f);
  EXPECT_EQ(Submits(), before + 1);
}

// A board request read before a report was stored but answered after the report's answer (answers
// on parallel connections come in any order): the planet the server holds stays the report's.
TEST_F(TerraformWhole, AnOpenAnswerOvertakenByAReportsAnswerLeavesTheReportsPlanet) {
  JoinAndEnter();
  event->state().AddPop(BigDouble(50));
  event->events().Tick(0.1f);
  ASSERT_EQ(Submits(), 1);
  server.hold = [](const std::string& f) { return f == "openterraformevent"; };
  event->system().OpenBoard(nullptr, false);
  ASSERT_EQ(server.Held(), 1u) << "the board was asked for";
  server.hold = nullptr;
  for (std::int32_t i = 0; i < economy().StationCount(); ++i) economy().SetLevel(i, economy().StationCap(i), false);
  event->events().Tick(0.1f);
  ASSERT_EQ(economy().Planet(), 2);
  real += 61;
  event->events().Tick(0.1f);
  ASSERT_EQ(Submits(), 2);
  ASSERT_EQ(event->events().ServerPlanet(), 2);
  server.DeliverHeld();
  EXPECT_EQ(event->events().ServerPlanet(), 2) << "the older answer came last";
  real += 61;
  event->events().Tick(0.1f);
  EXPECT_EQ(Submits(), 2) << "the server holds the planet already";
}

// The completion's record for its popup: the planet done and the next by name, the Terra Gems paid,
// and the rank the planet's start score takes on the board (none for a planet begun without one).
TEST_F(TerraformWhole, ACompletionRecordsTheRankItsPlanetBeganAt) {
  JoinAndEnter();
  real += 4;
  event->events().Tick(0.1f);
  ASSERT_TRUE(event->system().BoardLoaded());
  struct Case {
    double pop_before;  // earned on the planet before it is completed (the next one's start score)
    std::int32_t rank_before;
  };
  // Others hold 30 and 20: planet 1 began with nothing, planet 2 at 25 POP (second), planet 3 at 45.
  const Case cases[] = {{25, 0}, {20, 2}, {0, 1}};
  std::int32_t planet = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(planet);
    if (c.pop_before > 0) event->state().AddPop(BigDouble(c.pop_before));
    for (std::int32_t i = 0; i < economy().StationCount(); ++i) economy().SetLevel(i, economy().StationCap(i), false);
    event->events().Tick(0.1f);
    const TerraformPlanetCompletion& done = event->LastCompletion();
    EXPECT_EQ(done.CompletedPlanet, planet);
    EXPECT_EQ(done.PlanetName, event->config().PlanetName(planet));
    EXPECT_EQ(done.NextPlanetName, event->config().PlanetName(planet + 1));
    EXPECT_EQ(done.RankBefore, c.rank_before);
    EXPECT_EQ(done.GemsAwarded, event->config().PlanetGemReward(planet));
    ++planet;
  }
}

TEST_F(TerraformWhole, TheBoardsNamesArePlainText) {
  JoinAndEnter();
  real += 4;
  event->events().Tick(0.1f);
  ASSERT_TRUE(event->system().BoardLoaded());
  const auto others = event->events().Others();
  ASSERT_EQ(others.size(), 2u);
  for (const auto& m : others) EXPECT_EQ(m.name.find('<'), std::string::npos) << m.name;
  EXPECT_EQ(others[1].name, "Hax0r");
}

TEST_F(TerraformWhole, ThrottledFinalReportIsKeptAndSent) {
  JoinAndEnter();
  event->state().AddPop(BigDouble(50));
  event->events().Tick(0.1f);
  ASSERT_EQ(Submits(), 1);
  bool throttle = true;
  server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
    if (f != "submitterraformscore" || !throttle) return std::nullopt;
    throttle = false;
    BoardAnswer a;
    a.error = "THROTTLED";
    a.throttled = true;
    a.retry_after_ms = 4000;
    return Answer(429, EventWire::WriteBoard(ModeDescriptors::Of(EventModeId::Terraform), a));
  };
  event->state().AddPop(BigDouble(5000));
  now = kEnd + 2;
  real += 11;
  event->events().Tick(0.1f);
  EXPECT_EQ(Submits(), 2);
  EXPECT_FALSE(in_scene) << "taken out at the window's end";
  EXPECT_TRUE(event->state().HasPendingSubmit());
  real += 5;
  now += 5;
  event->events().TickOutside();
  EXPECT_EQ(Submits(), 3);
  EXPECT_NEAR(SubmittedPop(), 5050, 1e-9);
  EXPECT_FALSE(event->state().HasPendingSubmit());
}

TEST_F(TerraformWhole, TheResultIsClaimedOnceAndAnAlreadyClaimedOneGrantsNothing) {
  JoinAndEnter();
  event->events().Tick(0.1f);
  event->state().SetBundleOwned(false);  // x1.5 income
  now = kEnd + 1;
  event->events().Tick(0.1f);
  EXPECT_FALSE(in_scene);
  ResultRecord r;
  r.key = "2027-01-19";
  r.final_rank = 1;
  r.member_count = 3;
  r.rewards = {{"Gem", 800}, {"TerraGem", 5}, {"NoSuchReward", 3}};
  server.EditBoard().pending_result = r;
  server.result = r;
  now = kEnd + 120;
  for (int i = 0; i < 40 && !event->system().PendingResult(); ++i) {
    real += 31;
    event->events().TickOutside();
  }
  ASSERT_TRUE(event->system().PendingResult());
  bool granted = false;
  server.EditBoard().pending_result->claimed = true;
  event->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_TRUE(granted);
  EXPECT_EQ(reward_gems, 800) << "an unknown type is skipped, the rest granted";
  EXPECT_EQ(economy().Gems(), 7) << "5 Terra Gems through the x1.5 income, the half carried";
  EXPECT_DOUBLE_EQ(event->state().Run().TerraGemFraction, 0.5);
  event->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_FALSE(granted);
  server.result.key = "2027-01-22";
  server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
    if (f != "claimterraformreward") return std::nullopt;
    ClaimAnswer a;
    a.success = a.already_claimed = a.nothing_to_claim = true;
    a.result = server.result;
    return Answer(200, EventWire::WriteClaim(ModeDescriptors::Of(EventModeId::Terraform), a));
  };
  event->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_FALSE(granted);
  EXPECT_EQ(reward_gems, 800);
  EXPECT_EQ(economy().Gems(), 7);
}

TEST_F(TerraformWhole, RankBandsAndTheNextBandAbove) {
  std::vector<std::string> labels;
  const auto preview = event->events().RankBands();
  for (const RankRange& r : TerraformRewards::Ranges(preview, 100)) labels.push_back(r.Label());
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3", "4-10", "11-20", "21-50", "51-100"}));

  const std::vector<RankBand> bands{{"a", 1, 0, {}}, {"b", 2, 0, {}}, {"c", 3, 0, {}}, {"d", 0, 10, {}}, {"e", 0, 50, {}}};
  struct Case {
    std::int32_t rank;
    bool found;
    const char* label;
  };
  for (const Case c : {Case{1, false, ""}, Case{7, true, "3"}, Case{11, true, "4-10"}, Case{4, true, "3"}}) {
    RankRange above;
    EXPECT_EQ(RankBands::TryFindNextAbove(bands, 100, c.rank, above), c.found) << c.rank;
    if (c.found) { EXPECT_EQ(above.Label(), c.label) << c.rank; }
  }
}

TEST_F(TerraformWhole, AnUnreadableRecordIsKeptAsideAndANewRunStarts) {
  prefs->SetString(TerraformSavedKeys::kRecord, R"({"Run": {"Planet": 2)");
  Make();
  EXPECT_EQ(event->state().RunKey(), "");
  EXPECT_EQ(event->state().Stored().last_read(), StoredRead::Unreadable);
  EXPECT_EQ(prefs->GetString(UnreadableKey(TerraformSavedKeys::kRecord)), R"({"Run": {"Planet": 2)");
  JoinAndEnter();
  EXPECT_EQ(economy().Wallet(), BigDouble(7));
}

TEST_F(TerraformWhole, ProductsReachTheStoreAndWaitForTheWindowsRun) {
  const HookHandles held = TerraformEvent::InstallProductGrants(*event);
  now = kTuesday - 3600;  // before the window
  EXPECT_TRUE(ProductGrants::Grant(TerraformShop::kPackMedium));
  EXPECT_TRUE(ProductGrants::Grant(TerraformShop::kBundleB));
  EXPECT_EQ(gems, 700);
  EXPECT_EQ(event->state().CarriedGrantCount(), 2);
  now = kTuesday + 3600;
  JoinAndEnter();
  EXPECT_EQ(event->state().CarriedGrantCount(), 0);
  EXPECT_EQ(economy().Gems(), 1000 + 2100);
  EXPECT_DOUBLE_EQ(economy().PopMultiplier(), 5);
  // Boosts are bought with Terra Gems inside the joined window's run.
  EXPECT_TRUE(economy().TryUseBoost(true));
  EXPECT_EQ(economy().Gems(), 3100 - 300);
}

}  // namespace
}  // namespace orv::events
