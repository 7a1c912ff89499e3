// The exoplanet event's saved record: what a restart reads back, which changes are written at
// once, unreadable and out-of-range stored values, the player's server row and a new run.
#include <gtest/gtest.h>

#include "engine/platform/stored_text.h"
#include "exoplanet_test_fixture.h"

namespace orv::events {
namespace {

using ExoplanetState = ExoplanetRunTest;

// Rebuild makes a new state over the same store, so what is checked after it came through the
// stored text and not from memory.
TEST_F(ExoplanetState, TheRecordSurvivesARestart) {
  state->SetCredits(BigDouble::FromParts(2.5, 120));
  state->SetPoints(42);
  state->SetGeneratorLevel(5, 7);
  state->SetUpgradeLevel(4, 12);
  // The flag picks the boost: true adds to the x5 seconds, false to the x2 seconds. AddFreeBoosts
  // takes the x2 count first and the x5 count second.
  state->AddBoostSeconds(true, 600);
  state->AddFreeBoosts(2, 1);
  state->SetStorage({.Started = true, .Away = true, .Stored = 99, .Anchor = now, .Rate = 10});
  state->CarryGrant("brasko.exoplanetoffer");
  state->MarkFirstEntryDone();
  state->SetBundleOwned(true);
  Rebuild();
  const ExoplanetRunRecord& back = state->Run();
  EXPECT_EQ(back.RunKey, "w1");
  EXPECT_EQ(back.Ecr, BigDouble::FromParts(2.5, 120));
  EXPECT_EQ(back.Ep, BigDouble(42));
  // Setting kind 5 on an empty list grows it to six entries, with zeros for the kinds below it.
  EXPECT_EQ(back.GeneratorLevels, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 7}));
  // Kind 4 on an empty list: five entries, the others 0.
  EXPECT_EQ(back.UpgradeLevels, (std::vector<std::int32_t>{0, 0, 0, 0, 12}));
  EXPECT_FLOAT_EQ(back.BoostX5Seconds, 600);
  EXPECT_EQ(back.FreeBoostX2, 2);
  EXPECT_EQ(back.PurchaseCount, 1);
  EXPECT_TRUE(back.Away);
  EXPECT_EQ(back.StorageRate, BigDouble(10));
  EXPECT_TRUE(back.FirstEntryDone);
  EXPECT_TRUE(state->HasBundle(true));
  EXPECT_FALSE(state->HasBundle(false));
  // Taking hands over the counts by product and empties the list, so a grant can't be paid out a
  // second time by the next call.
  EXPECT_EQ(state->TakeCarriedGrants(), (CarriedGrantCounts{{"brasko.exoplanetoffer", 1}}));
  // An empty list is taken without a write.
  const int saves = prefs->save_count();
  EXPECT_TRUE(state->TakeCarriedGrants().empty());
  EXPECT_EQ(prefs->save_count(), saves);
}

// Changes that come with frames only mark the record as pending; a bought level writes it. Were
// the frame setters to save as well, the store would be written over and over during play.
TEST_F(ExoplanetState, PurchasesFlushAtOnceAndFrameChangesWait) {
  const int saves = prefs->save_count();
  state->EarnCredits(10);
  state->SetGeneratorClock(3);
  state->AddGeneratorPayout(0, 2, 10);
  state->SetBucketShape(50, -7);
  EXPECT_EQ(prefs->save_count(), saves);
  EXPECT_TRUE(state->Stored().pending());
  // The write carries the whole record, so the credits and bucket shape that were waiting go to
  // the store together with the level. That is why one save is enough and the restart below finds
  // all of them.
  state->SetGeneratorLevel(0, 2);
  EXPECT_EQ(prefs->save_count(), saves + 1);
  EXPECT_FALSE(state->Stored().pending());
  Rebuild();
  EXPECT_EQ(state->Run().Ecr, BigDouble(10));
  EXPECT_EQ(state->Run().MemberCount, 50);
  EXPECT_EQ(state->Run().LastRank, 0);  // a negative rank is stored as none
}

