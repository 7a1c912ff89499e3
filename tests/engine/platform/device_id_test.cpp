/*
 * Checks that a device identifier is generated once, stored as a preference and returned unchanged
 * afterwards. DeviceId runs against an in-memory store, against a database file that is closed and
 * reopened, and, without an argument, against the process-wide store that SetPrefs installs.
 */
#include "engine/platform/device_id.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "engine/platform/prefs.h"

namespace orv {
namespace {

// Takes lowercase hex only, with 4 opening the third group and 8, 9, a or b opening the fourth:
// 123e4567-e89b-42d3-a456-426614174000 matches, its uppercase form does not.
bool IsGuidV4(const std::string& s) {
  static const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return std::regex_match(s, guid);
}

TEST(DeviceId, MadeOnceKeptAndFlushed) {
  MemoryPreferenceStore store;
  const std::string id = DeviceId(store);
  EXPECT_TRUE(IsGuidV4(id)) << id;
  EXPECT_EQ(store.GetString("device_id"), id);
  EXPECT_EQ(store.save_count(), 1);
  EXPECT_EQ(DeviceId(store), id);
  EXPECT_EQ(store.save_count(), 1);  // reading an existing id writes nothing

  // A second empty store must get another id, so the value can be neither a constant nor cached
  // across stores.
  MemoryPreferenceStore other;
  EXPECT_NE(DeviceId(other), id);
}

TEST(DeviceId, WhatIsAlreadyStored) {
  struct Case {
    const char* what;
    std::function<void(PreferenceStore&)> prepare;
    bool kept;
  };
  const Case cases[] = {
      {"an id in another form is kept", [](PreferenceStore& s) { s.SetString("device_id", "LEGACY-42"); }, true},
      {"an empty text is replaced", [](PreferenceStore& s) { s.SetString("device_id", ""); }, false},
      {"a value of another type is replaced", [](PreferenceStore& s) { s.SetInt("device_id", 7); }, false},
  };
  for (const auto& c : cases) {
    MemoryPreferenceStore store;
    c.prepare(store);
    const std::string id = DeviceId(store);
    if (c.kept) {
      EXPECT_EQ(id, "LEGACY-42") << c.what;
    } else {
      EXPECT_TRUE(IsGuidV4(id)) << c.what << ": " << id;
      EXPECT_EQ(store.GetString("device_id"), id) << c.what;
    }
  }
}

TEST(DeviceId, SurvivesARestart) {
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer that outlives
  // the call.
  std::string dir_pattern = (std::filesystem::temp_directory_path() / "orv-devid-XXXXXX").string();
  const std::string dir = mkdtemp(dir_pattern.data());
  const std::string path = dir + "/prefs.db";
  std::string first;
  {
    // This store is closed at the end of the block, so the id read later has to come from the
    // file.
    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(store);
    first = DeviceId(*store);
    EXPECT_FALSE(store->HasPendingChanges());  // flushed at once, not at shutdown
  }
  auto store = SqlitePreferenceStore::Open(path);
  EXPECT_EQ(DeviceId(*store), first);
  store.reset();
  std::filesystem::remove_all(dir);
}

TEST(DeviceId, ProcessWideStore) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  const std::string id = DeviceId();
  EXPECT_EQ(Prefs().GetString(kDeviceIdKey), id);
  EXPECT_EQ(DeviceId(), id);
  // Uninstalls the store so that later tests in this process do not inherit its id.
  SetPrefs(nullptr);
}

}  // namespace
}  // namespace orv
