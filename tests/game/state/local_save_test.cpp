// The local save over the key registry: capture, apply, wipe, cache drops and the summary.
#include <gtest/gtest.h>

#include "engine/platform/main_thread.h"
#include "engine/platform/stored_text.h"
#include "state_fixture.h"
#include "tests/support/temp_dir.h"
#include "game/progression/onboarding/onboarding_saved_keys.h"

namespace orv::test {
namespace {

// Redirects the nickname calls of UserController to fields of the fixture, so the tests can see
// what LocalSave reads from the user and writes back to it without a real account.
class LocalSaveTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    UserController::IsUserLoadedHandler = [this] { return user_loaded_; };
    UserController::GetNicknameHandler = [this] { return nickname_; };
    UserController::SetNicknameHandler = [this](const std::string& n) {
      nickname_ = n;
      ++nickname_sets_;
    };
  }
  // Keeps the order of the entries, so a comparison checks the sorting as well as the choice of
  // keys.
  std::vector<std::string> Keys(const LocalSaveSnapshot& s) {
    std::vector<std::string> keys;
    for (const auto& e : s.Entries) keys.push_back(e.Key);
    return keys;
  }
  // When false, no user is loaded: a capture then carries an empty nickname, and setting one has
  // no effect.
  bool user_loaded_ = true;
  std::string nickname_;
  // Tells a skipped set from one that writes the same name again, which the field alone cannot
  // show.
  int nickname_sets_ = 0;
};

TEST_F(LocalSaveTest, CaptureTakesTheRegistryKeysSortedOrdinally) {
  auto& p = Prefs();
  p.SetString("orvantis.playerdata", "{}");
  p.SetString("orvantis.metrics", "{\"DateUtc\":\"\"}");
  p.SetString("freechest.dailydate", "20240310");
  p.SetString("settings_v2", "{}");  // not progress
  p.SetString("current_user", "{}");
  p.SetInt("orvantis.sector", 3);
  // The highest galaxy sets which record keys are read: galaxies 2 to highest + 1, here 2 to 4.
  p.SetInt("orvantis.galaxy.highest", 3);
  // The gap at galaxy 3 is passed over; it does not end the search for records.
  p.SetInt("orvantis.sector.best.g2", 9);
  p.SetInt("orvantis.sector.best.g4", 1);
  p.SetInt("orvantis.sector.best.g5", 7);  // beyond highest + 1
  nickname_ = "Pilot";
  bool captured_run = false;
  // Capturing the live run is up to the caller: the handler runs for Capture(true) and not for
  // Capture(false).
  LiveRunHooks::CaptureRunStateHandler = [&] { captured_run = true; };

  const LocalSaveSnapshot s = LocalSave::Capture(false);
  EXPECT_FALSE(captured_run);
  EXPECT_EQ(Keys(s), (std::vector<std::string>{"freechest.dailydate", "orvantis.galaxy.highest", "orvantis.metrics",
                                               "orvantis.playerdata", "orvantis.sector", "orvantis.sector.best.g2",
                                               "orvantis.sector.best.g4"}));
  // Index 4 is orvantis.sector. The entry has to keep its type, because an apply refuses a value
  // of the wrong one.
  EXPECT_TRUE(s.Entries[4].IsInt);
  EXPECT_EQ(s.Entries[4].IntValue, 3);
  EXPECT_FALSE(s.Entries[0].IsInt);
  EXPECT_EQ(s.Nickname, "Pilot");
  LocalSave::Capture(true);
  EXPECT_TRUE(captured_run);
  user_loaded_ = false;
  EXPECT_EQ(LocalSave::Capture(false).Nickname, "");
}

// Every key the game sends in its cloud save, in the registry's order: the order is on the wire
// (the upload's known keys), so a key whose registration is missing or whose slot moved shows here.
const std::vector<std::string> kCloudKeysInOrder = {
    "orvantis.playerdata", "orvantis.inventory", "orvantis.runstate", "orvantis.metrics",
    "orvantis.quests", "orvantis.battlepass", "orvantis.dronemining", "orvantis.satellites",
    "orvantis.tournament", "orvantis.solarevent", "orvantis.gatesevent", "orvantis.dysonevent",
    "orvantis.exoplanetevent", "orvantis.asteroidevent", "orvantis.asteroidevent.field", "orvantis.terraformevent",
    "freechest.dailydate", "rewardedoffer.dailydate",
    "orvantis.sector", "orvantis.galaxy", "orvantis.galaxy.highest", "orvantis.galaxy.seen", "orvantis.sector.best",
    "rewardedoffer.dailycount",
};

