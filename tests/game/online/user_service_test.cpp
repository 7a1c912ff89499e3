/*
 * Boots a user record service on an in-memory preference store and checks what it loads, repairs,
 * replaces and writes back. The store outlives an engine reset, so a restart is played by
 * resetting the engine and booting a new service over the text the last one stored. Several tests
 * edit that text or its hash between two boots, which is how changed, out-of-range and old-format
 * records reach the loader. Anything the service needs at load time has to be set before InitUser
 * runs.
 */
#include "game/online/user_service.h"

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/platform/codec.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/seams/online_hooks.h"

namespace orv::online {
namespace {

class UserServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    // The sink captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    log::SetSink([this](log::Level, const std::string& l) { lines.push_back(l); });
  }
  void TearDown() override {
    Engine::Reset();
    UserController::ClearHandlers();
    log::SetSink(nullptr);
  }
  // Starting gems and the play time callback go in before InitUser, because loading the record
  // uses both: a new user gets the 50 gems, and the stored play time is reported through the
  // callback into base.
  UserService* Boot() {
    auto* u = GameObject::Create("User")->AddComponent<UserService>();
    u->startingGems = 50;
    u->onLifetimeBaseLoaded = [this](std::int32_t s) { base = s; };
    u->InitUser();
    return u;
  }
  // Leaves the preferences alone, so the next Boot finds the stored record. Tests take a new
  // service pointer from that Boot and stop using the old one.
  void Restart() {
    Engine::Reset();
    UserController::ClearHandlers();
  }
  std::vector<std::string> lines;
  // Starts at -1 so that a reported play time of 0 can be told from a callback that never ran.
  std::int32_t base = -1;
  FixedStepDriver driver;
};

TEST_F(UserServiceTest, ARecordSurvivesRestartsAndCountsSessions) {
  UserService* u = Boot();
  EXPECT_TRUE(u->IsFirstSession());
  EXPECT_EQ(u->record().Gem, 50);
  EXPECT_EQ(u->GetRegisterTime(), -1);
  // 4102444800 is above 2147483647, so it comes back intact only if no step of saving or loading
  // squeezes it into a signed 32-bit integer.
  u->SetRegisterTime(4102444800);  // past 2038
  u->IncreaseSessionCount();
  u->SetTotalActivePlayTimeSec(77);
  Restart();
  u = Boot();
  EXPECT_EQ(u->GetSessionCount(), 1);
  // A stored count of 1 already ends the first session; only a count of 0 is a first session here.
  EXPECT_FALSE(u->IsFirstSession());
  EXPECT_EQ(u->GetRegisterTime(), 4102444800);
  EXPECT_EQ(base, 77);
  u->IncreaseSessionCount();
  EXPECT_EQ(u->GetSessionCount(), 2);
  EXPECT_TRUE(UserController::IsUserLoaded());
}

TEST_F(UserServiceTest, TamperedOrUnhashedRecordsStartANewUser) {
  UserService* u = Boot();
  u->IncreaseSessionCount();
  u->IncreaseSessionCount();
  Restart();
  std::string text = Prefs().GetString(UserService::kUserKey);
  // The 16 characters replaced are the quoted name, the colon and one digit, so the text stays
  // valid JSON and only its hash stops matching. If the pattern were missing, find would give npos
  // and replace would throw, so the test cannot pass by accident.
  text.replace(text.find("\"SessionCount\":2"), 16, "\"SessionCount\":9");
  Prefs().SetString(UserService::kUserKey, text);
  u = Boot();
  EXPECT_EQ(u->GetSessionCount(), 0) << "a record that does not match its hash is replaced";
  EXPECT_EQ(Prefs().GetString(UserService::UnreadableKey()), text) << "and kept for inspection";
  EXPECT_EQ(Prefs().GetString(UserService::kHashKey), UserService::HashOf(Prefs().GetString(UserService::kUserKey)));

  Restart();
  Prefs().SetString(UserService::kUserKey, "old encrypted text");
  // With no hash and no legacy settings this text cannot be loaded either. The first unreadable
  // copy already holds its key, so this one goes under the same key with ".2" added.
  Prefs().DeleteKey(UserService::kHashKey);
  u = Boot();
  EXPECT_EQ(u->GetSessionCount(), 0);
  EXPECT_EQ(Prefs().GetString(UserService::UnreadableKey()), text) << "the earlier copy stays";
  EXPECT_EQ(Prefs().GetString(UserService::UnreadableKey() + ".2"), "old encrypted text") << "kept, not lost";
}

