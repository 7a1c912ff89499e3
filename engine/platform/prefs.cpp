#include "engine/platform/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/utf.h"

namespace orv {
namespace {

using Value = PreferenceValues::Value;

std::vector<std::string> SortedKeys(const PreferenceValues& values) {
  std::vector<std::string> keys;
  keys.reserve(values.size());
  values.ForEach([&](const std::string& k, const Value&) { keys.push_back(k); });
  // Ordinal means UTF-16 code units, which differs from byte order above U+FFFF.
  std::stable_sort(keys.begin(), keys.end(), utf::OrdinalLess{});
  return keys;
}

// A text produced once, by whichever thread needs it first: the writer as it commits the save
// holding it, the main thread reading the key before that, or the reader of a snapshot holding
// it. A throw leaves it unproduced.
class LateText {
 public:
  explicit LateText(std::function<std::string()> make) : make_(std::move(make)) {}
  const std::string& Get() {
    std::lock_guard lock(mutex_);
    if (make_) {
      text_ = make_();
      make_ = nullptr;  // frees the copy it held
    }
    return text_;
  }

 private:
  std::mutex mutex_;
  std::function<std::string()> make_;
  std::string text_;
};

// The values (and the texts still to be produced) as they stood when taken.
class ValuesSnapshot final : public PreferenceReader {
 public:
  using LateTexts = std::map<std::string, std::shared_ptr<LateText>, std::less<>>;
  ValuesSnapshot(PreferenceValues values, LateTexts late) : values_(std::move(values)), late_(std::move(late)) {}
  bool HasKey(std::string_view key) const override {
    return values_.Find(key) != nullptr || late_.find(key) != late_.end();
  }
  std::string GetString(std::string_view key, std::string_view fallback) const override {
    if (auto l = late_.find(key); l != late_.end()) return l->second->Get();
    const auto* v = values_.FindAs<std::string>(key);
    return v ? *v : std::string(fallback);
  }
  std::int32_t GetInt(std::string_view key, std::int32_t fallback) const override {
    const auto* v = values_.FindAs<std::int32_t>(key);
    return v ? *v : fallback;
  }
  float GetFloat(std::string_view key, float fallback) const override {
    const auto* v = values_.FindAs<float>(key);
    return v ? *v : fallback;
  }

 private:
  const PreferenceValues values_;
  const LateTexts late_;
};

// Stored type tags; the float is kept as its 32-bit pattern so NaN payloads and -0 survive
// (SQLite turns a NaN REAL into NULL).
enum StoredType : int { kString = 0, kInt = 1, kFloat = 2 };

}  // namespace

// ---- PreferenceValues ------------------------------------------------------------------------

std::size_t PreferenceValues::BucketOf(std::string_view key) { return std::hash<std::string_view>{}(key) % kBuckets; }

const Value* PreferenceValues::Find(std::string_view key) const {
  const auto& bucket = buckets_[BucketOf(key)];
  if (!bucket) return nullptr;
  auto it = bucket->entries.find(key);
  return it == bucket->entries.end() ? nullptr : &it->second;
}

// A bucket made before the last copy is shared with it: it is copied before its first write.
PreferenceValues::Map& PreferenceValues::Writable(std::size_t index) {
  auto& bucket = buckets_[index];
  if (!bucket) {
    bucket = std::make_shared<Bucket>();
    bucket->generation = generation_;
  } else if (bucket->generation != generation_) {
    auto copy = std::make_shared<Bucket>(*bucket);
    copy->generation = generation_;
    bucket = std::move(copy);
  }
  return bucket->entries;
}

void PreferenceValues::Set(std::string_view key, Value value) {
  auto& entries = Writable(BucketOf(key));
  auto it = entries.find(key);
  if (it != entries.end()) {
    it->second = std::move(value);
    return;
  }
  entries.emplace(std::string(key), std::move(value));
  ++size_;
}

bool PreferenceValues::Erase(std::string_view key) {
  const std::size_t index = BucketOf(key);
  const auto& bucket = buckets_[index];
  if (!bucket || bucket->entries.find(key) == bucket->entries.end()) return false;
  auto& entries = Writable(index);
  entries.erase(entries.find(key));
  --size_;
  return true;
}

void PreferenceValues::ForEach(const std::function<void(const std::string&, const Value&)>& fn) const {
  for (const auto& bucket : buckets_)
    if (bucket)
      for (const auto& [key, value] : bucket->entries) fn(key, value);
}

// ---- MemoryPreferenceStore -------------------------------------------------------------------

bool MemoryPreferenceStore::HasKey(std::string_view key) const { return values_.Find(key) != nullptr; }

void MemoryPreferenceStore::DeleteKey(std::string_view key) { values_.Erase(key); }

void MemoryPreferenceStore::DeleteAll() { values_.Clear(); }

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
  const auto* v = values_.FindAs<std::string>(key);
  return v ? *v : std::string(fallback);
}

