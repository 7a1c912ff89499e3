// The idle run every idle mode configures, on a small run record of its own: the saved run read
// back bounded, a board row merged and written only when it differs, and the economy under the
// parameters by which the modes differ (score, boost payment and stacking, a mode without a
// prestige) and under a mode's own unlock and upgrade price.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/events/framework/idle_run_economy.h"
#include "tests/support/mode_run_fixture.h"

namespace orv::events {
namespace {

// The shared members and wallets of its own, listed in an order of its own.
struct TinyRun : IdleRunRecord {
  BigDouble Credits, CreditsRun, CreditsTotal, Claimed, Paid, Points;

  IdleRunFields IdleFields() { return FieldsWith(&Credits, &CreditsRun, &CreditsTotal, &Claimed, &Paid, &Points); }
};
ORV_RECORD(TinyRun, Credits, RunKey, Seat, JoinedAt, ReportedPoints, CreditsRun, CreditsTotal, Claimed, Paid, Points,
           MemberCount, LastRank, PrestigeCount, PrestigeBadgeSeen, GeneratorLevels, GeneratorClock, GeneratorEarned,
           GeneratorCycles, UpgradeLevels, StorageStarted, Away, StorageStored, StorageAnchor, StorageRate,
           BoostX2Seconds, BoostX5Seconds, FreeBoostX2, FreeBoostX5, PurchaseCount, BundleA, BundleB, Entries)

struct TinyRecord {
  EventRecord Event;
  TinyRun Run;
};
ORV_RECORD(TinyRecord, Event, Run)

constexpr const char* kKey = "test.idlerun";

class TinyState : public StoredIdleRunState<TinyRecord> {
 public:
  TinyState()
      : StoredIdleRunState<TinyRecord>(kKey, "IdleRun", [](TinyRecord& r) { NormaliseIdleRun(r.Run.IdleFields()); }) {}
};

constexpr std::int32_t kOwn = 0, kOutput = 2, kStorage = 3, kSpeed = 4;

// Prices that rise by 10 a level and a payout of 7 a level: a mode's own curves.
class FlatLadder : public GeneratorLadder {
 public:
  FlatLadder() : GeneratorLadder({{1, 1, 1, 1}}, {}) {}
  BigDouble CostAt(std::int32_t, std::int32_t level) const override { return BigDouble(10.0 * (level + 1)); }
  BigDouble CostOf(std::int32_t index, std::int32_t from, std::int32_t levels) const override {
    BigDouble sum;
    for (std::int32_t l = from; l < from + levels; ++l) sum += CostAt(index, l);
    return sum;
  }
  BigDouble Payout(std::int32_t, std::int32_t level, double multiplier) const override {
    return BigDouble(7.0 * level * multiplier);
  }
};

// Two generators (4 credits, 1 a cycle of 1 s; 100 credits, 10 a cycle of 2 s), the prestige curve
// of the idle modes, 2 hours of storage, boosts of 30 and 10 minutes at 50 and 100.
class TinyEconomy : public IdleRunEconomy {
 public:
  TinyEconomy(IdleRunState& state, IdleEconomyHost host, IdleRunParams params)
      : IdleRunEconomy(state, std::move(host), params),
        ladder_({{4, 1.07, 1, 1}, {100, 1.1, 10, 2}}, {}) {}

  std::int32_t GeneratorCount() const override { return Ladder().Count(); }
  // The mode's own rules: only the first `open` generators may be bought, up to `cap` levels.
  bool IsUnlocked(std::int32_t index) const override { return IdleRunEconomy::IsUnlocked(index) && index < open; }
  std::int32_t LevelCap(std::int32_t index) const override { return cap ? cap : IdleRunEconomy::LevelCap(index); }
  using IdleRunEconomy::KindAffordable;
  using IdleRunEconomy::KindBuy;
  using IdleRunEconomy::KindCost;
  using IdleRunEconomy::KindLevel;

