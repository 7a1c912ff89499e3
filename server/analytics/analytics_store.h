#pragma once
// The analytics events the game sends, stored as received: one row per batch with its account,
// its events (a JSON list of {"name", "ts", "params"}, as the intake normalised them) and their
// count, so a batch costs one insert. A batch is committed without waiting for the disk flush
// (see Flush): a power loss may drop the last batches, which analytics can afford, and the writes
// do not hold the writer lane. Rows go with their account, and a batch received before its
// account's deletion (its tombstone's time) and written after it is not stored.
//
// In the SQLite analytics file (`Stored::Deflated`) a batch's list is kept deflated (`events_z`,
// a raw deflate stream at level 1, made on the caller's thread): as text a 14 KB batch of 50
// events cost some 38 KB of disk writes (the log, the copy back, the file's growth), which held
// the file's one writer. Rows from before keep their text in `events`; both are read back.
//
// The store is bounded (Bounds): batches older than the retention window go, and an account keeps
// at most so many bytes of stored lists and so many batches, its oldest going first. Both are
// applied in the append's own transaction (the account's bound at its first append and every 16th
// after, the window at most once an hour per file), so a hostile account fills only its own quota.
//
// Revenue in an event (an ad's value, a price) is what the client says it earned: the events are
// read back marked as client-reported, and the server sums no income from them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/storage/schema.h"
#include "server/storage/sql_db.h"

namespace orv::server {

struct StoredAnalyticsEvent {
  std::string uid, name, params_json;
  std::int64_t client_ms = 0, received_ms = 0;
  // The event claims revenue ("revenue", "ad_revenue", "iap_revenue", or "value" or "price" beside
  // a "currency"): the client's own figure, never verified income.
  bool client_reported_revenue = false;
};

struct StoredAnalytics {
  std::vector<StoredAnalyticsEvent> events;
  std::size_t unreadable_batches = 0;  // rows whose list could not be read back (left in place)
};

class AnalyticsStore {
 public:
  // Its table in the database, and an analytics file's tables (schema.h).
  static StoreSchema Schema();
  static StoreSchema FileSchema();
  // Text: the list in `events` (the main file's table, PostgreSQL). Deflated: the analytics
  // file's table with `events_z`, which new rows fill.
  enum class Stored { Text, Deflated };
  // A stored list inflates to at most this: a body is at most 256 KiB and its normalised list
  // at most three times that (an escape such as \b is written back as \u0008).
  static constexpr std::size_t kMaxListBytes = 1024 * 1024;

  struct Bounds {
    std::int64_t retention_ms = 90LL * 24 * 3600 * 1000;  // 90 days
    std::int64_t account_bytes = 8LL << 20;  // stored lists (deflated bytes, or a text row's length)
    std::int64_t account_batches = 2000;     // up to 200,000 events
    std::int64_t prune_every_ms = 3600 * 1000;
    std::size_t prune_rows = 10000;  // expired rows removed by one pass at most
    // The account's bound is applied at its first append in this process and every so many after
    // (reading its batches costs a row each), so it may pass it by that many batches less one.
    std::uint32_t bound_every = 16;
  };

  explicit AnalyticsStore(std::unique_ptr<SqlDb> db, Stored stored = Stored::Text);
  // Several files (SQLite's analytics files), each with its own writer: an account's new batches
  // go to the file FileOf names, and a read looks in every file (as the store's deletion clears
  // every file), so batches an account left in another one (before the split) stay its own.
  AnalyticsStore(std::vector<std::unique_ptr<SqlDb>> files, Stored stored);

  void Append(const std::string& uid, const std::string& events_json, std::int64_t count, std::int64_t now_ms);
  // The same without waiting: `done` runs once the batch committed (a null error) or failed; on
  // SQLite on the file's writer, or on this thread before the call returns when it found that
  // writer idle (it then commits the batch itself), so `done` must not wait on the store. The
  // list is compressed on the caller's thread.
  void AppendThen(std::string uid, std::string events_json, std::int64_t count, std::int64_t now_ms,
                  SqlDb::WriteDone done);
  // For tests and the operator; before the first append.
  void SetBounds(const Bounds& b) { bounds_ = b; }
  const Bounds& bounds() const { return bounds_; }
  // The file of `files` an account's new batches go to: the same for a uid in every process.
  static std::size_t FileOf(std::string_view uid, std::size_t files);

  // The account's events, oldest first, at most `limit` (for tests and the operator).
  StoredAnalytics Read(const std::string& uid, std::size_t limit);
  std::vector<StoredAnalyticsEvent> OfUser(const std::string& uid, std::size_t limit) {
    return Read(uid, limit).events;
  }

  // The deflate stream of a list, and back (nullopt when damaged, truncated, followed by other
  // bytes or longer than `max_bytes`).
  static std::string Deflate(std::string_view list);
  static std::optional<std::string> Inflate(std::string_view stream, std::size_t max_bytes = kMaxListBytes);

 private:
  // By file: when its last window pass ran, and each account's appends since its bound was applied.
  struct FileState;

  std::vector<std::unique_ptr<SqlDb>> files_;  // at least one
  Stored stored_;
  Bounds bounds_;
  std::vector<std::shared_ptr<FileState>> state_;  // shared with writes still queued
};

}  // namespace orv::server
