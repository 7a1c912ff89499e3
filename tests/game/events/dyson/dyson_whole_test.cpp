// The Dyson event whole over a scripted server, an in-memory store and a fake clock: the run's
// economy through the system's entry, frames and exit, across a restart, a clock that goes back
// and a long absence; the store's products, granted in a run or carried to the next entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/dyson/dyson_event.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/seams/product_grants.h"
#include "game/state/save_scheduler.h"
#include "wire/events/dyson_wire.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC, a weekday slot start

// Two rank bands of their own, so a schedule read back from freed memory shows.
constexpr const char* kOwnBands = R"({"lineup": {"weekend": "dyson", "weekday": "dyson"},
  "dyson": {"bucketSize": 37,
            "rankRewards": [{"id": "crown", "rank": 1, "rewards": [{"type": "Gem", "amount": 77}]},
                            {"id": "field", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 3}]}]}})";

EventsConfig Schedule(const char* json = R"({"lineup": {"weekend": "dyson", "weekday": "dyson"}})") {
  std::string error;
  auto c = ParseEventsConfig(json, &error);
  EXPECT_TRUE(c) << error;
  return *c;
}

// One generator paying 10 DCR a second at level 1.
DysonEventConfig TenPerSecond() {
  DysonEventConfig c;
  EXPECT_TRUE(c.ApplyOverrides(R"({"Generators":[{"BasePayout":10,"CycleSeconds":1}]})"));
  return c;
}

class DysonWhole : public ::testing::Test {
 protected:
  DysonWhole() : schedule(Schedule()), server(EventModeId::Dyson) {
    auto store = std::make_unique<MemoryPreferenceStore>();
    prefs = store.get();
    SetPrefs(std::move(store));
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    Make();
    ScriptedEventServer::Bucket bucket;
    bucket.members = 3;
    bucket.own_rank = 1;
    server.SetBucket(event->system().Window(), bucket);
  }
  ~DysonWhole() override {
    event.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }

  // A new event over the same store: what a restart of the app reads back.
  // `temporary_schedule`: the schedule is a temporary gone once the event is made, as a caller
  // that builds it in the call hands it over.
  void Make(bool temporary_schedule = false) {
    event.reset();
    DysonEvent::Sources s;
    s.system.functions = &server.functions();
    s.system.clock = {[this] { return now; }, [this] { return real; }};
    s.system.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); },
                         [] { return std::string("DE"); }};
    s.system.planets_completed = [] { return 10; };
    s.gems = [this] { return gems; };
    s.spend_gems = [this](std::int64_t n, const std::string&) { return gems >= n ? (gems -= n, true) : false; };
    s.award_gems = [this](std::int64_t n, const std::string& source) {
      gems += n;
      gem_sources.push_back(source);
    };
    s.track = [this](const DysonTracked& t) { tracked.push_back(t.event); };
    DysonHost h;
    h.in_scene = [this] { return in_scene; };
    h.can_enter = [this] { return !in_scene; };
    h.enter_scene = [this] { in_scene = true; };
    h.exit_scene = [this] {
      if (!in_scene) return;
      event->events().OnScreenClosing();  // the switch's closing step
      in_scene = false;
    };
    if (temporary_schedule) event = std::make_unique<DysonEvent>(Schedule(kOwnBands), TenPerSecond(), std::move(s), std::move(h));
    else event = std::make_unique<DysonEvent>(schedule, TenPerSecond(), std::move(s), std::move(h));
    event->SetStoragePopup({.open = [this] { return popup_open; }, .show = [this] { return popups_shown++, true; }});
    event->events().Init();
  }
  void Join() {
    bool ok = false;
    event->events().Join([&](const BoardReply& r) { ok = r.answer.success; });
    ASSERT_TRUE(ok);
  }
  void Frames(int n, float dt = 1) {
    for (int i = 0; i < n; ++i) event->events().Tick(dt);
  }
  DysonRunRecord Run() { return event->state().Run(); }

  EventsConfig schedule;
  ScriptedEventServer server;
  MemoryPreferenceStore* prefs = nullptr;
  std::unique_ptr<DysonEvent> event;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  bool in_scene = false, popup_open = false;
  int popups_shown = 0;
  std::int64_t gems = 0;
  std::vector<std::string> gem_sources, tracked;
};