TEST_F(LocalSaveTest, CaptureOfAFullStoreIsTheSamePayloadAsEver) {
  // Compares the whole list, so a key that was added, lost or moved fails here before the payload
  // is looked at.
  EXPECT_EQ(LocalSave::KnownKeys(), kCloudKeysInOrder);
  auto& p = Prefs();
  LocalSaveSnapshot want;
  // The first 18 keys hold text and the other 6 hold integers. Each value carries its own index,
  // so two swapped keys would show in the payload.
  for (std::size_t i = 0; i < 18; ++i) p.SetString(kCloudKeysInOrder[i], "{\"n\":" + std::to_string(i) + "}");
  for (std::size_t i = 18; i < kCloudKeysInOrder.size(); ++i) p.SetInt(kCloudKeysInOrder[i], static_cast<int>(i));
  // Replaces the index value 20. With 3, the records of galaxies 2 and 4 below are inside the
  // range that a capture reads.
  p.SetInt("orvantis.galaxy.highest", 3);
  p.SetInt("orvantis.sector.best.g2", 40);
  p.SetInt("orvantis.sector.best.g4", 41);
  // Kept on this device only.
  for (const char* key : {"settings_v2", "current_user", "current_user_hash", "orvantis.store.granted",
                          "orvantis.offline.pending", "orvantis.run.completion.owed", "analytics.queue",
                          "standin_store.ledger", "orvantis.asteroidevent.collectorseen"})
    p.SetString(key, "{}");
  nickname_ = "Pilot";

  const LocalSaveSnapshot s = LocalSave::Capture(false);
  using E = LocalSaveEntry;
  // Ordinal key order, as the payload has always held it.
  want.Entries = {
      E::String("freechest.dailydate", "{\"n\":16}"),
      E::String("orvantis.asteroidevent", "{\"n\":13}"),
      E::String("orvantis.asteroidevent.field", "{\"n\":14}"),
      E::String("orvantis.battlepass", "{\"n\":5}"),
      E::String("orvantis.dronemining", "{\"n\":6}"),
      E::String("orvantis.dysonevent", "{\"n\":11}"),
      E::String("orvantis.exoplanetevent", "{\"n\":12}"),
      E::Int("orvantis.galaxy", 19),
      E::Int("orvantis.galaxy.highest", 3),
      E::Int("orvantis.galaxy.seen", 21),
      E::String("orvantis.gatesevent", "{\"n\":10}"),
      E::String("orvantis.inventory", "{\"n\":1}"),
      E::String("orvantis.metrics", "{\"n\":3}"),
      E::String("orvantis.playerdata", "{\"n\":0}"),
      E::String("orvantis.quests", "{\"n\":4}"),
      E::String("orvantis.runstate", "{\"n\":2}"),
      E::String("orvantis.satellites", "{\"n\":7}"),
      E::Int("orvantis.sector", 18),
      E::Int("orvantis.sector.best", 22),
      E::Int("orvantis.sector.best.g2", 40),
      E::Int("orvantis.sector.best.g4", 41),
      E::String("orvantis.solarevent", "{\"n\":9}"),
      E::String("orvantis.terraformevent", "{\"n\":15}"),
      E::String("orvantis.tournament", "{\"n\":8}"),
      E::Int("rewardedoffer.dailycount", 23),
      E::String("rewardedoffer.dailydate", "{\"n\":17}"),
  };
  want.Nickname = "Pilot";
  EXPECT_EQ(Keys(s), Keys(want));
  // Comparing the serialized text also covers the types, the values and the nickname, which the
  // key list above does not.
  EXPECT_EQ(SavePayload::Serialize(s), SavePayload::Serialize(want));
  // Expected and captured payload come from the same serializer, so a change in it would pass the
  // comparison above. The fixed hash catches that.
  EXPECT_EQ(LocalSave::Hash(s), "aadafc2b8eba2e77");
}

TEST_F(LocalSaveTest, CaptureFlushesDeferredWritesFirst) {
  // With a scheduler attached, the award below stays in the cache and is not written at once.
  SaveScheduler::Attach([] { return 0.0; });
  PlayerData::Award(BigDouble(123));
  const LocalSaveSnapshot s = LocalSave::Capture(false);
  // The store was empty before, so this entry exists because the capture flushed. Without the
  // flush the save would lack the latest credits.
  ASSERT_EQ(s.Entries.size(), 1u);
  EXPECT_EQ(FromJsonText<PlayerDataDto>(s.Entries[0].StringValue)->Credits, BigDouble(123));
}