  std::int32_t open = 2;
  std::int32_t cap = 0;  // 0: the saved level's bound
  const GeneratorLadder* ladder = nullptr;  // none: the two generators
  bool lucky = false;  // every cycle paid twice
  std::optional<PrestigeCurve> curve = PrestigeCurve{100, 0.46};
  double own_price = 7;

 protected:
  const GeneratorLadder& Ladder() const override { return ladder ? *ladder : ladder_; }
  void AdjustPaid(std::vector<CyclePayout>& paid) override {
    if (lucky)
      for (CyclePayout& p : paid) p.amount *= BigDouble(2);
  }
  std::optional<PrestigeCurve> Prestige() const override { return curve; }
  std::optional<UpgradeLadder> UpgradeRule(std::int32_t kind) const override {
    if (kind == kOutput || kind == kSpeed) return UpgradeLadder{3, 1.6, 0.5, 0};
    if (kind == kStorage) return UpgradeLadder{1, 1.2, 0.25, 4};
    return std::nullopt;
  }
  IdleRunTuning Tuning() const override { return {2, 2, 5, 1800, 600, 50, 100}; }
  std::string KindName(std::int32_t kind) const override { return "kind" + std::to_string(kind); }
  // The mode's own kind: a fixed price in points.
  BigDouble KindCost(std::int32_t kind) const override {
    return kind == kOwn ? BigDouble(own_price) : IdleRunEconomy::KindCost(kind);
  }

 private:
  GeneratorLadder ladder_;
};

class IdleRunTest : public ModeRunFixture<TinyState, TinyEconomy> {
 protected:
  std::unique_ptr<TinyEconomy> Build() override {
    IdleEconomyHost host;
    host.now = [this] { return now; };
    host.boosts_usable = [] { return true; };
    host.gems = [this] { return gems; };
    host.spend_gems = [this](std::int64_t n, const std::string& sink) {
      if (gems < n) return false;
      gems -= n;
      sinks.push_back(sink);
      return true;
    };
    host.track = [this](const IdleTracked& t) { tracked.push_back(t.event); };
    return std::make_unique<TinyEconomy>(*state, std::move(host), params);
  }
  void Remake(IdleRunParams p) {
    params = p;
    economy = Build();
  }

  IdleRunParams params{.credit_unit = "TCR", .sink_prefix = "tiny"};
  std::int64_t gems = 0;
  std::vector<std::string> sinks, tracked;
};

TEST_F(IdleRunTest, ADamagedRunReadsBounded) {
  std::string levels;
  for (int i = 0; i < 70; ++i) levels += (i ? "," : "") + std::string(i == 3 ? "2000000" : "-4");
  prefs->SetString(kKey, R"({"Run": {"RunKey": "w1", "Seat": -7, "JoinedAt": -5, "ReportedPoints": -2,
      "PrestigeCount": -1, "GeneratorLevels": [)" + levels + R"(], "GeneratorClock": -3, "GeneratorCycles": [-1, 2.5],
      "BoostX2Seconds": -9, "BoostX5Seconds": 4, "FreeBoostX2": -3, "PurchaseCount": -8, "Entries": -2,
      "StorageAnchor": -60, "StorageStarted": false, "Away": true}})");
  Rebuild();
  const TinyRun& run = state->Run();
  EXPECT_EQ(run.Seat, -1);
  EXPECT_EQ(run.JoinedAt, 0);
  EXPECT_EQ(run.ReportedPoints, 0);
  EXPECT_EQ(run.PrestigeCount, 0);
  ASSERT_EQ(run.GeneratorLevels.size(), kIdleRunMaxList);
  EXPECT_EQ(run.GeneratorLevels[0], 0);
  EXPECT_EQ(run.GeneratorLevels[3], kIdleRunMaxLevel);
  EXPECT_EQ(run.GeneratorClock, 0);
  EXPECT_EQ(run.GeneratorCycles, (std::vector<double>{0, 2.5}));
  EXPECT_EQ(run.BoostX2Seconds, 0);
  EXPECT_EQ(run.BoostX5Seconds, 4);
  EXPECT_EQ(run.FreeBoostX2, 0);
  EXPECT_EQ(run.PurchaseCount, 0);
  EXPECT_EQ(run.Entries, 0);
  EXPECT_EQ(run.StorageAnchor, 0);
  // A store that never started is not away.
  EXPECT_FALSE(run.Away);
}