std::int32_t MemoryPreferenceStore::GetInt(std::string_view key, std::int32_t fallback) const {
  const auto* v = values_.FindAs<std::int32_t>(key);
  return v ? *v : fallback;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float fallback) const {
  const auto* v = values_.FindAs<float>(key);
  return v ? *v : fallback;
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  values_.Set(key, Value(std::string(value)));
}
void MemoryPreferenceStore::SetInt(std::string_view key, std::int32_t value) { values_.Set(key, Value(value)); }
void MemoryPreferenceStore::SetFloat(std::string_view key, float value) { values_.Set(key, Value(value)); }

bool MemoryPreferenceStore::Save() {
  ++save_count_;
  return true;
}

std::vector<std::string> MemoryPreferenceStore::Keys() const { return SortedKeys(values_); }

std::shared_ptr<const PreferenceReader> MemoryPreferenceStore::Snapshot() {
  return std::make_shared<ValuesSnapshot>(values_, ValuesSnapshot::LateTexts{});
}

// ---- SqlitePreferenceStore -------------------------------------------------------------------

namespace {

// One key's change: a value, a text produced at commit time, or neither (the key is deleted).
struct Change {
  std::optional<Value> value;
  std::shared_ptr<LateText> late;
  bool deletes() const { return !value && !late; }
};

// Changes to write; `clear` empties the table first.
struct Batch {
  bool clear = false;
  std::map<std::string, Change, std::less<>> changes;

  bool empty() const { return !clear && changes.empty(); }
  // `later` was saved after this batch: its values win, its clear drops what came before.
  void Absorb(Batch&& later) {
    if (later.clear) {
      changes.clear();
      clear = true;
    }
    if (changes.empty()) {
      changes.swap(later.changes);
    } else {
      for (auto& [key, value] : later.changes) changes.insert_or_assign(key, std::move(value));
    }
    later = Batch{};
  }
};

}  // namespace

struct SqlitePreferenceStore::Impl {
  sqlite3* db = nullptr;  // the writer thread's once it runs
  std::string path;
  std::string vfs;  // empty: SQLite's default
  int busy_timeout_ms = 2000;
  // Why the last open failed (an extended SQLite code; SQLITE_CORRUPT when the check failed).
  int open_error = SQLITE_OK;
  int open_errno = 0;  // the system's error behind open_error, where SQLite kept one
  // A store kept while its file could not be opened (no space, I/O error, read-only, locked):
  // the writer opens the file at each attempt. Without `file_read` nothing of the file could be
  // read, so writing into it would overwrite a save this store never saw: it writes nothing.
  bool file_read = true;
  // The file's folder or the file itself deleted under a running store: commits would go into the
  // unlinked file and be lost at exit. The main thread looks now and then; the writer makes the
  // file again and writes every value into it.
  double last_look = -1;
  bool reopen = false;  // under `mutex`: the writer opens the file anew before its next commit
  std::int64_t remade = 0;

  // Main thread. A key is held in `values` or, while its text waits to be produced, in `late`.
  PreferenceValues values;
  ValuesSnapshot::LateTexts late;
  Batch pending;  // changed since the last Save
  Batch held;     // saved during a held frame, handed over at the next pump
  std::function<bool()> hold;
  std::function<bool()> keep;  // held saves stay held across frames while it answers true
  int poller = -1;

