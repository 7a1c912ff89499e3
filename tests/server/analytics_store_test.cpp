// The analytics file keeps each batch's list deflated: lists come back byte for byte,
// rows written before that change are still read, and a damaged row is counted, not fatal.
#include "server/analytics/analytics_store.h"

#include <sqlite3.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/codec.h"
#include "server/server_schema.h"
#include "server/storage/sqlite_database.h"
#include "test_server.h"

namespace orv::server {
namespace {

using testing::TempDir;

std::string BatchOf(int events) {
  std::string list = "[";
  for (int i = 0; i < events; ++i) {
    if (i) list += ',';
    list += R"({"name":"earn_virtual_currency","ts":)" + std::to_string(1800000000000LL + i) +
            R"(,"params":{"currency_type":"gem","currency_amount":)" + std::to_string(i * 7) +
            R"(,"source_name":"attack_milestone","planet_index":41}})";
  }
  return list + "]";
}

// Text that barely compresses: a stream longer than its list must come back as well.
std::string NoiseList(std::size_t bytes) {
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < bytes) text += static_cast<char>('#' + rng() % 80);
  for (char& c : text)
    if (c == '\\') c = 'x';
  return R"([{"name":"n","ts":1,"params":{"t":")" + text + R"("}}])";
}

TEST(AnalyticsStoreCodec, ListsComeBackByteForByte) {
  for (const std::string& list : {std::string("[]"), BatchOf(50), BatchOf(100),
                                  std::string(R"([{"name":"a","ts":0,"params":{"t":"caf\u00e9 \u2603 \\u0008 \"q\""}}])"),
                                  NoiseList(700 * 1024)}) {
    const std::string stream = AnalyticsStore::Deflate(list);
    const auto back = AnalyticsStore::Inflate(stream);
    ASSERT_TRUE(back) << list.size();
    EXPECT_EQ(*back, list);
  }
  // What the change is for: the client's batches are mostly repeated keys.
  EXPECT_LT(AnalyticsStore::Deflate(BatchOf(50)).size() * 5, BatchOf(50).size());
  // The thread's stream is reset between lists: the same list deflates the same way twice.
  EXPECT_EQ(AnalyticsStore::Deflate(BatchOf(3)), AnalyticsStore::Deflate(BatchOf(3)));
}

TEST(AnalyticsStoreCodec, DamagedOrOversizedStreamsAreRefused) {
  const std::string list = BatchOf(50);
  const std::string good = AnalyticsStore::Deflate(list);
  struct Case {
    const char* what;
    std::string stream;
  };
  // A first byte of 0xde is a block of the reserved type.
  for (const Case& c : {Case{"empty", ""}, Case{"not deflate", "\xde\xad\xbe\xef not a stream"},
                        Case{"truncated", good.substr(0, good.size() / 2)},
                        Case{"its last byte missing", good.substr(0, good.size() - 1)},
                        Case{"bytes after it", good + "x"}, Case{"a second stream after it", good + good}})
    EXPECT_FALSE(AnalyticsStore::Inflate(c.stream)) << c.what;

  EXPECT_TRUE(AnalyticsStore::Inflate(good, list.size())) << "exactly the cap is taken";
  EXPECT_FALSE(AnalyticsStore::Inflate(good, list.size() - 1));
  // A small stream of a huge text stops at the cap.
  EXPECT_FALSE(AnalyticsStore::Inflate(AnalyticsStore::Deflate(std::string(64 * 1024 * 1024, ' '))));
}

// A store file whose analytics file is still of the first schema: its batches stored as text.
class AnalyticsFileFromBefore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(side_.c_str(), &raw_), SQLITE_OK);
    Exec(R"sql(
CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied_ms INTEGER NOT NULL);
INSERT INTO schema_migrations VALUES (1, 0);
CREATE TABLE analytics_batches (id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT NOT NULL, event_count INTEGER NOT NULL,
  events TEXT NOT NULL, received_ms INTEGER NOT NULL);
