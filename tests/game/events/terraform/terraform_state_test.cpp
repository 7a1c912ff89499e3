// The terraform event's saved record: what a restart reads back, unreadable and out-of-range
// stored values, and a new window's run.
#include <gtest/gtest.h>

#include "engine/platform/stored_text.h"
#include "terraform_test_fixture.h"

namespace orv::events {
namespace {

using TerraformState = TerraformRunTest;

// Rebuild drops the state in memory and reads the stored record again. SaveScheduler::Flush is not
// called here, so these values must have reached the store by the time Rebuild runs, unlike the
// earnings in the next test.
TEST_F(TerraformState, TheRecordSurvivesARestart) {
  // The second argument sets how many stations the planet has: five levels read back below, with
  // only index 2 raised to 9.
  state->StartPlanet(3, 5, BigDouble(1400));
  state->SetLevel(2, 9, true);
  state->SetUpgradeLevel(TerraformUpgradeKind::CycleSpeed, 4);
  state->SetTerraGems(77, 0.5);
  state->AddBoostSeconds(true, 600);
  // The fixture's clock counts seconds while the boost's end is in milliseconds, so this ends five
  // seconds from now.
  state->SetAdBoost(now * 1000 + 5000, 2.5f);
  state->SetCollector({true, 3.25, now});
  state->SetBundleOwned(true);
  state->CarryGrant("brasko.terraformgems1");
  Rebuild();
  const TerraformRunRecord& back = state->Run();
  EXPECT_EQ(back.RunKey, "w1");
  EXPECT_EQ(back.Planet, 3);
  EXPECT_EQ(back.Wallet, BigDouble(1400));
  EXPECT_EQ(back.Levels, (std::vector<std::int32_t>{0, 0, 9, 0, 0}));
  // CycleSpeed sits at index 1; the kind before it was never set and reads back as 0.
  EXPECT_EQ(back.UpgradeLevels, (std::vector<std::int32_t>{0, 4}));
  EXPECT_EQ(back.TerraGems, 77);
  EXPECT_DOUBLE_EQ(back.TerraGemFraction, 0.5);
  EXPECT_FLOAT_EQ(back.BoostX5Seconds, 600);
  EXPECT_FLOAT_EQ(back.AdBoostPopMult, 2.5f);
  EXPECT_DOUBLE_EQ(back.CollectorStored, 3.25);
  EXPECT_TRUE(state->HasBundle(true));
  EXPECT_EQ(state->TakeCarriedGrants(), (CarriedGrantCounts{{"brasko.terraformgems1", 1}}));
}

TEST_F(TerraformState, EarningsWaitForTheScheduledFlush) {
  // These 50 exist only in memory when Rebuild discards them. The second 50 are flushed first, so
  // Earned ends at 50, not 100, and the wallet at 7 + 50 = 57.
  state->AddPop(BigDouble(50));
  Rebuild();
  EXPECT_EQ(state->Run().Earned, BigDouble(0));
  state->AddPop(BigDouble(50));
  SaveScheduler::Flush();
  Rebuild();
  EXPECT_EQ(state->Run().Earned, BigDouble(50));
  EXPECT_EQ(state->Run().Wallet, BigDouble(57));
}

TEST_F(TerraformState, UnreadableTextIsKeptAsideAndTheDefaultsHold) {
  // Three ways to be unreadable: no JSON at all, valid JSON that is not an object, and an object
  // cut off before its end.
  for (const char* text : {"not json", "[5]", R"({"Run":{"RunKey":"w1")"}) {
    prefs->SetString(TerraformSavedKeys::kRecord, text);
    // Clears the copy an earlier pass set aside, so the one checked below comes from this text.
    prefs->DeleteKey(UnreadableKey(TerraformSavedKeys::kRecord));
    Rebuild();
    // RunKey() has to come before last_read(), because the record is loaded on first use.
    EXPECT_EQ(state->RunKey(), "") << text;
    EXPECT_EQ(state->Stored().last_read(), StoredRead::Unreadable) << text;
    EXPECT_EQ(prefs->GetString(UnreadableKey(TerraformSavedKeys::kRecord)), text);
  }
  // A member of the wrong type is that member's default alone; the record is read, not set aside.
  for (const char* text : {R"({"Run":5})", R"({"Run":{"RunKey":"w1","Levels":"x"}})"}) {
    prefs->SetString(TerraformSavedKeys::kRecord, text);
    prefs->DeleteKey(UnreadableKey(TerraformSavedKeys::kRecord));
    Rebuild();
    state->RunKey();  // loads the record
    EXPECT_EQ(state->Stored().last_read(), StoredRead::Read) << text;
    EXPECT_FALSE(prefs->HasKey(UnreadableKey(TerraformSavedKeys::kRecord))) << text;
  }
  // The last text had a bad Levels, yet the RunKey beside it was still read.
  EXPECT_EQ(state->RunKey(), "w1");
}

TEST_F(TerraformState, StoredValuesAreBounded) {
  prefs->SetString(TerraformSavedKeys::kRecord,
                   R"({"Run":{"RunKey":"w1","Planet":0,"Levels":[-3,4],"TerraGems":-9,"TerraGemFraction":-0.5,)"
                   R"("Wallet":{"mantissa":-5,"exponent":3},"BoostX2Seconds":-2,"CollectorStored":-1,)"
                   R"("AdBoostPopMult":-4,"Entries":-3}})");
  Rebuild();
  const TerraformRunRecord& run = state->Run();
  EXPECT_EQ(state->Planet(), 1);
  // Levels are bounded one by one: -3 becomes 0 and the 4 next to it stays.
  EXPECT_EQ(run.Levels, (std::vector<std::int32_t>{0, 4}));
  EXPECT_EQ(run.TerraGems, 0);
  EXPECT_DOUBLE_EQ(run.TerraGemFraction, 0);
  EXPECT_EQ(run.Wallet, BigDouble(0));
  EXPECT_FLOAT_EQ(run.BoostX2Seconds, 0);
  EXPECT_DOUBLE_EQ(run.CollectorStored, 0);
  EXPECT_FLOAT_EQ(run.AdBoostPopMult, 0);
  // The stored -3 entries count as 0, so the first entry counted gives 1 rather than -2.
  EXPECT_EQ(state->CountEntry(), 1);
}

TEST_F(TerraformState, SpendingNeverGoesBelowTheWallet) {
  // A new run's wallet holds 7. A refused spend takes nothing, which is why exactly 7 can still be
  // spent below.
  EXPECT_FALSE(state->TrySpendPop(BigDouble(8)));
  EXPECT_FALSE(state->TrySpendPop(BigDouble(-1)));
  EXPECT_TRUE(state->TrySpendPop(BigDouble(7)));
  EXPECT_EQ(state->Run().Wallet, BigDouble(0));
}

TEST_F(TerraformState, ANewWindowStartsANewRunAndKeepsWhatIsBesideIt) {
  state->SetTerraGems(500, 0);
  state->SetBundleOwned(false);
  state->CarryGrant("brasko.terraformgems2");
  state->StagePendingSubmit("w1", EventScore::FromValue(40), 1);
  EXPECT_FALSE(state->StartRunFor("w1", config)) << "joining the same window twice keeps the run";
  EXPECT_EQ(state->Run().TerraGems, 500);
  auto rich = ReadTerraformConfig(R"({"StartingGems":25})");
  ASSERT_TRUE(rich);
  ASSERT_TRUE(state->StartRunFor("w2", *rich));
  // The new run's gems replace the old ones: 25, not 500 + 25.
  EXPECT_EQ(state->Run().TerraGems, 25);
  EXPECT_FALSE(state->HasBundle(false));
  EXPECT_EQ(state->Run().Levels, (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(state->Run().Wallet, BigDouble(7));
  // Carried grants and the score staged for "w1" are not part of the run, so starting "w2" must
  // not drop them.
  EXPECT_EQ(state->CarriedGrantCount(), 1);
  EXPECT_TRUE(state->HasPendingSubmit());
}

}  // namespace
}  // namespace orv::events
