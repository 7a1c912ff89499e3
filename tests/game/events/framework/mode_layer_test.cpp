// The framework's fields beside a mode's layer (result stamp, bucket's shape, carried grants)
// wherever the mode's record keeps them, and a mode that keeps none of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/events/framework/event_state.h"
#include "tests/support/mode_run_fixture.h"

namespace orv::events {
namespace {

// Checks when a stored mode's side fields reach the preferences, how they are bounded on reading
// and which of them survive a new run. LayerRecord hands the framework pointers to its members
// through ModeFields, while BareRecord hands over none. The tests act through the state, then
// compare the preferences' save count or call Rebuild to read the stored text back. A stamp or
// grant is saved within the call itself, while a bucket shape stays pending until WritePending.
struct LayerRunRecord {
  std::string RunKey;
  std::int32_t Members = 0;
  std::int32_t Rank = 0;
};
ORV_RECORD(LayerRunRecord, RunKey, Members, Rank)

// The shape inside the run, the stamp and the grants beside it, with the older grant list.
struct LayerRecord {
  EventRecord Event;
  std::vector<std::string> OldGrants;
  std::string Stamp;
  LayerRunRecord Run;
  CarriedGrantCounts Counts;
  // The pointers lead into this very record, so they hold only while it stays in place; a copy has
  // to be asked for its own.
  ModeLayerFields ModeFields() {
    return {.result_checked = &Stamp,
            .member_count = &Run.Members,
            .last_rank = &Run.Rank,
            .carried = &Counts,
            .carried_list = &OldGrants};
  }
};
ORV_RECORD(LayerRecord, Event, OldGrants, Stamp, Run, Counts)

struct LayerState : StoredEventState<LayerRecord> {
  LayerState() : StoredEventState<LayerRecord>("test.layer", "Layer") {}
};

// No fields beside the layer and no run.
struct BareRecord {
  EventRecord Event;
  std::int32_t Level = 0;
};
ORV_RECORD(BareRecord, Event, Level)

struct Nothing {};
class ModeLayer : public ModeRunFixture<LayerState, Nothing> {
 protected:
  // These tests use the state alone, so there is no economy to build.
  std::unique_ptr<Nothing> Build() override { return nullptr; }
};

TEST_F(ModeLayer, StampAndGrantsAreWrittenAtOnceAndTheShapeWaits) {
  int saves = prefs->save_count();
  state->MarkResultChecked("w0@3");
  EXPECT_EQ(prefs->save_count(), ++saves);
  state->MarkResultChecked("w0@3");
  EXPECT_EQ(prefs->save_count(), saves) << "the same stamp again writes nothing";
  EXPECT_TRUE(state->CarryGrant("pack"));
  EXPECT_EQ(prefs->save_count(), ++saves);
  EXPECT_FALSE(state->CarryGrant(""));
  EXPECT_EQ(prefs->save_count(), saves) << "nothing kept, nothing written";
  state->SetBucketShape(-4, 9);
  EXPECT_EQ(prefs->save_count(), saves);
  EXPECT_TRUE(state->Stored().pending());
  EXPECT_EQ(state->MemberCount(), 0) << "a negative count reads as none";
  // This write does not raise save_count: the total checked after the take is only one higher, and
  // that one is the take's.
  EXPECT_TRUE(state->Stored().WritePending()) << "the scheduler's writer step";
  Rebuild();
  EXPECT_EQ(state->ResultCheckedFor(), "w0@3");
  EXPECT_EQ(state->LastRank(), 9);
  EXPECT_EQ(state->TakeCarriedGrants(), (CarriedGrantCounts{{"pack", 1}}));
  EXPECT_EQ(prefs->save_count(), saves + 1) << "taking them is written at once";
  EXPECT_TRUE(state->TakeCarriedGrants().empty());
  EXPECT_EQ(prefs->save_count(), saves + 1) << "taking none writes nothing";
}

// Folding adds: two "a" in the older list and a count of 2 give 4. A count below zero or under an
// empty name is dropped, and one too large stops at kMaxCount.
TEST_F(ModeLayer, StoredFieldsAreBoundedWhereverTheModeKeepsThem) {
  struct Case {
    const char* name;
    const char* text;
    std::int32_t members, rank;
    CarriedGrantCounts carried;
  } cases[] = {
      {"negative shape", R"({"Run":{"RunKey":"w1","Members":-3,"Rank":-1}})", 0, 0, {}},
      {"the older list folded into the counts", R"({"OldGrants":["a","a","b"],"Counts":{"a":2}})", 0, 0,
       {{"a", 4}, {"b", 1}}},
      {"forged counts", R"({"Counts":{"a":-5,"":3,"b":99999999999}})", 0, 0, {{"b", CarriedGrants::kMaxCount}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->SetString("test.layer", c.text);
    Rebuild();
    EXPECT_EQ(state->MemberCount(), c.members);
    EXPECT_EQ(state->LastRank(), c.rank);
    EXPECT_EQ(state->Record().Counts, c.carried);
    // The older list must be empty once folded, or a later load of the saved record would add its
    // grants again.
    EXPECT_TRUE(state->Record().OldGrants.empty());
  }
}

TEST_F(ModeLayer, ANewRunKeepsWhatIsBesideIt) {
  state->SetBucketShape(10, 2);
  state->CarryGrant("pack");
  state->MarkResultChecked("w0@1");
  EXPECT_FALSE(state->EnsureRunFor("w1")) << "the run already belongs to it";
  EXPECT_FALSE(state->EnsureRunFor(""));
  // Both refused calls leave the shape alone; it goes only when a run starts under a new key.
  EXPECT_EQ(state->MemberCount(), 10);
  EXPECT_TRUE(state->EnsureRunFor("w2"));
  EXPECT_EQ(state->Record().Run.RunKey, "w2");
  EXPECT_EQ(state->MemberCount(), 0) << "the shape was the run's";
  EXPECT_EQ(state->CarriedGrantCount(), 1);
  EXPECT_EQ(state->ResultCheckedFor(), "w0@1");
}

TEST_F(ModeLayer, AModeKeepingNoneOfThemGetsNothingKeptAndNothingWritten) {
  StoredEventState<BareRecord> bare("test.bare", "Bare");
  const int saves = prefs->save_count();
  EXPECT_FALSE(bare.CarryGrant("pack")) << "a purchase it cannot keep is not reported kept";
  bare.MarkResultChecked("w0@1");
  bare.SetBucketShape(5, 1);
  EXPECT_TRUE(bare.TakeCarriedGrants().empty());
  EXPECT_EQ(bare.CarriedGrantCount(), 0);
  EXPECT_EQ(bare.ResultCheckedFor(), "");
  EXPECT_EQ(bare.MemberCount(), 0);
  EXPECT_EQ(prefs->save_count(), saves);
  // A value can be set without a counted save, so the unchanged count alone would not prove that
  // nothing was kept.
  EXPECT_FALSE(prefs->HasKey("test.bare"));
}

}  // namespace
}  // namespace orv::events
