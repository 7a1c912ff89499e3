#pragma once
// The user record as far as the cloud save reads and writes it: the nickname. The online
// subsystem installs the handlers when the service root exists and a user is loaded.
#include <functional>
#include <string>

namespace orv {

struct UserController {
  // True while the service root exists and a user record is loaded.
  static inline std::function<bool()> IsUserLoadedHandler;
  static inline std::function<std::string()> GetNicknameHandler;
  // Stores the record and announces the change.
  static inline std::function<void(const std::string&)> SetNicknameHandler;

  static bool IsUserLoaded() { return IsUserLoadedHandler && IsUserLoadedHandler(); }
  static std::string GetNickname() { return GetNicknameHandler ? GetNicknameHandler() : std::string(); }
  static void SetNickname(const std::string& name) {
    if (SetNicknameHandler) SetNicknameHandler(name);
  }
};

}  // namespace orv
