/*
 * Checks the cloud save rules twice over: first as tables over the static decision functions, then
 * through a controller wired to in-memory fakes. A request waits in net.pending until the test
 * answers it, so the test decides what arrives and in which order, while net.sent keeps the record
 * that is counted and read. Time is the number handed to Tick, not a real clock. The preference
 * store belongs to the fixture and outlives the controller, so a second Make() acts as the next
 * start of the game. A test that begins from stored sync state therefore writes the keys before it
 * calls Make().
 */
#include "game/online/cloud_save_controller.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "online_fakes.h"

namespace orv::online {
namespace {

using D = CloudSaveDecisions;
using C = CloudSaveController;

TEST(CloudSaveDecisions, DecideBoot) {
  struct Row {
    // A cloud of -1 means that the account holds no cloud save; floor is the last version this
    // install knows of.
    int cloud, floor;
    bool sw;
    const char* writer;
    LocalSaveState local;
    bool fresh, elsewhere;
    BootChoice expected;
  };
  using L = LocalSaveState;
  using B = BootChoice;
  // An existing cloud save that is not above the floor keeps the local one. Above it, the switch,
  // the freshness, the writer and the local state decide. Writer "me" at exactly floor + 1 (5 over
  // 4) can be explained by one upload whose answer went missing, so the local save is pushed; 6
  // over 4 is one step more than that explains, and the player is asked.
  const Row rows[] = {
      {-1, 3, true, "", L::Dirty, false, true, B::StartFresh},   // empty account, another's progress
      {-1, 3, true, "", L::Dirty, true, true, B::KeepLocal},     // ... but the local save is fresh
      {-1, 3, false, "", L::Dirty, false, true, B::KeepLocal},
      {5, 5, true, "me", L::Dirty, false, false, B::KeepLocal},  // not newer, whatever the writer
      {5, 5, false, "other", L::Dirty, false, false, B::KeepLocal},
      {6, 4, true, "me", L::Dirty, true, false, B::ApplyCloud},  // switch, fresh
      {6, 4, true, "me", L::Clean, false, false, B::Ask},        // switch, not fresh
      {6, 4, false, "other", L::Clean, false, false, B::ApplyCloud},
      {6, 4, false, "", L::Clean, false, false, B::Ask},         // no writer: Clean is not enough
      {6, 4, false, "other", L::Dirty, true, false, B::ApplyCloud},
      {6, 4, false, "other", L::Dirty, false, false, B::Ask},
      {5, 4, false, "me", L::Dirty, false, false, B::PushLocal},  // own write, answer lost
      {6, 4, false, "me", L::Dirty, false, false, B::Ask},
  };
  for (const Row& r : rows) {
    // The literal "me" is this install's own id, so a row's writer counts as own only when it
    // equals it; an empty writer counts as unknown, not as another install.
    EXPECT_EQ(D::DecideBoot(r.cloud, r.floor, r.sw, r.writer, "me", r.local, r.fresh, r.elsewhere), r.expected)
        << "cloud " << r.cloud << " floor " << r.floor << " writer " << r.writer;
  }
}

TEST(CloudSaveDecisions, DecideRefusedPush) {
  struct Row {
    bool fresh_over_rich;
    int cloud, floor;
    const char* writer;
    bool fresh;
    RefusedPushChoice expected;
  };
  using R = RefusedPushChoice;
  // A fresh local save has nothing to lose and takes the cloud in each row where it is set.
  // Otherwise a push is repeated only for an own write one above the floor (5 over 4), and even
  // then not when fresh_over_rich is set: that becomes a conflict.
  const Row rows[] = {
      {false, 5, 4, "me", true, R::ApplyCloud}, {true, 5, 4, "me", true, R::ApplyCloud},
      {true, 5, 4, "me", false, R::Conflict},   {false, 5, 4, "me", false, R::RePush},
      {false, 6, 4, "me", false, R::Conflict},  {false, 5, 4, "other", false, R::Conflict},
      {false, 5, 4, "", false, R::Conflict},
  };
  for (const Row& r : rows)
    EXPECT_EQ(D::DecideRefusedPush(r.fresh_over_rich, r.cloud, r.floor, r.writer, "me", r.fresh), r.expected);
  // Refused as too far: this install's own cloud save is pushed over again, another's is asked about.
  EXPECT_EQ(D::DecideRefusedPush(false, 7, 5000, "me", "me", false, true), R::RePush);
  // The last argument says the refusal was for being too far. The floor of 5000 is then no
  // evidence, so the writer alone separates a new push from a question, and an empty writer is
  // asked about. Freshness still comes first, as the last call shows.
  EXPECT_EQ(D::DecideRefusedPush(false, 7, 5000, "other", "me", false, true), R::Conflict);
  EXPECT_EQ(D::DecideRefusedPush(false, 7, 5000, "", "me", false, true), R::Conflict);
  EXPECT_EQ(D::DecideRefusedPush(false, 7, 5000, "other", "me", true, true), R::ApplyCloud);
}

// The floor is the higher of the two versions as long as the upload after it stays within 1000 of
// the cloud. With the cloud at 5, a floor of 1004 uploads 1005 and is kept; 1005 would upload
// 1006, so the count falls back to 5. A missing cloud save counts as 0, which is why -1 with 1000
// gives 0. The row with kMax - 1 is where cloud + 1000 no longer fits in 32 bits.
TEST(CloudSaveDecisions, TheUploadFloorStaysWithinTheServersStep) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    std::int32_t cloud, floor, expected;
  } rows[] = {{5, 4, 5}, {5, 9, 9}, {5, 5 + 999, 5 + 999}, {5, 5 + 1000, 5}, {-1, 999, 999}, {-1, 1000, 0},
              {7, kMax, 7}, {kMax - 1, kMax, kMax}, {7, -3, 7}};
  for (const auto& r : rows) EXPECT_EQ(D::UploadFloor(r.cloud, r.floor), r.expected) << r.cloud << " " << r.floor;
}

