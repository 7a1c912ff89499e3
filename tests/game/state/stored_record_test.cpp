// The stored-record piece on its own: reading from defaults, the bounds, what is kept aside, and
// the three ways to the store (written, flushed, scheduled).
#include "game/state/stored_record.h"

#include <gtest/gtest.h>

#include <cmath>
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

class StoredRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = std::make_unique<MemoryPreferenceStore>();
    prefs = store.get();
    SetPrefs(std::move(store));
    log::SetEnabled(true);
    log::SetSink([this](log::Level, const std::string& line) { lines.push_back(line); });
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
      {"a member of the wrong type", [](PreferenceStore& p) { p.SetString("tally", R"({"Items":"x"})"); },
       R"({"Items":"x"})"},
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
