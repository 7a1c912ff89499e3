/*
 * Exercises the saved run record through the state object: the tests change it with setters, then
 * check either the text and save count in prefs or what a rebuilt state reads back. Rebuild stands
 * for a restart, so a value seen after it must have gone through the stored text. Run hands out a
 * live reference, and writing through it bypasses the setters that save. The run's own values sit
 * inside Run, while the joined key, configuration and carried grants sit beside it and outlive a
 * new run.
 */
#include <gtest/gtest.h>

#include "dyson_test_fixture.h"
#include "engine/platform/stored_text.h"

namespace orv::events {
namespace {

using DysonState = DysonRunTest;

TEST_F(DysonState, TheRecordSurvivesARestart) {
  DysonRunRecord& run = state->Run();
  state->SetCredits(BigDouble::FromParts(2.5, 120));
  state->SetPoints(42);
  state->SetGeneratorLevel(5, 7);
  state->SetUpgradeLevel(3, 12);
  // The flag picks the boost: true adds to the X5 timer, false to the X2 timer.
  state->AddBoostSeconds(true, 600);
  state->AddFreeBoosts(2, 1);
  state->SetDrainAnchor(123.5, now);
  state->SetStorage({.Started = true, .Away = true, .Stored = 99, .Anchor = now, .Rate = 10});
  state->CarryGrant("brasko.dysonoffer");
  run.PrestigeCount = 3;  // written with the next save
  // This setter saves at once and writes the whole record, which is how the PrestigeCount put
  // directly into the run above reaches the store.
  state->SetBundleOwned(true);
  Rebuild();
  const DysonRunRecord& back = state->Run();
  // No step above sets this key; the run starts from the fixture already belonging to window w1.
  EXPECT_EQ(back.RunKey, "w1");
  EXPECT_EQ(back.Dcr, BigDouble::FromParts(2.5, 120));
  EXPECT_EQ(back.Dp, BigDouble(42));
  // Setting level 7 at index 5 of an empty list grows it to six entries, with zeros for the
  // generators below.
  EXPECT_EQ(back.GeneratorLevels, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 7}));
  EXPECT_EQ(state->UpgradeLevel(3), 12);
  EXPECT_FLOAT_EQ(back.BoostX5Seconds, 600);
  EXPECT_EQ(back.FreeBoostX2, 2);
  EXPECT_EQ(back.PurchaseCount, 1);
  EXPECT_DOUBLE_EQ(back.DrainedAnchor, 123.5);
  EXPECT_TRUE(back.Away);
  EXPECT_EQ(back.StorageRate, BigDouble(10));
  EXPECT_EQ(back.PrestigeCount, 3);
  // True asks for the second bundle, stored as BundleB; owning it says nothing about the other
  // one.
  EXPECT_TRUE(state->HasBundle(true));
  EXPECT_FALSE(state->HasBundle(false));
  EXPECT_EQ(state->TakeCarriedGrants(), (CarriedGrantCounts{{"brasko.dysonoffer", 1}}));
  // Taking hands the grants over once, so a second call right after finds none.
  EXPECT_TRUE(state->TakeCarriedGrants().empty());
}

TEST_F(DysonState, PurchasesFlushAtOnceAndFrameChangesWait) {
  // Saves are counted from here, because the fixture's own setup may already have written.
  const int saves = prefs->save_count();
  state->EarnCredits(10);
  state->SetGeneratorClock(3);
  // The arguments are the generator's index, the cycles it ran and the credits it produced.
  state->AddGeneratorPayout(0, 2, 10);
  state->SetBucketShape(50, 7);
  // These four changes only mark the record as pending, so a running frame does not write to the
  // store each time.
  EXPECT_EQ(prefs->save_count(), saves);
  EXPECT_TRUE(state->Stored().pending());
  state->SetGeneratorLevel(0, 2);
  EXPECT_EQ(prefs->save_count(), saves + 1);
  // What was written carries the frame's changes too.
  EXPECT_FALSE(state->Stored().pending());
  Rebuild();
  // The balance is 10 and not 20: the payout of 10 above goes to the generator's own tally, and
  // only EarnCredits adds to the balance.
  EXPECT_EQ(state->Run().Dcr, BigDouble(10));
  EXPECT_EQ(state->Run().LastRank, 7);
}

