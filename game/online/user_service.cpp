/*
 * Keeps one user record in memory and mirrors it into the preference store as JSON plus a hash of
 * that exact text. InitUser has to run first: it loads or creates the record, writes it back and
 * installs the hooks through which other subsystems reach it. Until then the setters return
 * without effect and the getters see a default record. A typical setter changes the record and
 * calls SaveCurrentUser, which rewrites both keys at once but leaves the disk flush to Update,
 * signalled through should_save_.
 */
#include "game/online/user_service.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/codec.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/utf.h"
#include "game/core/hash_string_helper.h"
#include "game/seams/online_hooks.h"
#include "game/state/notation.h"
#include "game/state/stored_record.h"

namespace orv::online {

namespace {
// The user record's own salt, part of every stored hash like the helper's prefix.
constexpr std::string_view kUserSalt = "usrrecord";
const char* const kOwner = "User";
}  // namespace

// Hashes the text byte for byte, so it must be given the string that is stored; the same record
// serialised with another field order or spacing would not match on the next load.
std::string UserService::HashOf(const std::string& json) { return HashStringHelper::GetSha256Hash(json, kUserSalt); }

std::optional<std::string> UserService::DecryptLegacy(const std::string& text, const std::string& pass_phrase,
                                                      const std::string& salt) {
  if (pass_phrase.empty() || salt.empty()) return std::nullopt;
  std::string b64 = text;
  // A '+' in Base64 turns into a space when text passes through form-style URL decoding; a space
  // is not in the alphabet, so putting '+' back loses nothing.
  for (char& c : b64)
    if (c == ' ') c = '+';
  const auto cipher = codec::Base64Decode(b64);
  if (!cipher) return std::nullopt;
  const auto salt_bytes = AsBytes(salt);
  // One derivation gives 48 bytes, split below into bytes 0-31 as the AES-256 key and 32-47 as the
  // CBC initialisation vector. The iteration count and the split must stay as they are, or records
  // already stored in this form no longer decrypt.
  const Bytes derived = codec::Pbkdf2HmacSha1(pass_phrase, salt_bytes, 1000, 48);
  if (derived.size() != 48) return std::nullopt;
  const auto plain = codec::Aes256CbcDecrypt(std::span(derived).first(32), std::span(derived).subspan(32, 16), *cipher);
  // UTF-16 text takes two bytes a unit, so an odd length means this is not such text, and the loop
  // below relies on full pairs.
  if (!plain || plain->size() % 2 != 0) return std::nullopt;
  std::u16string utf16(plain->size() / 2, u'\0');
  // The low byte comes first: the bytes 0x41 0x00 give 0x0041, the letter A.
  for (std::size_t i = 0; i < utf16.size(); ++i)
    utf16[i] = static_cast<char16_t>((*plain)[2 * i] | ((*plain)[2 * i + 1] << 8));
  return utf::ToUtf8(utf16);
}

// The static default lets the getters return references before a record exists. Once one is loaded
// the reference is to the live record, so later setters show through it; copy a value that must
// not change.
const UserRecord& UserService::record() const {
  static const UserRecord empty{};
  return user_ ? *user_ : empty;
}

std::optional<UserRecord> UserService::LoadStored(const std::string& legacy_pass_phrase, const std::string& legacy_salt) {
  PreferenceStore& prefs = Prefs();
  // A record that cannot be read, or does not match its hash, is kept aside and a new user starts.
  StoredRecord<UserRecord> stored{
      kUserKey, kOwner,
      {.normalise =
           [](UserRecord& r) {
             // Negative counts become 0 and other values stay, so a stored Gem of -5 loads as 0.
             for (std::int32_t* v : {&r.SessionCount, &r.TotalActivePlayTimeSec, &r.Gem, &r.AvatarId,
                                     &r.LifetimeAdsWatched, &r.LifetimePurchaseCount, &r.RateUsShowCount,
                                     &r.MigrationVersion})
               *v = std::max(0, *v);
             r.TotalGemSpent = std::max<std::int64_t>(0, r.TotalGemSpent);
             // -1 is the field's default, so it is kept as the lowest value and not raised to 0.
             r.RegisterTime = std::max<std::int64_t>(-1, r.RegisterTime);
             for (double* v : {&r.AdRevenue, &r.TotalRevenue, &r.IAPRevenue})
               if (!(std::isfinite(*v) && *v >= 0)) *v = 0;
             // AddOpenedPopup appends, so the cut keeps the 256 names that were added first.
             if (r.OpenedPopups.size() > kMaxOpenedPopups) r.OpenedPopups.resize(kMaxOpenedPopups);
           },
       .read = [&](std::string_view text) -> std::optional<UserRecord> {
         const std::string t(text);
         // Without a hash the text goes to DecryptLegacy and is not parsed as plain JSON, so
         // deleting the hash key does not get an edited record accepted.
         if (!prefs.HasKey(kHashKey)) {
           // The form older builds wrote; converted to the hashed form by the save that follows.
           auto json = DecryptLegacy(t, legacy_pass_phrase, legacy_salt);
           if (!json) log::Warn(kOwner, "the stored user record has no hash and cannot be decrypted");
           return json ? FromJsonText<UserRecord>(*json) : std::nullopt;
         }
         if (prefs.GetString(kHashKey) != HashOf(t)) {
           log::Warn(kOwner, "the stored user record does not match its hash");
           return std::nullopt;
         }
         return FromJsonText<UserRecord>(text);
       }}};
  if (stored.Load() != StoredRead::Read) return std::nullopt;
  return std::move(*stored);
}

void UserService::InitUser() {
  PreferenceStore& prefs = Prefs();
  log::Info(kOwner, prefs.HasKey(kUserKey) ? "Getting CurrentUser from local data." : "There is no user in local data.");
  std::optional<UserRecord> loaded = LoadStored(legacyPassPhrase, legacySalt);
  if (!loaded) {
    loaded = UserRecord{};
    loaded->Gem = startingGems;
  }
  user_ = std::move(loaded);
  // Has to come before IncreaseSessionCount runs: the count is still 0 in the first session. The
  // flag is worked out anew here, whatever value was stored.
  user_->IsFirstSession = user_->SessionCount == 0;
  // Also rewrites a record that came from the legacy form or was changed by the normalising step,
  // so text and hash agree from here on.
  SaveCurrentUser(true);
  InstallHooks();
  if (onLifetimeBaseLoaded) onLifetimeBaseLoaded(user_->TotalActivePlayTimeSec);
}

void UserService::InstallHooks() {
  using U = UserController;
  Ref<UserService> self(this);
  // Drops the handles of an earlier InitUser, so a second call does not add to them.
  hooks_.Clear();
  hooks_ += U::IsUserLoadedHandler.Install([self] { return self && self->IsUserLoaded(); });
  hooks_ += U::GetNicknameHandler.Install([self] { return self ? self->GetNickname() : std::string(); });
  hooks_ += U::SetNicknameHandler.Install([self](const std::string& n) {
    if (self) self->SetNickname(n);
  });
  hooks_ += U::GetCountryCodeHandler.Install([self] { return self ? self->GetCountryCode() : std::string(); });
  hooks_ += U::SetCountryCodeHandler.Install([self](const std::string& c) {
    if (self) self->SetCountryCode(c);
  });
  hooks_ += U::SetTotalActivePlayTimeSecHandler.Install([self](std::int32_t s) {
    if (self) self->SetTotalActivePlayTimeSec(s);
  });
  hooks_ += U::ForceSaveCurrentUserHandler.Install([self] {
    if (self) self->ForceSaveCurrentUser();
  });
}

void UserService::SaveCurrentUser(bool force_save) {
  if (!user_) return;
  // Serialises the whole record, so values set without a save of their own, such as TotalRevenue,
  // are taken along. Passing false does not cancel a flush that is already pending.
  const std::string text = ToJsonText(*user_);
  Prefs().SetString(kUserKey, text);
  Prefs().SetString(kHashKey, HashOf(text));
  if (force_save) should_save_ = true;
}

// Flushes what the store already holds without serialising the record, so a change not yet passed
// through SaveCurrentUser is not included.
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
  // Listeners run after the record has changed but before it is written to the store.
  NicknameChanged.Emit(name);
  SaveCurrentUser(true);
}