  // Shared with the writer, under `mutex`.
  mutable std::mutex mutex;
  std::condition_variable wake;      // the writer: work or stop
  std::condition_variable progress;  // WaitForCommits: an attempt ended
  Batch queued;                      // saved and not yet committed (a failed batch stays here)
  std::uint64_t submitted = 0;       // submissions so far
  std::uint64_t committed = 0;       // the submissions up to this one are on disk
  std::uint64_t failed = 0;          // the attempt covering submissions up to this one failed
  bool busy = false;
  bool stop = false;
  bool last_failed = false;
  int last_error = SQLITE_OK;  // the SQLite code of the last failed attempt
  int last_errno = 0;          // and the system's error behind it
  std::int64_t commits = 0;
  std::int64_t failures = 0;
  std::map<std::thread::id, std::int64_t> commits_by_thread;
  std::thread writer;
  int write_error = SQLITE_OK;  // writer thread: what the attempt under way failed with
  int write_errno = 0;

  // The stores open in this process, by path: opening a file again first waits for what the
  // others saved to it, so a second connection in the same process reads every save before it.
  static inline std::mutex registry_mutex;
  static inline std::multimap<std::string, Impl*> registry;
  void Register() {
    std::lock_guard lock(registry_mutex);
    registry.emplace(path, this);
  }
  void Unregister() {
    std::lock_guard lock(registry_mutex);
    for (auto it = registry.lower_bound(path); it != registry.end() && it->first == path; ++it) {
      if (it->second == this) {
        registry.erase(it);
        return;
      }
    }
  }
  static void DrainOthers(const std::string& path) {
    std::lock_guard lock(registry_mutex);
    for (auto it = registry.lower_bound(path); it != registry.end() && it->first == path; ++it) it->second->Drain();
  }

