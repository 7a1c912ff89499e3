// The analytics file keeps each batch's list deflated: lists come back byte for byte,
// rows written before that change are still read, and a damaged row is counted, not fatal.
#include "server/analytics/analytics_store.h"

#include <sqlite3.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/codec.h"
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
    store_ = SqliteDatabase::Open(dir_.File("store.db"), 2);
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

}  // namespace
}  // namespace orv::server
