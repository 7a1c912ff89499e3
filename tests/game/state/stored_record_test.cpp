// The stored-record piece on its own: reading from defaults, the bounds, what is kept aside, and
// the three ways to the store (written, flushed, scheduled).
#include "game/state/stored_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "game/state/save_scheduler.h"

namespace orv {
namespace {

struct Tally {
  std::int32_t Count = 3;
  std::string Name = "start";
  std::vector<std::int32_t> Items{1, 2};
};
ORV_RECORD(Tally, Count, Name, Items)

// A record with the shapes stored records nest: records, lists of records, lists of values, maps.
struct Part {
  std::string Id;
  std::int32_t Level = 1;
  friend bool operator==(const Part&, const Part&) = default;
};
ORV_RECORD(Part, Id, Level)
struct Crate {
  std::int32_t Count = 3;
  std::int64_t Gems = 0;
  std::uint8_t Kind = 0;
  bool Open = false;
  std::string Name = "start";
  std::vector<std::int32_t> Levels{1, 2};
  Part Main{"main", 1};
  std::vector<Part> Parts;
  std::map<std::string, std::int32_t> Tags;
};
ORV_RECORD(Crate, Count, Gems, Kind, Open, Name, Levels, Main, Parts, Tags)

class StoredRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = std::make_unique<MemoryPreferenceStore>();
    prefs = store.get();
    SetPrefs(std::move(store));
    log::SetEnabled(true);
    log::SetSink([this](log::Level, const std::string& line) { lines.push_back(line); });
    TakeRecoveries();
  }
  void TearDown() override {
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    log::SetSink(nullptr);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  static StoredRecord<Tally>::Hooks Bounded() {
    return {.normalise = [](Tally& t) { t.Count = std::clamp(t.Count, 0, 100); }};
  }

  MemoryPreferenceStore* prefs = nullptr;
  std::vector<std::string> lines;
};

TEST_F(StoredRecordTest, ReadsFromTheDefaultsAndBoundsWhatItRead) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    StoredRead want;
    std::int32_t count;
    std::string name_field;
    std::vector<std::int32_t> items;
  } cases[] = {
      {"no key", std::nullopt, StoredRead::Absent, 3, "start", {1, 2}},
      {"an empty text", "", StoredRead::Absent, 3, "start", {1, 2}},
      {"absent members keep their defaults", R"({"Name":"kept"})", StoredRead::Read, 3, "kept", {1, 2}},
      {"a stored list replaces the default", R"({"Items":[7]})", StoredRead::Read, 3, "start", {7}},
      {"unknown members are ignored", R"({"Count":5,"Other":true})", StoredRead::Read, 5, "start", {1, 2}},
      {"a value above the bound", R"({"Count":1000})", StoredRead::Read, 100, "start", {1, 2}},
      {"a value below the bound", R"({"Count":-4})", StoredRead::Read, 0, "start", {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->DeleteAll();
    if (c.stored) prefs->SetString("tally", *c.stored);
    StoredRecord<Tally> record{"tally", "Tally", Bounded()};
    EXPECT_EQ(record.Load(), c.want);
    EXPECT_EQ(record->Count, c.count);
    EXPECT_EQ(record->Name, c.name_field);
    EXPECT_EQ(record->Items, c.items);
    EXPECT_FALSE(prefs->HasKey("tally.unreadable"));
    EXPECT_EQ(prefs->save_count(), 0) << "a load writes nothing";
  }
}

TEST_F(StoredRecordTest, TextThatCannotBeReadIsKeptAsideWithTheOwnersLogLine) {
  struct Case {
    const char* name;
    void (*store)(PreferenceStore&);
    std::string kept;
  } cases[] = {
      {"torn", [](PreferenceStore& p) { p.SetString("tally", R"({"Count":5,"Na)"); }, R"({"Count":5,"Na)"},
      {"not JSON", [](PreferenceStore& p) { p.SetString("tally", "\x01\xfe garbage"); }, "\x01\xfe garbage"},
      {"an array", [](PreferenceStore& p) { p.SetString("tally", "[1,2]"); }, "[1,2]"},
      {"a bare number", [](PreferenceStore& p) { p.SetString("tally", "42"); }, "42"},
      {"an integer row", [](PreferenceStore& p) { p.SetInt("tally", 17); }, "17"},
      {"an integer row holding zero", [](PreferenceStore& p) { p.SetInt("tally", 0); }, "0"},
      {"a float row", [](PreferenceStore& p) { p.SetFloat("tally", 0.5f); }, "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->DeleteAll();
    lines.clear();
    c.store(*prefs);
    StoredRecord<Tally> record{"tally", "Tally", Bounded()};
    EXPECT_EQ(record.Load(), StoredRead::Unreadable);
    EXPECT_EQ(record->Count, 3) << "the defaults";
    EXPECT_EQ(prefs->GetString("tally.unreadable"), c.kept);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[Tally] The record under tally ")) << lines[0];
    // The next save replaces the record; what was kept aside stays.
    record->Count = 9;
    record.Save();
    EXPECT_EQ(FromJsonText<Tally>(prefs->GetString("tally"))->Count, 9);
    EXPECT_EQ(prefs->GetString("tally.unreadable"), c.kept);
  }
}

TEST_F(StoredRecordTest, AMemberThatCannotBeReadKeepsItsDefaultAndTheRestIsKept) {
  // Every case stores Count 7 and Name "kept" beside the bad member: those must survive it.
  struct Case {
    const char* name;
    const char* member;  // the JSON member, after Count and Name
    const char* logged;  // the member the log line names
    void (*check)(const Crate&);
  } cases[] = {
      {"a text for a number", R"("Gems":"lots")", "Gems", [](const Crate& c) { EXPECT_EQ(c.Gems, 0); }},
      {"an object for a number", R"("Gems":{"a":1})", "Gems", [](const Crate& c) { EXPECT_EQ(c.Gems, 0); }},
      {"a number for a flag", R"("Open":1)", "Open", [](const Crate& c) { EXPECT_FALSE(c.Open); }},
      {"a number above the field's range", R"("Kind":300)", "Kind", [](const Crate& c) { EXPECT_EQ(c.Kind, 0); }},
      {"a negative number for an unsigned field", R"("Kind":-1)", "Kind", [](const Crate& c) { EXPECT_EQ(c.Kind, 0); }},
      {"a number past 64 bits", R"("Gems":1e30)", "Gems", [](const Crate& c) { EXPECT_EQ(c.Gems, 0); }},
      {"a number for a list", R"("Levels":5)", "Levels",
       [](const Crate& c) { EXPECT_EQ(c.Levels, (std::vector<std::int32_t>{1, 2})); }},
      {"a text for a nested record", R"("Main":"x")", "Main", [](const Crate& c) { EXPECT_EQ(c.Main, (Part{"main", 1})); }},
      {"a bad member of a nested record", R"("Main":{"Id":"m","Level":"high"})", "Main.Level",
       [](const Crate& c) { EXPECT_EQ(c.Main, (Part{"m", 1})); }},
      {"a value element keeps its place with the default", R"("Levels":[4,"x",6])", "Levels[1]",
       [](const Crate& c) { EXPECT_EQ(c.Levels, (std::vector<std::int32_t>{4, 0, 6})); }},
      {"a record element that is no record is dropped", R"("Parts":[{"Id":"a"},7,{"Id":"b","Level":3}])", "Parts[1]",
       [](const Crate& c) { EXPECT_EQ(c.Parts, (std::vector<Part>{{"a", 1}, {"b", 3}})); }},
      {"a bad member of a record element", R"("Parts":[{"Id":"a","Level":[1]},{"Id":"b"}])", "Parts[0].Level",
       [](const Crate& c) { EXPECT_EQ(c.Parts, (std::vector<Part>{{"a", 1}, {"b", 1}})); }},
      {"a map entry that cannot be read is dropped", R"("Tags":{"a":1,"b":"two","c":3})", "Tags.b",
       [](const Crate& c) { EXPECT_EQ(c.Tags, (std::map<std::string, std::int32_t>{{"a", 1}, {"c", 3}})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->DeleteAll();
    lines.clear();
    prefs->SetString("crate", std::string(R"({"Count":7,"Name":"kept",)") + c.member + "}");
    StoredRecord<Crate> record{"crate", "Crate"};
    EXPECT_EQ(record.Load(), StoredRead::Read);
    EXPECT_EQ(record->Count, 7);
    EXPECT_EQ(record->Name, "kept");
    c.check(*record);
    EXPECT_FALSE(prefs->HasKey("crate.unreadable")) << "a record that reads is not set aside";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(std::string("[Crate] The record under crate: member ") + c.logged + " ("))
        << lines[0];
  }
}

TEST_F(StoredRecordTest, NullsCountAsAbsentAndManyFaultsLogABoundedNumberOfLines) {
  prefs->SetString("crate", R"({"Count":null,"Levels":[null,5],"Parts":[null,{"Id":"a"}],"Tags":{"x":null}})");
  StoredRecord<Crate> record{"crate", "Crate"};
  EXPECT_EQ(record.Load(), StoredRead::Read);
  EXPECT_EQ(record->Count, 3);
  EXPECT_EQ(record->Levels, (std::vector<std::int32_t>{0, 5}));
  EXPECT_EQ(record->Parts, (std::vector<Part>{{"a", 1}}));
  EXPECT_TRUE(record->Tags.empty());
  EXPECT_TRUE(lines.empty());

  std::string many = R"({"Levels":[)";
  for (int i = 0; i < 1000; ++i) many += std::string(i ? "," : "") + "\"x\"";
  prefs->SetString("crate", many + "]}");
  EXPECT_EQ(record.Load(), StoredRead::Read);
  EXPECT_EQ(record->Levels, std::vector<std::int32_t>(1000, 0));
  EXPECT_LE(lines.size(), 20u);
  EXPECT_NE(lines.back().find("984 more member(s)"), std::string::npos) << lines.back();
}

TEST_F(StoredRecordTest, ACopySetAsideSurvivesASecondFaultAndIsTakenBackWhenItReads) {
  // First fault: the text is set aside and the record goes on from its defaults.
  prefs->SetString("tally", R"({"Count":42,"Na)");
  {
    StoredRecord<Tally> record{"tally", "Tally", Bounded()};
    EXPECT_EQ(record.Load(), StoredRead::Unreadable);
    record->Count = 1;
    record.Save();
  }
  // Second fault, of another text: the first copy stays where it is.
  prefs->SetString("tally", "\x01 torn");
  {
    StoredRecord<Tally> record{"tally", "Tally", Bounded()};
    EXPECT_EQ(record.Load(), StoredRead::Unreadable);
  }
  EXPECT_EQ(prefs->GetString("tally.unreadable"), R"({"Count":42,"Na)");
  EXPECT_EQ(prefs->GetString("tally.unreadable.2"), "\x01 torn");
  // The same text again takes no second place; a full set keeps the earliest.
  for (const char* text : {"\x01 torn", "third", "fourth"}) {
    prefs->SetString("tally", text);
    StoredRecord<Tally> record{"tally", "Tally", Bounded()};
    record.Load();
  }
  EXPECT_EQ(prefs->GetString("tally.unreadable"), R"({"Count":42,"Na)");
  EXPECT_EQ(prefs->GetString("tally.unreadable.2"), "\x01 torn");
  EXPECT_EQ(prefs->GetString("tally.unreadable.3"), "fourth");
  EXPECT_FALSE(prefs->HasKey("tally.unreadable.4"));
}

TEST_F(StoredRecordTest, WithNoReadableRecordACopyKeptAsideThatReadsNowComesBack) {
  struct Case {
    const char* name;
    std::optional<std::string> current;
  } cases[] = {{"no record", std::nullopt}, {"an unreadable record", "{torn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->DeleteAll();
    lines.clear();
    // Kept aside by a build that read strictly (one member of the wrong type failed it whole).
    prefs->SetString("tally.unreadable", "not a record");
    prefs->SetString("tally.unreadable.2", R"({"Count":42,"Items":"x"})");
    if (c.current) prefs->SetString("tally", *c.current);
    StoredRecord<Tally> record{"tally", "Tally", Bounded()};
    EXPECT_EQ(record.Load(), StoredRead::Read);
    EXPECT_EQ(record->Count, 42);
    EXPECT_EQ(record->Items, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(prefs->GetString("tally"), R"({"Count":42,"Items":"x"})") << "back under its key";
    EXPECT_FALSE(prefs->HasKey("tally.unreadable.2"));
    EXPECT_EQ(prefs->GetString("tally.unreadable"), "not a record");
    if (c.current) {
      EXPECT_EQ(prefs->GetString("tally.unreadable.3"), *c.current) << "the unreadable record is kept too";
    }
    EXPECT_EQ(prefs->save_count(), 0) << "the owner's next save carries it";
  }
  // A record erased on purpose takes its copies with it: nothing older comes back.
  StoredRecord<Tally> record{"tally", "Tally", Bounded()};
  prefs->SetString("tally.unreadable", R"({"Count":9})");
  record.Erase();
  EXPECT_EQ(record.Load(), StoredRead::Absent);
  EXPECT_EQ(record->Count, 3);
}

// A record that knows which of two holds more: a text marked "v2" reads only in the later build.
class WeighedRecordTest : public StoredRecordTest {
 protected:
  StoredRecord<Tally>::Hooks Build(bool later) {
    return {.read = [later](std::string_view text) -> std::optional<Tally> {
              if (!later && text.find("v2") != std::string_view::npos) return std::nullopt;
              return FromJsonText<Tally>(text);
            },
            .holds_more = [](const Tally& a, const Tally& b) { return a.Count > b.Count; }};
  }
  // A start of `build`: the record's count, and what the start tells the player.
  std::pair<std::int32_t, unsigned> Start(bool later) {
    TakeRecoveries();
    StoredRecord<Tally> record{"tally", "Tally", Build(later)};
    record.Load();
    return {record->Count, TakeRecoveries()};
  }
  // A start of the earlier build that plays the record up to `count` and saves it.
  void Play(std::int32_t count) {
    StoredRecord<Tally> record{"tally", "Tally", Build(false)};
    record.Get().Count = count;
    record.Save();
  }
};

// A fault sets the earlier game aside and a fresh one is played; the first start that reads the
// copy keeps whichever got further, sets the other aside and says so once.
TEST_F(WeighedRecordTest, AFreshRecordPlayedAfterAFaultIsWeighedAgainstTheCopyOnceItReads) {
  const std::string earlier = R"({"Count":40,"Name":"v2"})";
  struct Case {
    const char* what;
    std::int32_t fresh;
    std::int32_t kept;
    unsigned told;
    bool fresh_aside;  // the fresh record's text lies where the copy was
  };
  const Case cases[] = {
      {"the copy got further", 5, 40, kCopyOverFresh, true},
      {"the fresh game got further", 50, 50, kFreshOverCopy, false},
      {"a tie keeps the earlier game", 40, 40, kCopyOverFresh, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs->DeleteAll();
    prefs->SetString("tally", earlier);
    EXPECT_EQ(Start(false), std::make_pair(3, 0u)) << "the earlier build cannot read it";
    EXPECT_EQ(prefs->GetString("tally.unreadable"), earlier);
    EXPECT_EQ(prefs->GetString("tally.fresh"), "tally.unreadable");
    Play(c.fresh);
    const std::string fresh_text = prefs->GetString("tally");
    EXPECT_EQ(Start(false), std::make_pair(c.fresh, 0u)) << "the earlier build plays the fresh game on";

    EXPECT_EQ(Start(true), std::make_pair(c.kept, c.told));
    EXPECT_TRUE(UnweighedCopies(*prefs, "tally").empty()) << "weighed once";
    EXPECT_EQ(prefs->GetString("tally"), c.fresh_aside ? earlier : fresh_text);
    EXPECT_EQ(prefs->GetString("tally.unreadable"), c.fresh_aside ? fresh_text : earlier) << "the other is kept";
    EXPECT_EQ(Start(true), std::make_pair(c.kept, 0u)) << "later starts weigh nothing again";
  }
}

// A copy set aside before marks were kept (a strict build refused a record for one bad member and
// the player went on from the defaults) is weighed by the first start that sees it, once.
TEST_F(WeighedRecordTest, ACopySetAsideBeforeMarksWereKeptIsWeighedOnce) {
  prefs->SetString("tally", R"({"Count":2})");
  prefs->SetString("tally.unreadable", R"({"Count":40,"Items":"x"})");
  prefs->SetString("tally.unreadable.2", "{torn");
  EXPECT_EQ(Start(true), std::make_pair(40, unsigned{kCopyOverFresh}));
  EXPECT_EQ(prefs->GetString("tally.fresh"), "tally.unreadable.2") << "the copy that does not read waits";
  EXPECT_EQ(Start(true), std::make_pair(40, 0u));
  // With every copy weighed, the ones lying aside are not weighed again.
  prefs->SetString("tally.unreadable.2", R"({"Count":1})");
  EXPECT_EQ(Start(true), std::make_pair(40, unsigned{kFreshOverCopy}));
  EXPECT_EQ(Start(true), std::make_pair(40, 0u));
  EXPECT_TRUE(prefs->HasKey("tally.unreadable.2"));
}

// A second fault before the later build: the first copy is not overwritten and both are named;
// the copy that reads is weighed, the one that still does not stays named for a later start.
TEST_F(WeighedRecordTest, ASecondFaultKeepsTheFirstCopyAndBothAreWeighedWhenTheyRead) {
  prefs->SetString("tally", R"({"Count":40,"Name":"v2"})");
  Start(false);
  Play(3);
  prefs->SetString("tally", "{torn");
  EXPECT_EQ(Start(false).first, 3) << "defaults again: nothing aside reads in this build";
  Play(1);
  EXPECT_EQ(prefs->GetString("tally.unreadable"), R"({"Count":40,"Name":"v2"})");
  EXPECT_EQ(prefs->GetString("tally.unreadable.2"), "{torn");
  EXPECT_EQ(prefs->GetString("tally.fresh"), "tally.unreadable\ntally.unreadable.2");

  EXPECT_EQ(Start(true), std::make_pair(40, unsigned{kCopyOverFresh}));
  EXPECT_EQ(prefs->GetString("tally.unreadable"), R"({"Count":1,"Name":"start","Items":[1,2]})");
  EXPECT_EQ(prefs->GetString("tally.unreadable.2"), "{torn");
  EXPECT_EQ(prefs->GetString("tally.fresh"), "tally.unreadable.2") << "still waiting to be read";

  // A mark naming keys that are no copies of the record is outside input: nothing is read from them.
  prefs->SetString("other", R"({"Count":99})");
  prefs->SetString("tally.fresh", "other\ntally.unreadable.2");
  EXPECT_EQ(Start(true), std::make_pair(40, 0u));
  EXPECT_EQ(prefs->GetString("other"), R"({"Count":99})");
  EXPECT_EQ(prefs->GetString("tally.fresh"), "tally.unreadable.2");
  // An erased record takes its mark with it.
  StoredRecord<Tally> record{"tally", "Tally", Build(true)};
  record.Erase();
  EXPECT_FALSE(prefs->HasKey("tally.fresh"));
}

// Without a way to weigh, a record that reads is never compared with its copies (the auth user:
// its token belongs to the record that reads), and no mark is written.
TEST_F(StoredRecordTest, ARecordWithoutAWeighingIsNeverReplacedByACopyAndIsNotMarked) {
  prefs->SetString("tally", "{torn");
  {
    StoredRecord<Tally> record{"tally", "Tally"};
    record.Get().Count = 1;
    record.Save();
  }
  EXPECT_FALSE(prefs->HasKey("tally.fresh"));
  prefs->SetString("tally.unreadable", R"({"Count":40})");
  StoredRecord<Tally> record{"tally", "Tally"};
  EXPECT_EQ(record.Load(), StoredRead::Read);
  EXPECT_EQ(record->Count, 1);
  EXPECT_EQ(TakeRecoveries(), 0u);
}

TEST_F(StoredRecordTest, AReaderOfItsOwnReadsMemberByMemberAndItsFaultsAreLogged) {
  const std::string text = R"({"Count":7,"Gems":"x","Parts":[{"Level":[]}]})";
  prefs->SetString("crate", text);
  StoredRecord<Crate> record{"crate", "Crate", {.read = [](std::string_view t) { return FromJsonTextMemberwise<Crate>(t); }}};
  EXPECT_EQ(record.Load(), StoredRead::Read);
  EXPECT_EQ(record->Count, 7);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("member Gems (holds a string)"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("member Parts[0].Level (holds an array)"), std::string::npos) << lines[1];
  // Outside the loader (a fuzz target, a cloud merge) the reader answers its faults itself.
  std::vector<MemberFault> faults;
  ASSERT_TRUE(FromJsonTextMemberwise<Crate>(text, &faults));
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[1].member, "Parts[0].Level");
  EXPECT_FALSE(FromJsonText<Crate>(text)) << "outside a member-wise read, reading stays strict (server messages)";
}

TEST_F(StoredRecordTest, AReaderOfItsOwnRefusesTextTheDefaultReaderWouldTake) {
  prefs->SetString("tally", R"({"Count":5})");
  StoredRecord<Tally> record{"tally", "Tally", {.read = [](std::string_view) { return std::optional<Tally>(); }}};
  EXPECT_EQ(record.Load(), StoredRead::Unreadable);
  EXPECT_EQ(prefs->GetString("tally.unreadable"), R"({"Count":5})");
}

TEST_F(StoredRecordTest, WritesFlushesAndErasesOnlyWhenAsked) {
  StoredRecord<Tally> record{"tally", "Tally"};
  record.Get().Count = 4;  // loads on first use
  EXPECT_FALSE(prefs->HasKey("tally"));
  EXPECT_EQ(record.Write(), R"({"Count":4,"Name":"start","Items":[1,2]})");
  EXPECT_EQ(prefs->save_count(), 0);
  EXPECT_TRUE(record.Save());
  EXPECT_EQ(prefs->save_count(), 1);
  record.reset();
  EXPECT_EQ(record.Get().Count, 4) << "read back from the store";
  record.Erase();
  EXPECT_FALSE(prefs->HasKey("tally"));
  EXPECT_EQ(record->Count, 3);
}

TEST_F(StoredRecordTest, AMarkIsWrittenByTheSchedulersNextFlush) {
  double now = 100;
  SaveScheduler::Attach([&] { return now; });
  SaveScheduler::EnsureRunner = [] {};
  {
    StoredRecord<Tally> record{"tally", "Tally", {.writer_slot = 40}};
    record.Get().Count = 8;
    record.MarkDirty();
    EXPECT_TRUE(record.pending());
    EXPECT_FALSE(prefs->HasKey("tally")) << "nothing before the interval";
    now += SaveScheduler::Interval;
    SaveScheduler::Tick();
    EXPECT_FALSE(record.pending());
    EXPECT_EQ(FromJsonText<Tally>(prefs->GetString("tally"))->Count, 8);
    EXPECT_EQ(prefs->save_count(), 1);
    // A record forgotten before the flush writes nothing.
    record->Count = 9;
    record.MarkDirty();
    record.reset();
    SaveScheduler::Flush();
    EXPECT_EQ(FromJsonText<Tally>(prefs->GetString("tally"))->Count, 8);
  }
  // The record unregistered its writer when it went.
  SaveScheduler::MarkDirty();
  SaveScheduler::Flush();
  EXPECT_EQ(prefs->save_count(), 1);
}

}  // namespace
}  // namespace orv
