#include "game/online/user_service.h"

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/online/online_hooks.h"
#include "game/shell/hash_string_helper.h"

namespace orv::online {

namespace {
// The user record's own salt, part of every stored hash like the helper's prefix.
constexpr std::string_view kUserSalt = "usrrecord";
const char* const kOwner = "User";
}  // namespace

std::string UserService::HashOf(const std::string& json) { return HashStringHelper::GetSha256Hash(json, kUserSalt); }

const UserRecord& UserService::record() const {
  static const UserRecord empty{};
  return user_ ? *user_ : empty;
}

void UserService::InitUser() {
  PreferenceStore& prefs = Prefs();
  std::optional<UserRecord> loaded;
  if (!prefs.HasKey(kUserKey)) {
    log::Info(kOwner, "There is no user in local data.");
  } else {
    const std::string text = prefs.GetString(kUserKey);
    log::Info(kOwner, "Getting CurrentUser from local data.");
    if (!prefs.HasKey(kHashKey)) {
      // The older encrypted form is read by the online service once it exists; until then the
      // text is kept aside so nothing is lost, and a new user starts.
      log::Warn(kOwner, "the stored user record has no hash; starting a new user (kept under " +
                            std::string(kUnreadableKey) + ")");
      prefs.SetString(kUnreadableKey, text);
    } else if (prefs.GetString(kHashKey) != HashOf(text)) {
      log::Warn(kOwner, "the stored user record does not match its hash; starting a new user");
    } else if (!(loaded = FromJsonText<UserRecord>(text))) {
      log::Warn(kOwner, "the stored user record cannot be read; starting a new user (kept under " +
                            std::string(kUnreadableKey) + ")");
      prefs.SetString(kUnreadableKey, text);
    }
  }
  if (!loaded) {
    loaded = UserRecord{};
    loaded->Gem = startingGems;
  }
  user_ = std::move(loaded);
  user_->IsFirstSession = user_->SessionCount == 0;
  SaveCurrentUser(true);
  InstallHooks();
  if (onLifetimeBaseLoaded) onLifetimeBaseLoaded(user_->TotalActivePlayTimeSec);
}

void UserService::InstallHooks() {
  Ref<UserService> self(this);
  UserController::IsUserLoadedHandler = [self] { return self && self->IsUserLoaded(); };
  UserController::GetNicknameHandler = [self] { return self ? self->GetNickname() : std::string(); };
  UserController::SetNicknameHandler = [self](const std::string& n) {
    if (self) self->SetNickname(n);
  };
  UserController::GetCountryCodeHandler = [self] { return self ? self->GetCountryCode() : std::string(); };
  UserController::SetCountryCodeHandler = [self](const std::string& c) {
    if (self) self->SetCountryCode(c);
  };
  UserController::SetTotalActivePlayTimeSecHandler = [self](std::int32_t s) {
    if (self) self->SetTotalActivePlayTimeSec(s);
  };
  UserController::ForceSaveCurrentUserHandler = [self] {
    if (self) self->ForceSaveCurrentUser();
  };
}

void UserService::SaveCurrentUser(bool force_save) {
  if (!user_) return;
  const std::string text = ToJsonText(*user_);
  Prefs().SetString(kUserKey, text);
  Prefs().SetString(kHashKey, HashOf(text));
  if (force_save) should_save_ = true;
}

void UserService::ForceSaveCurrentUser() { Prefs().Save(); }

void UserService::IncreaseSessionCount() {
  if (!user_) return;
  ++user_->SessionCount;
  SaveCurrentUser(true);
  log::Info(kOwner, "Session count: " + std::to_string(user_->SessionCount));
}

void UserService::SetRegisterTime(std::int64_t unix_seconds) {
  if (!user_) return;
  user_->RegisterTime = unix_seconds;
  SaveCurrentUser(true);
}

void UserService::SetCountryCode(const std::string& code) {
  if (!user_) return;
  user_->CountryCode = code;
  SaveCurrentUser(true);
}

void UserService::SetNickname(const std::string& name) {
  if (!user_) return;
  user_->Nickname = name;
  SaveCurrentUser(true);
}

void UserService::SetTotalActivePlayTimeSec(std::int32_t seconds) {
  if (!user_) return;
  user_->TotalActivePlayTimeSec = seconds;
  SaveCurrentUser(false);
}

void UserService::Update() {
  if (!should_save_) return;
  const float now = Time::time();
  if (last_save_time_ >= 0 && now - last_save_time_ < 1.0f) return;
  last_save_time_ = now;
  should_save_ = false;
  Prefs().Save();
}

void UserService::OnDestroy() {
  // Only the service that loaded a record installed the hooks.
  if (user_) UserController::ClearHandlers();
}

}  // namespace orv::online