// Versions start at 1, so a negative last version counts as 0 and gives 1, even the lowest one. At
// the top of the range there is no next version, and the empty result makes the caller deal with
// that instead of wrapping to a negative number.
TEST(CloudSaveDecisions, TheNextVersionNeverOverflows) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    std::int32_t last;
    std::optional<std::int32_t> next;
  } rows[] = {{0, 1}, {41, 42}, {-5, 1}, {std::numeric_limits<std::int32_t>::min(), 1}, {kMax - 1, kMax}, {kMax, std::nullopt}};
  for (const auto& r : rows) EXPECT_EQ(D::NextSaveVersion(r.last), r.next) << r.last;
}

TEST(CloudSaveDecisions, WaitsAndSchema) {
  // No requested wait still gives 2 s, 5000 ms gives one second more than asked, and a whole
  // minute is cut to 15 s.
  EXPECT_EQ(D::RateLimitWaitSeconds(0), 2.0f);
  EXPECT_EQ(D::RateLimitWaitSeconds(5000), 6.0f);
  EXPECT_EQ(D::RateLimitWaitSeconds(60000), 15.0f);
  // Text that is not plain digits, or a number too large for the type, gives 0 instead of an
  // error, and so does "1".
  EXPECT_EQ(D::SchemaVersionOf("457"), 457);
  EXPECT_EQ(D::SchemaVersionOf("1.2.3"), 0);
  EXPECT_EQ(D::SchemaVersionOf("1"), 0);
  EXPECT_EQ(D::SchemaVersionOf("+5"), 0);
  EXPECT_EQ(D::SchemaVersionOf("99999999999"), 0);
}

class CloudSaveTest : public ::testing::Test {
 protected:
  CloudSaveTest() : functions({}, tokens.Bind(), net.Bind()) {
    // The log switch is global, so the destructor has to turn it on again for the tests that
    // follow in the same process.
    log::SetEnabled(false);
    Make();
    save.Progress(3);
    // SyncFailed belongs to the class, not to one controller. One connection therefore keeps
    // collecting failures across each later Make().
    failed_conn = C::SyncFailed.Connect([this](const std::string& r) { failures.push_back(r); });
  }
  ~CloudSaveTest() override {
    // The handler writes into this fixture, so a connection left in the class-wide event would
    // call into a destroyed object.
    failed_conn.Disconnect();
    cloud.reset();
    log::SetEnabled(true);
  }
  void Make(C::Shell shell = {}) {
    // The old controller goes before the new one is built, so two of them never work on the same
    // preferences at once, just as with a real restart.
    cloud.reset();
    C::Session s;
    // The session hooks read the fixture's members when they are called, so a test can change the
    // user, the uid or the guest state after Make(). Sign-in is reported as settled and no link as
    // running, which keeps those two gates open.
    s.has_user = [this] { return has_user; };
    s.is_anonymous = [this] { return anonymous; };
    s.link_in_progress = [] { return false; };
    s.is_settled = [] { return true; };
    s.uid = [this] { return uid; };
    cloud = std::make_unique<C>(prefs, functions, s, save.Bind(), std::move(shell));
  }
  // The version is whatever the test claims the server stored; nothing here compares it with the
  // request, so pass the number the upload carried.
  static std::string SaveOk(int version, std::int64_t ms = 1800000000000) {
    return R"({"success":true,"saveVersion":)" + std::to_string(version) + R"(,"serverUpdatedAtMs":)" +
           std::to_string(ms) + R"(,"error":"","retryAfterMs":0})";
  }
  // Has the same shape as a success, with version 0 and an error code; the status code is chosen
  // separately at net.Answer.
  static std::string Refused(const std::string& code, std::int64_t retry = 0) {
    return R"({"success":false,"saveVersion":0,"serverUpdatedAtMs":0,"error":")" + code + R"(","retryAfterMs":)" +
           std::to_string(retry) + "}";
  }
  // The payload and the writer are pasted into the JSON without escaping, so neither may contain a
  // quote or a backslash.
  std::string Remote(int version, const std::string& writer, const LocalSaveSnapshot& snap) {
    return R"({"success":true,"exists":true,"payload":")" + SavePayload::Encode(snap) + R"(","saveVersion":)" +
           std::to_string(version) + R"(,"schemaVersion":0,"serverUpdatedAtMs":1800000000000,"lastWriterDeviceId":")" +
           writer + R"(","error":""})";
  }
  // Reads the newest request of whatever kind, so use it right after an upload and only when
  // something was sent: back() on an empty list is undefined. The result is empty when the body
  // does not parse.
  std::optional<SaveCloudSaveRequestDTO> LastUpload() {
    return FromJsonText<SaveCloudSaveRequestDTO>(net.sent.back().body);
  }

  MemoryPreferenceStore prefs;
  testing::FakeTokens tokens;
  testing::FakeTransport net;
  // Must stay below tokens and net: members are built in the order of declaration, and the
  // constructor binds this client to both.
  FunctionsClient functions;
  testing::MemorySave save;
  std::unique_ptr<C> cloud;
  bool has_user = true, anonymous = false;
  std::string uid = "uid-a";
  std::vector<std::string> failures;
  Connection failed_conn;
};