TEST_F(UserServiceTest, AHashedRecordWithValuesNoPlayReachesLoadsHeldInRange) {
  std::string popups;
  // Builds "p0" to "p299" with a comma before each but the first. The loaded list must be cut to
  // kMaxOpenedPopups with p0 still in front, so the surplus is not dropped from the start.
  for (int i = 0; i < 300; ++i) popups += (i ? ",\"p" : "\"p") + std::to_string(i) + "\"";
  const std::string text = R"({"SessionCount":-4,"TotalActivePlayTimeSec":-60,"Gem":-500,"TotalGemSpent":-1,)"
                           R"("RegisterTime":-99,"AdRevenue":-2.5,"LifetimeAdsWatched":-3,"LifetimePurchaseCount":-1,)"
                           R"("RateUsShowCount":-2,"OpenedPopups":[)" + popups + "]}";
  // Hashed as the game writes it: the values themselves are what is out of reach.
  Prefs().SetString(UserService::kUserKey, text);
  Prefs().SetString(UserService::kHashKey, UserService::HashOf(text));
  UserService* u = Boot();
  const UserRecord& r = u->record();
  EXPECT_EQ(r.SessionCount, 0);
  EXPECT_TRUE(u->IsFirstSession());
  EXPECT_EQ(r.TotalActivePlayTimeSec, 0);
  EXPECT_EQ(base, 0) << "the time service starts from no play, not a negative base";
  EXPECT_EQ(r.Gem, 0);
  EXPECT_EQ(r.TotalGemSpent, 0);
  // Falls back to -1, the value for a register time that was never set, where the counters fall
  // back to 0.
  EXPECT_EQ(r.RegisterTime, -1);
  EXPECT_EQ(r.AdRevenue, 0);
  EXPECT_EQ(r.LifetimeAdsWatched, 0);
  EXPECT_EQ(r.LifetimePurchaseCount, 0);
  EXPECT_EQ(r.RateUsShowCount, 0);
  EXPECT_EQ(r.OpenedPopups.size(), UserService::kMaxOpenedPopups);
  EXPECT_EQ(r.OpenedPopups.front(), "p0");
}

TEST_F(UserServiceTest, FlushesAreThrottledToOncePerSecond) {
  class Counting final : public MemoryPreferenceStore {
   public:
    bool Save() override {
      ++saves;
      return true;
    }
    int saves = 0;
  };
  auto store = std::make_unique<Counting>();
  // Taken before the move, since the store belongs to the preferences afterwards; it is valid
  // while that store stays installed.
  Counting* c = store.get();
  SetPrefs(std::move(store));
  UserService* u = Boot();
  driver.RunFrames(1);
  EXPECT_EQ(c->saves, 1);
  u->SetCountryCode("DE");
  u->IncreaseSessionCount();
  // Two changes are waiting here. After 30 frames they are still held back, and after 31 more, 61
  // in total, one flush covers both, so the count goes from 1 to 2.
  driver.RunFrames(30);
  EXPECT_EQ(c->saves, 1) << "within a second of the last flush";
  driver.RunFrames(31);
  EXPECT_EQ(c->saves, 2);
  u->SetTotalActivePlayTimeSec(5);  // saved without a flush
  driver.RunSeconds(2);
  EXPECT_EQ(c->saves, 2);
}