// Without a highest galaxy the range is that of highest = 1, which ends at galaxy 2. The record of
// galaxy 3 is left out.
TEST_F(LocalSaveTest, CaptureWithoutGalaxyKeysLooksAtGalaxyTwoOnly) {
  Prefs().SetInt("orvantis.sector.best.g2", 4);
  Prefs().SetInt("orvantis.sector.best.g3", 4);
  EXPECT_EQ(Keys(LocalSave::Capture(false)), std::vector<std::string>{"orvantis.sector.best.g2"});
}

TEST_F(LocalSaveTest, CapturedHashChangesWithTheProgress) {
  Prefs().SetInt("orvantis.sector", 2);
  const std::string a = LocalSave::Hash(LocalSave::Capture(false));
  // The same progress must hash the same on each capture, or an unchanged save would look changed.
  // Nothing like the time of capture may enter the hash.
  EXPECT_EQ(LocalSave::Hash(LocalSave::Capture(false)), a);
  Prefs().SetInt("orvantis.sector", 3);
  EXPECT_NE(LocalSave::Hash(LocalSave::Capture(false)), a);
}

// An upload freezes the store on the main thread and reads, hashes and encodes it on a worker: it
// carries the bytes that encoding a main-thread capture at the freeze gives, on both stores and
// for a table of saves, while the frame right after the freeze changes the store (not in the
// payload). A save whose hash is the synced one is not encoded. The hash checks' HashAsync over
// the same freeze gives the same hash.
TEST_F(LocalSaveTest, AnUploadCarriesWhatACaptureAtItsFreezeGives) {
  // The fill is a function, not data, because it runs twice: once on the store that gives the
  // expected payload and once on the store under test.
  struct Case {
    const char* name;
    std::function<void(PreferenceStore&)> fill;
  };
  auto player = [](PreferenceStore& p) {
    p.SetString("orvantis.playerdata", "{\"Gems\":4}");
    p.SetString("orvantis.metrics", "{\"DateUtc\":\"\"}");
    p.SetString("settings_v2", "{}");  // not progress
    p.SetInt("orvantis.sector", 3);
  };
  // Writes the highest galaxy and a record for each galaxy from 2 up to it. The values differ, so
  // a mixed-up record shows.
  auto galaxies = [](PreferenceStore& p, std::int32_t highest) {
    p.SetInt("orvantis.galaxy.highest", highest);
    for (std::int32_t g = 2; g <= highest; ++g) p.SetInt(SaveKeyRegistry::GalaxyRecordKey(g), g * 3);
  };
  const std::vector<Case> cases = {
      {"nothing saved", [](PreferenceStore&) {}},
      {"a player", player},
      // Galaxies past 9: read in galaxy order ("...2" to "...12"), which is not the key order.
      {"twelve galaxies", [&](PreferenceStore& p) { player(p); galaxies(p, 12); }},
      {"values of the wrong type",
       [&](PreferenceStore& p) {
         // Starts from a good save, then puts text under an integer key, an integer under a text
         // key and a float under a record key. The worker has to treat them just as a capture
         // does.
         player(p);
         p.SetString("orvantis.sector", "3");
         p.SetInt("orvantis.battlepass", 4);
         p.SetFloat(SaveKeyRegistry::GalaxyRecordKey(2), 1.5f);
       }},
      {"records produced at commit",
       [&](PreferenceStore& p) {
         player(p);
         // The text comes from a function that has not been handed over as a value. The freeze has
         // to hold the result that belongs to its own moment.
         p.SetStringFrom("orvantis.playerdata", [] { return std::string("{\"Gems\":5}"); });
         p.SetStringFrom("orvantis.runstate", [] { return std::string("{\"Planet\":9}"); });
       }},
      {"every galaxy up to the cap", [&](PreferenceStore& p) { player(p); galaxies(p, SaveKeyRegistry::kMaxGalaxyNumber); }},
  };
  // What the frame after the freeze does: progress, a deleted record, a new record, a new nickname.
  auto next_frame = [this](PreferenceStore& p) {
    p.SetInt("orvantis.sector", 77);
    p.DeleteKey("orvantis.metrics");
    p.SetStringFrom("orvantis.runstate", [] { return std::string("{\"Planet\":10}"); });
    p.SetInt(SaveKeyRegistry::GalaxyRecordKey(2), -1);
    p.SetInt("orvantis.galaxy.highest", 40);
    for (std::int32_t g = 2; g <= 40; ++g) p.SetInt(SaveKeyRegistry::GalaxyRecordKey(g), 1);
    nickname_ = "Renamed";
  };
  // Starts the worker, runs the given changes on this thread at once, then pumps the main thread
  // until the result is delivered there. After 20 seconds the expectation fails and an empty
  // result is returned, so the test goes on without hanging.
  auto prepare = [](LocalSave::Frozen frozen, std::string unchanged_if, const std::function<void()>& meanwhile) {
    std::optional<LocalSave::Prepared> out;
    LocalSave::PrepareAsync(std::move(frozen), std::move(unchanged_if), [&](LocalSave::Prepared p) { out = std::move(p); });
    meanwhile();  // while the worker reads
    EXPECT_TRUE(PumpMainThreadUntil([&] { return out.has_value(); }, 20.0));
    return out.value_or(LocalSave::Prepared{});
  };
  TempDir dir;
  int file = 0;
  // Each entry makes a new, empty store. The file store gets a new number each time, so no case
  // opens the database of an earlier one.
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<PreferenceStore>()>>> stores = {
      {"memory", [] { return std::make_unique<MemoryPreferenceStore>(); }},
      {"file", [&] { return SqlitePreferenceStore::Open(dir.File("prefs" + std::to_string(++file) + ".db")); }},
  };
  for (const auto& c : cases) {
    for (const auto& [store_name, make] : stores) {
      SCOPED_TRACE(std::string(c.name) + " on the " + store_name + " store");
      // The previous round renamed the user, so the name has to be set back before the expected
      // capture.
      nickname_ = "Pilot";
      SetPrefs(std::make_unique<MemoryPreferenceStore>());
      c.fill(Prefs());
      // The reference is made on the main thread over a plain memory store, before the store under
      // test exists.
      const LocalSaveSnapshot expected = LocalSave::Capture(false);
      const std::string expected_payload = SavePayload::Encode(expected);

      auto store = make();
      ASSERT_TRUE(store);
      SetPrefs(std::move(store));
      c.fill(Prefs());
      // Must come before next_frame runs, since the expected payload is that of the filled store
      // as it is here.
      LocalSave::Frozen frozen = LocalSave::Freeze(false);
      std::optional<std::string> hashed;  // the hash checks' own worker, over the same freeze
      // Takes a copy, so the same freeze serves this hash and both prepares below.
      LocalSave::HashAsync(frozen, [&](std::string h) { hashed = std::move(h); });
      // The given hash matches nothing, so the payload has to be encoded.
      const LocalSave::Prepared changed = prepare(frozen, "some older hash", [&] { next_frame(Prefs()); });
      EXPECT_EQ(changed.hash, LocalSave::Hash(expected));
      EXPECT_TRUE(PumpMainThreadUntil([&] { return hashed.has_value(); }, 20.0));
      EXPECT_EQ(hashed.value_or(""), changed.hash);
      EXPECT_FALSE(changed.unchanged);
      ASSERT_TRUE(changed.payload);
      EXPECT_EQ(*changed.payload, expected_payload);
      // Guards the test itself: had next_frame changed nothing, the comparison above would prove
      // nothing.
      EXPECT_NE(SavePayload::Encode(LocalSave::Capture(false)), expected_payload);  // the next frame's changes landed

      // The store has moved on, but the freeze still gives the old hash. It equals the one passed
      // in, so the result is marked unchanged and carries no payload.
      const LocalSave::Prepared same = prepare(std::move(frozen), changed.hash, [] {});
      EXPECT_TRUE(same.unchanged);
      EXPECT_FALSE(same.payload);
      EXPECT_EQ(same.hash, changed.hash);
      SetPrefs(nullptr);  // the file store commits and closes here
    }
  }
}