// Tries the three ways to an upload: the periodic check, leaving the game and an explicit flush.
// Only the flush has a caller to answer, so it is the one that reports a reason.
TEST_F(CloudSaveTest, GuestNeverUploads) {
  anonymous = true;
  cloud->Tick(1);
  cloud->OnLeave();
  std::optional<std::string> msg;
  cloud->FlushAsync([&](bool, std::optional<std::string> m) { msg = m; }, false);
  EXPECT_TRUE(net.sent.empty());
  EXPECT_EQ(msg.value_or(""), "Not signed in");
}

TEST_F(CloudSaveTest, PeriodicUploadStoresTheVersionAndHash) {
  // The first check is due at once, so an upload goes out at time 1 without waiting for the
  // interval.
  cloud->Tick(1);
  ASSERT_EQ(net.sent.size(), 1u);
  auto req = LastUpload();
  ASSERT_TRUE(req);
  EXPECT_EQ(req->saveVersion, 1);
  EXPECT_EQ(req->deviceId, cloud->GetOrCreateDeviceId());
  EXPECT_EQ(req->deviceId.size(), 32u);
  net.Answer(200, SaveOk(1));
  EXPECT_EQ(cloud->LastUploadedSaveVersion(), 1);
  EXPECT_EQ(prefs.GetInt(C::VersionKey), 1);
  EXPECT_EQ(cloud->SyncedHash(), SavePayload::Hash(save.live));
  EXPECT_EQ(cloud->LastSyncUtcMs().value_or(0), 1800000000000);
  EXPECT_EQ(prefs.GetString(C::LocalOwnerUidKey), "uid-a");
  // Nothing changed: the next check (120 s later) sends nothing.
  cloud->Tick(200);
  EXPECT_EQ(net.sent.size(), 1u);
  save.Progress(4);
  cloud->Tick(250);
  EXPECT_EQ(net.sent.size(), 1u);  // the check waits its 120 s
  // The check at 200 found nothing to send but still started a new 120 s interval, so the next one
  // is due at 320: 250 is too early and 321 is not.
  cloud->Tick(321);
  EXPECT_EQ(net.sent.size(), 2u);
  EXPECT_EQ(LastUpload()->saveVersion, 2);
}

TEST_F(CloudSaveTest, BackoffDoublesToFiveMinutesAndResetsAfterSuccess) {
  double t = 1;
  // The back-off starts at 60 s and is doubled before it is used: 120, then 240, then 480 cut to
  // the cap of 300, where it stays. The uploads fail at 1, 121, 361 and 661.
  const double expected[] = {120, 240, 300, 300};
  for (double wait : expected) {
    cloud->Tick(t);
    ASSERT_FALSE(net.pending.empty()) << t;
    net.Answer(500, R"({"success":false,"error":"INTERNAL"})");
    EXPECT_EQ(cloud->nextAllowedRetryAt(), t + wait);
    cloud->Tick(t + wait - 1);
    EXPECT_TRUE(net.pending.empty());
    t += wait;
  }
  EXPECT_EQ(failures.size(), 4u);
  EXPECT_EQ(failures[0], "INTERNAL");
  cloud->Tick(t);
  net.Answer(200, SaveOk(1));
  save.Progress(9);
  cloud->Tick(t + 120);
  net.Answer(500, "not json");
  // Without the reset by the success in between, this wait would be 300 s. Doubling from 60 again
  // gives 120.
  EXPECT_EQ(cloud->nextAllowedRetryAt(), t + 120 + 120);
  // A body that cannot be read as an answer is passed on as the failure text itself.
  EXPECT_EQ(failures.back(), "not json");
}