// Three ways to be unreadable: no JSON at all, JSON whose root is an array instead of an object,
// and an object cut off before its closing braces. The text is copied under a second key, so the
// player's data isn't lost when defaults take over.
TEST_F(ExoplanetState, UnreadableTextIsKeptAsideAndTheDefaultsHold) {
  for (const char* text : {"not json", "[5]", R"({"Run":{"RunKey":"w1")"}) {
    prefs->SetString(ExoplanetSavedKeys::kRecord, text);
    // The copy from the previous round has to go, or it could hide a round that keeps nothing
    // aside.
    prefs->DeleteKey(UnreadableKey(ExoplanetSavedKeys::kRecord));
    Rebuild();
    // Asking for the run key is what loads the record, so it comes before last_read() is checked.
    EXPECT_EQ(state->RunKey(), "") << text;
    EXPECT_EQ(state->Stored().last_read(), StoredRead::Unreadable) << text;
    EXPECT_EQ(prefs->GetString(UnreadableKey(ExoplanetSavedKeys::kRecord)), text);
  }
  // A member of the wrong type is that member's default alone; the record is read, not set aside.
  for (const char* text : {R"({"Run":5})", R"({"Run":{"RunKey":"w1","ReportedOrbits":"x"}})"}) {
    prefs->SetString(ExoplanetSavedKeys::kRecord, text);
    prefs->DeleteKey(UnreadableKey(ExoplanetSavedKeys::kRecord));
    Rebuild();
    state->RunKey();  // loads the record
    EXPECT_EQ(state->Stored().last_read(), StoredRead::Read) << text;
    EXPECT_FALSE(prefs->HasKey(UnreadableKey(ExoplanetSavedKeys::kRecord))) << text;
  }
  // The last text had a bad ReportedOrbits beside a good RunKey; the good neighbour is still read.
  EXPECT_EQ(state->RunKey(), "w1");
}

// Each stored number is pulled back to its nearest meaningful value on reading: seat -9 becomes -1
// (no seat), level -3 becomes 0 while the 4 after it stays, and a negative credit amount becomes
// zero.
TEST_F(ExoplanetState, StoredValuesAreBounded) {
  prefs->SetString(ExoplanetSavedKeys::kRecord,
                   R"({"Run":{"RunKey":"w1","Seat":-9,"GeneratorLevels":[-3,4],"GeneratorClock":-1,)"
                   R"("Ecr":{"mantissa":-5,"exponent":3},"BoostX2Seconds":-2,"ReportedOrbits":-4,"Away":true,)"
                   R"("StorageStarted":false,"FreeBoostX5":-1}})");
  Rebuild();
  const ExoplanetRunRecord& run = state->Run();
  EXPECT_EQ(run.Seat, -1);
  EXPECT_EQ(run.GeneratorLevels, (std::vector<std::int32_t>{0, 4}));
  EXPECT_DOUBLE_EQ(run.GeneratorClock, 0);
  EXPECT_TRUE(run.Ecr.IsZero());
  EXPECT_FLOAT_EQ(run.BoostX2Seconds, 0);
  EXPECT_EQ(run.ReportedOrbits, 0);
  EXPECT_FALSE(run.Away);  // an absence of a storage never started is none
  EXPECT_EQ(run.FreeBoostX5, 0);
  // Reading a level outside the list gives 0, so callers may ask for kinds the record has never
  // stored.
  EXPECT_EQ(state->GeneratorLevel(-1), 0);
  EXPECT_EQ(state->UpgradeLevel(99), 0);
}

TEST_F(ExoplanetState, TheServerRowIsWrittenOnlyWhenItDiffers) {
  ExoplanetPlayerRow row{.joined = true, .seat = 4, .joined_at = 1000, .orbits = 2, .planets = 3, .points = 17};
  state->ApplyServerState("w1", &row);
  EXPECT_EQ(state->JoinedKey(), "w1");
  EXPECT_EQ(state->Run().Seat, 4);
  EXPECT_EQ(state->Run().ReportedPlanets, 3);
  // Counted after the first apply, which did write; applying the same row again must add nothing.
  const int saves = prefs->save_count();
  state->ApplyServerState("w1", &row);
  EXPECT_EQ(prefs->save_count(), saves);
  struct Change {
    const char* what;
    void (*apply)(ExoplanetPlayerRow&);
  };
  // The row isn't reset between rounds, so each round differs from the stored one in just the
  // field named. In the second round seat is still 5 and only joined_at is new. A field left out
  // of the comparison would show up as a missing save under its own name.
  for (const Change c : {Change{"seat", [](ExoplanetPlayerRow& r) { r.seat = 5; }},
                         Change{"joinedAt", [](ExoplanetPlayerRow& r) { r.joined_at = 1001; }},
                         Change{"orbits", [](ExoplanetPlayerRow& r) { r.orbits = 3; }},
                         Change{"planets", [](ExoplanetPlayerRow& r) { r.planets = 4; }},
                         Change{"points", [](ExoplanetPlayerRow& r) { r.points = 18; }}}) {
    const int before = prefs->save_count();
    c.apply(row);
    state->ApplyServerState("w1", &row);
    EXPECT_EQ(prefs->save_count(), before + 1) << c.what;
  }
  // Not joined: the joined key goes, the last joined one stays.
  row.joined = false;
  state->ApplyServerState("w1", &row);
  EXPECT_EQ(state->JoinedKey(), "");
  EXPECT_EQ(state->LastJoinedKey(), "w1");
}