TEST_F(LocalSaveTest, ApplyReplacesTheProgressKeysOnly) {
  auto& p = Prefs();
  p.SetString("orvantis.playerdata", "{\"Gems\":1}");
  p.SetString("orvantis.runstate", "local run");
  // Local records run from 2 to 7, one past the highest galaxy.
  p.SetInt("orvantis.galaxy.highest", 6);
  for (int g = 2; g <= 7; ++g) p.SetInt("orvantis.sector.best.g" + std::to_string(g), g);
  p.SetString("settings_v2", "local settings");
  LocalSaveSnapshot in;
  // Mixes good entries with ones that must be turned away: keys outside the registry, values of
  // the wrong type and galaxy numbers outside the record range.
  in.Entries = {LocalSaveEntry::String("orvantis.playerdata", "{\"Gems\":77}"),
                LocalSaveEntry::Int("orvantis.galaxy.highest", 2),
                LocalSaveEntry::Int("orvantis.sector.best.g1", 5),  // galaxy 1: not a record key
                LocalSaveEntry::Int("orvantis.sector.best.g2", 8),
                LocalSaveEntry::String("settings_v2", "cloud settings"),
                LocalSaveEntry::String("current_user", "{\"uid\":\"someone else\"}"),
                LocalSaveEntry::String("orvantis.sector", "3"),      // wrong type for an integer key
                LocalSaveEntry::Int("orvantis.battlepass", 4),       // wrong type for a text key
                LocalSaveEntry::Int("orvantis.sector.best.g999999", 1)};
  in.Nickname = "Cloud";
  nickname_ = "Local";
  // Counts the events: one apply must raise one, however many keys it changes.
  int replaced = 0;
  ScopedConnection c = LocalSave::Replaced.Connect([&] { ++replaced; });
  const int saves = store_->save_count();
  LocalSave::Apply(in);

  EXPECT_EQ(p.GetString("orvantis.playerdata"), "{\"Gems\":77}");
  // A progress key that the cloud save lacks is removed. Otherwise the local run would go on
  // inside the other save.
  EXPECT_FALSE(p.HasKey("orvantis.runstate"));
  EXPECT_EQ(p.GetInt("orvantis.galaxy.highest"), 2);
  EXPECT_EQ(p.GetInt("orvantis.sector.best.g2"), 8);
  // The range to clear has to follow the old highest galaxy, 6. Measured by the new one, 2, it
  // would end at galaxy 3 and leave the records 4 to 7 behind.
  for (int g = 3; g <= 7; ++g) EXPECT_FALSE(p.HasKey("orvantis.sector.best.g" + std::to_string(g))) << g;
  EXPECT_FALSE(p.HasKey("orvantis.sector.best.g1"));
  EXPECT_FALSE(p.HasKey("orvantis.sector.best.g999999"));
  // A value of the wrong type is dropped, and the key stays absent; the text "3" is not converted.
  EXPECT_FALSE(p.HasKey("orvantis.sector"));
  EXPECT_FALSE(p.HasKey("orvantis.battlepass"));
  EXPECT_EQ(p.GetString("settings_v2"), "local settings");
  EXPECT_FALSE(p.HasKey("current_user"));
  EXPECT_EQ(nickname_, "Cloud");
  EXPECT_EQ(replaced, 1);
  // Apply has to reach the disk itself and not wait for a later save.
  EXPECT_GT(store_->save_count(), saves);
  EXPECT_EQ(PlayerData::Gems(), 77);  // the cache was dropped
}