  // Main thread, at most once a second unless `now`: when the file is gone from its path, every
  // value goes to the writer as one commit into a file made again.
  void LookForTheFile(bool now) {
    if (!file_read) return;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!now && last_look >= 0 && t - last_look < 1.0) return;
    last_look = t;
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec) return;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    log::Error("Prefs", "the preference file " + path + " was deleted; it is made again with every value");
    Batch all;
    all.clear = true;
    values.ForEach([&](const std::string& key, const Value& v) { all.changes.insert_or_assign(key, Change{v, nullptr}); });
    for (const auto& [key, text] : late) all.changes.insert_or_assign(key, Change{std::nullopt, text});
    held.Absorb(std::move(pending));
    all.Absorb(std::move(held));
    {
      std::lock_guard lock(mutex);
      reopen = true;
      ++remade;
    }
    Submit(std::move(all));
  }

  // Main thread: hands over what is held and waits for the writer to commit everything so far.
  bool Drain() {
    LookForTheFile(true);
    SubmitHeld();
    std::unique_lock lock(mutex);
    const std::uint64_t target = submitted;
    progress.wait(lock, [&] { return committed >= target || (failed >= target && !busy); });
    return committed >= target;
  }

  ~Impl() {
    if (db) sqlite3_close_v2(db);
  }

  void LogError(std::string_view what) const {
    log::Error("Prefs", std::string(what) + " (" + path + "): " + (db ? sqlite3_errmsg(db) : "no database"));
  }

  bool Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    log::Error("Prefs", std::string(sql) + " failed (" + path + "): " + (err ? err : "?"));
    sqlite3_free(err);
    return false;
  }

  void MarkChanged(std::string_view key, Change change) {
    pending.changes.insert_or_assign(std::string(key), std::move(change));
  }
  void ForgetLate(std::string_view key) {
    if (auto it = late.find(key); it != late.end()) late.erase(it);
  }

  bool Connect();
  bool Load() {
    if (LoadFrom(db, values)) return true;
    LogError("read");
    return false;
  }
  static bool LoadFrom(sqlite3* db, PreferenceValues& values) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* kp = static_cast<const char*>(sqlite3_column_blob(st, 0));
      std::string key(kp ? kp : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
      const int type = sqlite3_column_int(st, 1);
      switch (type) {
        case kString: {
          const auto* vp = static_cast<const char*>(sqlite3_column_blob(st, 2));
          values.Set(key, Value(std::string(vp ? vp : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)))));
          break;
        }
        case kInt:
          values.Set(key, Value(static_cast<std::int32_t>(sqlite3_column_int64(st, 2))));
          break;
        case kFloat:
          values.Set(key, Value(std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(st, 2)))));
          break;
        default:
          log::Warn("Prefs", "skipping a value of unknown type " + std::to_string(type));
          break;
      }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
  }

  // A damaged page can leave every read of the values fine and every commit failing.
  bool IntegrityOk() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
      LogError("check");
      return false;
    }
    bool ok = sqlite3_step(st) == SQLITE_ROW;
    if (ok) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      ok = text && std::string_view(text) == "ok";
      if (!ok) log::Error("Prefs", "the preference file " + path + " is damaged: " + (text ? text : "?"));
    }
    sqlite3_finalize(st);
    return ok;
  }

  // Writer thread. Late texts are produced before the transaction opens, so the file is locked
  // only for the writing; one that cannot be produced fails the attempt (retried like a failed commit).
  bool Write(const Batch& batch, bool fresh_file) {
    if (fresh_file && db) {
      sqlite3_close_v2(db);
      db = nullptr;
    }
    write_error = SQLITE_ERROR;
    write_errno = 0;
    if (!db && (!file_read || !Connect())) {
      write_error = open_error;
      write_errno = open_errno;
      return false;
    }
    try {
      for (const auto& [key, change] : batch.changes)
        if (change.late) change.late->Get();
    } catch (const std::exception& e) {
      log::Error("Prefs", std::string("a value to save could not be produced: ") + e.what());
      return false;
    }
    if (!Exec("BEGIN IMMEDIATE")) {
      write_error = sqlite3_extended_errcode(db);
      write_errno = sqlite3_system_errno(db);
      return false;
    }
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    bool ok = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                                 &upsert, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr) == SQLITE_OK;
    if (ok && batch.clear) ok = Exec("DELETE FROM prefs");
    for (auto it = batch.changes.begin(); ok && it != batch.changes.end(); ++it) {
      const std::string& key = it->first;
      const Change& change = it->second;
      sqlite3_stmt* st = change.deletes() ? remove : upsert;
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (change.late) {
        const std::string& text = change.late->Get();
        sqlite3_bind_int(st, 2, kString);
        sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      } else if (change.value) {
        const Value& v = *change.value;
        if (const auto* s = std::get_if<std::string>(&v)) {
          sqlite3_bind_int(st, 2, kString);
          sqlite3_bind_text(st, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        } else if (const auto* i = std::get_if<std::int32_t>(&v)) {
          sqlite3_bind_int(st, 2, kInt);
          sqlite3_bind_int64(st, 3, *i);
        } else {
          sqlite3_bind_int(st, 2, kFloat);
          sqlite3_bind_int64(st, 3, std::bit_cast<std::uint32_t>(std::get<float>(v)));
        }
      }
      ok = sqlite3_step(st) == SQLITE_DONE;
    }
    if (!ok) LogError("save");
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (ok) LogError("commit");
    write_error = sqlite3_extended_errcode(db);
    write_errno = sqlite3_system_errno(db);
    // A failed COMMIT may already have rolled back on its own; ROLLBACK then reports an error,
    // which changes nothing.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }

  // Main thread: queues a batch behind what is already queued.
  void Submit(Batch&& batch) {
    {
      std::lock_guard lock(mutex);
      if (batch.empty() && queued.empty()) return;
      queued.Absorb(std::move(batch));
      ++submitted;
    }
    wake.notify_one();
  }

  void SubmitHeld() {
    if (!held.empty()) Submit(std::move(held));
  }

  void WriterLoop() {
    using namespace std::chrono_literals;
    auto retry_delay = 500ms;
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || (!queued.empty() && failed < submitted); });
      if (queued.empty()) break;  // stopping with nothing left
      Batch batch = std::move(queued);
      queued = Batch{};
      const std::uint64_t covers = submitted;
      const bool last_chance = stop;
      const bool fresh_file = std::exchange(reopen, false);
      busy = true;
      lock.unlock();
      const bool ok = Write(batch, fresh_file);
      lock.lock();
      if (!ok && fresh_file) reopen = true;  // retried with the batch
      busy = false;
      last_failed = !ok;
      last_error = ok ? SQLITE_OK : write_error;
      last_errno = ok ? 0 : write_errno;
      if (ok) {
        committed = covers;
        ++commits;
        ++commits_by_thread[std::this_thread::get_id()];
        retry_delay = 500ms;
      } else {
        // Back at the head of the queue: what was saved meanwhile is newer and wins.
        batch.Absorb(std::move(queued));
        queued = std::move(batch);
        failed = covers;
        ++failures;
      }
      progress.notify_all();
      if (!ok) {
        if (last_chance) break;
        // Retry after the back-off, or sooner when something new is saved (failed < submitted).
        if (!wake.wait_for(lock, retry_delay, [&] { return stop || failed < submitted; })) failed = 0;
        retry_delay = std::min<std::chrono::milliseconds>(retry_delay * 2, 30s);
        if (failed >= submitted) failed = 0;  // woken by stop: one last attempt
      }
      if (stop && queued.empty()) break;
    }
  }
};