// The run is bound to its window's key: the same key or an empty one starts nothing and returns
// false, while a different key replaces the run and returns true.
TEST_F(ExoplanetState, ANewWindowStartsANewRunAndKeepsWhatOutlivesIt) {
  state->SetPoints(5);
  state->SetUpgradeLevel(0, 2);
  state->CarryGrant("brasko.exoplanetwarp1");
  state->MarkResultGranted("w0");
  state->SetRewardPending(true);
  EXPECT_FALSE(state->EnsureRunFor("w1"));
  EXPECT_EQ(state->Run().Ep, BigDouble(5));
  EXPECT_FALSE(state->EnsureRunFor(""));
  EXPECT_TRUE(state->EnsureRunFor("w2"));
  EXPECT_EQ(state->RunKey(), "w2");
  EXPECT_TRUE(state->Run().Ep.IsZero());
  EXPECT_EQ(state->UpgradeLevel(0), 0);
  EXPECT_EQ(state->Run().Seat, -1);
  // Carried grants, the result stamp and the pending reward are stored outside the Run object, as
  // the recorded text further down shows, so replacing the run leaves them alone.
  EXPECT_EQ(state->CarriedGrantCount(), 1);
  EXPECT_EQ(state->GrantedResultKey(), "w0");
  EXPECT_TRUE(state->RewardPending());
}

TEST_F(ExoplanetState, APrestigeResetsOnlyTheCreditSide) {
  state->EarnCredits(1000);
  state->SetPoints(7);
  state->SetGeneratorLevel(2, 3);
  state->SetUpgradeLevel(2, 1);
  state->AddGeneratorPayout(2, 4, 80);
  state->SetGeneratorClock(9);
  state->MarkPrestigeBadgeSeen();
  // The first number ends up as the claimed points and the second as the paid ones. Neither is
  // added to Ep here: it stays at 7.
  state->ResetForPrestige(3, 6);
  const ExoplanetRunRecord& run = state->Run();
  EXPECT_TRUE(run.Ecr.IsZero());
  EXPECT_TRUE(run.EcrThisRun.IsZero());
  // The run's own earnings go back to zero, but the total keeps the 1000 earned before the
  // prestige.
  EXPECT_EQ(run.EcrTotal, BigDouble(1000));
  EXPECT_EQ(run.Ep, BigDouble(7));
  EXPECT_TRUE(run.GeneratorLevels.empty());
  EXPECT_DOUBLE_EQ(run.GeneratorClock, 0);
  EXPECT_EQ(state->UpgradeLevel(2), 1);
  // Generator levels are emptied, yet what each generator has earned is kept, as are the upgrade
  // levels.
  EXPECT_EQ(state->GeneratorEarned(2), BigDouble(80));
  EXPECT_EQ(run.PrestigeEpClaimed, BigDouble(3));
  EXPECT_EQ(run.PrestigeEpPaid, BigDouble(6));
  EXPECT_EQ(run.PrestigeCount, 1);
  EXPECT_FALSE(run.PrestigeBadgeSeen);
}

TEST_F(ExoplanetState, BoostsEndingInOneTickAreBothResetAndWrittenOnce) {
  state->AddBoostSeconds(false, 1);
  state->AddBoostSeconds(true, 1.5f);
  const int saves = prefs->save_count();
  // Half a second leaves 0.5 s of x2 and 1 s of x5: no boost has ended, so the tick returns false
  // and writes nothing.
  EXPECT_FALSE(state->TickBoosts(0.5f));
  EXPECT_EQ(prefs->save_count(), saves);
  // Two seconds overshoot both remainders. Each stops at 0 instead of going negative, and the two
  // endings share one save.
  EXPECT_TRUE(state->TickBoosts(2));
  EXPECT_EQ(prefs->save_count(), saves + 1);
  EXPECT_FLOAT_EQ(state->Run().BoostX2Seconds, 0);
  EXPECT_FLOAT_EQ(state->Run().BoostX5Seconds, 0);
}