// A record arriving in a cloud save reads as a local one: member by member, an unreadable text
// set aside. The copies kept aside locally go with the save they belonged to: none of them may
// come back over the cloud save.
TEST_F(LocalSaveTest, ACloudRecordReadsMemberByMemberAndTheLocalCopiesAsideGo) {
  auto& p = Prefs();
  p.SetString("orvantis.playerdata", R"({"Gems":1})");
  // Holds far more gems than the cloud save, so a local copy that came back would be noticed at
  // once.
  p.SetString("orvantis.playerdata.unreadable", R"({"Gems":5000})");
  p.SetString("orvantis.inventory.unreadable.2", R"({"OwnedBlueprints":[]})");
  LocalSaveSnapshot in;
  // Prestige holds text where a number belongs, between two good members. The inventory text ends
  // in the middle of an item.
  in.Entries = {LocalSaveEntry::String("orvantis.playerdata", R"({"Gems":77,"Prestige":"lots","OnboardingStage":5})"),
                LocalSaveEntry::String("orvantis.inventory", R"({"OwnedInventoryItems":[{"InstanceId":"a")")};
  LocalSave::Apply(in);
  EXPECT_FALSE(p.HasKey("orvantis.playerdata.unreadable"));
  EXPECT_FALSE(p.HasKey("orvantis.inventory.unreadable.2"));
  EXPECT_EQ(PlayerData::Gems(), 77);
  EXPECT_EQ(PlayerData::Record().OnboardingStage, 5);
  EXPECT_EQ(PlayerData::Record().Prestige, 0) << "the bad member alone takes its default";
  // Here the text as a whole cannot be parsed, so there is no member to save and the inventory
  // starts empty.
  EXPECT_TRUE(PlayerData::OwnedInventoryItems().empty());
  EXPECT_EQ(p.GetString("orvantis.inventory.unreadable"), R"({"OwnedInventoryItems":[{"InstanceId":"a")")
      << "the cloud's unreadable text is kept aside";
}