namespace {

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The header names a write format past the library's (its byte 18 above 2): the library opens such
// a file read-only for as long as it exists, so no save would ever land in it.
bool WriteFormatUnknown(const std::string& path) {
  char header[19] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const std::size_t n = std::fread(header, 1, sizeof header, f);
  std::fclose(f);
  return n == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0 &&
         static_cast<unsigned char>(header[18]) > 2;
}

// Reads what the file holds without writing to it, for a file that cannot be opened for writing.
// A file whose journal was checkpointed on close is read as it lies when its -shm cannot be made.
bool ReadOnly(const std::string& path, const std::string& vfs, PreferenceValues& out, bool (*load)(sqlite3*, PreferenceValues&)) {
  std::error_code ec;
  const bool no_journal = !std::filesystem::exists(path + "-wal", ec) || std::filesystem::file_size(path + "-wal", ec) == 0;
  const char* v = vfs.empty() ? nullptr : vfs.c_str();
  bool locked = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Read as it lies only with no journal and no other process holding the file (its writes
    // may be under way; an immutable read ignores locks).
    if (attempt == 1 && (!no_journal || locked)) break;
    sqlite3* db = nullptr;
    const std::string name = attempt == 0 ? path : "file:" + path + "?immutable=1";
    const int flags = SQLITE_OPEN_READONLY | (attempt == 1 ? SQLITE_OPEN_URI : 0);
    PreferenceValues values;
    const bool ok = sqlite3_open_v2(name.c_str(), &db, flags, v) == SQLITE_OK && load(db, values);
    const int primary = db ? sqlite3_errcode(db) & 0xff : SQLITE_OK;
    locked = locked || primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    sqlite3_close_v2(db);
    if (ok) {
      out = std::move(values);
      return true;
    }
  }
  return false;
}

}  // namespace

bool SqlitePreferenceStore::Impl::Connect() {
  // The connection is used by one thread at a time: the opener until the writer starts, then the writer.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  bool ok = sqlite3_open_v2(path.c_str(), &db, flags, vfs.empty() ? nullptr : vfs.c_str()) == SQLITE_OK;
  if (!ok) LogError("cannot open the preference file");
  if (ok) {
    sqlite3_busy_timeout(db, std::max(0, busy_timeout_ms));
    // WAL with synchronous=FULL: a commit is durable once it ends, and a crash at any point leaves
    // the last committed state.
    // A key kept as bytes is a key of its own to SQLite beside the same key as text, which is how
    // the store writes, deletes and replaces: it would bring a deleted or replaced value back.
    // Such keys become text, the store's own row winning where both are there.
    ok = Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=FULL") &&
         Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)") &&
         Exec("DELETE FROM prefs WHERE typeof(key) = 'blob' AND "
              "CAST(key AS TEXT) IN (SELECT key FROM prefs WHERE typeof(key) = 'text')") &&
         Exec("UPDATE prefs SET key = CAST(key AS TEXT) WHERE typeof(key) = 'blob'");
  }
  if (ok && !IntegrityOk()) {
    open_error = SQLITE_CORRUPT;
    ok = false;
  } else if (!ok) {
    open_error = db ? sqlite3_extended_errcode(db) : SQLITE_CANTOPEN;
    open_errno = db ? sqlite3_system_errno(db) : 0;
  }
  if (!ok && db) {
    sqlite3_close_v2(db);
    db = nullptr;
  }
  return ok;
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path, int busy_timeout_ms,
                                                                   const std::string& vfs) {
  auto impl = OpenImpl(path, busy_timeout_ms, vfs);
  if (impl->open_error != SQLITE_OK) return nullptr;
  return Start(std::move(impl));
}