// Being told to slow down is not a failure: the doubling back-off stays at its starting 60 s and
// SyncFailed is not raised. The refusals fall at 10, 12 and 18, far inside the 120 s interval, so
// each must also bring the periodic check forward or the next Tick would send nothing.
TEST_F(CloudSaveTest, RateLimitedWaitsWithoutBackoffOrFailure) {
  const std::pair<std::int64_t, double> rows[] = {{0, 2}, {5000, 6}, {60000, 15}};
  double t = 10;
  for (auto [ms, wait] : rows) {
    cloud->Tick(t);
    ASSERT_FALSE(net.pending.empty());
    net.Answer(429, Refused("RATE_LIMITED", ms));
    EXPECT_EQ(cloud->nextAllowedRetryAt(), t + wait);
    EXPECT_EQ(cloud->currentRetryBackoff(), 60);
    cloud->Tick(t + wait - 0.5);
    EXPECT_TRUE(net.pending.empty());
    t += wait;
  }
  EXPECT_TRUE(failures.empty());
  cloud->Tick(t);  // the check runs again at once once the wait is over
  EXPECT_FALSE(net.pending.empty());
}

TEST_F(CloudSaveTest, PayloadCapAndEncodingFailures) {
  // A payload of exactly the cap still goes out; one character more is refused before a request is
  // made.
  save.payload_override = std::string(C::MaxPayloadChars, 'A');
  cloud->FlushAsync(nullptr, false);
  ASSERT_EQ(net.sent.size(), 1u);
  net.Answer(200, SaveOk(1));

  std::optional<std::string> msg;
  save.payload_override = std::string(C::MaxPayloadChars + 1, 'A');
  cloud->FlushAsync([&](bool, std::optional<std::string> m) { msg = m; }, false);
  EXPECT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(msg.value_or(""), "PAYLOAD_TOO_LARGE");
  // The refusal has to release the upload state as well, otherwise a later flush would queue
  // behind an upload that does not exist.
  EXPECT_FALSE(cloud->IsUploading());

  save.payload_override.reset();
  save.encode_fails = true;
  cloud->FlushAsync([&](bool, std::optional<std::string> m) { msg = m; }, false);
  EXPECT_EQ(msg.value_or(""), "ENCODE_FAILED");
  EXPECT_EQ(failures, (std::vector<std::string>{"PAYLOAD_TOO_LARGE", "ENCODE_FAILED"}));
}

// The second request is neither sent in parallel nor answered by the first upload, which may have
// taken the save before the request was made. It waits for a follow-up, and that follow-up is sent
// although the save did not change, with the next version.
TEST_F(CloudSaveTest, RequestsDuringAnUploadShareTheFollowUp) {
  std::vector<std::string> order;
  cloud->FlushAsync([&](bool ok, auto) { order.push_back(ok ? "first ok" : "first failed"); }, false);
  cloud->FlushAsync([&](bool ok, auto) { order.push_back(ok ? "queued ok" : "queued failed"); }, false);
  ASSERT_EQ(net.pending.size(), 1u);
  net.Answer(200, SaveOk(1));
  ASSERT_EQ(net.pending.size(), 1u);  // the follow-up upload
  EXPECT_EQ(LastUpload()->saveVersion, 2);
  net.Answer(200, SaveOk(2));
  EXPECT_EQ(order, (std::vector<std::string>{"first ok", "queued ok"}));
}

TEST_F(CloudSaveTest, SignOutDuringAnUploadDropsItsAnswer) {
  // A success would be recorded as "ok", so an empty value means that the callback did not run.
  // The running upload's caller hears that its answer is stale; the queued caller is dropped
  // without a call.
  std::optional<std::string> first, queued;
  cloud->FlushAsync([&](bool, std::optional<std::string> m) { first = m.value_or("ok"); }, false);
  cloud->FlushAsync([&](bool, std::optional<std::string> m) { queued = m.value_or("ok"); }, false);
  cloud->HandleSignedOut();
  net.Answer(200, SaveOk(1));
  EXPECT_EQ(first.value_or(""), "Stale (account changed)");
  EXPECT_FALSE(queued);
  // Storing version 1 or the hash here would carry the old account's sync state into the next
  // sign-in.
  EXPECT_EQ(cloud->LastUploadedSaveVersion(), 0);
  EXPECT_FALSE(prefs.HasKey(C::VersionKey));
  EXPECT_TRUE(cloud->SyncedHash().empty());
}

TEST_F(CloudSaveTest, BootPushesOwnLostAckAsTheNextVersion) {
  // Floor 4, the cloud holds v5 written by this install; the local save changed since.
  prefs.SetInt(C::VersionKey, 4);
  prefs.SetString(C::SyncUidKey, "uid-a");
  prefs.SetString(C::SyncedHashKey, "stale-hash");
  Make();
  const std::string me = cloud->GetOrCreateDeviceId();
  bool decided = false;
  cloud->BeginBootReconcile([&] { decided = true; }, nullptr);
  // The stored hash does not match the live save, which is what makes it dirty.
  EXPECT_EQ(cloud->bootLocalState(), LocalSaveState::Dirty);
  ASSERT_EQ(net.pending.size(), 1u);
  net.Answer(200, Remote(5, me, save.live));
  // The boot is released as soon as the choice is made; it does not wait for the push to be
  // answered.
  EXPECT_TRUE(decided);
  ASSERT_EQ(net.pending.size(), 1u);
  EXPECT_EQ(LastUpload()->saveVersion, 6);
  // The floor rises to the downloaded 5 before the push, so the upload carries 6. It stays at 5
  // because 6 has not been confirmed yet.
  EXPECT_EQ(cloud->LastUploadedSaveVersion(), 5);
}