// A player record that arrives unreadable in a cloud save goes through the same loader: set
// aside and named, weighed against the game played from the defaults once it reads; a later
// restore takes the copy and the mark with the save they belonged to.
TEST_F(LocalSaveTest, AnUnreadableCloudPlayerRecordIsWeighedOnceItReads) {
  auto& p = Prefs();
  // The result is thrown away on purpose: recoveries noted earlier must not show up in the check
  // below.
  TakeRecoveries();
  // The game the cloud holds, as it was saved, arrives cut short.
  PlayerData::SetOnboardingStage(7);
  PlayerData::AwardGems(900, "x");
  const std::string saved = p.GetString("orvantis.playerdata");
  // The cached record goes before the store is emptied, so that it cannot be written back into it.
  PlayerData::DropCache();
  p.DeleteAll();
  LocalSaveSnapshot torn;
  // Half of a JSON object has no closing brace, so the record cannot be read at all.
  torn.Entries = {LocalSaveEntry::String("orvantis.playerdata", saved.substr(0, saved.size() / 2))};
  LocalSave::Apply(torn);
  EXPECT_EQ(PlayerData::Gems(), 0);
  // The mark names the copy that the game started from defaults has to be weighed against. It
  // stays in the store, so a later load can still do that.
  EXPECT_EQ(p.GetString("orvantis.playerdata.fresh"), "orvantis.playerdata.unreadable");
  // Gives the fresh game some progress of its own, so that there is something to weigh: 3 gems
  // against 900 and a later onboarding stage.
  PlayerData::AwardGems(3, "x");
  p.SetString("orvantis.playerdata.unreadable", saved);  // as a later build reads it
  // The next read loads again and finds a copy that it can read this time.
  PlayerData::DropCache();
  EXPECT_EQ(PlayerData::Gems(), 900);
  EXPECT_EQ(TakeRecoveries(), unsigned{kCopyOverFresh});
  // The game with 3 gems lost, but it is kept aside and not deleted.
  EXPECT_TRUE(p.HasKey("orvantis.playerdata.unreadable")) << "the game played since";

  LocalSaveSnapshot good;
  good.Entries = {LocalSaveEntry::String("orvantis.playerdata", R"({"Gems":5})")};
  // Puts the mark back by hand, so the restore finds both a copy and a mark that it has to clear.
  p.SetString("orvantis.playerdata.fresh", "orvantis.playerdata.unreadable");
  LocalSave::Apply(good);
  EXPECT_EQ(PlayerData::Gems(), 5);
  EXPECT_FALSE(p.HasKey("orvantis.playerdata.unreadable"));
  EXPECT_FALSE(p.HasKey("orvantis.playerdata.fresh"));
}