TEST_F(IdleRunTest, ABoardRowIsWrittenOnlyWhenItDiffers) {
  int own_merges = 0;
  bool own_changed = false;
  const auto own = [&] {
    ++own_merges;
    return own_changed;
  };
  state->MergeSeatRow("w1", true, 4, 1000, 12.5, own);
  EXPECT_EQ(state->JoinedKey(), "w1");
  EXPECT_EQ(state->Run().Seat, 4);
  const int saves = prefs->save_count();
  state->MergeSeatRow("w1", true, 4, 1000, 12.5, own);
  EXPECT_EQ(prefs->save_count(), saves);
  own_changed = true;
  state->MergeSeatRow("w1", true, 4, 1000, 12.5, own);
  EXPECT_EQ(prefs->save_count(), saves + 1);
  // Out of range values of the row are bounded like stored ones.
  own_changed = false;
  state->MergeSeatRow("w1", true, -9, -1, -3, own);
  EXPECT_EQ(state->Run().Seat, -1);
  EXPECT_EQ(state->Run().JoinedAt, 0);
  EXPECT_EQ(state->Run().ReportedPoints, 0);
  // Not joined: the joined key is cleared and the mode's members are not merged.
  const int merges = own_merges;
  state->MergeSeatRow("w1", false, 4, 1000, 12.5, own);
  EXPECT_EQ(state->JoinedKey(), "");
  EXPECT_EQ(own_merges, merges);
  EXPECT_EQ(state->Run().Seat, -1);
}

