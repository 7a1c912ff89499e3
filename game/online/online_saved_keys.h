#pragma once
// The online services' saved keys.
namespace orv {

struct OnlineSavedKeys {
  // Kept on this device: the local user record and its hash.
  static constexpr const char* kUser = "current_user";
  static constexpr const char* kUserHash = "current_user_hash";
};

}  // namespace orv
