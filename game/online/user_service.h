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
#include "engine/platform/json_record.h"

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
  static constexpr const char* kUserKey = "current_user";
  static constexpr const char* kHashKey = "current_user_hash";
  // Where a record that could not be read is kept for inspection.
  static constexpr const char* kUnreadableKey = "current_user.unreadable";

  // The hash of a record's stored text.
  static std::string HashOf(const std::string& json);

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

  // Writes the record and its hash; with force_save a disk flush follows from the next frame.
  void SaveCurrentUser(bool force_save);
  void ForceSaveCurrentUser();
  bool flushPending() const { return should_save_; }

  void Update() override;
  void OnDestroy() override;

 private:
  void InstallHooks();
  std::optional<UserRecord> user_;
  bool should_save_ = false;
  float last_save_time_ = -1;
};

}  // namespace orv::online