TEST_F(DysonState, UnreadableTextIsKeptAsideAndTheDefaultsHold) {
  // Three ways to be unreadable: no JSON at all, an array where an object is expected, and an
  // object cut off before its closing braces.
  for (const char* text : {"not json", "[5]", R"({"Run":{"RunKey":"w1")"}) {
    prefs->SetString(DysonSavedKeys::kRecord, text);
    // Drops the copy set aside by the previous round, so the check below can only be met by this
    // round's text.
    prefs->DeleteKey(UnreadableKey(DysonSavedKeys::kRecord));
    Rebuild();
    // The record is loaded on first use, so this call has to come before last_read is asked.
    EXPECT_EQ(state->RunKey(), "") << text;
    EXPECT_EQ(state->Stored().last_read(), StoredRead::Unreadable) << text;
    EXPECT_EQ(prefs->GetString(UnreadableKey(DysonSavedKeys::kRecord)), text);
  }
  // A member of the wrong type is that member's default alone; the record is read, not set aside.
  for (const char* text : {R"({"Run":5})", R"({"Run":{"RunKey":"w1","Seat":"x"}})"}) {
    prefs->SetString(DysonSavedKeys::kRecord, text);
    prefs->DeleteKey(UnreadableKey(DysonSavedKeys::kRecord));
    Rebuild();
    state->RunKey();  // loads the record
    EXPECT_EQ(state->Stored().last_read(), StoredRead::Read) << text;
    EXPECT_FALSE(prefs->HasKey(UnreadableKey(DysonSavedKeys::kRecord))) << text;
  }
  // The last text had a string for Seat, which costs only that member; the key beside it is still
  // read.
  EXPECT_EQ(state->RunKey(), "w1");
}

TEST_F(DysonState, StoredValuesAreBounded) {
  prefs->SetString(DysonSavedKeys::kRecord,
                   R"({"Run":{"RunKey":"w1","Seat":-9,"GeneratorLevels":[-3,4],"GeneratorClock":-1,)"
                   R"("Dcr":{"mantissa":-5,"exponent":3},"BoostX2Seconds":-2,"PlanetSeen":0,"Away":true,)"
                   R"("UpgradeLevels":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,)"
                   R"(28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,)"
                   R"(58,59,60,61,62,63,64,65,66,67,68,69,70]}})");
  Rebuild();
  const DysonRunRecord& run = state->Run();
  // A seat below zero becomes -1, the value a run without a seat holds.
  EXPECT_EQ(run.Seat, -1);
  // Bounds apply entry by entry: -3 becomes 0 while the 4 next to it keeps its value and its
  // place.
  EXPECT_EQ(run.GeneratorLevels, (std::vector<std::int32_t>{0, 4}));
  EXPECT_DOUBLE_EQ(run.GeneratorClock, 0);
  EXPECT_TRUE(run.Dcr.IsZero());
  EXPECT_FLOAT_EQ(run.BoostX2Seconds, 0);
  EXPECT_EQ(state->PlanetSeen(), 1);
  EXPECT_FALSE(run.Away);  // away without a started store
  // The text lists 70 levels; a stored list cannot grow the record past 64.
  EXPECT_LE(run.UpgradeLevels.size(), 64u);
}

