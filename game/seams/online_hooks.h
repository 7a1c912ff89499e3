#pragma once
// The user record as other subsystems read and write it: the nickname (the cloud save), the
// country code (the server clock) and the play time. The user service installs the handlers when
// the service root exists and a user is loaded.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/hook.h"

namespace orv {

struct UserController {
  // True while the service root exists and a user record is loaded.
  static inline Hook<bool()> IsUserLoadedHandler{"UserController::IsUserLoadedHandler"};
  static inline Hook<std::string()> GetNicknameHandler{"UserController::GetNicknameHandler"};
  // Stores the record and announces the change.
  static inline Hook<void(const std::string&)> SetNicknameHandler{"UserController::SetNicknameHandler"};
  static inline Hook<std::string()> GetCountryCodeHandler{"UserController::GetCountryCodeHandler"};
  static inline Hook<void(const std::string&)> SetCountryCodeHandler{"UserController::SetCountryCodeHandler"};
  // Stores the lifetime play time without flushing the store.
  static inline Hook<void(std::int32_t)> SetTotalActivePlayTimeSecHandler{"UserController::SetTotalActivePlayTimeSecHandler"};
  // Flushes the preference store to disk now.
  static inline Hook<void()> ForceSaveCurrentUserHandler{"UserController::ForceSaveCurrentUserHandler"};

  static bool IsUserLoaded() { return IsUserLoadedHandler && IsUserLoadedHandler(); }
  static std::string GetNickname() { return GetNicknameHandler ? GetNicknameHandler() : std::string(); }
  static void SetNickname(const std::string& name) {
    if (SetNicknameHandler) SetNicknameHandler(name);
  }
  static std::string GetCountryCode() { return GetCountryCodeHandler ? GetCountryCodeHandler() : std::string(); }
  static void SetCountryCode(const std::string& code) {
    if (SetCountryCodeHandler) SetCountryCodeHandler(code);
  }
  static void SetTotalActivePlayTimeSec(std::int32_t seconds) {
    if (SetTotalActivePlayTimeSecHandler) SetTotalActivePlayTimeSecHandler(seconds);
  }
  static void ForceSaveCurrentUser() {
    if (ForceSaveCurrentUserHandler) ForceSaveCurrentUserHandler();
  }
  static void ClearHandlers() {
    IsUserLoadedHandler = nullptr;
    GetNicknameHandler = nullptr;
    SetNicknameHandler = nullptr;
    GetCountryCodeHandler = nullptr;
    SetCountryCodeHandler = nullptr;
    SetTotalActivePlayTimeSecHandler = nullptr;
    ForceSaveCurrentUserHandler = nullptr;
  }
};

}  // namespace orv