std::unique_ptr<SqlitePreferenceStore::Impl> SqlitePreferenceStore::OpenImpl(const std::string& path, int busy_timeout_ms,
                                                                             const std::string& vfs) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->vfs = vfs;
  impl->busy_timeout_ms = busy_timeout_ms;
  Impl::DrainOthers(path);
  // Load before the integrity check: a bad page that the values never touch still fails it.
  if (impl->Connect() && !impl->Load()) {
    impl->open_error = impl->db ? sqlite3_extended_errcode(impl->db) : SQLITE_ERROR;
    if (impl->open_error == SQLITE_OK) impl->open_error = SQLITE_ERROR;
    sqlite3_close_v2(impl->db);
    impl->db = nullptr;
  }
  if (impl->open_error != SQLITE_OK)
    log::Error("Prefs", "cannot use the preference file " + path + " (" + sqlite3_errstr(impl->open_error) + ")");
  return impl;
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Start(std::unique_ptr<Impl> impl) {
  Impl* raw = impl.get();
  impl->writer = std::thread([raw] { raw->WriterLoop(); });
  impl->Register();
  return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(std::move(impl)));
}

namespace {

void CopyInto(SqlitePreferenceStore& store, const PreferenceValues& values) {
  values.ForEach([&](const std::string& key, const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) store.SetString(key, *text);
    else if (const auto* i = std::get_if<std::int32_t>(&value)) store.SetInt(key, *i);
    else store.SetFloat(key, std::get<float>(value));
  });
}

}  // namespace

SqlitePreferenceStore::Opened SqlitePreferenceStore::OpenOrRecover(const std::string& path, int busy_timeout_ms,
                                                                   const std::string& vfs) {
  Opened opened;
  const std::string aside = path + ".unreadable";
  std::error_code ec;
  const bool had_file = std::filesystem::is_regular_file(path, ec);
  auto impl = OpenImpl(path, busy_timeout_ms, vfs);
  if (impl->open_error == SQLITE_OK) {
    opened.store = Start(std::move(impl));
    // A file set aside and nothing in its place (the fresh file could not be written, or was left
    // empty): what the file set aside holds is the player's game, read back again.
    if (opened.store->Keys().empty() && std::filesystem::is_regular_file(aside, ec)) {
      PreferenceValues back;
      ReadOnly(aside, vfs, back, [](sqlite3* db, PreferenceValues& v) { return Impl::LoadFrom(db, v); });
      if (!back.empty()) {
        CopyInto(*opened.store, back);
        opened.restored_values = back.size();
        opened.store->Save();
        log::Warn("Prefs", std::to_string(back.size()) + " values were read back from " + aside);
      }
    }
    return opened;
  }
  if (!had_file) return opened;

  const bool file_read =
      IsDamage(impl->open_error) ||
      ReadOnly(path, vfs, impl->values, [](sqlite3* db, PreferenceValues& v) { return Impl::LoadFrom(db, v); });
  // A plain error with no fault of the device behind it, on a file that does not read even read-only
  // (a header of a format the library does not know, a schema it cannot parse), is damage too:
  // waiting for it would keep every save out for good.
  const bool unreadable = ((impl->open_error & 0xff) == SQLITE_ERROR && !file_read) ||
                          ((impl->open_error & 0xff) == SQLITE_READONLY && WriteFormatUnknown(path));
  if (!IsDamage(impl->open_error) && !unreadable) {
    // Not damage: the file stays where it is. Play goes on over what can be read of it, and the
    // writer opens the file at each attempt until its saves land.
    impl->file_read = file_read;
    impl->last_failed = true;
    impl->last_error = impl->open_error;
    impl->last_errno = impl->open_errno;
    opened.unsaved = true;
    log::Warn("Prefs", std::string("the preference file cannot be written now (") + sqlite3_errstr(impl->open_error) +
                           ", code " + std::to_string(impl->open_error) +
                           "); it is kept and " + (impl->file_read ? "saves wait for it" : "nothing is saved over it"));
    opened.store = Start(std::move(impl));
    return opened;
  }
  impl.reset();

  // Whatever rows still read (a guest's sign-in among them) are carried into the fresh file.
  PreferenceValues kept;
  {
    Impl reader;
    reader.path = path;
    if (sqlite3_open_v2(path.c_str(), &reader.db, SQLITE_OPEN_READONLY, vfs.empty() ? nullptr : vfs.c_str()) == SQLITE_OK)
      reader.Load();
    kept = std::move(reader.values);
  }
  // A file set aside before stays: it may be the one that holds the game.
  std::string target = aside;
  for (int n = 2; n <= 9 && std::filesystem::exists(target, ec); ++n) target = aside + "." + std::to_string(n);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string from = path + suffix;
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::rename(from, target + suffix, ec);
    if (ec) {
      log::Error("Prefs", "cannot move the unusable preference file " + from + " aside: " + ec.message());
      return opened;
    }
  }
  opened.moved_aside = target;
  opened.store = Open(path, busy_timeout_ms, vfs);
  if (!opened.store) return opened;
  CopyInto(*opened.store, kept);
  opened.kept_values = kept.size();
  opened.store->Save();
  log::Warn("Prefs", "the preference file was unusable and was moved to " + target + "; " +
                         std::to_string(kept.size()) + " values were kept");
  return opened;
}

