// POST /analytics against a real server: batches of well-formed events are stored for the caller,
// anything else is refused whole, and one account's flood is held by its own limit.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "server/analytics/analytics_store.h"
#include "server/server_schema.h"
#include "server/storage/sqlite_database.h"
#include "test_server.h"
#include "wire/save/save_payload.h"

namespace orv::server {
namespace {

using testing::Answer;
using testing::TempDir;
using testing::TestServer;

// The defaults make an event the server accepts, so a case can spoil exactly one thing about it.
// `params` has to be a JSON object, since a list is refused.
Json Event(const std::string& name, Json params = Json::object(), std::int64_t ts = 5) {
  return {{"name", name}, {"ts", ts}, {"params", std::move(params)}};
}

// Gives n events that differ only in planet_index, 0 to n - 1. The tests use 100 and 101 of them
// to stand on either side of the batch limit.
Json Batch(std::size_t n) {
  Json events = Json::array();
  for (std::size_t i = 0; i < n; ++i) events.push_back(Event("planet_completed", {{"planet_index", i}}));
  return {{"events", std::move(events)}};
}

class AnalyticsApi : public ::testing::Test {
 protected:
  // Only the flood test meets the account's limit.
  TestServer t{[](ServerSettings& s) { s.rates.analytics_per_account = BucketRule{100000, 100000}; }};
  // Has to be declared after `t`: members are initialised in declaration order, and the session is
  // made by a running server.
  TestServer::Session player = t.Anonymous();
  std::size_t Stored(const std::string& uid) { return t.server().analytics()->OfUser(uid, 1000).size(); }
};

TEST_F(AnalyticsApi, ABatchIsStoredForTheCallerWithItsParameters) {
  // The first event has its own time, 1234, and the second takes the default 5. The rows below
  // come back in the order sent, so they are not sorted by the client's time.
  const Json body = {{"events",
                      {Event("earn_virtual_currency",
                             {{"currency_type", "gem"}, {"currency_amount", 20}, {"batched_count", 3}, {"value", 0.5},
                              {"rewarded", true}},
                             1234),
                       Event("session_start")}}};
  const Answer a = t.Post("/analytics", body, player.id_token);
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["stored"], 2);
  const auto rows = t.server().analytics()->OfUser(player.uid, 10);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "earn_virtual_currency");
  EXPECT_EQ(rows[0].client_ms, 1234);
  // The arrival time is the server's clock and not the event's ts, so a client with a wrong clock
  // cannot shift it.
  EXPECT_EQ(rows[0].received_ms, t.now_ms());
  // The parameters are stored as JSON text in the order they were sent. Numbers keep their form
  // (20 and 0.5), while the boolean true is stored as the number 1.
  EXPECT_EQ(rows[0].params_json,
            R"({"currency_type":"gem","currency_amount":20,"batched_count":3,"value":0.5,"rewarded":1})");
  EXPECT_EQ(rows[1].params_json, "{}");

  // Texts come back as they were sent, quotes, escapes and all.
  const std::string odd = "say \"hi\"\n\\ \u00e9";
  ASSERT_EQ(t.Post("/analytics", Json{{"events", {Event("note", {{"text", odd}, {"x", 1.25e-3}})}}}, player.id_token).status,
            200);
  const auto again = t.server().analytics()->OfUser(player.uid, 10);
  ASSERT_EQ(again.size(), 3u);
  // Parsed before comparing, because the same text can be escaped in more than one way in JSON.
  // What has to survive is the value, not the bytes.
  const auto params = ParseJson(again[2].params_json);
  ASSERT_TRUE(params);
  EXPECT_EQ((*params)["text"], odd);
  EXPECT_DOUBLE_EQ((*params)["x"].get<double>(), 1.25e-3);
}

