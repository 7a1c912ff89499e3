// The client's authentication service against a real server: sessions across restarts, link,
// error kinds, the 401-then-refresh path, sessions the server ended.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/http.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "services/auth/auth_service.h"
#include "tests/server/test_server.h"
#include "tests/support/answer_server.h"

namespace orv::auth {
namespace {

using server::testing::LogCapture;
using server::testing::TestServer;

// Runs main-thread work itself between polls, because the test body occupies the thread that would
// otherwise do it. The result is returned by value: callers pass temporaries such as the task from
// SignInAnonymously, and a reference would dangle once the statement ends.
template <class T>
AuthTask<T> Wait(const AuthTask<T>& task) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!task.IsCompleted() && std::chrono::steady_clock::now() < deadline) {
    PumpMainThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Not fatal: after the 20 seconds the test is marked failed, but the task is still returned, so
  // the caller goes on with one that is not complete.
  EXPECT_TRUE(task.IsCompleted()) << "the task did not finish";
  return task;
}

// Until every transfer of the client has finished (or ten seconds passed).
void Drain(HttpClient& http) {
  // For transfers that no task reports on, such as those SignOut starts. Running out of time here
  // fails nothing by itself; the expectations after the call have to notice.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (http.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
    PumpMainThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Runs a fixed number of rounds, at least 2 ms apart, and checks no condition. A caller that waits
// for something has to loop around it, as CallFunction does.
void Pump(int frames) {
  for (int i = 0; i < frames; ++i) {
    PumpMainThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

template <class T>
AuthErrorKind KindOf(const AuthTask<T>& task) {
  Wait(task);
  // None says only that the task did not fault. For a task that ran out of time, the failed
  // expectation in Wait is what marks the test.
  return task.IsFaulted() ? task.Error().kind : AuthErrorKind::None;
}

// The order of the members matters, since they are built top to bottom and destroyed in reverse:
// the service needs the server's address, the client and the store, and it goes before all three.
// The client likewise goes before the server, so its connections are closed by the time the server
// stops.
class AuthClient : public ::testing::Test {
 protected:
  LogCapture logs;
  TestServer server;
  HttpClient http;
  MemoryPreferenceStore prefs;

  // The store belongs to the caller and must outlive the service. Two services made one after the
  // other on the same store are two runs of one install; separate stores are separate installs.
  std::unique_ptr<ServerAuthService> Make(PreferenceStore& store) {
    return std::make_unique<ServerAuthService>(ServerAuthOptions{server.base_url()}, http, store);
  }
  std::unique_ptr<ServerAuthService> auth = Make(prefs);
  // Signals counted since the test began. Restart does not reset it, so a test that wants a fresh
  // count sets it to zero itself.
  int changes = 0;
  ScopedConnection watch = auth->StateChanged().Connect([this] { ++changes; });

  // The app quits and starts again on the same preference store.
  void Restart() {
    // Disconnects from the old service before the next line destroys it.
    watch = ScopedConnection{};
    // The new service is built before the assignment deletes the old one, so for a moment both
    // exist on the same store. What the new one knows comes from what was already saved.
    auth = Make(prefs);
    watch = auth->StateChanged().Connect([this] { ++changes; });
  }

  // What the cloud-function client does with a token: POST, and after a 401 once more with a
  // forced refresh.
  long CallFunction(const std::string& name, int* posts) {
    // The completion writes to the locals out and done by reference, so the lambda must not return
    // before it has run. The loop therefore has no time limit.
    auto send = [&](const std::string& token) {
      HttpResponse out;
      bool done = false;
      http.Post(server.base_url() + "/functions/" + name, "{}",
                {{"Content-Type", "application/json; charset=UTF-8"}, {"Authorization", "Bearer " + token}}, {},
                [&](HttpResponse r) {
                  out = std::move(r);
                  done = true;
                });
      while (!done) Pump(1);
      ++*posts;
      return out;
    };
    // The result is the HTTP status of the last post, -1 when there was no token to start with, or
    // -2 when the forced refresh failed. The two negative values cannot be mistaken for a status.
    const auto first = Wait(auth->GetIdToken(false));
    if (!first.IsSucceeded()) return -1;
    auto r = send(first.Result());
    // Only a 401 leads to a second post. If that one is answered 401 too, the status is returned
    // as it is, so posts grows by at most two per call.
    if (r.status != 401) return r.status;
    const auto again = Wait(auth->GetIdToken(true));
    if (!again.IsSucceeded()) return -2;
    return send(again.Result()).status;
  }
};

TEST_F(AuthClient, AGuestSessionSurvivesARestart) {
  const auto t = Wait(auth->SignInAnonymously());
  ASSERT_TRUE(t.IsSucceeded()) << t.Error().message;
  const AuthUser guest = t.Result();
  EXPECT_TRUE(guest.is_anonymous);
  EXPECT_TRUE(guest.provider_ids.empty());
  // Going from no user to a guest is a single state change.
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(auth->CurrentUser());
  EXPECT_EQ(auth->CurrentUser()->uid, guest.uid);
  EXPECT_TRUE(prefs.HasKey(ServerAuthService::kRefreshTokenKey));

  // Destroyed before the next service is made, so only the store can carry the session over.
  auth.reset();  // the app quits
  auto restarted = Make(prefs);
  ASSERT_TRUE(restarted->CurrentUser()) << "the user is there before any network call";
  EXPECT_EQ(*restarted->CurrentUser(), guest);
  // The new service has the refresh token from the store but no ID token yet, so even an unforced
  // request has to fetch one from the server.
  const auto token = Wait(restarted->GetIdToken(false));
  ASSERT_TRUE(token.IsSucceeded()) << token.Error().message;
  EXPECT_FALSE(token.Result().empty());
  EXPECT_TRUE(Wait(restarted->Reload()).IsSucceeded());
}

// A store that kept the refresh token but lost its user (cut to nothing, emptied, damaged) starts
// signed out; the next guest sign-in takes the same account back instead of making a new one.
TEST_F(AuthClient, ATokenWithoutItsUserSignsBackIntoTheSameAccount) {
  const struct {
    const char* what;
    std::function<void(PreferenceStore&)> damage;
  } rows[] = {
      {"an empty user", [](PreferenceStore& p) { p.SetString(ServerAuthService::kUserKey, ""); }},
      {"no user", [](PreferenceStore& p) { p.DeleteKey(ServerAuthService::kUserKey); }},
      {"an unreadable user", [](PreferenceStore& p) { p.SetString(ServerAuthService::kUserKey, "{\"uid\":"); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Without this the second row would find the session the first one repaired, and would not
    // begin with an account of its own.
    prefs.DeleteAll();
    Restart();
    const auto first = Wait(auth->SignInAnonymously());
    ASSERT_TRUE(first.IsSucceeded()) << first.Error().message;
    const std::string uid = first.Result().uid;
    // Done after the sign-in has finished, so the sign-in cannot write the user back over the
    // damage. The running service keeps its own copy; the damage shows at the restart.
    r.damage(prefs);

    Restart();
    EXPECT_FALSE(auth->CurrentUser()) << "starts signed out";
    EXPECT_FALSE(prefs.GetString(ServerAuthService::kRefreshTokenKey).empty()) << "the token stays in the store";
    const auto again = Wait(auth->SignInAnonymously());
    ASSERT_TRUE(again.IsSucceeded()) << again.Error().message;
    // The same uid is the proof that the kept token was used: a new guest would have been given
    // another one.
    EXPECT_EQ(again.Result().uid, uid);
    ASSERT_TRUE(auth->CurrentUser());
    EXPECT_EQ(auth->CurrentUser()->uid, uid);
    EXPECT_TRUE(Wait(auth->Reload()).IsSucceeded()) << "the session is a live one";

    Restart();  // and it is whole on disk again
    ASSERT_TRUE(auth->CurrentUser());
    EXPECT_EQ(auth->CurrentUser()->uid, uid);
  }
}

// A kept token the server refuses gives way to a new guest; one that cannot be tried (no server)
// is neither replaced nor dropped.
TEST_F(AuthClient, AKeptTokenIsDroppedOnlyWhenTheServerRefusesIt) {
  // The fixture's service was built before these two writes, so it takes the Restart below for a
  // service to start from them.
  prefs.SetString(ServerAuthService::kRefreshTokenKey, "no-such-token");
  prefs.SetString(ServerAuthService::kUserKey, "");
  {
    MemoryPreferenceStore offline_prefs;
    offline_prefs.SetString(ServerAuthService::kRefreshTokenKey, "kept");
    offline_prefs.SetString(ServerAuthService::kUserKey, "");
    // Nothing is expected to listen on this port, so the attempt fails without an answer. That
    // says nothing about the token, which therefore has to stay.
    ServerAuthService offline(ServerAuthOptions{"http://127.0.0.1:9"}, http, offline_prefs);
    EXPECT_EQ(KindOf(offline.SignInAnonymously()), AuthErrorKind::NetworkRequestFailed);
    EXPECT_FALSE(offline.CurrentUser());
    EXPECT_EQ(offline_prefs.GetString(ServerAuthService::kRefreshTokenKey), "kept");
  }
  Restart();
  const auto t = Wait(auth->SignInAnonymously());
  ASSERT_TRUE(t.IsSucceeded()) << t.Error().message;
  EXPECT_TRUE(t.Result().is_anonymous);
  // The refused token has been overwritten by the new guest's; left in place, it would be tried
  // again at the next start.
  EXPECT_NE(prefs.GetString(ServerAuthService::kRefreshTokenKey), "no-such-token");
}

TEST_F(AuthClient, LinkingKeepsTheUidAndAddsThePasswordProvider) {
  const std::string uid = Wait(auth->SignInAnonymously()).Result().uid;
  // The address is given in mixed case on purpose: the linked user has it in lower case, and the
  // second install signs in with that form.
  const auto linked = Wait(auth->LinkWithCredential(AuthService::MakeEmailCredential("Link@Example.com", "secret-1")));
  ASSERT_TRUE(linked.IsSucceeded()) << linked.Error().message;
  EXPECT_EQ(linked.Result().uid, uid);
  EXPECT_FALSE(linked.Result().is_anonymous);
  EXPECT_EQ(linked.Result().provider_ids, std::vector<std::string>{"password"});
  EXPECT_EQ(linked.Result().email, "link@example.com");
  // The one change counted is the guest sign-in; linking adds none because the uid stays the same.
  EXPECT_EQ(changes, 1) << "the same user: no state change";

  // Another install signs in to the linked account.
  MemoryPreferenceStore other_prefs;
  // Its own store makes this a separate install that knows nothing of the guest session, so the
  // uid can only come from the server.
  auto other = Make(other_prefs);
  const auto in = Wait(other->SignInWithEmail("link@example.com", "secret-1"));
  ASSERT_TRUE(in.IsSucceeded());
  EXPECT_EQ(in.Result().uid, uid);

  for (const auto& key : prefs.Keys())
    EXPECT_EQ(prefs.GetString(key).find("secret-1"), std::string::npos) << "the password is never stored: " << key;
}

TEST_F(AuthClient, ServerRefusalsArriveAsTheirErrorKinds) {
  MemoryPreferenceStore p2;
  // The owner has its own store, so its session and the guest's do not overwrite each other. Its
  // account supplies the used e-mail and the already linked provider for the cases below.
  auto owner = Make(p2);
  ASSERT_TRUE(Wait(owner->CreateUserWithEmail("owner@example.com", "secret-1")).IsSucceeded());
  ASSERT_TRUE(Wait(auth->SignInAnonymously()).IsSucceeded());

  struct Case {
    const char* what;
    // A function rather than a task, so building the table sends nothing and the calls run one at
    // a time, in order.
    std::function<AuthErrorKind()> run;
    AuthErrorKind kind;
  };
  // A wrong password and an unknown account give the same kind, and a reset mail for an unknown
  // address succeeds, so the answers do not reveal which addresses have accounts. The rows share
  // one guest: a call that changed it would upset the link rows after it.
  const std::vector<Case> cases = {
      {"wrong password", [&] { return KindOf(auth->SignInWithEmail("owner@example.com", "nope-nope")); }, AuthErrorKind::InvalidCredential},
      {"unknown account", [&] { return KindOf(auth->SignInWithEmail("ghost@example.com", "secret-1")); }, AuthErrorKind::InvalidCredential},
      {"malformed e-mail", [&] { return KindOf(auth->SignInWithEmail("ghost", "secret-1")); }, AuthErrorKind::InvalidEmail},
      {"sign-up with a used e-mail", [&] { return KindOf(auth->CreateUserWithEmail("owner@example.com", "secret-1")); }, AuthErrorKind::EmailAlreadyInUse},
      {"link to another account", [&] { return KindOf(auth->LinkWithCredential({"owner@example.com", "secret-1"})); }, AuthErrorKind::CredentialAlreadyInUse},
      {"weak password", [&] { return KindOf(auth->LinkWithCredential({"mine@example.com", "123"})); }, AuthErrorKind::WeakPassword},
      {"link twice", [&] { return KindOf(owner->LinkWithCredential({"again@example.com", "secret-1"})); }, AuthErrorKind::ProviderAlreadyLinked},
      {"reset mail for an unknown address", [&] { return KindOf(auth->SendPasswordResetEmail("ghost@example.com")); }, AuthErrorKind::None},
      {"reset mail for a malformed address", [&] { return KindOf(auth->SendPasswordResetEmail("ghost")); }, AuthErrorKind::InvalidEmail},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.kind) << c.what;
  EXPECT_TRUE(auth->CurrentUser() && auth->CurrentUser()->is_anonymous) << "failed calls leave the guest as it was";
}

TEST_F(AuthClient, NoServerIsANetworkFailure) {
  MemoryPreferenceStore p2;
  ServerAuthService offline(ServerAuthOptions{"http://127.0.0.1:1", 2, 2}, http, p2);
  EXPECT_EQ(KindOf(offline.SignInAnonymously()), AuthErrorKind::NetworkRequestFailed);
  EXPECT_FALSE(offline.CurrentUser());
  // A different kind from the sign-in above: having no user is reported as such, not as a network
  // failure.
  EXPECT_EQ(KindOf(offline.GetIdToken(false)), AuthErrorKind::Failure) << "no user, no token";
}

TEST_F(AuthClient, AStaleTokenGets401ThenTheRefreshedTokenGoesThrough) {
  ASSERT_TRUE(Wait(auth->CreateUserWithEmail("stale@example.com", "secret-1")).IsSucceeded());
  int posts = 0;
  EXPECT_EQ(CallFunction("loadCloudSave", &posts), 200);
  EXPECT_EQ(posts, 1);

  // The server's clock runs two hours ahead: the token the client holds has expired there.
  server.Advance(2 * 3600 * 1000);
  // Only the server's clock moved, so the client still takes its token for a good one and sends
  // it. The 401 is what makes it refresh: one post refused, one accepted, two in all.
  posts = 0;
  EXPECT_EQ(CallFunction("loadCloudSave", &posts), 200);
  EXPECT_EQ(posts, 2) << "one 401, one retry with the refreshed token";
  // The authenticated calls of the service itself take the same path.
  server.Advance(2 * 3600 * 1000);
  // The second advance makes the token refreshed a moment ago stale as well, so Reload starts from
  // an expired one again.
  EXPECT_TRUE(Wait(auth->Reload()).IsSucceeded());
}

TEST_F(AuthClient, ForcedRefreshesAtOnceShareOneRequest) {
  ASSERT_TRUE(Wait(auth->SignInAnonymously()).IsSucceeded());
  // Both calls are made before the main thread is pumped, so the second finds the first still
  // under way and joins it. Equal tokens show that one answer served both.
  auto a = auth->GetIdToken(true);
  auto b = auth->GetIdToken(true);
  Wait(a);
  Wait(b);
  ASSERT_TRUE(a.IsSucceeded() && b.IsSucceeded());
  EXPECT_EQ(a.Result(), b.Result());
  EXPECT_TRUE(Wait(auth->GetIdToken(true)).IsSucceeded()) << "the rotated token keeps working";
}

TEST_F(AuthClient, SignOutForgetsTheSessionHereAndOnTheServer) {
  ASSERT_TRUE(Wait(auth->CreateUserWithEmail("out@example.com", "secret-1")).IsSucceeded());
  // Read now, because SignOut deletes the key and the token is needed below to try it against the
  // server.
  const std::string refresh = prefs.GetString(ServerAuthService::kRefreshTokenKey);
  auth->SignOut();
  // No pumping in between: the local session is gone as soon as SignOut returns, whatever becomes
  // of the request to the server.
  EXPECT_FALSE(auth->CurrentUser());
  // One for the sign-up, one for the sign-out.
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(prefs.HasKey(ServerAuthService::kRefreshTokenKey));
  EXPECT_FALSE(prefs.HasKey(ServerAuthService::kUserKey));
  // The revocation travels in the background. Without waiting for it, the direct post below could
  // reach the server first and find the token still valid.
  Drain(http);
  EXPECT_EQ(server.Post("/auth/v1/token", orv::Json{{"refreshToken", refresh}}).status, 400) << "revoked";
  EXPECT_EQ(KindOf(auth->GetIdToken(false)), AuthErrorKind::Failure);
}

TEST_F(AuthClient, SessionsTheServerEndedDropTheUser) {
  struct Case {
    const char* what;
    std::function<void(const std::string& uid)> end;
    std::function<AuthErrorKind()> probe;
    AuthErrorKind kind;
  };
  // The lambdas reach auth through the fixture, so a probe that runs after Restart uses the new
  // service and not the one the row began with.
  const std::vector<Case> cases = {
      {"deleted account, reloaded",
       [&](const std::string& uid) { server.server().auth().DeleteAccount(uid); },
       [&] { return KindOf(auth->Reload()); }, AuthErrorKind::UserNotFound},
      // After a restart only the refresh token is held: the reload must still tell a deleted or
      // disabled account from a session that merely ended (the game forgets a deleted account
      // and starts a guest).
      {"deleted account, reloaded after a restart",
       [&](const std::string& uid) {
         server.server().auth().DeleteAccount(uid);
         Restart();
       },
       [&] { return KindOf(auth->Reload()); }, AuthErrorKind::UserNotFound},
      {"disabled account, reloaded after a restart",
       [&](const std::string& uid) {
         server.server().auth().SetDisabled(uid, true);
         Restart();
       },
       [&] { return KindOf(auth->Reload()); }, AuthErrorKind::UserDisabled},
      {"deleted account, refreshed",
       [&](const std::string& uid) { server.server().auth().DeleteAccount(uid); },
       [&] { return KindOf(auth->GetIdToken(true)); }, AuthErrorKind::UserNotFound},
      {"disabled account, refreshed",
       [&](const std::string& uid) { server.server().auth().SetDisabled(uid, true); },
       [&] { return KindOf(auth->GetIdToken(true)); }, AuthErrorKind::UserDisabled},
      {"revoked session, refreshed",
       [&](const std::string& uid) { server.server().accounts().RevokeUserRefreshTokens(uid); },
       [&] { return KindOf(auth->GetIdToken(true)); }, AuthErrorKind::InvalidToken},
  };
  for (const auto& c : cases) {
    changes = 0;
    const auto in = Wait(auth->SignInAnonymously());
    ASSERT_TRUE(in.IsSucceeded()) << c.what;
    c.end(in.Result().uid);
    EXPECT_EQ(c.probe(), c.kind) << c.what;
    EXPECT_FALSE(auth->CurrentUser()) << c.what;
    // One for the sign-in and one for the dropped user. The restart rows also give 2, because
    // Restart connects the counter after the new service has loaded its user.
    EXPECT_EQ(changes, 2) << c.what;
    // This also keeps the rows apart: a token left behind would be tried by the next row's guest
    // sign-in.
    EXPECT_FALSE(prefs.HasKey(ServerAuthService::kRefreshTokenKey)) << c.what;
  }
}

TEST_F(AuthClient, TooManyRequestsIsItsOwnKind) {
  // These settings let one guest sign-up through and refuse the next one made right after it.
  TestServer strict([](server::ServerSettings& s) { s.rates.signup_per_address = {1, 0.0001}; });
  HttpClient own_http;  // closed before the server stops, so no idle connection holds it up
  MemoryPreferenceStore p2;
  ServerAuthService client(ServerAuthOptions{strict.base_url()}, own_http, p2);
  EXPECT_EQ(KindOf(client.SignInAnonymously()), AuthErrorKind::None);
  EXPECT_EQ(KindOf(client.SignInAnonymously()), AuthErrorKind::TooManyRequests);
}

TEST_F(AuthClient, TokensAndPasswordsStayOutOfTheLog) {
  ASSERT_TRUE(Wait(auth->CreateUserWithEmail("hush@example.com", "pass-word-9")).IsSucceeded());
  // Taken before the forced refresh, so this is the token that refresh sends to the server.
  const std::string refresh = prefs.GetString(ServerAuthService::kRefreshTokenKey);
  const std::string id = Wait(auth->GetIdToken(true)).Result();
  auth->SignOut();
  // Lets the sign-out request finish, so that what is logged about it is in the text searched
  // below.
  Drain(http);
  const std::string all = logs.All();
  for (const std::string& secret : {refresh, id, std::string("pass-word-9")})
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace orv::auth

namespace orv::auth {
namespace {

using JunkServer = orv::testing::AnswerServer;

// Answers of the wrong shape (an idToken that is a number once threw inside the completion and
// left sign-in pending for the session) settle the task as a failure and keep no session.
TEST(AuthJunkAnswers, EveryMalformedSessionAnswerSettlesAsAFailure) {
  // The first four are valid JSON objects with a member of the wrong type, the third with two: a
  // lifetime that is text and a uid that is a number. The last three are an array, text that does
  // not parse, and a null.
  const std::vector<std::string> bodies = {
      R"({"idToken":5,"refreshToken":"r","expiresIn":3600,"user":{"uid":"u"}})",
      R"({"idToken":"a","refreshToken":["r"],"expiresIn":3600,"user":{"uid":"u"}})",
      R"({"idToken":"a","refreshToken":"r","expiresIn":"soon","user":{"uid":7}})",
      R"({"idToken":"a","refreshToken":"r","expiresIn":3600,"user":"u"})",
      R"([1,2,3])",
      R"(not json at all)",
      R"(null)",
  };
  // A new server, client and store for each body, so no session or connection from one answer can
  // affect the next.
  for (const auto& body : bodies) {
    SCOPED_TRACE(body);
    JunkServer junk(body);
    HttpClient http;
    MemoryPreferenceStore prefs;
    ServerAuthService auth(ServerAuthOptions{junk.base_url(), 5, 5}, http, prefs);
    // Catches a task that never settles too: it is not faulted, so KindOf gives None.
    EXPECT_NE(KindOf(auth.SignInAnonymously()), AuthErrorKind::None);
    EXPECT_FALSE(auth.CurrentUser());
    Drain(http);
  }
  // A well-formed answer with an absurd lifetime signs in with the lifetime held.
  JunkServer fine(R"({"idToken":"a","refreshToken":"r","expiresIn":9223372036854775807,"user":{"uid":"u"}})");
  HttpClient http;
  MemoryPreferenceStore prefs;
  ServerAuthService auth(ServerAuthOptions{fine.base_url(), 5, 5}, http, prefs);
  // The lifetime is the largest signed 64-bit value, so adding it to the current time or
  // converting it to a finer unit would overflow unless it is limited first.
  EXPECT_EQ(KindOf(auth.SignInAnonymously()), AuthErrorKind::None);
  Drain(http);
}

}  // namespace
}  // namespace orv::auth