CREATE INDEX analytics_batches_uid ON analytics_batches(uid, id);
CREATE TABLE tombstones (uid TEXT PRIMARY KEY, deleted_ms INTEGER NOT NULL);
INSERT INTO analytics_batches(uid, event_count, events, received_ms)
  VALUES ('u', 2, '[{"name":"old_a","ts":1,"params":{"x":1}},{"name":"old_b","ts":2,"params":{}}]', 10);
)sql");
    store_ = SqliteDatabase::Open(dir_.File("store.db"), ServerSchema(), 2);
    analytics_ = std::make_unique<AnalyticsStore>(store_->OpenAnalyticsDbs(2), AnalyticsStore::Stored::Deflated);
  }
  void TearDown() override { sqlite3_close(raw_); }
  void Exec(const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(raw_, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
    sqlite3_free(err);
  }
  std::string Column(const std::string& sql) {
    sqlite3_stmt* q = nullptr;
    std::string out = "(none)";
    if (sqlite3_prepare_v2(raw_, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW &&
        sqlite3_column_type(q, 0) != SQLITE_NULL)
      out.assign(static_cast<const char*>(sqlite3_column_blob(q, 0)), static_cast<std::size_t>(sqlite3_column_bytes(q, 0)));
    sqlite3_finalize(q);
    return out;
  }

  TempDir dir_;
  const std::string side_ = dir_.File("store-analytics.db");
  sqlite3* raw_ = nullptr;
  std::unique_ptr<SqliteDatabase> store_;
  std::unique_ptr<AnalyticsStore> analytics_;
};

TEST_F(AnalyticsFileFromBefore, ItsTextRowsAreReadBesideTheDeflatedOnes) {
  const std::string list = R"([{"name":"new_c","ts":3,"params":{"y":"z"}}])";
  analytics_->Append("u", list, 1, 20);

  const StoredAnalytics got = analytics_->Read("u", 10);
  EXPECT_EQ(got.unreadable_batches, 0u);
  ASSERT_EQ(got.events.size(), 3u);
  const char* names[] = {"old_a", "old_b", "new_c"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(got.events[i].name, names[i]);
  EXPECT_EQ(got.events[0].params_json, R"({"x":1})");
  EXPECT_EQ(got.events[0].received_ms, 10);
  EXPECT_EQ(got.events[2].params_json, R"({"y":"z"})");
  EXPECT_EQ(got.events[2].client_ms, 3);
  EXPECT_EQ(got.events[2].received_ms, 20);

  EXPECT_EQ(Column("SELECT MAX(version) FROM schema_migrations"), "2");
  EXPECT_EQ(Column("PRAGMA page_size"), "4096") << "a file written before keeps its pages";
  EXPECT_EQ(Column("SELECT events_z FROM analytics_batches WHERE id = 1"), "(none)") << "the old row is left as it was";
  EXPECT_EQ(Column("SELECT events FROM analytics_batches WHERE id = 2"), "");
  EXPECT_EQ(Column("SELECT typeof(events_z) FROM analytics_batches WHERE id = 2"), "blob");
  EXPECT_EQ(AnalyticsStore::Inflate(Column("SELECT events_z FROM analytics_batches WHERE id = 2")), list);
}

TEST_F(AnalyticsFileFromBefore, AnUnreadableRowIsCountedAndTheOthersRead) {
  for (int i = 0; i < 4; ++i) analytics_->Append("u", R"([{"name":"b)" + std::to_string(i) + R"(","ts":1,"params":{}}])", 1, 20);
  const std::string truncated = AnalyticsStore::Deflate(R"([{"name":"t","ts":1,"params":{}}])").substr(0, 9);
  Exec("UPDATE analytics_batches SET events_z = x'deadbeef' WHERE id = 2");
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw_, "UPDATE analytics_batches SET events_z = ? WHERE id = 3", -1, &q, nullptr), SQLITE_OK);
  sqlite3_bind_blob(q, 1, truncated.data(), static_cast<int>(truncated.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(q), SQLITE_DONE);
  sqlite3_finalize(q);
  // Inflates to a list that is no JSON, and an old text row that is none either.
  Exec("UPDATE analytics_batches SET events_z = x'" + codec::HexLower(AsBytes(AnalyticsStore::Deflate("[{"))) +
       "' WHERE id = 4");
  Exec("UPDATE analytics_batches SET events = 'not json' WHERE id = 1");

  const StoredAnalytics got = analytics_->Read("u", 10);
  EXPECT_EQ(got.unreadable_batches, 4u);
  ASSERT_EQ(got.events.size(), 1u);
  EXPECT_EQ(got.events[0].name, "b3");
}

// The store's bounds: an account keeps its newest batches within its quota, the others' batches
// are untouched, and batches past the retention window go, oldest first.
class BoundedAnalytics : public ::testing::Test {
 protected:
  void SetUp() override { store_ = SqliteDatabase::Open(dir_.File("store.db"), ServerSchema(), 2); }
  std::unique_ptr<AnalyticsStore> Make(const AnalyticsStore::Bounds& b) {
    auto a = std::make_unique<AnalyticsStore>(store_->OpenAnalyticsDbs(1), AnalyticsStore::Stored::Deflated);
    a->SetBounds(b);
    return a;
  }
  // Sixteen letters at random: about 4 bits each, so `pad` letters deflate to about pad / 2 bytes.
  static std::string Named(const std::string& name, std::size_t pad = 0) {
    std::mt19937 rng(static_cast<unsigned>(name.size() * 31 + pad));
    std::string text;
    while (text.size() < pad) text += static_cast<char>('a' + rng() % 16);
    return R"([{"name":")" + name + R"(","ts":1,"params":{"t":")" + text + R"("}}])";
  }
  static std::vector<std::string> Names(AnalyticsStore& a, const std::string& uid) {
    std::vector<std::string> out;
    for (const auto& e : a.OfUser(uid, 1000)) out.push_back(e.name);
    return out;
  }
  TempDir dir_;
  std::unique_ptr<SqliteDatabase> store_;
};

TEST_F(BoundedAnalytics, AnAccountKeepsItsNewestBatchesWithinItsQuota) {
  AnalyticsStore::Bounds b;
  b.account_batches = 3;
  b.bound_every = 1;
  auto a = Make(b);
  for (int i = 0; i < 6; ++i) a->Append("u", Named("u" + std::to_string(i)), 1, 100 + i);
  for (int i = 0; i < 2; ++i) a->Append("v", Named("v" + std::to_string(i)), 1, 200 + i);
  EXPECT_EQ(Names(*a, "u"), (std::vector<std::string>{"u3", "u4", "u5"}));
  EXPECT_EQ(Names(*a, "v"), (std::vector<std::string>{"v0", "v1"}));

  // By stored bytes: each batch deflates to about 4 KB, so two fit in 10,000 and three do not.
  AnalyticsStore::Bounds bytes;
  bytes.account_bytes = 10000;
  bytes.bound_every = 1;
  auto c = Make(bytes);
  for (int i = 0; i < 5; ++i) c->Append("w", Named("w" + std::to_string(i), 8000), 1, 300 + i);
  EXPECT_EQ(Names(*c, "w"), (std::vector<std::string>{"w3", "w4"}));
  c->Append("w", Named("huge", 40000), 1, 400);
  EXPECT_EQ(Names(*c, "w"), (std::vector<std::string>{"huge"})) << "the batch just written stays, alone";
}

TEST_F(BoundedAnalytics, TheBoundIsAppliedEverySoManyAppends) {
  AnalyticsStore::Bounds b;
  b.account_batches = 2;
  b.bound_every = 4;
  auto a = Make(b);
  // Applied at the 1st, 5th and 9th append: after the 9th, 2 kept, then 3 more.
  for (int i = 0; i < 12; ++i) a->Append("u", Named("u" + std::to_string(i)), 1, 100 + i);
  EXPECT_EQ(Names(*a, "u"), (std::vector<std::string>{"u7", "u8", "u9", "u10", "u11"}));
}

TEST_F(BoundedAnalytics, BatchesPastTheRetentionWindowGoOldestFirst) {
  AnalyticsStore::Bounds b;
  b.retention_ms = 1000;
  b.prune_every_ms = 0;
  b.prune_rows = 2;  // a pass takes at most two: the next append takes the rest
  auto a = Make(b);
  for (int i = 0; i < 3; ++i) a->Append("u", Named("a" + std::to_string(i)), 1, i * 100);
  a->Append("u", Named("mid"), 1, 500);
  a->Append("u", Named("new"), 1, 1400);  // the window starts at 400: a pass takes a0 and a1
  EXPECT_EQ(Names(*a, "u"), (std::vector<std::string>{"a2", "mid", "new"}));
  a->Append("u", Named("newer"), 1, 1401);  // the pass was full: the next one runs at once
  EXPECT_EQ(Names(*a, "u"), (std::vector<std::string>{"mid", "new", "newer"}));

  AnalyticsStore::Bounds hourly;
  hourly.retention_ms = 1000;
  auto c = Make(hourly);
  c->Append("w", Named("w0"), 1, 3'600'000);
  c->Append("w", Named("w1"), 1, 3'602'000);  // the window passed w0, but the pass ran an hour ago
  EXPECT_EQ(Names(*c, "w").size(), 2u);
  c->Append("w", Named("w2"), 1, 7'200'500);
  EXPECT_EQ(Names(*c, "w"), (std::vector<std::string>{"w2"}));
}

TEST(AnalyticsRevenue, EventsClaimingRevenueAreMarkedAsTheClientsFigure) {
  TempDir dir;
  auto store = SqliteDatabase::Open(dir.File("store.db"), ServerSchema(), 2);
  AnalyticsStore a(store->OpenAnalyticsDbs(1), AnalyticsStore::Stored::Deflated);
  a.Append("u", R"([{"name":"ad_impression","ts":1,"params":{"value":0.02,"currency":"USD"}},)"
               R"({"name":"ad_closed","ts":2,"params":{"revenue":0.01}},)"
               R"({"name":"shop_open","ts":3,"params":{"value":3}},)"
               R"({"name":"spend","ts":4,"params":{"price":"free","currency":"gem"}},)"
               R"({"name":"purchase","ts":5,"params":{"price":4.99,"currency":"EUR"}}])",
           5, 10);
  const auto events = a.OfUser("u", 10);
  ASSERT_EQ(events.size(), 5u);
  const bool marked[] = {true, true, false, false, true};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(events[i].client_reported_revenue, marked[i]) << events[i].name;
}

}  // namespace
}  // namespace orv::server