// Bodies are kept as raw strings, since a repeated member name or cut-off JSON could not be
// expressed through a Json value. The answers fall into three groups: 413 for size,
// INVALID_REQUEST for a body that is not a JSON object, and INVALID_EVENT for an object whose
// content breaks a rule.
TEST_F(AnalyticsApi, OversizeAndJunkBatchesAreRefusedWholeAndStoreNothing) {
  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* code;
  };
  // Only the second event is bad. With nothing stored at the end, the good first event must have
  // been dropped along with it.
  Json nested = Batch(2);
  nested["events"][1]["params"] = {{"deep", {{"x", 1}}}};
  Json bad_name = Batch(1);
  bad_name["events"][0]["name"] = "Robert'); DROP TABLE analytics_events;--";
  Json long_text = Batch(1);
  long_text["events"][0]["params"] = {{"creative_id", std::string(300, 'x')}};
  Json many_params = Batch(1);
  // Adds p0 to p40, which is 41 parameters.
  for (int i = 0; i < 41; ++i) many_params["events"][0]["params"]["p" + std::to_string(i)] = i;
  Json no_ts = Batch(1);
  no_ts["events"][0].erase("ts");
  // The padded body also has a member beside `events`, which alone would answer INVALID_EVENT, so
  // its 413 shows that the size is judged first. The number 18446744073709551615 is 2^64 - 1: it
  // fits an unsigned 64-bit integer but not a signed one.
  const Case cases[] = {
      {"101 events", Batch(101).dump(), 413, "BATCH_TOO_LARGE"},
      {"over the body cap", Json{{"events", Json::array()}, {"pad", std::string(300 * 1024, 'x')}}.dump(), 413,
       "BATCH_TOO_LARGE"},
      {"not JSON", "{\"events\": [", 400, "INVALID_REQUEST"},
      {"a list", "[1,2]", 400, "INVALID_REQUEST"},
      {"no events", "{}", 400, "INVALID_EVENT"},
      {"nested parameter", nested.dump(), 400, "INVALID_EVENT"},
      {"a name out of form", bad_name.dump(), 400, "INVALID_EVENT"},
      {"an overlong text", long_text.dump(), 400, "INVALID_EVENT"},
      {"41 parameters", many_params.dump(), 400, "INVALID_EVENT"},
      {"no time", no_ts.dump(), 400, "INVALID_EVENT"},
      {"a member beside events", R"({"events":[],"extra":1})", 400, "INVALID_EVENT"},
      {"a member beside name, ts and params", R"({"events":[{"name":"a","ts":1,"uid":"x"}]})", 400, "INVALID_EVENT"},
      {"a name twice", R"({"events":[{"name":"a","name":"b","ts":1}]})", 400, "INVALID_EVENT"},
      {"params as a list", R"({"events":[{"name":"a","ts":1,"params":[1]}]})", 400, "INVALID_EVENT"},
      {"a list parameter", R"({"events":[{"name":"a","ts":1,"params":{"x":[1]}}]})", 400, "INVALID_EVENT"},
      {"a null parameter", R"({"events":[{"name":"a","ts":1,"params":{"x":null}}]})", 400, "INVALID_EVENT"},
      {"a number beyond 64 bits", R"({"events":[{"name":"a","ts":1,"params":{"x":18446744073709551615}}]})", 400,
       "INVALID_EVENT"},
      {"a negative time", R"({"events":[{"name":"a","ts":-1}]})", 400, "INVALID_EVENT"},
      {"events not a list", R"({"events":{"name":"a"}})", 400, "INVALID_EVENT"},
      {"a bare number", "7", 400, "INVALID_REQUEST"},
  };
  for (const Case& c : cases) {
    const Answer a = t.Post("/analytics", c.body, player.id_token);
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.text;
    // An answer without an error member reads as an empty string here, so it fails the comparison
    // with the case's name instead of throwing.
    EXPECT_EQ(a.body.value("error", ""), c.code) << c.what;
  }
  // Counted once after all the cases, so an event kept from any of them shows up. It has to come
  // before the accepted batch below.
  EXPECT_EQ(Stored(player.uid), 0u);
  EXPECT_EQ(t.Post("/analytics", Batch(100), player.id_token).status, 200);  // the largest batch
  // The batch itself is well formed, so the missing or unknown token is the only ground for the
  // 401.
  EXPECT_EQ(t.Post("/analytics", Batch(1)).status, 401);
  EXPECT_EQ(t.Post("/analytics", Batch(1), "not-a-token").status, 401);
}

// Starts a plain server and not the fixture's, whose raised limit this loop would never reach.
TEST(AnalyticsApiLimit, AFloodFromOneAccountIsHeldWhileOthersStillSend) {
  TestServer t;
  const auto player = t.Anonymous();
  auto Stored = [&](const std::string& uid) { return t.server().analytics()->OfUser(uid, 1000).size(); };
  const auto rule = t.server().settings().rates.analytics_per_account;
  int accepted = 0, limited = 0;
  // Sends ten more batches than the bucket holds. The exact split into accepted and limited needs
  // a bucket that gains no token while the loop runs.
  for (int i = 0; i < static_cast<int>(rule.capacity) + 10; ++i) {
    const Answer a = t.Post("/analytics", Batch(1), player.id_token);
    // Any other answer is counted in neither total, so an unexpected status makes the sums below
    // fail.
    if (a.status == 200) ++accepted;
    else if (a.status == 429 && a.body.value("error", "") == "RATE_LIMITED") ++limited;
  }
  EXPECT_EQ(accepted, static_cast<int>(rule.capacity));
  EXPECT_EQ(limited, 10);
  EXPECT_EQ(Stored(player.uid), static_cast<std::size_t>(rule.capacity));

  const auto other = t.Anonymous();
  EXPECT_EQ(t.Post("/analytics", Batch(1), other.id_token).status, 200);
  // 1000 / per_second is the time in milliseconds until one token returns, and the extra 1 makes
  // up for the fraction the cast drops. At 3 per second, 333.3 becomes 333 and the wait is 334.
  t.Advance(static_cast<std::int64_t>(1000 / rule.per_second) + 1);
  EXPECT_EQ(t.Post("/analytics", Batch(1), player.id_token).status, 200);
}