SqlitePreferenceStore::SqlitePreferenceStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  if (!impl_) return;
  impl_->Unregister();
  if (impl_->poller >= 0) RemoveFramePoller(impl_->poller);
  // An orderly shutdown keeps what was set since the last flush, as the platform's own flush at quit.
  impl_->held.Absorb(std::move(impl_->pending));
  impl_->SubmitHeld();
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stop = true;
  }
  impl_->wake.notify_one();
  if (impl_->writer.joinable()) impl_->writer.join();
  log::Info("Prefs", std::to_string(impl_->commits) + " commits, " + std::to_string(impl_->failures) +
                         " failed attempts (" + impl_->path + ")");
}

void SqlitePreferenceStore::HoldSavesWhile(std::function<bool()> hold) {
  impl_->hold = std::move(hold);
  if (impl_->poller < 0) {
    Impl* raw = impl_.get();
    impl_->poller = AddFramePoller([raw] {
      raw->LookForTheFile(false);
      if (!raw->keep || !raw->keep()) raw->SubmitHeld();
    });
  }
}

void SqlitePreferenceStore::KeepHeldWhile(std::function<bool()> keep) {
  impl_->keep = std::move(keep);
  if (!impl_->hold) HoldSavesWhile([] { return false; });
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
  return impl_->values.Find(key) != nullptr || impl_->late.find(key) != impl_->late.end();
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
  if (!impl_->values.Erase(key)) {
    auto l = impl_->late.find(key);
    if (l == impl_->late.end()) return;
    impl_->late.erase(l);
  }
  impl_->MarkChanged(key, Change{});
}

void SqlitePreferenceStore::DeleteAll() {
  impl_->values.Clear();
  impl_->late.clear();
  impl_->pending = Batch{};
  impl_->pending.clear = true;
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
  if (auto l = impl_->late.find(key); l != impl_->late.end()) {
    // Copied, not moved: the writer may be binding the same text.
    std::string text = l->second->Get();
    impl_->late.erase(l);
    impl_->values.Set(key, Value(text));
    return text;
  }
  const auto* v = impl_->values.FindAs<std::string>(key);
  return v ? *v : std::string(fallback);
}

std::int32_t SqlitePreferenceStore::GetInt(std::string_view key, std::int32_t fallback) const {
  const auto* v = impl_->values.FindAs<std::int32_t>(key);
  return v ? *v : fallback;
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float fallback) const {
  const auto* v = impl_->values.FindAs<float>(key);
  return v ? *v : fallback;
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  Value v{std::string(value)};
  impl_->ForgetLate(key);
  impl_->values.Set(key, v);
  impl_->MarkChanged(key, Change{std::move(v), nullptr});
}

void SqlitePreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  impl_->ForgetLate(key);
  impl_->values.Set(key, Value(value));
  impl_->MarkChanged(key, Change{Value(value), nullptr});
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
  impl_->ForgetLate(key);
  impl_->values.Set(key, Value(value));
  impl_->MarkChanged(key, Change{Value(value), nullptr});
}

void SqlitePreferenceStore::SetStringFrom(std::string_view key, std::function<std::string()> make) {
  auto text = std::make_shared<LateText>(std::move(make));
  impl_->values.Erase(key);
  impl_->late.insert_or_assign(std::string(key), text);
  impl_->MarkChanged(key, Change{std::nullopt, std::move(text)});
}