// The encrypted form older builds wrote, made the way they made it.
std::string LegacyForm(const std::string& json, const std::string& pass, const std::string& salt) {
  // The 48 derived bytes are split below: the first 32 are the AES key and the last 16 the
  // initialisation vector.
  const auto derived = codec::Pbkdf2HmacSha1(pass, AsBytes(salt), 1000, 48);
  Bytes utf16le;
  // Widens each character to UTF-16LE by adding a zero byte, which is right for ASCII text only.
  for (char c : json) {
    utf16le.push_back(static_cast<std::uint8_t>(c));
    utf16le.push_back(0);
  }
  const auto cipher = codec::Aes256CbcEncrypt(std::span(derived).first(32), std::span(derived).subspan(32, 16), utf16le);
  std::string b64 = codec::Base64Encode(cipher);
  for (char& c : b64)
    if (c == '+') c = ' ';  // older builds let blanks stand for plus signs
  return b64;
}

TEST_F(UserServiceTest, LegacyRecordsDecryptOnlyWithConfiguredSettings) {
  const std::string legacy = LegacyForm(R"({"Nickname":"Old Pilot","SessionCount":4})", "phrase0123", "salt-13-bytes");
  Prefs().SetString(UserService::kUserKey, legacy);
  // Without settings the legacy path is off: a new user, the text kept.
  UserService* u = Boot();
  EXPECT_EQ(u->GetSessionCount(), 0);
  EXPECT_EQ(Prefs().GetString(UserService::UnreadableKey()), legacy);

  Restart();
  // The first boot replaced the old text with a new user's record and hash, so the text is put
  // back and that hash removed.
  Prefs().SetString(UserService::kUserKey, legacy);
  Prefs().DeleteKey(UserService::kHashKey);
  // Boot is not used here because the pass phrase and salt must be in place before InitUser.
  u = GameObject::Create("User")->AddComponent<UserService>();
  u->legacyPassPhrase = "phrase0123";
  u->legacySalt = "salt-13-bytes";
  u->InitUser();
  EXPECT_EQ(u->GetNickname(), "Old Pilot");
  EXPECT_EQ(u->GetSessionCount(), 4);
  // Rewritten at once in the hashed form.
  const std::string text = Prefs().GetString(UserService::kUserKey);
  EXPECT_EQ(text.front(), '{');
  EXPECT_EQ(Prefs().GetString(UserService::kHashKey), UserService::HashOf(text));
  EXPECT_FALSE(UserService::DecryptLegacy(legacy, "wrong-pass", "salt-13-bytes").has_value());
}

TEST_F(UserServiceTest, CountersAndLists) {
  UserService* u = Boot();
  // From 50 gems, the steps are up to 100, down to 40 and up to 100. Only the drop of 60 counts as
  // spent.
  u->SetGem(100);
  u->SetGem(40);
  u->SetGem(100);
  EXPECT_EQ(u->record().TotalGemSpent, 60);
  u->AddOpenedPopup("Shop");
  Prefs().Save();
  const std::string before = Prefs().GetString(UserService::kUserKey);
  u->AddOpenedPopup("Shop");
  EXPECT_EQ(u->record().OpenedPopups.size(), 1u);
  EXPECT_TRUE(u->IsPopupOpened("Shop"));
  // Adding a popup that is already listed leaves the stored text exactly as it was.
  EXPECT_EQ(Prefs().GetString(UserService::kUserKey), before);
  EXPECT_TRUE(u->CanShowRateUs());
  for (int i = 0; i < 3; ++i) u->IncrementRateUsShowCount();
  EXPECT_FALSE(u->CanShowRateUs());
  const std::string guest = u->GetDisplayNickname();
  EXPECT_FALSE(guest.empty());
  // The name shown without a nickname must stay the same between calls, not be made up afresh each
  // time.
  EXPECT_EQ(u->GetDisplayNickname(), guest);
  u->SetNickname("Ace");
  EXPECT_EQ(u->GetDisplayNickname(), "Ace");
}

}  // namespace
}  // namespace orv::online