TEST_F(AnalyticsApi, ADeletedAccountsEventsGoWithIt) {
  ASSERT_EQ(t.Post("/analytics", Batch(3), player.id_token).status, 200);
  ASSERT_EQ(t.Post("/auth/v1/deleteAccount", Json::object(), player.id_token).status, 200);
  EXPECT_EQ(Stored(player.uid), 0u);
  // The token was issued before the deletion. The answer is 410 for an account that is gone, not
  // the 401 of an unknown token.
  EXPECT_EQ(t.Post("/analytics", Batch(1), player.id_token).status, 410);
  // A batch whose caller was checked before the deletion and whose write comes after it.
  t.server().analytics()->Append(player.uid, R"([{"name":"late","ts":1,"params":{}}])", 1, t.now_ms());
  // Append was called on the store directly, past the request's own account check, so the store
  // itself has to drop rows for a deleted account.
  EXPECT_EQ(Stored(player.uid), 0u);
}

// A database from before the analytics had a file of their own is served: new batches go to the
// new file beside it.
TEST(AnalyticsApiFile, AServerOnAFileFromBeforeStoresBatchesBesideIt) {
  TempDir dir;
  const std::string main = dir.File("old.db");
  {
    // Opened only to create the main file. The block ends the store's life before the analytics
    // files are removed beneath it.
    auto store = SqliteDatabase::Open(main, ServerSchema(), 1);
  }
  // SQLite keeps a write-ahead log and a shared-memory file beside a database, so those go too.
  // Removing a file that does not exist is no error.
  for (int i = 0; i < SqliteDatabase::kAnalyticsFiles; ++i)
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(SqliteDatabase::AnalyticsPathOf(main, i) + suffix);
  ASSERT_FALSE(std::filesystem::exists(SqliteDatabase::AnalyticsPathOf(main)));

  TestServer t({}, {}, SqliteDatabase::Open(main, ServerSchema(), 4));
  const auto player = t.Anonymous();
  ASSERT_EQ(t.Post("/analytics", Batch(2), player.id_token).status, 200);
  EXPECT_EQ(t.server().analytics()->OfUser(player.uid, 10).size(), 2u);
  // One account's batches go to a single file, yet every file must exist, so they are not created
  // only when a batch first needs them.
  for (int i = 0; i < SqliteDatabase::kAnalyticsFiles; ++i)
    EXPECT_TRUE(std::filesystem::exists(SqliteDatabase::AnalyticsPathOf(main, i))) << i;
}

// The analytics file an account's batches go to.
std::string AnalyticsFileOf(TestServer& t, const std::string& uid) {
  // Works out the file from the uid with the store's own FileOf, so a test can open the very file
  // the server writes. It assumes the server runs on server.db in its own directory.
  return SqliteDatabase::AnalyticsPathOf(
      t.dir().File("server.db"), static_cast<int>(AnalyticsStore::FileOf(uid, SqliteDatabase::kAnalyticsFiles)));
}