// For setters that emit no signal. The last argument decides whether a flush is requested; with
// false the new value still reaches the store and goes to disk with a later flush.
#define ORV_USER_SET(Name, Type, Field, Flush)      \
  void UserService::Name(Type value) {             \
    if (!user_) return;                            \
    user_->Field = value;                          \
    SaveCurrentUser(Flush);                        \
  }
ORV_USER_SET(SetUserId, const std::string&, UserId, true)
ORV_USER_SET(SetServer, const std::string&, Server, true)
ORV_USER_SET(SetEmail, const std::string&, Email, true)
ORV_USER_SET(SetConsentIOS14, bool, HasConsentIOS14, true)
ORV_USER_SET(SetNoAdsBought, bool, IsNoAdsBought, true)
ORV_USER_SET(SetAdRevenue, double, AdRevenue, false)
ORV_USER_SET(SetRateUsSubmitted, bool, IsRateUsSubmitted, false)
#undef ORV_USER_SET

void UserService::SetAvatarId(std::int32_t id) {
  if (!user_) return;
  user_->AvatarId = id;
  AvatarChanged.Emit(id);
  SaveCurrentUser(true);
}

void UserService::SetGem(std::int32_t gems) {
  if (!user_) return;
  // Going from 50 to 30 gems adds 20 to the total, while an increase leaves it alone. The old
  // amount is widened first so the subtraction cannot overflow 32 bits.
  if (gems < user_->Gem) user_->TotalGemSpent += static_cast<std::int64_t>(user_->Gem) - gems;
  user_->Gem = gems;
  GemChanged.Emit(gems);
  SaveCurrentUser(true);
}