// The modes' parameters where the idle runs differ: the score, how boosts are paid and whether a
// running boost can be bought again.
TEST_F(IdleRunTest, TheModesParametersChangeScoreAndBoosts) {
  struct Case {
    const char* mode;
    IdleRunParams params;
    double score;             // after 10,000 credits earned and one prestige
    bool second_x2;           // a second x2 while the first runs
    std::int64_t gems_left;   // of 200 main-game gems
    double points_left;       // of the points after the prestige plus 200
    std::vector<std::string> sinks;
  };
  const Case cases[] = {
      {"prestige score, gems, stacking", {.sink_prefix = "dyson"}, 8, true, 100, 208, {"dyson_boost_x2", "dyson_boost_x2"}},
      {"credits score, points, one at a time",
       {.score_is_prestige = false, .boosts_paid_in_points = true, .boosts_stack = false},
       10000, false, 200, 158, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    state->EnsureRunFor(std::string("w-") + c.mode);
    Remake(c.params);
    gems = 200;
    economy->EarnCredits(10000);
    // (10000 / 100) ^ 0.46 = 8.3: 8 points.
    ASSERT_TRUE(economy->TryPrestige());
    economy->AddPoints(200);
    EXPECT_EQ(economy->Score(), c.score);
    EXPECT_TRUE(economy->TryUseBoost(false));
    EXPECT_EQ(economy->TryUseBoost(false), c.second_x2);
    EXPECT_EQ(gems, c.gems_left);
    EXPECT_EQ(economy->Points().ToDouble(), c.points_left);
    EXPECT_EQ(sinks, c.sinks);
    sinks.clear();
  }
}

TEST_F(IdleRunTest, WithoutAPrestigeNothingIsGainedAndTheScoreIsTheCredits) {
  economy->curve.reset();
  economy->EarnCredits(1e9);
  EXPECT_TRUE(economy->PrestigeGain().IsZero());
  EXPECT_FALSE(economy->CanPrestige());
  EXPECT_FALSE(economy->TryPrestige());
  EXPECT_EQ(economy->Points(), BigDouble());
  Remake({.score_is_prestige = false});
  economy->curve.reset();
  EXPECT_EQ(economy->Score(), 1e9);
}

TEST_F(IdleRunTest, TheModesOwnRulesHoldEverywhere) {
  economy->EarnCredits(1000);
  economy->open = 1;
  // A generator the mode keeps closed is neither bought nor offered.
  EXPECT_EQ(economy->MaxBuyable(1), 0);
  EXPECT_FALSE(economy->TryBuy(1, 1));
  EXPECT_TRUE(economy->TryBuy(0, 1));
  EXPECT_EQ(economy->GeneratorsBuilt(), 1);
  // A capped generator sells no level past its cap, whatever the balance.
  economy->cap = 3;
  EXPECT_EQ(economy->MaxBuyable(0), 2);
  EXPECT_FALSE(economy->TryBuy(0, 3));
  EXPECT_TRUE(economy->TryBuy(0, 2));
  EXPECT_TRUE(economy->IsAtCap(0));
  EXPECT_EQ(economy->MaxBuyable(0), 0);
  // The mode's own price is the one checked and paid.
  economy->AddPoints(6);
  EXPECT_FALSE(economy->KindAffordable(kOwn));
  EXPECT_FALSE(economy->KindBuy(kOwn));
  economy->AddPoints(1);
  EXPECT_TRUE(economy->KindBuy(kOwn));
  EXPECT_EQ(economy->KindLevel(kOwn), 1);
  EXPECT_TRUE(economy->Points().IsZero());
  // The storage ladder's cap: 2 hours and a quarter per level, 4 levels.
  economy->AddPoints(1000);
  for (int i = 0; i < 6; ++i) economy->KindBuy(kStorage);
  EXPECT_EQ(economy->KindLevel(kStorage), 4);
  EXPECT_DOUBLE_EQ(economy->StorageHours(), 3);
  EXPECT_EQ(tracked, (std::vector<std::string>{"generator_bought", "generator_bought", "upgrade_bought", "upgrade_bought", "upgrade_bought",
                                                "upgrade_bought", "upgrade_bought"}));
  EXPECT_EQ(IdleRunEconomy::FormatAmount(1500, params.credit_unit), "1.50K TCR");
}

TEST_F(IdleRunTest, AModesOwnCurvesPriceBuyAndPay) {
  const FlatLadder flat;
  economy->ladder = &flat;
  economy->EarnCredits(65);
  // 10 + 20 + 30: three levels of the 65.
  EXPECT_EQ(economy->MaxBuyable(0), 3);
  ASSERT_TRUE(economy->TryBuy(0, 3));
  EXPECT_EQ(economy->Credits(), BigDouble(5));
  EXPECT_EQ(economy->IncomePerSecond(false), BigDouble(21));
  BigDouble paid;
  economy->Paid.Connect([&](std::int32_t, const BigDouble& amount) { paid += amount; });
  economy->lucky = true;
  economy->Tick(1.0f);
  EXPECT_EQ(paid, BigDouble(42));
  EXPECT_EQ(economy->Credits(), BigDouble(47));
  EXPECT_EQ(economy->CreditsThisEvent(), BigDouble(107));
}

TEST_F(IdleRunTest, LevelsPastTheSavedBoundAreNotSold) {
  // The saved level stops at its bound: a level bought past it would be paid for and lost.
  state->SetGeneratorLevel(0, kIdleRunMaxLevel - 1);
  economy->EarnCredits(BigDouble::FromParts(1, 40'000));
  const BigDouble before = economy->Credits();
  EXPECT_EQ(economy->MaxBuyable(0), 1);
  EXPECT_FALSE(economy->TryBuy(0, 2));
  EXPECT_EQ(economy->Credits(), before);
  EXPECT_TRUE(economy->TryBuy(0, 1));
  EXPECT_EQ(economy->Level(0), kIdleRunMaxLevel);
  EXPECT_FALSE(economy->TryBuy(0, 1));
}

}  // namespace
}  // namespace orv::events