TEST_F(DysonWhole, AScheduleHandedOverAsATemporaryIsKept) {
  Make(true);
  // Churn the heap where the temporary's lists lived.
  std::vector<std::string> churn(256, std::string(96, '#'));
  Join();
  ASSERT_TRUE(event->events().TryEnter());
  Frames(5);
  // The ring's seats come from the schedule until a server answer names its own.
  EXPECT_EQ(event->events().BucketSize(), 37);
  // A new window's session reads the ring and the stars from the schedule again.
  event->events().ResetSession();
  Frames(2);
  EXPECT_EQ(event->events().BucketSize(), 37);
}

TEST_F(DysonWhole, TheRunKeepsItsTotalsAcrossLeavingAndARestart) {
  Join();
  ASSERT_TRUE(event->events().TryEnter());
  EXPECT_TRUE(in_scene);
  EXPECT_EQ(event->economy().Level(0), 1) << "a run starts owning its first generator";
  EXPECT_TRUE(event->economy().DrainStarted());
  Frames(30);
  EXPECT_DOUBLE_EQ(event->economy().Credits().ToDouble(), 300);
  ASSERT_TRUE(event->economy().TryBuy(0, 1));
  const DysonRunRecord before = Run();
  EXPECT_GT(event->economy().Score(), 0);

  event->events().Leave();
  EXPECT_FALSE(in_scene);
  EXPECT_TRUE(Run().Away) << "leaving starts the away store";
  Make();  // the app restarts while the player is away: nothing is lost, nothing is paid twice
  EXPECT_EQ(Run().RunKey, before.RunKey);
  EXPECT_EQ(Run().GeneratorLevels, before.GeneratorLevels);
  EXPECT_EQ(Run().Dcr, before.Dcr);
  EXPECT_EQ(Run().DcrTotal, before.DcrTotal);
  EXPECT_EQ(Run().Entries, 1);
  EXPECT_TRUE(Run().Away);

  // Back after 60 s: a short absence is paid at once, no popup; the generators run again.
  now += 60;
  ASSERT_TRUE(event->events().TryEnter());
  EXPECT_EQ(popups_shown, 0);
  EXPECT_FALSE(Run().Away);
  const double income = event->economy().IncomePerSecond(false).ToDouble();
  EXPECT_DOUBLE_EQ(event->economy().Credits().ToDouble(), before.Dcr.ToDouble() + 60 * income);
  EXPECT_DOUBLE_EQ(event->economy().CreditsThisEvent().ToDouble(), before.DcrTotal.ToDouble() + 60 * income);
  EXPECT_EQ(Run().Entries, 2);
}