void UserService::IncrementRateUsShowCount() {
  if (!user_) return;
  ++user_->RateUsShowCount;
  SaveCurrentUser(true);
}

void UserService::AddOpenedPopup(const std::string& name) {
  if (!user_ || IsPopupOpened(name)) return;
  user_->OpenedPopups.push_back(name);
  SaveCurrentUser(true);
}

bool UserService::IsPopupOpened(const std::string& name) const {
  const auto& list = record().OpenedPopups;
  return std::find(list.begin(), list.end(), name) != list.end();
}

void UserService::IncrementLifetimeAdsWatched() {
  if (!user_) return;
  ++user_->LifetimeAdsWatched;
  SaveCurrentUser(false);
}

void UserService::IncrementLifetimePurchaseCount() {
  if (!user_) return;
  ++user_->LifetimePurchaseCount;
  SaveCurrentUser(false);
}

void UserService::SetTotalRevenue(double value) {
  if (user_) user_->TotalRevenue = value;
}

void UserService::SetIAPRevenue(double value) {
  if (user_) user_->IAPRevenue = value;
}

bool UserService::CanShowRateUs() const {
  // The prompt is allowed at show counts 0, 1 and 2. The session flag blocks a repeat within one
  // run and is not part of the stored record.
  return !record().IsRateUsSubmitted && !IsRateUsRequestedCurrentSession && record().RateUsShowCount < 3;
}

std::string UserService::GetDisplayNickname() {
  if (IsNicknameSet()) return record().Nickname;
  // Kept outside the record, so IsNicknameSet stays false while a guest name is shown.
  if (guest_nickname_.empty()) guest_nickname_ = GameUtilities::GetRandomGuestNickname();
  return guest_nickname_;
}

// Replaces the record without emitting the nickname, avatar or gem signals, so views that listen
// to them are not told.
void UserService::ResetUser() {
  user_ = UserRecord{};
  user_->Gem = startingGems;
  SaveCurrentUser(true);
  Prefs().Save();
}

void UserService::SetTotalActivePlayTimeSec(std::int32_t seconds) {
  if (!user_) return;
  user_->TotalActivePlayTimeSec = seconds;
  SaveCurrentUser(false);
}

void UserService::Update() {
  if (!should_save_) return;
  const float now = Time::time();
  // The pending flag stays set when this returns, so the write is delayed and not lost: after a
  // flush at 10.0 s, a request at 10.3 s is served in the first frame from 11.0 s on. A negative
  // last time means no flush yet, and the first one goes at once.
  if (last_save_time_ >= 0 && now - last_save_time_ < 1.0f) return;
  last_save_time_ = now;
  should_save_ = false;
  Prefs().Save();
}

void UserService::OnDestroy() {
  // Only what this service installed goes.
  hooks_.Clear();
}

}  // namespace orv::online