// A boot whose download fails tells the player and uploads nothing until the start-up decision
// could be made; the game was played meanwhile, so a newer cloud save is asked about.
TEST_F(CloudSaveTest, AFailedBootDownloadIsToldAndDecidedAgainBeforeAnyUpload) {
  prefs.SetInt(C::VersionKey, 4);
  prefs.SetString(C::SyncUidKey, "uid-a");
  prefs.SetString(C::SyncedHashKey, SavePayload::Hash(save.live));  // clean at boot
  std::vector<std::string> warnings;
  int asked = 0;
  C::Shell shell;
  shell.show_warning = [&](const std::string& t) { warnings.push_back(t); };
  shell.show_conflict = [&](const CloudSaveRemote& r, std::function<void()> done) {
    EXPECT_EQ(r.SaveVersion, 6);
    ++asked;
    done();
  };
  Make(shell);
  // The two counters tell requests apart by URL, in lower case because the client lowers function
  // names.
  auto downloads = [&] {
    int n = 0;
    for (const auto& r : net.sent) n += r.url.find("/loadcloudsave") != std::string::npos;
    return n;
  };
  auto uploads = [&] {
    int n = 0;
    for (const auto& r : net.sent) n += r.url.find("/savecloudsave") != std::string::npos;
    return n;
  };
  cloud->Tick(1);
  bool decided = false;
  cloud->BeginBootReconcile([&] { decided = true; }, nullptr);
  while (!net.pending.empty()) net.NoAnswer();
  EXPECT_TRUE(decided) << "the game is not held back";
  EXPECT_EQ(warnings.size(), 1u);
  save.Progress(5);  // played meanwhile
  // The exact time of the second download is left open: time moves on second by second until one
  // is seen, and the loop gives up at 200.
  for (double t = 2; t < 200; t += 1) {
    cloud->Tick(t);
    if (downloads() > 1) break;
  }
  EXPECT_EQ(uploads(), 0) << "no upload before the decision";
  ASSERT_EQ(net.pending.size(), 1u);
  // Version 6 lies above the floor of 4 and comes from another device. Judged by the state at
  // boot, which was clean, it would be applied; the progress made since then is what turns it into
  // a question.
  net.Answer(200, Remote(6, "another-device", save.live));
  EXPECT_EQ(asked, 1) << "a newer cloud save is asked about, not applied over the play";
  EXPECT_EQ(save.applied, 0);
  EXPECT_EQ(warnings.size(), 1u);
  // Decided once: later checks download nothing more for the boot.
  cloud->Tick(400);
  EXPECT_EQ(downloads(), 2);
}

TEST_F(CloudSaveTest, BootAsksAndReleasesOnce) {
  prefs.SetInt(C::VersionKey, 4);
  prefs.SetString(C::SyncUidKey, "uid-a");
  prefs.SetString(C::SyncedHashKey, "stale-hash");
  std::function<void()> resolve;
  C::Shell shell;
  shell.show_conflict = [&](const CloudSaveRemote& r, std::function<void()> done) {
    EXPECT_EQ(r.SaveVersion, 6);
    // Keeping the callback instead of calling it stands for a player who has not answered yet.
    resolve = std::move(done);
  };
  Make(shell);
  // Counters instead of flags, because abandoning the boot and the late answer to the popup can
  // both end the wait, and the game must be released once only.
  int decided = 0, asked = 0;
  cloud->BeginBootReconcile([&] { ++decided; }, [&] { ++asked; });
  // The writer is this install, but 6 is two above the floor of 4, so one lost answer does not
  // explain it and the player is asked.
  net.Answer(200, Remote(6, cloud->GetOrCreateDeviceId(), save.live));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(decided, 0);
  EXPECT_TRUE(cloud->IsBootDecisionPending());
  cloud->AbandonBootReconcile();  // the gate's cap
  ASSERT_TRUE(resolve);
  resolve();
  EXPECT_EQ(decided, 1);
  EXPECT_FALSE(cloud->IsBootDecisionPending());
}