TEST_F(DysonWhole, AbsencesAreBoundedByTheStoreAndAClockGoingBackPaysNothing) {
  Join();
  ASSERT_TRUE(event->events().TryEnter());
  event->events().Leave();
  const double credits = event->economy().Credits().ToDouble();

  // The clock goes back an hour while away: the store holds nothing, and the return pays nothing.
  now -= 3600;
  ASSERT_TRUE(event->events().TryEnter());
  EXPECT_DOUBLE_EQ(event->economy().Credits().ToDouble(), credits);
  EXPECT_EQ(popups_shown, 0);
  event->events().Leave();

  // Ten hours away at 10 DCR/s with storage level 0: the store is full at its 2 hours (72,000) and
  // the return past the popup's threshold opens the popup instead of paying; a popup already
  // open is not opened again.
  now += 10 * 3600;
  Make();
  popup_open = true;
  ASSERT_TRUE(event->events().TryEnter());
  EXPECT_EQ(popups_shown, 0);
  EXPECT_DOUBLE_EQ(event->economy().Stored().ToDouble(), 72'000);
  event->events().Leave();
  popup_open = false;
  now += 10 * 3600;
  ASSERT_TRUE(event->events().TryEnter());
  EXPECT_EQ(popups_shown, 1);
  EXPECT_DOUBLE_EQ(event->economy().Stored().ToDouble(), 72'000) << "the popup pays it";
  EXPECT_DOUBLE_EQ(event->economy().CollectStorage().ToDouble(), 72'000);
  EXPECT_DOUBLE_EQ(event->economy().Credits().ToDouble(), credits + 72'000);
}

TEST_F(DysonWhole, TheAppPausingInsideStoresAndResumingPays) {
  Join();
  ASSERT_TRUE(event->events().TryEnter());
  const int saves = prefs->save_count();
  event->events().OnAppPause(true);
  EXPECT_TRUE(Run().Away);
  EXPECT_GT(prefs->save_count(), saves) << "a pause writes the record to disk";
  now += 100;
  const double credits = event->economy().Credits().ToDouble();
  event->events().OnAppPause(false);
  EXPECT_FALSE(Run().Away);
  EXPECT_DOUBLE_EQ(event->economy().Credits().ToDouble(), credits + 1000);
}

// The store's products by what they give, with 10 DCR/s of unboosted income and an x5 boost on.
TEST_F(DysonWhole, ShopProductsInTheRun) {
  Join();
  ASSERT_TRUE(event->events().TryEnter());
  gems = 100'000;
  ASSERT_TRUE(event->economy().TryUseBoost(true));
  DysonShop& shop = event->shop();
  struct Case {
    const char* product;
    double credits;
    std::int64_t gems;
    double multiplier;  // after the grant
  };
  const Case cases[] = {
      {DysonShop::kWarpSmall, 72'000, 0, 1},
      {DysonShop::kWarpMedium, 432'000, 0, 1},
      {DysonShop::kWarpLarge, 2'592'000, 0, 1},
      {DysonShop::kBundleB, 0, 700, 3},
      {DysonShop::kBundleA, 0, 100, 6},
      {DysonShop::kBundleA, 0, 100, 6},  // owned once: the multiplier does not stack
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    ASSERT_TRUE(shop.IsShopProduct(c.product));
    EXPECT_DOUBLE_EQ(shop.WarpPayout(c.product).ToDouble(), c.credits);
    const double credits = event->economy().Credits().ToDouble();
    const std::int64_t gems_before = gems;
    EXPECT_TRUE(shop.Grant(c.product));
    EXPECT_DOUBLE_EQ(event->economy().Credits().ToDouble() - credits, c.credits);
    EXPECT_EQ(gems - gems_before, c.gems);
    EXPECT_DOUBLE_EQ(shop.PrestigeMultiplier(), c.multiplier);
  }
  EXPECT_EQ(event->state().CarriedGrantCount(), 0);
  EXPECT_FALSE(shop.Grant("brasko.asteroidoffer"));
  EXPECT_FALSE(shop.IsShopProduct("brasko.asteroidoffer"));

  // The purchase path reaches the store through the installed grants, and not once they are gone.
  HookHandles held = DysonEvent::InstallProductGrants(*event);
  const double credits = event->economy().Credits().ToDouble();
  EXPECT_TRUE(ProductGrants::Grant(DysonShop::kWarpSmall));
  EXPECT_DOUBLE_EQ(event->economy().Credits().ToDouble() - credits, 72'000);
  held.Clear();
  EXPECT_FALSE(ProductGrants::HasOwner(DysonShop::kWarpSmall));
}

TEST_F(DysonWhole, PurchasesWithNoRunAreCarriedToTheNextEntry) {
  // Before the window: nothing runs. The bundle's gems are paid at once, its run part and the
  // warps are kept, as counts.
  now = kTuesday - 3600;
  ASSERT_FALSE(event->system().Window().IsActive);
  DysonShop& shop = event->shop();
  int changed = 0;
  shop.Changed.Connect([&] { ++changed; });
  EXPECT_TRUE(shop.Grant(DysonShop::kBundleA));
  EXPECT_TRUE(shop.Grant(DysonShop::kWarpMedium));
  EXPECT_TRUE(shop.Grant(DysonShop::kWarpMedium));
  EXPECT_EQ(gems, 100);
  EXPECT_EQ(gem_sources, std::vector<std::string>{"iap_purchase"});
  EXPECT_EQ(event->state().CarriedGrantCount(), 3);
  EXPECT_EQ(changed, 1) << "a warp raises no change";

  // Kept across a restart; the window opens; a join alone does not take them, the entry does.
  Make();
  DysonShop& again = event->shop();
  again.Changed.Connect([&] { ++changed; });
  now = kTuesday + 3600;
  Join();
  EXPECT_EQ(event->state().CarriedGrantCount(), 3);
  ASSERT_TRUE(event->events().TryEnter());
  EXPECT_EQ(event->state().CarriedGrantCount(), 0);
  EXPECT_TRUE(again.OwnsBundle(false));
  EXPECT_DOUBLE_EQ(again.PrestigeMultiplier(), 2);
  EXPECT_EQ(gems, 100) << "the bundle's gems are not paid again";
  // The warps are priced with the run's starting generator alone: 2 x 12 h at 10 DCR/s.
  EXPECT_DOUBLE_EQ(event->economy().Credits().ToDouble(), 2 * 432'000);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(std::count(tracked.begin(), tracked.end(), "time_warp_granted"), 1);
  EXPECT_EQ(std::count(tracked.begin(), tracked.end(), "bundle_granted"), 1);
}

// Buying a ring cell past the seat's columns asks the server for a gap cell with a report; the
// cell is bought once the claim is granted, and a full ring answers no room without spending.
TEST_F(DysonWhole, BuyingPastTheSeatsColumnsClaimsACellThroughTheServer) {
  std::int64_t claim_r = 0;
  bool grant = true;
  server.decorate = [&](const std::string& function, Json& answer) {
    DysonBoardFields f;
    std::string side;
    if (function == "submitdysonscore")
      if (const auto body = ParseJson(server.Bodies().back()); body && body->is_object()) side = body->value("claim", "");
    if (!side.empty()) {
      f.claim = DysonClaimOutcome{.side = side, .granted = grant, .full = !grant};
      if (grant) ++claim_r;
    }
    DysonWire::PutBoard(answer, f);
    if (auto p = answer.find("player"); p != answer.end() && p->is_object())
      DysonWire::PutSeat(*p, {.seat = 0, .drained = 0, .rate = 0, .at = now, .claim_l = 0, .claim_r = claim_r});
  };
  Join();
  ASSERT_TRUE(event->events().TryEnter());
  Frames(1);
  ASSERT_EQ(event->events().Seat().seat, 0) << "the join's answer seats the player";
  event->economy().AddPoints(BigDouble(1e12));
  DysonExpander& expander = event->expander();
  // Fill the seat's home block through the expander itself: no claim is needed for those.
  std::vector<DysonExpandOutcome> seen;
  const int calls_before = static_cast<int>(server.Calls().size());
  for (int i = 0; i < 500 && static_cast<int>(server.Calls().size()) == calls_before; ++i)
    expander.TryExpand([&](DysonExpandOutcome o) { seen.push_back(o); });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), DysonExpandOutcome::Done);
  EXPECT_EQ(server.Calls().back(), "submitdysonscore") << "the cell past the home block asked the server";
  EXPECT_EQ(claim_r, 1);
  EXPECT_EQ(event->events().Seat().claim_r, 1);
  const std::int32_t cells = event->economy().Cells();

  // The next claim finds the gap full: nothing is bought.
  grant = false;
  DysonExpandOutcome last = DysonExpandOutcome::Done;
  while (event->economy().Cells() < cells + 64 && last == DysonExpandOutcome::Done) {
    const std::int32_t before = event->economy().Cells();
    expander.TryExpand([&](DysonExpandOutcome o) { last = o; });
    if (last == DysonExpandOutcome::Done) { EXPECT_EQ(event->economy().Cells(), before + 1); }
  }
  EXPECT_EQ(last, DysonExpandOutcome::NoRoom);
  EXPECT_EQ(event->economy().Cells(), cells) << "both sides full: nothing spent, nothing bought";
  EXPECT_FALSE(expander.ClaimInFlight());
}

// The fastest column claims the client makes, on gaps wide enough never to fill: the expand row
// tapped every frame at the 60 frames a second the client paces to (a touch begins and ends in
// separate frames, so fingers taking turns tap at most once a frame), every answer back the frame
// after its request. A claim goes out only when the seat's cells fill its columns and no report is
// out; the granted column's first cell is bought with the answer and its other three take a tap
// each, so the next claim leaves four frames after the last at the soonest (the server's spacing
// is set from this; docs/server-api.md).
TEST_F(DysonWhole, TheFastestClaimsLeaveFourFramesApart) {
  schedule = Schedule(R"({"lineup": {"weekend": "dyson", "weekday": "dyson"},
    "dyson": {"ring": {"homeColumns": 6, "gapColumns": 64, "gapPerPlanet": 0}, "planets": {"heights": [4]}}})");
  Make();
  server.SetBucket(event->system().Window(), {.members = 3, .own_rank = 1});
  std::int64_t claim_r = 0;
  server.decorate = [&](const std::string& function, Json& answer) {
    DysonBoardFields f;
    std::string side;
    if (function == "submitdysonscore")
      if (const auto body = ParseJson(server.Bodies().back()); body && body->is_object()) side = body->value("claim", "");
    if (!side.empty()) {
      f.claim = DysonClaimOutcome{.side = side, .granted = true};
      claim_r += 4;  // a whole column
    }
    DysonWire::PutBoard(answer, f);
    if (auto p = answer.find("player"); p != answer.end() && p->is_object())
      DysonWire::PutSeat(*p, {.seat = 0, .drained = 0, .rate = 0, .at = now, .claim_l = 0, .claim_r = claim_r});
  };
  Join();
  ASSERT_TRUE(event->events().TryEnter());
  Frames(1);
  event->economy().AddPoints(BigDouble(1e15));
  server.hold = [](const std::string& function) { return function == "submitdysonscore"; };
  constexpr double kFrame = 1.0 / 60;
  std::vector<int> claimed_at;  // frames
  std::size_t seen = 0;
  for (int frame = 0; frame < 60 * 20 && claimed_at.size() < 40; ++frame) {
    real += kFrame;
    server.DeliverHeld();  // what was sent last frame is answered now
    Frames(1, static_cast<float>(kFrame));
    event->expander().TryExpand(nullptr);
    for (; seen < server.Bodies().size(); ++seen)
      if (server.Calls()[seen] == "submitdysonscore")
        if (const auto body = ParseJson(server.Bodies()[seen]); body && !body->value("claim", "").empty())
          claimed_at.push_back(frame);
  }
  ASSERT_GE(claimed_at.size(), 40u) << "the gaps never fill: the claims only wait on the client";
  int least = 1 << 30;
  for (std::size_t i = 1; i < claimed_at.size(); ++i) least = std::min(least, claimed_at[i] - claimed_at[i - 1]);
  EXPECT_EQ(least, 4);
  EXPECT_EQ(claim_r, 4 * static_cast<std::int64_t>(claimed_at.size()));
}

}  // namespace
}  // namespace orv::events
