// Every saved record of the game, each damaged in the ways a torn write, a bad disk or a foreign
// writer leaves it: its text is kept under "<key>.unreadable" with a log line, it starts from its
// defaults, and every other record still holds what it held.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/http.h"
#include "game/online/user_service.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/offline_earnings.h"
#include "game/progression/quests/quest_system.h"
#include "game/mining/owed_completion.h"
#include "game/mining/run_state.h"
#include "wire/save/saved_keys.h"
#include "game/shell/settings_controller.h"
#include "game/state/local_save.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "services/auth/auth_service.h"
#include "tests/game/shell/shell_fixture.h"
#include "game/shell/shell_saved_keys.h"
#include "game/mining/run_saved_keys.h"
#include "game/progression/quests/quest_saved_keys.h"
#include "game/progression/offline_saved_keys.h"
#include "game/progression/battle_pass/battle_pass_saved_keys.h"
#include "game/online/online_saved_keys.h"

namespace orv {
namespace {

using testing::ShellTest;

// One saved record: a readable text holding a marker, and what its owner holds after a load
// ("" for the record's defaults).
struct Record {
  const char* name;
  std::string key;
  // Also the tag expected in the log: the test looks for "[owner] The record under key". Two
  // records can share an owner, as player data and inventory do.
  std::string owner;
  std::string text;
  // Never empty, because "" is how load reports defaults; an empty marker would make a kept record
  // and a lost one look alike.
  std::string marker;
  std::function<std::string()> load;  // loads through the owner and reports what it holds
};

// One way of damaging a stored text; `int_row` writes an integer row in place of the text.
struct Damage {
  const char* name;
  // Takes the readable text and returns the damaged one, which is also the exact text expected
  // under "<key>.unreadable".
  std::function<std::string(const std::string&)> cut;
  // With this set, cut still supplies the expected copy: the integer row 42 must be kept aside as
  // the text "42".
  bool int_row = false;
};

// Holds the table of records and the seeding that both tests share. The damage test calls SetUp
// and TearDown itself for each round, inside the pair gtest already runs, so both must bear being
// run twice in a row.
class StoredRecordsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    DropAll();
  }
  // The caches of every record's owner (the cloud restore's list holds only those installed).
  static void DropAll() {
    // A load must read the stored row; a cache left from an earlier round would answer with that
    // round's value and hide the damage.
    LocalSave::DropCaches();
    OfflineEarnings::DropCache();
    progression::QuestSystem::DropCache();
    progression::BattlePassSystem::DropCache();
    run::RunState::DropCache();
  }
  void TearDown() override {
    // The service was built on this fixture's prefs, so it goes before the base fixture is torn
    // down.
    auth_.reset();
    DropAll();
    ShellTest::TearDown();
  }

  // Builds a fresh list on each call. The auth entry captures this fixture, so a list must not
  // outlive it.
  std::vector<Record> Records() {
    return {
        {"player data", SavedKeys::kPlayerData, "PlayerData", R"({"Gems":777,"SaveVersion":3})", "777",
         [] { return PlayerData::Gems() == 777 ? std::string("777") : std::string(); }},
        {"inventory", SavedKeys::kInventory, "PlayerData",
         R"({"OwnedInventoryItems":[{"InstanceId":"i1","ItemId":"hull_a","Level":2,"CurrentXP":0}]})", "i1",
         [] {
           const auto& items = PlayerData::InventoryRecord().OwnedInventoryItems;
           return items.empty() ? std::string() : items[0].InstanceId;
         }},
        {"metrics", SavedKeys::kMetrics, "Metrics", R"({"NumKeys":["lifetime_x"],"NumValues":[5]})", "5",
         [] { return Metrics::Get("lifetime_x") == 5 ? std::string("5") : std::string(); }},
        {"quests", QuestSavedKeys::kRecord, "Quests", R"({"AchGroupIds":["g1"],"AchClaimedTier":[2]})", "2",
         [] {
           // Tier 0 counts as the default, so the seeded tier has to be nonzero.
           const auto tier = progression::QuestSystem::GetClaimedTier("g1");
           return tier ? std::to_string(tier) : std::string();
         }},
        {"battle pass", BattlePassSavedKeys::kRecord, "BattlePass", R"({"HasPremium":true,"ClaimedFree":[10001]})", "premium",
         [] { return progression::BattlePassSystem::HasPremium() ? std::string("premium") : std::string(); }},
        {"run state", RunSavedKeys::kRunState, "RunState", R"({"HasState":true,"PlanetIndex":3,"GalaxyIndex":1})", "3",
         [] { return run::RunState::HasStateFor(1, 3) ? std::string("3") : std::string(); }},
        {"owed completion", RunSavedKeys::kOwedCompletion, "PlanetMiningSetup",
         R"({"Galaxy":1,"Planet":4,"FirstClear":true})", "4",
         [] {
           const auto owed = run::OwedCompletion::Pending();
           return owed ? std::to_string(owed->Planet) : std::string();
         }},
        {"offline grant", OfflineSavedKeys::kPending, "OfflineEarnings",
         R"({"SecondsAway":3600,"Amount":{"mantissa":5.0,"exponent":2}})", "3600",
         [] {
           const auto& grant = OfflineEarnings::Pending();
           return grant ? std::to_string(grant->SecondsAway) : std::string();
         }},
        {"user", OnlineSavedKeys::kUser, "User", R"({"Nickname":"Ada","SessionCount":3})", "Ada",
         [] {
           auto* user = GameObject::Create("User")->AddComponent<online::UserService>();
           user->InitUser();
           // Both fields have to survive: a count other than 3 reports "" even if the nickname was
           // read.
           return user->GetSessionCount() == 3 ? user->record().Nickname : std::string();
         }},
        {"auth session", auth::ServerAuthService::kUserKey, "Auth",
         R"({"uid":"u1","email":"a@b.c","isAnonymous":false,"providers":["password"],"disabled":false})", "u1",
         [this] {
           // Each load builds a new service, so the user it reports comes from the stored row and
           // not from an earlier instance.
           auth_ = std::make_unique<auth::ServerAuthService>(auth::ServerAuthOptions{"http://127.0.0.1:9"}, http_,
                                                             Prefs());
           const auto& user = auth_->CurrentUser();
           return user ? user->uid : std::string();
         }},
        {"settings", ShellSavedKeys::kSettings, "SettingsController", R"({"MusicVolume":0.25})", "0.25",
         [] {
           auto* settings = GameObject::Create("Settings")->AddComponent<SettingsController>();
           // Exact comparison works here because 0.25 is a power of two and has no rounding error
           // as a float.
           return settings->GetSettings().MusicVolume == 0.25f ? std::string("0.25") : std::string();
         }},
    };
  }

