/*
 * Checks the account rules that need no server: when a deletion counts as done, which form entries
 * pass, and which message each sign-in error gets. The functions are static and take plain values,
 * so the tests need no controller, session or shared setup. Messages are compared through their
 * localization keys, which keeps the tests independent of the language's wording.
 */
#include "game/online/account_controller.h"

#include <gtest/gtest.h>

#include "game/localization/localization.h"

namespace orv::online {
namespace {

using Kind = auth::AuthErrorKind;

TEST(AccountController, DeletionCountsOnlyAConfirmedJsonAnswer) {
  // Confirmation needs both a successful request and a top-level boolean true in valid JSON; a
  // search for the text would wrongly accept several of these rows.
  struct Row {
    bool ok;
    const char* body;
    bool confirmed;
  };
  const Row rows[] = {
      {true, R"({"success":true})", true},
      {true, R"({ "success" : true, "x": 1 })", true},
      {true, R"({"success":false,"note":"\"success\":true"})", false},  // the text appears, the answer says no
      {true, R"({"error":"X","detail":{"success":true}})", false},       // not top-level
      {true, R"({"success":"true"})", false},
      {true, R"(["success":true])", false},
      {true, "not json \"success\":true", false},
      {false, R"({"success":true})", false},  // not a 200
  };
  for (const Row& r : rows) EXPECT_EQ(AccountController::IsDeleteConfirmed(r.ok, std::string(r.body)), r.confirmed) << r.body;
  // A successful request without a body confirms nothing.
  EXPECT_FALSE(AccountController::IsDeleteConfirmed(true, std::nullopt));
}

TEST(AccountController, FormChecks) {
  EXPECT_TRUE(AccountController::IsValidEmail("a@b.co"));
  EXPECT_FALSE(AccountController::IsValidEmail("a b@c.de"));
  EXPECT_FALSE(AccountController::IsValidEmail("a@b"));
  EXPECT_FALSE(AccountController::IsValidEmail(""));
  // Six characters is the shortest password accepted, the same number the weak-password message is
  // given.
  EXPECT_FALSE(AccountController::IsValidPassword("12345"));
  EXPECT_TRUE(AccountController::IsValidPassword("123456"));
}

TEST(AccountController, ErrorWording) {
  EXPECT_EQ(AccountController::SignUpError(Kind::EmailAlreadyInUse, ""), Loc::Get("Messages.Account.EmailInUse"));
  EXPECT_EQ(AccountController::SignUpError(Kind::CredentialAlreadyInUse, ""), Loc::Get("Messages.Account.EmailInUse"));
  EXPECT_EQ(AccountController::SignUpError(Kind::WeakPassword, ""), Loc::Get("Messages.Account.WeakPassword", 6));
  // The wording depends on the action too: a disabled user gets the general failure here but a
  // message of its own at sign-in.
  EXPECT_EQ(AccountController::SignUpError(Kind::UserDisabled, ""), Loc::Get("Messages.Account.SignUpFailed"));
  EXPECT_EQ(AccountController::SignInError(Kind::UserNotFound, ""), Loc::Get("Messages.Account.BadCredentials"));
  EXPECT_EQ(AccountController::SignInError(Kind::UserDisabled, ""), Loc::Get("Messages.Account.Disabled"));
  EXPECT_EQ(AccountController::SignInError(Kind::EmailAlreadyInUse, ""), Loc::Get("Messages.Account.SignInFailed"));
  EXPECT_EQ(AccountController::ResetError(Kind::TooManyRequests, ""), Loc::Get("Messages.Account.TooMany"));
  EXPECT_EQ(AccountController::ResetError(Kind::Failure, ""), Loc::Get("Messages.Account.ResetFailed"));
  // The comparison above would hold even if the text dropped its argument, so this checks that the
  // number reaches the player.
  EXPECT_NE(Loc::Get("Messages.Account.WeakPassword", 6).find('6'), std::string::npos);
}

}  // namespace
}  // namespace orv::online