// A restore must not give back a daily claim that was used on this device today. A local date of
// today therefore holds against the cloud, and an older one gives way to it.
TEST_F(LocalSaveTest, ApplyKeepsTodaysLocalDailyClaims) {
  struct Case {
    const char* name;
    std::string local_chest, cloud_chest;
    std::string local_offer_date;
    std::int32_t local_count;
    std::string cloud_offer_date;
    std::int32_t cloud_count;
    std::string want_chest;
    std::string want_offer_date;
    std::int32_t want_count;
  };
  const std::string today = "20240310", yesterday = "20240309";
  // An empty date means the key is not set. With offers taken today on both sides the larger count
  // wins: 2 and 3 give 3. A cloud count of 5 from yesterday is ignored, because the local 2 are
  // from today. When neither side is from today, the cloud replaces the local 4 with its 1.
  const std::vector<Case> cases = {
      {"chest claimed today stays claimed", today, yesterday, "", 0, "", 0, today, "", 0},
      {"chest of yesterday takes the cloud", yesterday, yesterday, "", 0, "", 0, yesterday, "", 0},
      {"offers today on both sides take the larger", "", "", today, 2, today, 3, "", today, 3},
      {"cloud count from yesterday does not count", "", "", today, 2, yesterday, 5, "", today, 2},
      {"no local offers today keeps the cloud", "", "", yesterday, 4, yesterday, 1, "", yesterday, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = std::make_unique<MemoryPreferenceStore>();
    // SetPrefs replaces the store of the previous case, so the pointer of the fixture has to
    // follow to the new one.
    store_ = store.get();
    SetPrefs(std::move(store));
    auto& p = Prefs();
    if (!c.local_chest.empty()) p.SetString("freechest.dailydate", c.local_chest);
    if (!c.local_offer_date.empty()) {
      p.SetString("rewardedoffer.dailydate", c.local_offer_date);
      p.SetInt("rewardedoffer.dailycount", c.local_count);
    }
    LocalSaveSnapshot in;
    if (!c.cloud_chest.empty()) in.Entries.push_back(LocalSaveEntry::String("freechest.dailydate", c.cloud_chest));
    if (!c.cloud_offer_date.empty()) {
      // Date and count travel as a pair; a count means nothing without its day.
      in.Entries.push_back(LocalSaveEntry::String("rewardedoffer.dailydate", c.cloud_offer_date));
      in.Entries.push_back(LocalSaveEntry::Int("rewardedoffer.dailycount", c.cloud_count));
    }
    LocalSave::Apply(in);
    EXPECT_EQ(p.GetString("freechest.dailydate"), c.want_chest);
    EXPECT_EQ(p.GetString("rewardedoffer.dailydate"), c.want_offer_date);
    EXPECT_EQ(p.GetInt("rewardedoffer.dailycount"), c.want_count);
  }
}

TEST_F(LocalSaveTest, ApplyMergesTodaysQuestClaims) {
  std::vector<std::string> merges;
  // Joins its arguments in place of a real merge, so the result shows which side was passed as
  // incoming and which as local.
  QuestMergeHooks::MergeHandler = [&](const std::string& incoming, const std::string& local, const std::string& day) {
    merges.push_back(incoming + "|" + local + "|" + day);
    return incoming + "+" + local;
  };
  Prefs().SetString("orvantis.quests", "LOCAL");
  LocalSaveSnapshot in;
  in.Entries.push_back(LocalSaveEntry::String("orvantis.quests", "CLOUD"));
  LocalSave::Apply(in);
  EXPECT_EQ(Prefs().GetString("orvantis.quests"), "CLOUD+LOCAL");
  // A cloud save without quests keeps today's local claims through a merge with nothing.
  Prefs().SetString("orvantis.quests", "LOCAL");
  // The snapshot has no quest entry at all, yet the merge still has to run, with an empty incoming
  // text. Treating the key as merely absent would delete the claims of today.
  LocalSave::Apply(LocalSaveSnapshot{});
  EXPECT_EQ(Prefs().GetString("orvantis.quests"), "+LOCAL");
  // The day is passed with dashes here, unlike the daily dates under the chest and offer keys.
  EXPECT_EQ(merges, (std::vector<std::string>{"CLOUD|LOCAL|2024-03-10", "|LOCAL|2024-03-10"}));
}

TEST_F(LocalSaveTest, ApplyGrantsNoOfflineTimeAlreadyPlayed) {
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    // This device was last seen at 5000 and the cloud save at 100. Taking the cloud time would
    // count the 4900 seconds between them as offline time once more.
    d.OfflineLastSeenUnix = 5000;
  });
  PlayerDataDto cloud;
  cloud.SaveVersion = 3;
  cloud.OfflineLastSeenUnix = 100;
  cloud.Gems = 9;
  LocalSaveSnapshot in;
  in.Entries.push_back(LocalSaveEntry::String("orvantis.playerdata", ToJsonText(cloud)));
  LocalSave::Apply(in);
  EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), 5000);
  EXPECT_EQ(PlayerData::Gems(), 9);
  // Read from the store and not from the cache: the later time has to be written too, or a restart
  // would bring back 100.
  EXPECT_EQ(FromJsonText<PlayerDataDto>(Prefs().GetString(PlayerData::kKey))->OfflineLastSeenUnix, 5000);
}

TEST_F(LocalSaveTest, DropCachesRunsEverySystemInOrder) {
  std::vector<int> order;
  for (int slot = 1; slot <= OnboardingSavedKeys::kCacheSlot; ++slot)
    LocalSave::RegisterCacheDropper(static_cast<LocalSave::CacheSlot>(slot), [&order, slot] { order.push_back(slot); });
  // These four systems are reached through their own hooks. The negative numbers tell such a call
  // from a registered dropper of the same slot.
  PrestigeEffects::Installed.invalidate = [&] { order.push_back(-17); };
  PrestigeWeaponEffects::OnInvalidate = [&] { order.push_back(-18); };
  SupernovaEffectHooks::OnInvalidate = [&] { order.push_back(-19); };
  ExoticHooks::OnNotifyChanged = [&] { order.push_back(-20); };
  // Leaves credits waiting in the cache, so the end of the test can show what a drop does with
  // pending writes.
  SaveScheduler::Attach([] { return 0.0; });
  PlayerData::Award(BigDouble(5));
  Metrics::Add("today_login", 1);
  LocalSave::DropCaches();
  // The wanted order goes by slot number. Slots 1, 2 and 5 do not call the registered function,
  // and the four hooks stand in the places of 17 to 20.
  std::vector<int> want = {3, 4};
  for (int s = 6; s <= 16; ++s) want.push_back(s);
  for (int s : {-17, -18, -19, -20}) want.push_back(s);
  for (int s = 21; s <= 29; ++s) want.push_back(s);
  EXPECT_EQ(order, want);
  // The drop clears the pending write with the cache. If it stayed, the next flush could put old
  // progress over a save that was just applied.
  EXPECT_FALSE(SaveScheduler::IsDirty());
  EXPECT_FALSE(PlayerData::IsLoaded());
  EXPECT_FALSE(Metrics::IsLoaded());
  // A flush right after the drop has nothing to write, so the player key does not come into being.
  SaveScheduler::Flush();
  EXPECT_FALSE(store_->HasKey(PlayerData::kKey));  // the pending credits were discarded
}