bool SqlitePreferenceStore::Save() {
  Impl& d = *impl_;
  d.held.Absorb(std::move(d.pending));
  if ((d.hold && d.hold()) || (d.keep && d.keep())) return true;
  // Submitted even when empty: a failed commit waiting for its back-off is retried now.
  d.Submit(std::move(d.held));
  return true;
}

bool SqlitePreferenceStore::SaveKeysNow(std::initializer_list<std::string_view> keys) {
  Impl& d = *impl_;
  // A table cleared meanwhile must reach the disk before these keys, so it all goes now.
  if (d.pending.clear || d.held.clear) {
    d.held.Absorb(std::move(d.pending));
    d.Submit(std::move(d.held));
    return true;
  }
  Batch now;
  for (std::string_view key : keys) {
    for (Batch* from : {&d.held, &d.pending}) {  // pending is the newer
      if (auto it = from->changes.find(key); it != from->changes.end()) {
        now.changes.insert_or_assign(it->first, std::move(it->second));
        from->changes.erase(it);
      }
    }
  }
  d.Submit(std::move(now));
  return true;
}

void SqlitePreferenceStore::Abandon() {
  impl_->held = Batch{};
  impl_->pending = Batch{};
  impl_->late.clear();
  {
    std::lock_guard lock(impl_->mutex);
    impl_->queued = Batch{};
    impl_->stop = true;
  }
  impl_->wake.notify_one();
}

bool SqlitePreferenceStore::WaitForCommits() { return impl_->Drain(); }

bool SqlitePreferenceStore::HasPendingChanges() const { return !impl_->pending.empty(); }

std::int64_t SqlitePreferenceStore::CommitCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->commits;
}

std::int64_t SqlitePreferenceStore::FailedCommitCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->failures;
}

std::int64_t SqlitePreferenceStore::CommitsOnThread(std::thread::id thread) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->commits_by_thread.find(thread);
  return it == impl_->commits_by_thread.end() ? 0 : it->second;
}

std::int64_t SqlitePreferenceStore::TimesRemade() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->remade;
}

bool SqlitePreferenceStore::LastCommitFailed() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->last_failed;
}

PreferenceStore::WriteFault SqlitePreferenceStore::LastWriteFault() const {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->last_failed) return WriteFault::None;
  // The system's error names the cause where SQLite kept one (its I/O and open errors).
  switch (impl_->last_errno) {
    case ENOSPC:
    case EDQUOT: return WriteFault::NoSpace;
    case EROFS:
    case EACCES:
    case EPERM: return WriteFault::ReadOnly;
    default: break;
  }
  const int rc = impl_->last_error;
  switch (rc & 0xff) {
    case SQLITE_FULL: return WriteFault::NoSpace;
    case SQLITE_READONLY:
    case SQLITE_PERM: return WriteFault::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return WriteFault::Locked;
    default:
      // The -shm that cannot grow is a full disk too.
      return rc == SQLITE_IOERR_SHMSIZE ? WriteFault::NoSpace : WriteFault::Other;
  }
}

std::shared_ptr<const PreferenceReader> SqlitePreferenceStore::Snapshot() {
  return std::make_shared<ValuesSnapshot>(impl_->values, impl_->late);
}

std::vector<std::string> SqlitePreferenceStore::Keys() const {
  std::vector<std::string> keys = SortedKeys(impl_->values);
  if (impl_->late.empty()) return keys;
  for (const auto& [key, text] : impl_->late) keys.push_back(key);
  std::stable_sort(keys.begin(), keys.end(), utf::OrdinalLess{});
  return keys;
}

// ---- the process-wide store ------------------------------------------------------------------

namespace {
std::unique_ptr<PreferenceStore>& GlobalStore() {
  static std::unique_ptr<PreferenceStore> store;
  return store;
}
}  // namespace

PreferenceStore& Prefs() {
  auto& store = GlobalStore();
  if (!store) store = std::make_unique<MemoryPreferenceStore>();
  return *store;
}

void SetPrefs(std::unique_ptr<PreferenceStore> store) { GlobalStore() = std::move(store); }

}  // namespace orv
