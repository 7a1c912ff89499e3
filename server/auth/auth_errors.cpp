/*
 * Maps error kinds to their wire code and HTTP status, and codes back to kinds, by searching one
 * constant table whose rows live as long as the program.
 */
#include "server/auth/auth_errors.h"

#include <array>

namespace orv::server {
namespace {

// Failure must stay first, since AuthErrorInfoOf falls back to row 0 for a kind it cannot find.
constexpr std::array<AuthErrorInfo, 13> kTable{{
    {AuthErrorKind::Failure, "FAILURE", 400},
    {AuthErrorKind::InvalidToken, "INVALID_TOKEN", 400},
    {AuthErrorKind::InvalidCredential, "INVALID_CREDENTIAL", 400},
    {AuthErrorKind::UserDisabled, "USER_DISABLED", 403},
    {AuthErrorKind::EmailAlreadyInUse, "EMAIL_EXISTS", 409},
    {AuthErrorKind::CredentialAlreadyInUse, "CREDENTIAL_ALREADY_IN_USE", 409},
    {AuthErrorKind::InvalidEmail, "INVALID_EMAIL", 400},
    {AuthErrorKind::WrongPassword, "WRONG_PASSWORD", 400},
    {AuthErrorKind::TooManyRequests, "TOO_MANY_REQUESTS", 429},
    {AuthErrorKind::UserNotFound, "USER_NOT_FOUND", 404},
    {AuthErrorKind::ProviderAlreadyLinked, "PROVIDER_ALREADY_LINKED", 409},
    {AuthErrorKind::WeakPassword, "WEAK_PASSWORD", 400},
    {AuthErrorKind::None, "", 200},
}};

}  // namespace

const AuthErrorInfo& AuthErrorInfoOf(AuthErrorKind kind) {
  for (const auto& e : kTable)
    if (e.kind == kind) return e;
  return kTable[0];
}

std::optional<AuthErrorKind> AuthErrorKindOfCode(std::string_view code) {
  // None has the empty code in the table, so without this check an empty string would come back as
  // None instead of no match.
  if (code.empty()) return std::nullopt;
  for (const auto& e : kTable)
    if (e.code == code) return e.kind;
  return std::nullopt;
}

}  // namespace orv::server