TEST_F(LocalSaveTest, WipeLeavesNoProgressKey) {
  auto& p = Prefs();
  // Takes the keys from LocalSave itself, so a key added later is covered without a change here.
  for (const auto& k : LocalSave::StringKeys()) p.SetString(k, "x");
  for (const auto& k : LocalSave::IntKeys()) p.SetInt(k, 1);
  // With 4 as the highest galaxy the records go up to 5, so the wipe has to clear one past the
  // highest.
  p.SetInt("orvantis.galaxy.highest", 4);
  for (int g = 2; g <= 5; ++g) p.SetInt("orvantis.sector.best.g" + std::to_string(g), 1);
  p.SetString("settings_v2", "kept");
  nickname_ = "Someone";
  int replaced = 0;
  ScopedConnection c = LocalSave::Replaced.Connect([&] { ++replaced; });
  LocalSave::Wipe();
  // What remains is the settings key, which is not progress. Comparing the whole key list also
  // catches a leftover that the loops above did not write.
  EXPECT_EQ(store_->Keys(), std::vector<std::string>{"settings_v2"});
  EXPECT_EQ(nickname_, "");
  EXPECT_EQ(replaced, 1);
  // Setting the same nickname again is not a change.
  const int sets = nickname_sets_;
  // The name is empty after the wipe, so this must not reach the user again.
  LocalSave::SetNickname("");
  EXPECT_EQ(nickname_sets_, sets);
  user_loaded_ = false;
  // Without a loaded user there is nobody to name, so the call is dropped.
  LocalSave::SetNickname("Other");
  EXPECT_EQ(nickname_, "");
}

TEST_F(LocalSaveTest, SummaryAndFreshness) {
  // An empty store counts as fresh. The same question has to be answered with no once progress
  // exists.
  EXPECT_TRUE(LocalSave::IsDefinitelyFresh());
  auto& p = Prefs();
  p.SetInt("orvantis.galaxy", 2);
  p.SetInt("orvantis.galaxy.highest", 3);
  p.SetInt("orvantis.sector", 4);
  p.SetInt("orvantis.sector.best", 10);
  p.SetInt("orvantis.sector.best.g2", 10);
  p.SetInt("orvantis.sector.best.g3", 2);
  // Does not fit a 32-bit integer: the summary holds it at 2147483647 and does not let it wrap.
  // The fractions below are cut, not rounded: 2.7 gives 2 and 3600.9 gives 3600.
  Metrics::Add("lifetime_planets_completed", 3e10);
  Metrics::Add("lifetime_prestige_count", 2.7);
  Metrics::Add("lifetime_playtime_sec", 3600.9);
  Metrics::Add("lifetime_iap_count", 1);
  PlayerData::AwardGems(40, "test");
  nickname_ = "Pilot";
  const CloudSaveSummary s = LocalSave::CurrentSummary();
  // The 22 planets cleared are the best values of the three galaxies added up: 10 + 10 + 2. One
  // purchase in the metrics is enough for the purchase flag.
  EXPECT_EQ(s, (CloudSaveSummary{2, 4, 3, 22, 2147483647, 2, 3600, 40, true, "Pilot"}));
  EXPECT_FALSE(LocalSave::IsDefinitelyFresh());
  // Fixes the names and the order of the members in the JSON text. The sector is written as
  // "planet".
  EXPECT_EQ(ToJsonText(s),
            R"({"galaxy":2,"planet":4,"highestGalaxy":3,"planetsCleared":22,"lifetimePlanets":2147483647,)"
            R"("prestiges":2,"playtimeSec":3600,"gems":40,"hasPurchases":true,"nickname":"Pilot"})");
}

TEST_F(LocalSaveTest, PrestigePointsAloneMakeASaveNotFresh) {
  // No sector, galaxy or metric is set here. A check that looked at those keys alone would call
  // this save fresh, and the points could be lost to another save.
  PlayerData::AwardPrestige(1, "test");
  EXPECT_FALSE(LocalSave::IsDefinitelyFresh());
}

}  // namespace
}  // namespace orv::test
