#include "server/analytics/analytics_store.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "engine/platform/json_record.h"
#include "server/analytics/list_room.h"

namespace orv::server {

namespace {

// The casts type the parameters for PostgreSQL, which reads the bare ones of a SELECT as text.
// Not when the account was deleted since the batch came (a batch racing the deletion).
constexpr const char* kInsertText =
    "INSERT INTO analytics_batches(uid, event_count, events, received_ms) "
    "SELECT CAST(? AS TEXT), CAST(? AS INTEGER), CAST(? AS TEXT), CAST(? AS BIGINT) "
    "WHERE NOT EXISTS (SELECT 1 FROM tombstones WHERE uid = ? AND deleted_ms >= ?)";
// SQLite's analytics file only: a bare parameter keeps the blob a blob.
constexpr const char* kInsertDeflated =
    "INSERT INTO analytics_batches(uid, event_count, events, events_z, received_ms) "
    "SELECT CAST(? AS TEXT), CAST(? AS INTEGER), '', ?, CAST(? AS BIGINT) "
    "WHERE NOT EXISTS (SELECT 1 FROM tombstones WHERE uid = ? AND deleted_ms >= ?)";

// What a row holds: the text, or the stream of the deflated form.
struct Row {
  std::string uid;
  SqlValue list;
  std::int64_t count, now_ms;
};

Row MakeRow(AnalyticsStore::Stored stored, std::string uid, std::string events_json, std::int64_t count,
            std::int64_t now_ms) {
  if (stored == AnalyticsStore::Stored::Deflated) {
    Row row{std::move(uid), SqlBlob{AnalyticsStore::Deflate(events_json)}, count, now_ms};
    analytics_room::Give(std::move(events_json));  // the next batch's list on this thread
    return row;
  }
  return {std::move(uid), std::move(events_json), count, now_ms};
}

void Insert(SqlTx& tx, const Row& r) {
  tx.Exec(std::holds_alternative<SqlBlob>(r.list) ? kInsertDeflated : kInsertText,
          {r.uid, r.count, r.list, r.now_ms, r.uid, r.now_ms});
}

// The account's batches newest first, with their stored size; those past either bound go, oldest
// first. The batch just written is never the one dropped.
void BoundAccount(SqlTx& tx, const Row& r, AnalyticsStore::Stored stored, const AnalyticsStore::Bounds& b) {
  const auto rows = stored == AnalyticsStore::Stored::Deflated
                        ? tx.Query("SELECT id, length(events) + COALESCE(length(events_z), 0) FROM analytics_batches "
                                   "WHERE uid = ? ORDER BY id DESC",
                                   {r.uid})
                        : tx.Query("SELECT id, length(events) FROM analytics_batches WHERE uid = ? ORDER BY id DESC", {r.uid});
  std::int64_t bytes = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bytes += rows[i].I(1);
    if (i == 0) continue;
    if (static_cast<std::int64_t>(i) + 1 > b.account_batches || bytes > b.account_bytes) {
      tx.Exec("DELETE FROM analytics_batches WHERE uid = ? AND id <= ?", {r.uid, rows[i].I(0)});
      return;
    }
  }
}

// Batches received before the window go, oldest first: ids grow with the time of receipt, so the
// pass reads from the oldest and stops at the first row still inside. False when a full pass
// found more, to run again at the next append.
bool PruneExpired(SqlTx& tx, std::int64_t now_ms, const AnalyticsStore::Bounds& b) {
  const std::int64_t cutoff = now_ms - b.retention_ms;
  const auto rows = tx.Query("SELECT id, received_ms FROM analytics_batches ORDER BY id LIMIT ?",
                             {static_cast<std::int64_t>(b.prune_rows)});
  std::optional<std::int64_t> last;
  std::size_t n = 0;
  for (const auto& row : rows) {
    if (row.I(1) >= cutoff) break;
    last = row.I(0);
    ++n;
  }
  if (last) tx.Exec("DELETE FROM analytics_batches WHERE id <= ?", {*last});
  return n < b.prune_rows;
}

// Raw deflate (RFC 1951): zlib's Adler-32 of the list cost a third of the deflate's time, and a
// damaged stream is still told by its end (missing or followed by bytes) or the list's JSON.
constexpr int kWindowBits = -MAX_WBITS;

// Each lane thread keeps the room for a batch's stream up to this (a batch of 50 needs 15 KB).
constexpr std::size_t kKeptRoomBytes = 64 * 1024;

// One stream per thread, reset for each list: a deflate state is some 270 KB to set up.
struct Deflater {
  z_stream z{};
  bool ready = false;
  Deflater() { ready = deflateInit2(&z, 1, Z_DEFLATED, kWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Deflater() {
    if (ready) deflateEnd(&z);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};

bool ClaimsRevenue(const Json& params) {
  if (!params.is_object()) return false;
  const auto number = [&](const char* key) {
    const auto it = params.find(key);
    return it != params.end() && it->is_number();
  };
  if (number("revenue") || number("ad_revenue") || number("iap_revenue")) return true;
  return params.contains("currency") && (number("value") || number("price"));
}

}  // namespace

struct AnalyticsStore::FileState {
  std::atomic<std::int64_t> pruned_at{0};
  std::mutex mu;
  std::unordered_map<std::string, std::uint32_t> appends;  // cleared when it grows past kMaxTracked
  static constexpr std::size_t kMaxTracked = 100000;

  // Whether this append of the account applies its bound.
  bool BoundDue(const std::string& uid, std::uint32_t every) {
    std::lock_guard lock(mu);
    if (appends.size() >= kMaxTracked) appends.clear();
    std::uint32_t& n = appends[uid];
    const bool due = n == 0;
    n = every <= 1 || n + 1 >= every ? 0 : n + 1;
    return due;
  }

  void Write(SqlTx& tx, const Row& r, Stored stored, const Bounds& b) {
    Insert(tx, r);
    if (BoundDue(r.uid, b.bound_every)) BoundAccount(tx, r, stored, b);
    const std::int64_t last = pruned_at.load(std::memory_order_relaxed);
    if (r.now_ms - last >= b.prune_every_ms || r.now_ms < last) {
      if (PruneExpired(tx, r.now_ms, b)) pruned_at.store(r.now_ms, std::memory_order_relaxed);
    }
  }
};

std::string AnalyticsStore::Deflate(std::string_view list) {
  thread_local Deflater d;
  if (!d.ready || deflateReset(&d.z) != Z_OK || list.size() > UINT_MAX) throw StorageError("zlib: cannot deflate");
  thread_local std::string room;
  room.resize(deflateBound(&d.z, static_cast<uLong>(list.size())));
  d.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(list.data()));
  d.z.avail_in = static_cast<uInt>(list.size());
  d.z.next_out = reinterpret_cast<Bytef*>(room.data());
  d.z.avail_out = static_cast<uInt>(room.size());
  // The bound holds the whole stream, so one call finishes it.
  if (deflate(&d.z, Z_FINISH) != Z_STREAM_END) throw StorageError("zlib: cannot deflate");
  std::string stream(room.data(), d.z.total_out);
  if (room.size() > kKeptRoomBytes) std::string().swap(room);  // a rare large list's room goes back
  return stream;
}

std::optional<std::string> AnalyticsStore::Inflate(std::string_view stream, std::size_t max_bytes) {
  if (stream.size() > UINT_MAX) return std::nullopt;
  z_stream z{};
  if (inflateInit2(&z, kWindowBits) != Z_OK) return std::nullopt;
  struct End {
    z_stream& z;
    ~End() { inflateEnd(&z); }
  } end{z};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  std::string out;
  // Grown as it fills, never past the cap plus one byte (which tells a longer list).
  std::size_t room = std::min<std::size_t>(max_bytes + 1, std::max<std::size_t>(stream.size() * 8, 4096));
  for (;;) {
    const std::size_t have = out.size();
    out.resize(room);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    z.avail_out = static_cast<uInt>(room - have);
    const int rc = inflate(&z, Z_NO_FLUSH);
    out.resize(room - z.avail_out);
    if (out.size() > max_bytes) return std::nullopt;
    if (rc == Z_STREAM_END) {
      if (z.avail_in != 0) return std::nullopt;  // bytes after the stream
      return out;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) return std::nullopt;
    if (z.avail_out != 0) return std::nullopt;  // input used up before the end: truncated
    room = std::min(max_bytes + 1, room * 2);
  }
}

AnalyticsStore::AnalyticsStore(std::unique_ptr<SqlDb> db, Stored stored) : stored_(stored) {
  files_.push_back(std::move(db));
  state_.push_back(std::make_shared<FileState>());
}

AnalyticsStore::AnalyticsStore(std::vector<std::unique_ptr<SqlDb>> files, Stored stored)
    : files_(std::move(files)), stored_(stored) {
  if (files_.empty()) throw StorageError("analytics: no file to store batches in");
  for (std::size_t i = 0; i < files_.size(); ++i) state_.push_back(std::make_shared<FileState>());
}

std::size_t AnalyticsStore::FileOf(std::string_view uid, std::size_t files) {
  // FNV-1a, not std::hash, which may differ between builds: an account's batches stay in one file.
  std::uint32_t h = 2166136261u;
  for (const char c : uid) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return files <= 1 ? 0 : h % files;
}

void AnalyticsStore::Append(const std::string& uid, const std::string& events_json, std::int64_t count,
                            std::int64_t now_ms) {
  if (count <= 0) return;
  const Row row = MakeRow(stored_, uid, events_json, count, now_ms);
  const std::size_t file = FileOf(uid, files_.size());
  FileState& state = *state_[file];
  files_[file]->Write([&](SqlTx& tx) { state.Write(tx, row, stored_, bounds_); }, Flush::Unflushed);
}

void AnalyticsStore::AppendThen(std::string uid, std::string events_json, std::int64_t count, std::int64_t now_ms,
                                SqlDb::WriteDone done) {
  if (count <= 0) return done(nullptr);
  const std::size_t index = FileOf(uid, files_.size());
  SqlDb& file = *files_[index];
  file.WriteThen([row = MakeRow(stored_, std::move(uid), std::move(events_json), count, now_ms), stored = stored_,
                  bounds = bounds_, state = state_[index]](SqlTx& tx) { state->Write(tx, row, stored, bounds); },
                 Flush::Unflushed, std::move(done));
}

StoredAnalytics AnalyticsStore::Read(const std::string& uid, std::size_t limit) {
  StoredAnalytics out;
  std::vector<SqlRow> rows;
  // Each file's rows in order, the files in theirs: an account's batches in the first file from
  // before the split are older than those in its own file.
  for (const auto& file : files_)
    file->Read([&](SqlTx& tx) {
      auto got = stored_ == Stored::Deflated
                     ? tx.Query("SELECT events, received_ms, events_z FROM analytics_batches WHERE uid = ? ORDER BY id", {uid})
                     : tx.Query("SELECT events, received_ms FROM analytics_batches WHERE uid = ? ORDER BY id", {uid});
      rows.insert(rows.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
    });
  for (const auto& r : rows) {
    std::optional<Json> list;
    if (r.values.size() > 2 && !std::holds_alternative<std::nullptr_t>(r.values[2])) {
      if (const auto text = Inflate(r.S(2))) list = ParseJson(*text);
    } else {
      list = ParseJson(r.S(0));
    }
    if (!list || !list->is_array()) {
      ++out.unreadable_batches;
      continue;
    }
    for (const auto& e : *list) {
      if (out.events.size() >= limit) return out;
      if (!e.is_object()) continue;
      StoredAnalyticsEvent ev{uid, "", "{}", 0, r.I(1)};
      if (const auto n = e.find("name"); n != e.end() && n->is_string()) ev.name = n->get<std::string>();
      if (const auto t = e.find("ts"); t != e.end() && t->is_number_integer()) ev.client_ms = t->get<std::int64_t>();
      if (const auto p = e.find("params"); p != e.end()) {
        ev.params_json = p->dump();
        ev.client_reported_revenue = ClaimsRevenue(*p);
      }
      out.events.push_back(std::move(ev));
    }
  }
  return out;
}

}  // namespace orv::server
