// The row under a record's key, read the same way from both stores, and the copy kept aside.
#include "engine/platform/stored_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/log.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Runs each case against both stores, so the in-memory and the SQLite store must agree. A string
// row gives Text even when it is empty, which tells it apart from None, whose text is empty too. A
// number gives OtherType with its value written out: SetInt with -12 reads as "-12".
TEST(StoredText, RowsReadAsTheirTextOrAsTheValueOfAnotherType) {
  // mkdtemp replaces the six X characters in place, so the path has to be a mutable string.
  std::string dir = (fs::temp_directory_path() / "orv-stored-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::vector<std::unique_ptr<PreferenceStore>> stores;
  stores.push_back(std::make_unique<MemoryPreferenceStore>());
  stores.push_back(SqlitePreferenceStore::Open(dir + "/prefs.db"));
  ASSERT_TRUE(stores.back());
  struct Case {
    const char* name;
    void (*put)(PreferenceStore&);
    StoredRow::Kind kind;
    std::string text;
  } cases[] = {
      {"no row", [](PreferenceStore&) {}, StoredRow::None, ""},
      {"a text", [](PreferenceStore& p) { p.SetString("k", R"({"a":1})"); }, StoredRow::Text, R"({"a":1})"},
      {"a text that equals a fallback", [](PreferenceStore& p) { p.SetString("k", "a"); }, StoredRow::Text, "a"},
      {"an empty text", [](PreferenceStore& p) { p.SetString("k", ""); }, StoredRow::Text, ""},
      {"an integer", [](PreferenceStore& p) { p.SetInt("k", -12); }, StoredRow::OtherType, "-12"},
      {"the integer zero", [](PreferenceStore& p) { p.SetInt("k", 0); }, StoredRow::OtherType, "0"},
      {"a float", [](PreferenceStore& p) { p.SetFloat("k", 2.5f); }, StoredRow::OtherType, "2.5"},
  };
  for (auto& store : stores) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The stores live through the whole table, so the row of the previous case is removed first.
      store->DeleteKey("k");
      c.put(*store);
      ASSERT_TRUE(store->Save());
      const StoredRow row = ReadStoredRow(*store, "k");
      EXPECT_EQ(row.kind, c.kind);
      EXPECT_EQ(row.text, c.text);
    }
  }
  // The SQLite database lies inside dir, so the stores are destroyed before the directory is
  // deleted.
  stores.clear();
  fs::remove_all(dir);
}

TEST(StoredText, LoadStoredKeepsWhatItsReaderRefusesAndLogsTheOwner) {
  MemoryPreferenceStore prefs;
  std::vector<std::string> lines;
  log::SetEnabled(true);
  // The sink holds a reference to the local vector, so it must not stay installed after this test.
  log::SetSink([&](log::Level, const std::string& line) { lines.push_back(line); });
  // Refusal is a nullopt: for "12x" the search finds the x at index 2. The empty check is separate
  // because the search finds nothing in an empty text, and std::stoi would throw on it.
  auto digits = [](std::string_view t) -> std::optional<int> {
    if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return std::stoi(std::string(t));
  };
  prefs.SetString("n", "12");
  auto read = LoadStored<int>(prefs, "Owner", "n", digits);
  EXPECT_EQ(read.status, StoredRead::Read);
  EXPECT_EQ(read.value, 12);
  EXPECT_TRUE(lines.empty());

  prefs.SetString("n", "12x");
  read = LoadStored<int>(prefs, "Owner", "n", digits);
  EXPECT_EQ(read.status, StoredRead::Unreadable);
  EXPECT_FALSE(read.value);
  EXPECT_EQ(prefs.GetString("n.unreadable"), "12x");
  EXPECT_EQ(prefs.GetString("n"), "12x") << "the record itself is left for its owner's next save";
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[Owner] The record under n cannot be read; it starts from its defaults (3 characters kept "
                      "under n.unreadable).");

  // The copy under n.unreadable is not deleted here, and the load must still report Absent.
  prefs.DeleteKey("n");
  EXPECT_EQ(LoadStored<int>(prefs, "Owner", "n", digits).status, StoredRead::Absent);
  log::SetSink(nullptr);
}

}  // namespace
}  // namespace orv