  // Seeds every record readable, with what the records beside them need to be read.
  void SeedAll(const std::vector<Record>& records) {
    for (const auto& r : records) prefs->SetString(r.key, r.text);
    // The hash is taken over the same literal as the "user" record's text in Records(); change one
    // and the other must follow. It stays the hash of the readable text even when that record is
    // damaged afterwards.
    prefs->SetString(OnlineSavedKeys::kUserHash, online::UserService::HashOf(R"({"Nickname":"Ada","SessionCount":3})"));
    prefs->SetString(auth::ServerAuthService::kRefreshTokenKey, "refresh");
  }

  HttpClient http_;
  std::unique_ptr<auth::ServerAuthService> auth_;
};

// A xorshift generator with a fixed seed, so each run damages records with the same 48 bytes and a
// failure can be repeated.
std::string RandomBytes() {
  std::string bytes;
  // The seed must not be zero: shifts and xors of zero stay zero, and every byte would be the
  // same.
  std::uint32_t x = 2463534242u;
  for (int i = 0; i < 48; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes.push_back(static_cast<char>(x & 0xff));
  }
  bytes[0] = '\x9c';  // never the start of a JSON value
  return bytes;
}

TEST_F(StoredRecordsTest, EachDamagedRecordIsKeptAsideAndTheOthersKeepWhatTheyHold) {
  // For the settings text {"MusicVolume":0.25}, 20 characters long, truncation leaves the first
  // 10, {"MusicVol, while the wrong shape is [{"MusicVolume":0.25}], which still parses but as an
  // array.
  const Damage damages[] = {
      {"truncated", [](const std::string& t) { return t.substr(0, t.size() / 2); }},
      {"random bytes", [](const std::string&) { return RandomBytes(); }},
      {"valid JSON of the wrong shape", [](const std::string& t) { return "[" + t + "]"; }},
      {"a bare integer where an object belongs", [](const std::string&) { return std::string("42"); }},
      {"a row of another type", [](const std::string&) { return std::string("42"); }, true},
  };
  // Only the size of this list is used; each round builds its own after SetUp. Eleven records
  // times five damages gives 55 rounds.
  const std::size_t count = Records().size();
  for (std::size_t damaged = 0; damaged < count; ++damaged) {
    for (const Damage& d : damages) {
      SetUp();
      auto records = Records();
      // Refers into this round's list, since the checks below tell the damaged record by its
      // address; looping over copies would break them.
      const Record& hit = records[damaged];
      SCOPED_TRACE(std::string(hit.name) + ", " + d.name);
      SeedAll(records);
      const std::string cut = d.cut(hit.text);
      if (d.int_row) {
        // SeedAll has already stored a string under this key, so it is removed first and the
        // integer is the only row left.
        prefs->DeleteKey(hit.key);
        prefs->SetInt(hit.key, 42);
      } else {
        prefs->SetString(hit.key, cut);
      }

      // Every record is loaded, the damaged one in its usual place, before anything kept aside is
      // checked, so an effect of one load on a later one shows up.
      for (const auto& r : records) {
        const std::string held = r.load();
        if (&r == &hit) {
          EXPECT_EQ(held, "") << "the damaged record starts from its defaults";
        } else {
          EXPECT_EQ(held, r.marker) << r.name << " keeps what it held";
        }
      }
      EXPECT_EQ(prefs->GetString(hit.key + ".unreadable", "<none>"), cut);
      EXPECT_TRUE(Logged("[" + hit.owner + "] The record under " + hit.key)) << "logged with its owner";
      for (const auto& r : records) {
        if (&r == &hit) continue;
        EXPECT_FALSE(prefs->HasKey(r.key + ".unreadable")) << r.name;
      }
      TearDown();
    }
  }
}

TEST_F(StoredRecordsTest, ReadableRecordsLoadWithNothingKeptAside) {
  auto records = Records();
  SeedAll(records);
  for (const auto& r : records) EXPECT_EQ(r.load(), r.marker) << r.name;
  // Scans all stored keys, so a copy set aside for the user hash or the refresh token would be
  // caught too, though neither is in the list.
  for (const auto& key : prefs->Keys()) EXPECT_FALSE(key.ends_with(".unreadable")) << key;
}

}  // namespace
}  // namespace orv