// The batches have a lane of their own and a bound on those handed to the store: while the
// analytics file's writer is stalled (its write lock held by another connection) the bound fills
// and further batches hear 503 with Retry-After at once, a save still goes through the write
// lane, and every batch that was taken is stored once the file is free again.
TEST(AnalyticsLane, AStalledAnalyticsStoreFillsItsOwnLaneAndHoldsNoSave) {
  if (testing::PostgresSchema::Wanted()) GTEST_SKIP() << "the stall is held on the SQLite analytics file";
  // The account limit is raised so that nine quick batches from one player cannot be answered 429,
  // which would hide the 503 under test. The queue of 4 is the bound being filled.
  TestServer t([](ServerSettings& s) {
    s.write_threads = 2;
    s.analytics_threads = 2;
    s.analytics_queue = 4;
    s.rates.analytics_per_account = BucketRule{100000, 100000};
  });
  const auto player = t.EmailUser("lane@example.com");

  sqlite3* lock_holder = nullptr;
  ASSERT_EQ(sqlite3_open(AnalyticsFileOf(t, player.uid).c_str(), &lock_holder), SQLITE_OK);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write statement
  // and so would stall nobody.
  ASSERT_EQ(sqlite3_exec(lock_holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  // kTaken has to equal analytics_queue above. Of nine batches four are held and the other five
  // are refused.
  constexpr int kSent = 9, kTaken = 4;
  // Guards `statuses` and `busy_with_retry_after`, which the sender threads write while the test
  // thread reads them.
  std::mutex mu;
  std::vector<int> statuses;
  int busy_with_retry_after = 0;
  std::vector<std::thread> senders;
  const std::string body = Batch(1).dump();
  // The batches the store takes are sent one at a time, each once the one before is handed over:
  // sent at once, a loaded machine lets the lane's own queue (of the same bound) refuse some first.
  const auto wait_for = [](const std::function<bool()>& done) {
    // Polls for about 30 seconds at most and then returns without a word; the expectations that
    // follow report a condition that was never met.
    for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  for (int i = 0; i < kSent; ++i) {
    // Senders 1 to 4 each wait until that many batches are in flight, so sender 4 starts with the
    // bound already full. Senders 5 to 8 need no wait, as nothing is released during the stall.
    if (i > 0 && i <= kTaken) wait_for([&] { return t.server().analytics_in_flight() >= static_cast<std::size_t>(i); });
    senders.emplace_back([&] {
      httplib::Client c("127.0.0.1", t.port());
      // A batch that was taken gets no answer until the lock is released, so the client's patience
      // has to outlast the whole stall.
      c.set_read_timeout(30, 0);
      const auto r = c.Post("/analytics", {{"Authorization", "Bearer " + player.id_token}}, body, "application/json");
      std::lock_guard lock(mu);
      // A request that failed without a response is recorded as 0, so it still counts as answered
      // but matches no expected status.
      statuses.push_back(r ? r->status : 0);
      if (r && r->status == 503 && r->get_header_value("Retry-After") == "1") ++busy_with_retry_after;
    });
  }
  const auto answered = [&] {
    std::lock_guard lock(mu);
    return statuses.size();
  };
  wait_for([&] { return answered() >= static_cast<std::size_t>(kSent - kTaken); });
  {
    std::lock_guard lock(mu);
    EXPECT_EQ(statuses.size(), static_cast<std::size_t>(kSent - kTaken)) << "only the overflow is answered meanwhile";
    EXPECT_EQ(busy_with_retry_after, kSent - kTaken);
  }

  LocalSaveSnapshot snap;
  snap.Entries.push_back(LocalSaveEntry::Int("orvantis.galaxy", 2));
  const Json save = {{"payload", SavePayload::Encode(snap)},
                     {"saveVersion", 1},
                     {"schemaVersion", 457},
                     {"syncedBuild", 456},
                     {"knownKeys", {"orvantis.galaxy"}},
                     {"deviceId", "0123456789abcdef0123456789abcdef"},
                     {"summary", {{"galaxy", 1}, {"planet", 1}, {"highestGalaxy", 1}}}};
  const auto saved = t.Post("/functions/saveCloudSave", save, player.id_token);
  EXPECT_EQ(saved.status, 200) << saved.text;
  // Still five answers: the four held batches were waiting both before and after the save, so the
  // save did not need their lane.
  EXPECT_EQ(answered(), static_cast<std::size_t>(kSent - kTaken)) << "the save was answered while the batches still wait";

  // The lock has to go before the joins, because four senders are blocked on answers that only
  // come once the writer can proceed.
  ASSERT_EQ(sqlite3_exec(lock_holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(lock_holder);
  for (auto& s : senders) s.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), kTaken);
  EXPECT_EQ(t.server().analytics()->OfUser(player.uid, 100).size(), static_cast<std::size_t>(kTaken));
}

// A batch answered from the writer is answered with the write's outcome: one its file cannot
// store hears 500, not a success.
TEST(AnalyticsLane, ABatchItsFileFailsToStoreIsNotAcknowledged) {
  if (testing::PostgresSchema::Wanted()) GTEST_SKIP() << "the failure is made in the SQLite analytics file";
  TestServer t;
  const auto player = t.Anonymous();
  ASSERT_EQ(t.Post("/analytics", Batch(1), player.id_token).status, 200);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(AnalyticsFileOf(t, player.uid).c_str(), &db), SQLITE_OK);
  // Renaming the table makes the server's insert fail while the row already stored is kept, and
  // the rename back below restores both.
  ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE analytics_batches RENAME TO analytics_batches_gone", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const Answer failed = t.Post("/analytics", Batch(1), player.id_token);
  EXPECT_EQ(failed.status, 500) << failed.text;
  EXPECT_EQ(failed.body.value("error", ""), "INTERNAL");
  ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE analytics_batches_gone RENAME TO analytics_batches", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(t.Post("/analytics", Batch(1), player.id_token).status, 200) << "the writer goes on";
  // Two rows are the batches before and after the failure. The refused one was not kept aside and
  // written later, so a client may send it again without a duplicate.
  EXPECT_EQ(t.server().analytics()->OfUser(player.uid, 10).size(), 2u);
}

}  // namespace
}  // namespace orv::server