TEST_F(CloudSaveTest, StagedApplySurvivesAKill) {
  LocalSaveSnapshot cloud_save;
  cloud_save.Entries = {LocalSaveEntry::Int("orvantis.planets", 42)};
  cloud_save.Nickname = "Ace";
  CloudSaveRemote remote{SavePayload::Encode(cloud_save), 7, 0, 1800000000123, "other", {}};
  // Staged in the gameplay scene; the reload never happens (the app is killed).
  C::Shell shell;
  shell.in_gameplay_scene = [] { return true; };
  // Drops both callbacks, so the replacement stays staged in the preferences and goes no further.
  shell.reload_through_bridge = [](std::function<void()>, std::function<void()>) {};
  Make(shell);
  ASSERT_TRUE(cloud->ReplaceLocalSave(remote, nullptr));
  EXPECT_TRUE(cloud->IsReplacingSave());
  EXPECT_EQ(save.applied, 0);
  EXPECT_EQ(prefs.GetString(C::StagedKindKey), "apply");

  Make();  // the next start
  // Runs the staged replacement. The payload, version and time come from the preferences alone,
  // since the controller that staged them is gone.
  cloud->PrepareBoot();
  EXPECT_EQ(save.applied, 1);
  EXPECT_EQ(save.live, cloud_save);
  EXPECT_EQ(cloud->LastUploadedSaveVersion(), 7);
  EXPECT_EQ(cloud->LastSyncUtcMs().value_or(0), 1800000000123);
  EXPECT_EQ(cloud->SyncedHash(), SavePayload::Hash(cloud_save));
  // The hash is stored together with the applied save; without it the boot would take the save for
  // changed and could ask about it.
  EXPECT_EQ(cloud->bootLocalState(), LocalSaveState::Clean);
  // Left behind, these keys would apply the same old cloud save again at each start, over whatever
  // was played since.
  EXPECT_FALSE(prefs.HasKey(C::StagedKindKey));
  EXPECT_FALSE(prefs.HasKey(C::StagedPayloadKey));
}

TEST_F(CloudSaveTest, UnreadableCloudPayloadKeepsTheLocalSave) {
  CloudSaveRemote remote{"not a payload", 7, 0, 1, "other", {}};
  // The payload is decoded before anything is staged, so a broken one fails here and not after a
  // scene reload.
  EXPECT_FALSE(cloud->ReplaceLocalSave(remote, nullptr));
  EXPECT_FALSE(prefs.HasKey(C::StagedKindKey));
  // Writes a broken stage by hand, as storage could hold it. It must be dropped and not only
  // skipped, or each start would meet it again.
  prefs.SetString(C::StagedKindKey, "apply");
  prefs.SetString(C::StagedPayloadKey, "garbage");
  cloud->RunStagedReplacement();
  EXPECT_EQ(save.applied, 0);
  EXPECT_FALSE(prefs.HasKey(C::StagedKindKey));
}

// The hash checks of leaving, of an applied cloud save and of the boot freeze the save here and
// hash it on a worker: nothing is captured on the main thread, and what arrives judges the save
// as frozen, so a change made after the freeze is never taken as synced.
TEST_F(CloudSaveTest, LeavingUploadsOnlyAChangedSaveAndCapturesNothingHere) {
  cloud->Tick(1);
  net.Answer(200, SaveOk(1));
  ASSERT_EQ(net.sent.size(), 1u);
  // The answer has just marked this save as synced, so leaving finds equal hashes and sends
  // nothing.
  cloud->OnLeave();
  EXPECT_EQ(net.sent.size(), 1u);
  save.Progress(4);
  cloud->OnLeave();
  ASSERT_EQ(net.sent.size(), 2u);
  EXPECT_EQ(SavePayload::Decode(LastUpload()->payload), save.live);
  EXPECT_EQ(save.captured, 0);
}