// A record as the game wrote it before the framework kept the result stamp, the bucket's shape and
// the carried grants: the same steps write the same bytes, and the record reads back and is
// written again unchanged.
constexpr const char* kRecordedExoplanetText =
    R"({"Event":{"JoinedKey":"w1","LastJoinedKey":"w1","LeagueIndex":2,"BestSm":1.25,"BestSe":6,"RewardPend)"
    R"(ing":false,"GrantedResultKey":"","NotifySeenKey":"w1","PendingKey":"w1","PendingSm":2.5,"PendingSe":)"
    R"(8,"PendingStage":2,"PendingAttempts":0,"ConfigVersion":"v5","ConfigJson":"{\"c\":3}"},"ResultChecked)"
    R"(For":"w0@9","Run":{"RunKey":"w1","Seat":-1,"JoinedAt":0,"ReportedOrbits":0,"ReportedPlanets":0,"Repo)"
    R"(rtedPoints":0.0,"MemberCount":64,"LastRank":3,"Ecr":{"mantissa":4.5,"exponent":60},"EcrThisRun":{"ma)"
    R"(ntissa":7.77,"exponent":2},"EcrTotal":{"mantissa":7.77,"exponent":2},"PrestigeEpClaimed":{"mantissa")"
    R"(:0.0,"exponent":0},"PrestigeEpPaid":{"mantissa":0.0,"exponent":0},"Ep":{"mantissa":1.2,"exponent":1})"
    R"(,"PrestigeCount":0,"PrestigeBadgeSeen":false,"GeneratorLevels":[0,4],"GeneratorClock":0.75,"Generato)"
    R"(rEarned":[{"mantissa":3.0,"exponent":2}],"GeneratorCycles":[1.5],"UpgradeLevels":[0,0,5],"StorageSta)"
    R"(rted":true,"Away":false,"StorageStored":{"mantissa":4.2,"exponent":1},"StorageAnchor":1800000000,"St)"
    R"(orageRate":{"mantissa":3.0,"exponent":0},"BoostX2Seconds":900.0,"BoostX5Seconds":0.0,"FreeBoostX2":1)"
    R"(,"FreeBoostX5":2,"PurchaseCount":1,"BundleA":true,"BundleB":false,"Entries":1,"FirstEntryDone":true})"
    R"(,"CarriedCounts":{"brasko.exoplanetoffer":1,"brasko.exoplanetwarp1":2}})";

// The text is compared as a string, so member order, number format and default values all count.
// Renaming or reordering a stored member breaks this test even if the record would still load.
TEST_F(ExoplanetState, ARecordWrittenBeforeReadsAndWritesBackByteForByte) {
  state->ApplyServerState("w1", true, 2, EventScore{1.25, 6});
  state->StagePendingSubmit("w1", EventScore{2.5, 8}, 2);
  state->SetConfig("v5", R"({"c":3})");
  state->MarkNotifySeen("w1");
  state->MarkResultChecked("w0@9");
  state->SetBucketShape(64, 3);
  state->CarryGrant("brasko.exoplanetwarp1");
  state->CarryGrant("brasko.exoplanetwarp1");
  state->CarryGrant("brasko.exoplanetoffer");
  state->SetCredits(BigDouble::FromParts(4.5, 60));
  // 777 is some 58 orders of magnitude below 4.5e60 and vanishes in the sum, so Ecr stays 4.5e60.
  // Only EcrThisRun and EcrTotal show it, as 7.77e2; SetCredits counts towards neither.
  state->EarnCredits(777);
  state->SetPoints(12);
  state->SetGeneratorLevel(1, 4);
  state->SetUpgradeLevel(2, 5);
  state->AddGeneratorPayout(0, 1.5, 300);
  state->SetGeneratorClock(0.75);
  state->AddBoostSeconds(false, 900);
  state->AddFreeBoosts(1, 2);
  state->SetStorage({.Started = true, .Away = false, .Stored = 42, .Anchor = now, .Rate = 3});
  // False stands for BundleA and true for BundleB, as the recorded text shows.
  state->SetBundleOwned(false);
  state->MarkFirstEntryDone();
  state->CountEntry();
  // Saved explicitly, so the text holds all the steps above whichever of them write by themselves.
  state->Save();
  EXPECT_EQ(prefs->GetString(ExoplanetSavedKeys::kRecord), kRecordedExoplanetText);

  // With the store emptied first, what is read back can come from the recorded text alone.
  prefs->DeleteAll();
  prefs->SetString(ExoplanetSavedKeys::kRecord, kRecordedExoplanetText);
  Rebuild();
  EXPECT_EQ(state->ResultCheckedFor(), "w0@9");
  EXPECT_EQ(state->MemberCount(), 64);
  EXPECT_EQ(state->LastRank(), 3);
  // Units are counted, not products: one offer and two warps make 3.
  EXPECT_EQ(state->CarriedGrantCount(), 3);
  EXPECT_EQ(state->GeneratorLevel(1), 4);
  state->Save();
  EXPECT_EQ(prefs->GetString(ExoplanetSavedKeys::kRecord), kRecordedExoplanetText);
  EXPECT_FALSE(prefs->HasKey(UnreadableKey(ExoplanetSavedKeys::kRecord)));

  // A new run starts without a bucket's shape (it lives in the run) and keeps the carried grants.
  EXPECT_TRUE(state->EnsureRunFor("w2"));
  EXPECT_EQ(state->MemberCount(), 0);
  EXPECT_EQ(state->CarriedGrantCount(), 3);
}

}  // namespace
}  // namespace orv::events