// Carried purchases are counted per product: any number of them is kept, the older list form and
// the record written before the run's economy existed (only the framework layer) still read.
TEST_F(DysonState, CarriedGrantsAreCountsAndOlderRecordsRead) {
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(state->CarryGrant("brasko.dysonwarp1"));
  EXPECT_TRUE(state->CarryGrant("brasko.dysonoffer"));
  // An empty product name is refused and not counted, which is why the total below is 101: 100 of
  // one product and 1 of the other.
  EXPECT_FALSE(state->CarryGrant(""));
  Rebuild();
  EXPECT_EQ(state->CarriedGrantCount(), 101);
  EXPECT_EQ(state->TakeCarriedGrants(), (CarriedGrantCounts{{"brasko.dysonoffer", 1}, {"brasko.dysonwarp1", 100}}));
  Rebuild();
  EXPECT_EQ(state->CarriedGrantCount(), 0) << "taking them is saved";

  struct Case {
    const char* name;
    std::string text;
    CarriedGrantCounts carried;
    std::string joined;
  };
  // The list form is turned into counts, so a product listed twice gives 2. In the count form a
  // negative entry is dropped and one beyond the limit is lowered to kMaxCount.
  const Case cases[] = {
      {"the list form", R"({"CarriedGrants":["brasko.dysonwarp2","brasko.dysonwarp2","brasko.dysonoffer"]})",
       {{"brasko.dysonoffer", 1}, {"brasko.dysonwarp2", 2}}, ""},
      {"forged counts", R"({"CarriedCounts":{"brasko.dysonwarp3":-4,"brasko.dysonoffer":99999999999}})",
       {{"brasko.dysonoffer", CarriedGrants::kMaxCount}}, ""},
      {"the framework layer alone", R"({"Event":{"JoinedKey":"w7","LastJoinedKey":"w7"}})", {}, "w7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->SetString(DysonSavedKeys::kRecord, c.text);
    Rebuild();
    EXPECT_EQ(state->Record().CarriedCounts, c.carried);
    // The old list is emptied once it is converted; if it stayed, the same grants could be counted
    // again on the next load.
    EXPECT_TRUE(state->Record().CarriedGrants.empty());
    EXPECT_EQ(state->JoinedKey(), c.joined);
    EXPECT_NE(state->Stored().last_read(), StoredRead::Unreadable);
  }
}

TEST_F(DysonState, ServerRowsMergeClaimsUpward) {
  DysonPlayerRow row{.joined = true, .seat = 4, .joined_at = 100, .claim_l = 2, .claim_r = 3, .rate = 5,
                     .cells = 5, .points = 12};
  state->ApplyServerState("w1", &row);
  EXPECT_EQ(state->JoinedKey(), "w1");
  EXPECT_EQ(state->LastJoinedKey(), "w1");
  EXPECT_EQ(state->Run().Seat, 4);
  // Smaller claims change nothing, so nothing is written: a change made only in memory is not
  // carried into the store.
  state->Run().Entries = 77;
  const int saves = prefs->save_count();
  // Claims merge by the larger value on each side: 1 against 2 and 0 against 3 leave 2 and 3.
  row.claim_l = 1;
  row.claim_r = 0;
  state->ApplyServerState("w1", &row);
  EXPECT_EQ(state->Run().ClaimL, 2);
  EXPECT_EQ(state->Run().ClaimR, 3);
  EXPECT_EQ(prefs->save_count(), saves);
  // A row of a player not joined empties the key and keeps the rest.
  row.joined = false;
  row.seat = 9;
  state->ApplyServerState("w1", &row);
  EXPECT_EQ(state->JoinedKey(), "");
  // The seat 9 sent with the row is ignored, since a player who is not joined has no seat to
  // report.
  EXPECT_EQ(state->Run().Seat, 4);
  EXPECT_EQ(prefs->save_count(), saves + 1);
  // A missing row brings nothing new here, as the key is already empty, so the count stays where
  // it was.
  state->ApplyServerState("w1", nullptr);
  EXPECT_EQ(prefs->save_count(), saves + 1);
}

TEST_F(DysonState, ANewWindowStartsANewRun) {
  state->SetConfig("v3", R"({"ring":{}})");
  state->CarryGrant("brasko.dysonwarp1");
  state->SetPoints(10);
  state->SetUpgradeLevel(4, 2);
  state->AddBoostSeconds(false, 100);
  // The run already belongs to w1, so it is kept; an empty key on the next line does not start a
  // run either.
  EXPECT_FALSE(state->EnsureRunFor("w1"));
  EXPECT_FALSE(state->EnsureRunFor(""));
  EXPECT_EQ(state->Run().Dp, BigDouble(10));
  EXPECT_TRUE(state->EnsureRunFor("w2"));
  EXPECT_EQ(state->RunKey(), "w2");
  EXPECT_TRUE(state->Run().Dp.IsZero());
  EXPECT_TRUE(state->Run().UpgradeLevels.empty());
  EXPECT_FLOAT_EQ(state->Run().BoostX2Seconds, 0);
  EXPECT_EQ(state->Run().Seat, -1);
  EXPECT_EQ(state->ConfigVersion(), "v3");
  // One entry is one product, whatever its count; purchases not yet handed over must survive the
  // change of window.
  EXPECT_EQ(state->Record().CarriedCounts.size(), 1u);
}

TEST_F(DysonState, APrestigeResetsOnlyTheCreditSide) {
  // Earning raises three figures together: the balance, the sum for this run and the lifetime
  // total. The reset clears the first two and leaves the third.
  state->EarnCredits(1000);
  state->SetGeneratorLevel(2, 5);
  state->SetUpgradeLevel(2, 3);
  state->AddGeneratorPayout(2, 4, 1000);
  // The first amount is recorded as claimed and the second as paid; they are stored separately
  // because they can differ.
  state->ResetForPrestige(69, 138);
  const DysonRunRecord& run = state->Run();
  EXPECT_TRUE(run.Dcr.IsZero());
  EXPECT_TRUE(run.DcrThisRun.IsZero());
  EXPECT_EQ(run.DcrTotal, BigDouble(1000));
  EXPECT_TRUE(run.GeneratorLevels.empty());
  EXPECT_EQ(state->UpgradeLevel(2), 3);
  EXPECT_EQ(state->GeneratorEarned(2), BigDouble(1000));
  EXPECT_EQ(run.PrestigeDpClaimed, BigDouble(69));
  EXPECT_EQ(run.PrestigeDpPaid, BigDouble(138));
  EXPECT_EQ(run.PrestigeCount, 1);
}

TEST_F(DysonState, BoostTimersEndSavedAndRunDirty) {
  state->Run().BoostX2Seconds = 0.5f;
  state->Run().BoostX5Seconds = 100;
  const int saves = prefs->save_count();
  // One second against 0.5 stops at 0 instead of going negative. The call returns true because a
  // timer ended, and that end is saved at once.
  EXPECT_TRUE(state->TickBoosts(1));
  EXPECT_FLOAT_EQ(state->Run().BoostX2Seconds, 0);
  EXPECT_FLOAT_EQ(state->Run().BoostX5Seconds, 99);
  EXPECT_EQ(prefs->save_count(), saves + 1);
  // The X5 timer still has time left, so this tick ends nothing: it returns false and leaves the
  // change pending.
  EXPECT_FALSE(state->TickBoosts(1));
  EXPECT_EQ(prefs->save_count(), saves + 1);
  EXPECT_TRUE(state->Stored().pending());
}

// A record as the game wrote it before the framework kept the result stamp, the bucket's shape and
// the carried grants: the same steps write the same bytes, and the record reads back and is
// written again unchanged.
constexpr const char* kRecordedDysonText =
    R"({"Event":{"JoinedKey":"w1","LastJoinedKey":"w1","LeagueIndex":3,"BestSm":1.5,"BestSe":7,"RewardPendi)"
    R"(ng":false,"GrantedResultKey":"","NotifySeenKey":"w1","PendingKey":"w1","PendingSm":2.25,"PendingSe":)"
    R"(9,"PendingStage":4,"PendingAttempts":0,"ConfigVersion":"v3","ConfigJson":"{\"a\":1}"},"ResultChecked)"
    R"(For":"w0@17","CarriedGrants":[],"Run":{"RunKey":"w1","Seat":-1,"JoinedAt":0,"ClaimL":0,"ClaimR":0,"R)"
    R"(eportedRate":0.0,"ReportedCells":0,"ReportedPoints":0.0,"MemberCount":37,"LastRank":5,"Dcr":{"mantis)"
    R"(sa":2.5,"exponent":120},"DcrThisRun":{"mantissa":1.2345,"exponent":4},"DcrTotal":{"mantissa":1.2345,)"
    R"("exponent":4},"PrestigeDpClaimed":{"mantissa":0.0,"exponent":0},"PrestigeDpPaid":{"mantissa":0.0,"ex)"
    R"(ponent":0},"Dp":{"mantissa":4.2,"exponent":1},"PrestigeCount":0,"PrestigeBadgeSeen":false,"Generator)"
    R"(Levels":[0,0,7],"GeneratorClock":1.75,"GeneratorEarned":[{"mantissa":0.0,"exponent":0},{"mantissa":9)"
    R"(.0,"exponent":2}],"GeneratorCycles":[0.0,2.5],"UpgradeLevels":[0,3],"DrainStarted":true,"DrainedAnch)"
    R"(or":123.5,"DrainAnchorAt":1800000000,"PlanetSeen":2,"PlanetKnown":true,"StorageStarted":true,"Away":)"
    R"(true,"StorageStored":{"mantissa":9.9,"exponent":1},"StorageAnchor":1800000000,"StorageRate":{"mantis)"
    R"(sa":1.0,"exponent":1},"BoostX2Seconds":0.0,"BoostX5Seconds":600.0,"FreeBoostX2":2,"FreeBoostX5":1,"P)"
    R"(urchaseCount":1,"BundleA":false,"BundleB":true,"Entries":1},"CarriedCounts":{"brasko.dysonoffer":1,")"
    R"(brasko.dysonwarp1":2}})";