TEST_F(CloudSaveTest, AnAppliedSaveIsSyncedAsFrozenWhenItsHashArrives) {
  LocalSaveSnapshot cloud_save;
  cloud_save.Entries = {LocalSaveEntry::Int("orvantis.planets", 42)};
  const CloudSaveRemote remote{SavePayload::Encode(cloud_save), 7, 0, 1800000000123, "other", {}};
  struct Row {
    const char* name;
    // change_after_freeze and sign_out_meanwhile say what happens while the hash is being worked
    // out; upload_after says whether the held upload then goes out.
    bool change_after_freeze, sign_out_meanwhile, upload_after;
  };
  const Row rows[] = {
      {"unchanged", false, false, false},
      {"changed after the freeze", true, false, true},
      {"signed out meanwhile", false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    prefs.DeleteAll();
    net.sent.clear();
    has_user = true;
    save.Progress(3);
    // Set before Make(), so that no hash of this round is finished until the test lets it.
    save.hold_hashes = true;
    Make();
    ASSERT_TRUE(cloud->ReplaceLocalSave(remote, nullptr));
    EXPECT_EQ(save.live, cloud_save);
    EXPECT_EQ(cloud->SyncedHash(), "");  // not synced until the hash is known
    if (r.change_after_freeze) save.Progress(50);
    if (r.sign_out_meanwhile) {
      cloud->HandleSignedOut();
      has_user = false;
    }
    // Neither leaving nor the check may send yet: without the hash the applied save looks changed,
    // and the cloud's own save would be uploaded again.
    cloud->OnLeave();  // held while the hash is on its way
    cloud->Tick(1);
    EXPECT_TRUE(net.sent.empty());
    ASSERT_EQ(save.held_hashes.size(), 1u);
    // Holding ends before the held hash runs, so that a hash requested by the released upload is
    // not held in its turn.
    save.hold_hashes = false;
    save.RunHeldHashes();
    // The synced hash is that of the frozen cloud save even when the live one has moved on. That
    // difference is what releases the upload in the second row. After a sign-out the late hash is
    // thrown away.
    EXPECT_EQ(cloud->SyncedHash(), r.sign_out_meanwhile ? "" : SavePayload::Hash(cloud_save));
    ASSERT_EQ(net.sent.size(), r.upload_after ? 1u : 0u);
    if (r.upload_after) {
      EXPECT_EQ(SavePayload::Decode(LastUpload()->payload), save.live);
      // The floor came from the applied cloud save, version 7.
      EXPECT_EQ(LastUpload()->saveVersion, 8);
    }
    EXPECT_EQ(save.captured, 0);
    net.pending.clear();
  }
}

TEST_F(CloudSaveTest, TheBootDecisionWaitsForTheBootHashAndKeepsAPurchaseMadeAfterTheFreeze) {
  LocalSaveSnapshot cloud_save;
  cloud_save.Entries = {LocalSaveEntry::Int("orvantis.planets", 42)};
  for (const bool purchase_after_freeze : {false, true}) {
    SCOPED_TRACE(purchase_after_freeze ? "a purchase after the freeze" : "clean");
    prefs.DeleteAll();
    save.Progress(3);
    // The counter is shared by both rounds, so it starts again from zero for each.
    save.applied = 0;
    prefs.SetInt(C::VersionKey, 4);
    prefs.SetString(C::SyncUidKey, "uid-a");
    prefs.SetString(C::SyncedHashKey, SavePayload::Hash(save.live));
    save.hold_hashes = true;
    Make();
    bool decided = false;
    cloud->BeginBootReconcile([&] { decided = true; }, nullptr);
    EXPECT_EQ(cloud->bootLocalState(), LocalSaveState::Unknown);
    // The purchase alone marks the save as dirty. The live save is not touched here, so its hash
    // would still match the stored one.
    if (purchase_after_freeze) cloud->OnPurchaseGranted();
    ASSERT_EQ(net.pending.size(), 1u);
    net.Answer(200, Remote(5, "other", cloud_save));  // the download comes before the hash
    // The decision needs both the download and the local state, whichever comes last; deciding now
    // would have to guess whether there are changes to lose.
    EXPECT_FALSE(decided);
    save.hold_hashes = false;
    save.RunHeldHashes();
    EXPECT_TRUE(decided);
    EXPECT_EQ(cloud->bootLocalState(), purchase_after_freeze ? LocalSaveState::Dirty : LocalSaveState::Clean);
    // A clean save takes the newer cloud save; a dirty one is asked about (no question here: kept).
    EXPECT_EQ(save.applied, purchase_after_freeze ? 0 : 1);
    EXPECT_EQ(save.captured, 0);
    net.pending.clear();
  }
}

// A refusal for not advancing starts a download, not a back-off. The cloud turns out to hold 5,
// one above the floor of 4 and written here, so the save goes out again as 6.
TEST_F(CloudSaveTest, RefusedPushOfOwnWriteRePushesAboveTheCloud) {
  prefs.SetInt(C::VersionKey, 4);
  Make();
  const std::string me = cloud->GetOrCreateDeviceId();
  std::optional<bool> result;
  cloud->FlushAsync([&](bool ok, auto) { result = ok; }, false);
  EXPECT_EQ(LastUpload()->saveVersion, 5);
  net.Answer(409, Refused("VERSION_NOT_ADVANCING"));
  net.Answer(200, Remote(5, me, save.live));  // the download of the resolution
  ASSERT_EQ(net.pending.size(), 1u);
  EXPECT_EQ(LastUpload()->saveVersion, 6);
  net.Answer(200, SaveOk(6));
  // The caller hears nothing of the refusal; its callback gets the result of the repeated upload.
  EXPECT_EQ(result, true);

  // Another install moved the cloud on: a conflict, and uploads wait for it.
  std::optional<std::string> msg;
  cloud->FlushAsync([&](bool, std::optional<std::string> m) { msg = m; }, false);
  net.Answer(409, Refused("VERSION_NOT_ADVANCING"));
  // The floor is 6 by now, and 9 from another writer cannot be this install's lost answer.
  net.Answer(200, Remote(9, "other", save.live));
  EXPECT_EQ(msg.value_or(""), "Sync conflict");
  EXPECT_TRUE(cloud->IsSyncConflictPending());
  EXPECT_TRUE(cloud->IsGated());
  // The conflict is kept in the preferences, so a restart does not forget it.
  EXPECT_EQ(prefs.GetInt(C::ConflictPendingKey), 1);
}

// A stored version far above the cloud's (forged, or outliving a cloud reset) is refused as too
// far: the upload counts again from the cloud's version instead of backing off for ever.
TEST_F(CloudSaveTest, AVersionTooFarAboveTheCloudCountsFromTheCloudsVersion) {
  const struct {
    const char* what;
    std::int32_t stored;
    int cloud;  // below 0: the account has no cloud save
    const char* writer;
    int expected_version;  // 0: no upload, a conflict for the player; -1: backs off
  } rows[] = {
      {"a refusal the step does not explain", 500, 7, "me", -1},
      {"own save far below", 5000, 7, "me", 8},
      {"own save at the top of the range", std::numeric_limits<std::int32_t>::max() - 1, 12, "me", 13},
      {"no cloud save at all", 90000, -1, "", 1},
      {"another install's save", 5000, 7, "other", 0},
  };
  // A stored 500 would upload 501, which lies within 1000 of the cloud's 7, so distance does not
  // explain the refusal and the upload backs off. A stored 5000 does explain it: the count
  // restarts at 7 and uploads 8. With no cloud save it restarts at 0 and uploads 1.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    prefs.DeleteAll();
    net.sent.clear();
    net.pending.clear();
    prefs.SetInt(C::VersionKey, r.stored);
    Make();
    // The id exists only after the store was emptied and the controller rebuilt, so the table
    // holds a marker that is replaced here.
    const std::string writer = std::string(r.writer) == "me" ? cloud->GetOrCreateDeviceId() : std::string(r.writer);
    std::optional<bool> result;
    std::optional<std::string> msg;
    cloud->FlushAsync([&](bool ok, std::optional<std::string> m) { result = ok, msg = m; }, false);
    // The first attempt still counts from the stored version, because the cloud's version is not
    // known before the refusal.
    ASSERT_EQ(LastUpload()->saveVersion, r.stored + 1);
    net.Answer(409, Refused("VERSION_TOO_FAR"));
    ASSERT_EQ(net.pending.size(), 1u) << "the cloud is read, no back-off";
    net.Answer(200, r.cloud < 0 ? std::string(R"({"success":true,"exists":false})") : Remote(r.cloud, writer, save.live));
    if (r.expected_version < 0) {
      EXPECT_TRUE(net.pending.empty()) << "not sent again at once";
      EXPECT_EQ(result, false);
      // The list is not cleared between rows, so only its last entry belongs to this one.
      EXPECT_EQ(failures.back(), "VERSION_TOO_FAR");
      continue;
    }
    if (r.expected_version == 0) {
      EXPECT_TRUE(net.pending.empty());
      EXPECT_EQ(msg.value_or(""), "Sync conflict");
      EXPECT_TRUE(cloud->IsSyncConflictPending());
      // Keeping this install's save pushes right above the cloud, not from the far version.
      cloud->OverwriteCloudWithLocal(r.cloud, nullptr);
      ASSERT_EQ(net.pending.size(), 1u);
      EXPECT_EQ(LastUpload()->saveVersion, r.cloud + 1);
      net.Answer(200, SaveOk(r.cloud + 1));
      EXPECT_EQ(prefs.GetInt(C::VersionKey), r.cloud + 1);
      continue;
    }
    ASSERT_EQ(net.pending.size(), 1u);
    EXPECT_EQ(LastUpload()->saveVersion, r.expected_version);
    net.Answer(200, SaveOk(r.expected_version));
    EXPECT_EQ(result, true);
    EXPECT_EQ(prefs.GetInt(C::VersionKey), r.expected_version);
    EXPECT_EQ(cloud->LastUploadedSaveVersion(), r.expected_version);
  }
}

