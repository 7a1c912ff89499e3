#pragma once
// The local user record: nickname, country code, session count, registration time, play time and
// the counters other subsystems keep in it. Stored as its JSON under "current_user" with a salted
// integrity hash under "current_user_hash"; a record whose hash does not match is replaced by a
// new one. A component of the service root; its per-frame step flushes the store at most once a
// second for the writes that ask for a flush.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/platform/json_record.h"
#include "engine/platform/stored_text.h"
#include "wire/save/saved_keys.h"
#include "game/online/online_saved_keys.h"

namespace orv::online {

struct UserRecord {
  std::string UserId;
  std::string Nickname;
  std::string CountryCode;
  std::int32_t AvatarId = 0;
  std::string Server = "server1";
  std::string Email;
  bool IsFirstSession = false;
  std::int32_t SessionCount = 0;
  std::int64_t RegisterTime = -1;  // 64-bit: a 32-bit second count ends in 2038
  std::int32_t TotalActivePlayTimeSec = 0;
  std::int32_t Gem = 0;
  std::int64_t TotalGemSpent = 0;
  bool HasConsentIOS14 = false;
  bool IsNoAdsBought = false;
  double AdRevenue = 0;
  double TotalRevenue = 0;
  double IAPRevenue = 0;
  std::vector<std::string> OpenedPopups;
  std::int32_t LifetimeAdsWatched = 0;
  std::int32_t LifetimePurchaseCount = 0;
  bool IsRateUsSubmitted = false;
  std::int32_t RateUsShowCount = 0;
  std::int32_t MigrationVersion = 0;
};
ORV_RECORD(UserRecord, UserId, Nickname, CountryCode, AvatarId, Server, Email, IsFirstSession, SessionCount,
           RegisterTime, TotalActivePlayTimeSec, Gem, TotalGemSpent, HasConsentIOS14, IsNoAdsBought, AdRevenue,
           TotalRevenue, IAPRevenue, OpenedPopups, LifetimeAdsWatched, LifetimePurchaseCount, IsRateUsSubmitted,
           RateUsShowCount, MigrationVersion)

class UserService final : public Component {
 public:
  static constexpr const char* kUserKey = OnlineSavedKeys::kUser;
  static constexpr const char* kHashKey = OnlineSavedKeys::kUserHash;
  // Where a record that could not be read is kept for inspection ("current_user.unreadable").
  static std::string UnreadableKey() { return ::orv::UnreadableKey(kUserKey); }

  // The hash of a record's stored text.
  static std::string HashOf(const std::string& json);
  // The stored record as InitUser reads it: none when absent, unreadable (kept aside) or not
  // matching its hash; counters, play time, gems and revenues held to what play can reach.
  static std::optional<UserRecord> LoadStored(const std::string& legacy_pass_phrase, const std::string& legacy_salt);
  static constexpr std::size_t kMaxOpenedPopups = 256;
  // Reads the encrypted form older builds stored (Base64 of AES-256-CBC, key and iv by PBKDF2 of
  // the pass phrase and salt, UTF-16 text). The pass phrase and salt are settings, empty by
  // default, which turns the legacy path off; nothing is ever encrypted with them.
  static std::optional<std::string> DecryptLegacy(const std::string& text, const std::string& pass_phrase,
                                                  const std::string& salt);

  // The legacy record's decryption settings (see DecryptLegacy).
  std::string legacyPassPhrase;
  std::string legacySalt;

  // Gems of a new record (the game resources' starting gems).
  std::int32_t startingGems = 50;
  // Receives the record's lifetime play time once it is loaded (the time service's base).
  std::function<void(std::int32_t)> onLifetimeBaseLoaded;

  // Loads the record (or makes a new one), writes it back with a fresh hash, hands on the play
  // time and marks the first session. Installs the user hooks for other subsystems.
  void InitUser();
  bool IsUserLoaded() const { return user_.has_value(); }
  // The loaded record; a default record before InitUser.
  const UserRecord& record() const;

  std::int32_t GetSessionCount() const { return record().SessionCount; }
  std::int64_t GetRegisterTime() const { return record().RegisterTime; }
  std::int32_t GetTotalActivePlayTimeSec() const { return record().TotalActivePlayTimeSec; }
  const std::string& GetCountryCode() const { return record().CountryCode; }
  const std::string& GetNickname() const { return record().Nickname; }
  bool IsFirstSession() const { return record().IsFirstSession; }

  void IncreaseSessionCount();
  void SetRegisterTime(std::int64_t unix_seconds);
  void SetCountryCode(const std::string& code);
  void SetNickname(const std::string& name);
  void SetTotalActivePlayTimeSec(std::int32_t seconds);  // saved without a flush

  void SetUserId(const std::string& id);
  void SetServer(const std::string& server);
  void SetEmail(const std::string& email);
  void SetConsentIOS14(bool consent);
  void SetNoAdsBought(bool bought);
  void SetAvatarId(std::int32_t id);
  // A decrease adds the difference to TotalGemSpent.
  void SetGem(std::int32_t gems);
  void IncrementRateUsShowCount();
  // Adds a popup name once; a name already in the list changes and saves nothing.
  void AddOpenedPopup(const std::string& name);
  bool IsPopupOpened(const std::string& name) const;
  void SetAdRevenue(double value);       // saved without a flush
  void SetRateUsSubmitted(bool value);   // saved without a flush
  void IncrementLifetimeAdsWatched();    // saved without a flush
  void IncrementLifetimePurchaseCount(); // saved without a flush
  void SetTotalRevenue(double value);    // kept in memory until the next save
  void SetIAPRevenue(double value);      // kept in memory until the next save
  bool CanShowRateUs() const;
  bool IsRateUsRequestedCurrentSession = false;
  bool IsNicknameRequestedCurrentSession = false;
  bool IsPlayedGameInSession = false;
  bool IsNicknameSet() const { return !record().Nickname.empty(); }
  bool IsUserRegistered() const { return !record().UserId.empty(); }
  // The nickname, or a guest name made once per process.
  std::string GetDisplayNickname();
  // A new record with the starting gems, saved and flushed at once.
  void ResetUser();

  static inline Signal<const std::string&> NicknameChanged;
  static inline Signal<std::int32_t> AvatarChanged;
  static inline Signal<std::int32_t> GemChanged;

  // Writes the record and its hash; with force_save a disk flush follows from the next frame.
  void SaveCurrentUser(bool force_save);
  void ForceSaveCurrentUser();
  bool flushPending() const { return should_save_; }

  void Update() override;
  void OnDestroy() override;

 private:
  void InstallHooks();
  HookHandles hooks_;  // the user record as other subsystems read it, while this service lives
  std::optional<UserRecord> user_;
  std::string guest_nickname_;
  bool should_save_ = false;
  float last_save_time_ = -1;
};

}  // namespace orv::online