TEST_F(DysonState, ARecordWrittenBeforeReadsAndWritesBackByteForByte) {
  state->ApplyServerState("w1", true, 3, EventScore{1.5, 7});
  state->StagePendingSubmit("w1", EventScore{2.25, 9}, 4);
  state->SetConfig("v3", R"({"a":1})");
  state->MarkNotifySeen("w1");
  state->MarkResultChecked("w0@17");
  state->SetBucketShape(37, 5);
  state->CarryGrant("brasko.dysonwarp1");
  state->CarryGrant("brasko.dysonwarp1");
  state->CarryGrant("brasko.dysonoffer");
  state->SetCredits(BigDouble::FromParts(2.5, 120));
  // Adding 12345 to 2.5e120 is lost in the precision, so the balance stays the same. SetCredits
  // did not touch the sums, so both read 1.2345e4 in the recorded text.
  state->EarnCredits(12345);
  state->SetPoints(42);
  state->SetGeneratorLevel(2, 7);
  state->SetUpgradeLevel(1, 3);
  state->AddGeneratorPayout(1, 2.5, 900);
  state->SetGeneratorClock(1.75);
  state->AddBoostSeconds(true, 600);
  state->AddFreeBoosts(2, 1);
  // The recorded text holds 1800000000 for both anchors, so the fixture's clock must stand at that
  // value for the bytes to match.
  state->SetDrainAnchor(123.5, now);
  state->SetStorage({.Started = true, .Away = true, .Stored = 99, .Anchor = now, .Rate = 10});
  state->SetBundleOwned(true);
  state->AdoptPlanet(2);
  state->CountEntry();
  // Writes out anything the steps above left pending, so the comparison sees the complete record.
  state->Save();
  EXPECT_EQ(prefs->GetString(DysonSavedKeys::kRecord), kRecordedDysonText);

  // Empties the store first, so that the second half depends on the recorded text alone.
  prefs->DeleteAll();
  prefs->SetString(DysonSavedKeys::kRecord, kRecordedDysonText);
  Rebuild();
  EXPECT_EQ(state->ResultCheckedFor(), "w0@17");
  EXPECT_EQ(state->MemberCount(), 37);
  EXPECT_EQ(state->LastRank(), 5);
  EXPECT_EQ(state->CarriedGrantCount(), 3);
  EXPECT_EQ(state->PendingScore(), (EventScore{2.25, 9}));
  EXPECT_EQ(state->GeneratorLevel(2), 7);
  // Nothing was changed since the load, so any difference in the text would come from reading or
  // writing: a lost member, another order or another number format.
  state->Save();
  EXPECT_EQ(prefs->GetString(DysonSavedKeys::kRecord), kRecordedDysonText);
  EXPECT_FALSE(prefs->HasKey(UnreadableKey(DysonSavedKeys::kRecord)));

  // A new run starts without a bucket's shape (it lives in the run) and keeps the carried grants.
  EXPECT_TRUE(state->EnsureRunFor("w2"));
  // The 37 members belonged to the old window's run, so they must not show up in w2.
  EXPECT_EQ(state->MemberCount(), 0);
  EXPECT_EQ(state->ResultCheckedFor(), "w0@17");
  EXPECT_EQ(state->CarriedGrantCount(), 3);
}

}  // namespace
}  // namespace orv::events