// Version and hash describe one account's cloud save. The stored uid differs from the signed-in
// one, so both are dropped; otherwise version 9 would be counted against an account that never had
// it.
TEST_F(CloudSaveTest, AccountSwitchResetsTheSyncState) {
  prefs.SetString(C::SyncUidKey, "uid-old");
  prefs.SetInt(C::VersionKey, 9);
  prefs.SetString(C::SyncedHashKey, "h");
  Make();
  cloud->EnsureSyncStateMatchesAccount();
  EXPECT_TRUE(cloud->IsAccountSwitchPending());
  EXPECT_EQ(cloud->LastUploadedSaveVersion(), 0);
  EXPECT_FALSE(prefs.HasKey(C::VersionKey));
  EXPECT_EQ(prefs.GetString(C::SyncUidKey), "uid-a");
  std::optional<std::string> msg;
  cloud->FlushAsync([&](bool, std::optional<std::string> m) { msg = m; }, false);
  // Until it is decided whose progress counts, an ordinary flush could put one account's save over
  // the other's.
  EXPECT_EQ(msg.value_or(""), "Account switch unresolved");
  cloud->FlushAsync(nullptr, true);  // a decided push passes
  EXPECT_EQ(net.pending.size(), 1u);
}

}  // namespace
}  // namespace orv::online
