/*
 * Drives the auth controller through start-up, guest creation, retries and token requests against
 * a scripted service, with no network or real clock. Init reloads the cached user or signs in a
 * guest, and the service's call counter shows how many guests were tried for. Time moves only
 * through Tick, so waits of minutes run at once and can be checked to the half second. The
 * fixture's callbacks read its members when called, which lets a test go offline or unlink the
 * install while a controller is running.
 */
#include "game/online/auth_controller.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"

namespace orv::online {
namespace {

using auth::AuthErrorKind;
using auth::AuthTask;
using auth::AuthUser;

// A service whose answers the test scripts.
class ScriptedAuth : public auth::AuthService {
 public:
  std::optional<AuthUser> current;
  Signal<> changed;
  std::optional<AuthErrorKind> reload_error;
  bool anon_fails = false;
  int anon_calls = 0;

  const std::optional<AuthUser>& CurrentUser() const override { return current; }
  Signal<>& StateChanged() override { return changed; }
  // A user who is gone or disabled is dropped from the service as well, while a network failure
  // leaves the cached one in place. Success needs a current user, since it is dereferenced.
  AuthTask<AuthUser> Reload() override {
    if (reload_error) {
      if (*reload_error == AuthErrorKind::UserNotFound || *reload_error == AuthErrorKind::UserDisabled) current.reset();
      return AuthTask<AuthUser>::Failed(*reload_error, "reload failed");
    }
    return AuthTask<AuthUser>::Succeeded(*current);
  }
  AuthTask<AuthUser> SignInAnonymously() override {
    // Counted before the failure check, so failed attempts show up too; the retry test depends on
    // that. The count also gives each guest its own uid, such as guest-1.
    ++anon_calls;
    if (anon_fails) return AuthTask<AuthUser>::Failed(AuthErrorKind::NetworkRequestFailed, "offline");
    current = AuthUser{"guest-" + std::to_string(anon_calls), "", true, {}, false};
    return AuthTask<AuthUser>::Succeeded(*current);
  }
  AuthTask<AuthUser> SignInWithEmail(const std::string&, const std::string&) override {
    return AuthTask<AuthUser>::Failed(AuthErrorKind::InvalidCredential, "no");
  }
  AuthTask<AuthUser> CreateUserWithEmail(const std::string&, const std::string&) override {
    return AuthTask<AuthUser>::Failed(AuthErrorKind::Failure, "no");
  }
  AuthTask<AuthUser> LinkWithCredential(const auth::EmailCredential&) override {
    return AuthTask<AuthUser>::Failed(AuthErrorKind::Failure, "no");
  }
  AuthTask<auth::Done> SendPasswordResetEmail(const std::string&) override {
    return AuthTask<auth::Done>::Succeeded({});
  }
  void SignOut() override { current.reset(); }
  AuthTask<std::string> GetIdToken(bool) override { return AuthTask<std::string>::Succeeded("token"); }
};

// Supplies the controller's surroundings as callbacks over plain members and records what it asks
// of them: an account forgotten, or a linked sign-in required for an address.
class AuthControllerTest : public ::testing::Test {
 protected:
  AuthControllerTest() {
    log::SetEnabled(false);
    binding.was_linked_install = [this] { return linked; };
    binding.last_linked_email = [] { return std::string("pilot@example.com"); };
    binding.forget_deleted_account = [this] {
      ++forgotten;
      // The install stops counting as linked, which lets the controller go on to make a guest.
      linked = false;
    };
    conditions.internet_reachable = [this] { return online; };
    // The signal is static and the slot captures this fixture, so the destructor disconnects it.
    required = AuthController::LinkedSignInRequired.Connect([this](const std::string& e) { required_for = e; });
  }
  ~AuthControllerTest() override {
    required.Disconnect();
    log::SetEnabled(true);
  }
  ScriptedAuth service;
  AuthController::CloudBinding binding;
  AuthController::Conditions conditions;
  bool linked = false, online = true;
  int forgotten = 0;
  std::string required_for;
  Connection required;
};

TEST_F(AuthControllerTest, ReloadFailuresByKind) {
  struct Row {
    AuthErrorKind kind;
    bool linked;
    bool keeps_cached, forgets, waits_for_sign_in;
  };
  const Row rows[] = {
      {AuthErrorKind::NetworkRequestFailed, true, true, false, false},
      {AuthErrorKind::UserNotFound, true, false, true, false},  // forgotten, so a guest starts
      {AuthErrorKind::UserDisabled, true, false, false, true},
  };
  for (const Row& r : rows) {
    // A new service for each row, because a reload can clear the user and the guest counter has to
    // start at 0.
    ScriptedAuth s;
    s.current = AuthUser{"account", "pilot@example.com", false, {"password"}, false};
    s.reload_error = r.kind;
    linked = r.linked;
    forgotten = 0;
    required_for.clear();
    AuthController auth(&s, binding, conditions);
    auth.Init();
    EXPECT_TRUE(auth.IsAuthSettled());
    EXPECT_EQ(auth.Uid() == "account", r.keeps_cached) << static_cast<int>(r.kind);
    EXPECT_EQ(forgotten == 1, r.forgets);
    EXPECT_EQ(!required_for.empty(), r.waits_for_sign_in);
    // Only the forgotten account is replaced by a guest. A disabled one stays linked and waits for
    // its owner to sign in, and a network failure keeps the cached user.
    EXPECT_EQ(s.anon_calls, r.forgets ? 1 : 0);
  }
}

// An install whose store could not open keeps nothing: a guest made there would be one more
// account on the server at every launch, out of reach at the next. It plays signed out, and no
// path (the first session, a sign-out's new guest, the retry loop) makes one.
TEST_F(AuthControllerTest, AnInstallThatCannotKeepAnAccountMakesNoGuest) {
  // Set before the controller is built, so that its very first session already follows the rule.
  binding.can_keep_account = [] { return false; };
  AuthController auth(&service, binding, conditions);
  auth.Tick(0);
  auth.Init();
  EXPECT_TRUE(auth.IsAuthSettled());
  EXPECT_FALSE(auth.IsSignedIn());
  // Both start at the opposite of what is expected, so the checks pass only if the callback really
  // ran and answered false.
  bool answered = false, ok = true;
  auth.ReanonAsync([&](bool o, std::optional<std::string>) {
    answered = true;
    ok = o;
  });
  EXPECT_TRUE(answered);
  EXPECT_FALSE(ok);
  // Two minutes is well past the longest wait of 30 s between attempts, so a retry loop would have
  // shown itself.
  for (double t = 0; t <= 120; t += 0.5) auth.Tick(t);
  EXPECT_FALSE(auth.IsReanonRetryRunning());
  EXPECT_EQ(service.anon_calls, 0);
  std::optional<std::string> token = "unset";
  auth.GetIdTokenAsync(false, [&](std::optional<std::string> t) { token = t; });
  EXPECT_FALSE(token) << "no session to hand out";
}

TEST_F(AuthControllerTest, GuestRetryWaitsGrowAndHoldWhileOffline) {
  service.anon_fails = true;
  AuthController auth(&service, binding, conditions);
  // Sets the clock to 0 before Init makes its failing attempt; the first retry then falls at 5.
  auth.Tick(0);
  auth.Init();
  EXPECT_EQ(service.anon_calls, 1);
  EXPECT_TRUE(auth.IsReanonRetryRunning());
  std::vector<double> attempts;
  for (double t = 0; t <= 100; t += 0.5) {
    const int before = service.anon_calls;
    auth.Tick(t);
    // A rise in the call count during one Tick marks an attempt at that time. With waits of 5, 10,
    // 20, 30 and 30 s these come at 5, 15, 35, 65 and 95, so the 100 s hold exactly the five
    // needed below.
    if (service.anon_calls != before) attempts.push_back(t);
  }
  ASSERT_GE(attempts.size(), 5u);
  EXPECT_EQ(attempts[0], 5);
  EXPECT_EQ(attempts[1] - attempts[0], 10);
  EXPECT_EQ(attempts[2] - attempts[1], 20);
  EXPECT_EQ(attempts[3] - attempts[2], 30);
  EXPECT_EQ(attempts[4] - attempts[3], 30);

  // Offline: no attempts, and the wait does not grow.
  online = false;
  // The next attempt would be due at 125, so the 100 s offline would see several if the connection
  // were not asked about.
  const int before = service.anon_calls;
  for (double t = 100; t <= 200; t += 0.5) auth.Tick(t);
  EXPECT_EQ(service.anon_calls, before);
  online = true;
  service.anon_fails = false;
  // 40 s leaves room for one full wait of 30 s, but not for one that had doubled to 60 while
  // offline.
  for (double t = 200; t <= 240 && auth.IsReanonRetryRunning(); t += 0.5) auth.Tick(t);
  EXPECT_FALSE(auth.IsReanonRetryRunning());
  EXPECT_TRUE(auth.IsSignedIn());
  EXPECT_TRUE(auth.IsAnonymous());
}

TEST_F(AuthControllerTest, TokensWaitForAFirstUserThenGiveUp) {
  // Without a service or a call to Init no user can appear, so the request can end only by its
  // time limit.
  AuthController none(nullptr, binding, conditions);
  // The preset value tells a callback that has not run from one that delivered no token.
  std::optional<std::string> token = std::string("unset");
  none.GetIdTokenAsync(false, [&](std::optional<std::string> t) { token = t; });
  EXPECT_EQ(token, std::string("unset"));  // waits: no user yet, not settled
  // The limit lies somewhere within these 16 s; the request is answered with nothing instead of
  // being left open.
  for (double t = 0; t <= 16; t += 0.2) none.Tick(t);
  EXPECT_FALSE(token.has_value());

  AuthController auth(&service, binding, conditions);
  auth.Init();
  // Init has already signed in a guest, so the answer comes inside this call, with no Tick. The
  // variable was empty until now, so the token can only be from this controller.
  auth.GetIdTokenAsync(false, [&](std::optional<std::string> t) { token = t; });
  EXPECT_EQ(token.value_or(""), "token");
}

}  // namespace
}  // namespace orv::online
