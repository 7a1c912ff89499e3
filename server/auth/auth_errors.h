#pragma once
// Error codes of the authentication API. Each code stands for exactly one error kind of the
// client's authentication service; the kind's number travels with the code ("errorKind") so
// the client needs no table of its own.
#include <optional>
#include <string_view>

namespace orv::server {

enum class AuthErrorKind : int {
  None = 0,
  Failure = 1,
  InvalidToken = 2,  // an id, refresh or reset token that is malformed, expired or revoked
  InvalidCredential = 4,
  UserDisabled = 5,
  EmailAlreadyInUse = 8,
  CredentialAlreadyInUse = 10,
  InvalidEmail = 11,
  WrongPassword = 12,
  TooManyRequests = 13,
  UserNotFound = 14,
  ProviderAlreadyLinked = 15,
  WeakPassword = 23,
};

struct AuthErrorInfo {
  AuthErrorKind kind;
  std::string_view code;  // "EMAIL_EXISTS", ...
  int http_status;
};

// The one table of codes; every kind above but None appears exactly once.
const AuthErrorInfo& AuthErrorInfoOf(AuthErrorKind kind);
std::optional<AuthErrorKind> AuthErrorKindOfCode(std::string_view code);

}  // namespace orv::server
