#pragma once
// The device's key-value preference store: string, int and float values under text keys, changed in
// memory and written to disk by an explicit Save().
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace orv {

// The read side of the store, also what a snapshot of it answers.
class PreferenceReader {
 public:
  virtual ~PreferenceReader() = default;

  virtual bool HasKey(std::string_view key) const = 0;
  // Getters answer the fallback when the key is absent or holds another type.
  virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;
  virtual std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const = 0;
  virtual float GetFloat(std::string_view key, float fallback = 0.0f) const = 0;
};

// Values under text keys, in buckets by the key's hash. A copy shares every bucket with the
// original: the first write to a bucket on either side copies that bucket alone (about 1/256 of
// the values), so a copy costs the same few microseconds however many values there are, and a
// copy nobody writes to can be read on another thread while the original changes. Copies are
// made on the thread that writes the original.
class PreferenceValues {
 public:
  using Value = std::variant<std::string, std::int32_t, float>;

  PreferenceValues() = default;
  PreferenceValues(const PreferenceValues& other)
      : buckets_(other.buckets_), generation_(++other.generation_), size_(other.size_) {}
  PreferenceValues& operator=(const PreferenceValues& other) {
    if (this != &other) {
      buckets_ = other.buckets_;
      generation_ = ++other.generation_;
      size_ = other.size_;
    }
    return *this;
  }
  PreferenceValues(PreferenceValues&& other) noexcept
      : buckets_(std::move(other.buckets_)), generation_(other.generation_), size_(std::exchange(other.size_, 0)) {}
  PreferenceValues& operator=(PreferenceValues&& other) noexcept {
    buckets_ = std::move(other.buckets_);
    generation_ = other.generation_;
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  const Value* Find(std::string_view key) const;
  template <typename T>
  const T* FindAs(std::string_view key) const {
    const Value* v = Find(key);
    return v ? std::get_if<T>(v) : nullptr;
  }
  void Set(std::string_view key, Value value);
  bool Erase(std::string_view key);
  void Clear() {
    buckets_ = {};
    size_ = 0;
  }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  // In no particular order.
  void ForEach(const std::function<void(const std::string&, const Value&)>& fn) const;

 private:
  using Map = std::map<std::string, Value, std::less<>>;
  struct Bucket {
    Map entries;
    std::uint64_t generation = 0;  // the table's generation when made; older ones are shared
  };
  static constexpr std::size_t kBuckets = 256;
  static std::size_t BucketOf(std::string_view key);
  Map& Writable(std::size_t bucket);

  std::array<std::shared_ptr<Bucket>, kBuckets> buckets_{};
  mutable std::uint64_t generation_ = 0;  // a copy moves it on, on both sides
  std::size_t size_ = 0;
};

class PreferenceStore : public PreferenceReader {
 public:
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  // Sets a text that `make` produces when the save holding it is committed: a store that commits
  // on its own thread calls it there, so a large record is serialised off the main thread and
  // still lands in the same commit as everything saved with it. `make` may run on another thread
  // and must read only what it owns (a copy of the record); reading the key before then produces
  // the text on the spot. This store produces it at once.
  virtual void SetStringFrom(std::string_view key, std::function<std::string()> make) { SetString(key, make()); }

  // Hands every change since the last Save() to the store as one unit: a crash leaves either the
  // old or the new values. A store that writes on its own thread answers once the changes are
  // queued; false means they could not be taken (they stay pending).
  virtual bool Save() = 0;
  // Hands the changes of `keys` to the disk now, past any hold (a value that cannot wait: a
  // rotated sign-in token that the server already counts on); the rest stays where it was.
  virtual bool SaveKeysNow(std::initializer_list<std::string_view> keys) {
    (void)keys;
    return Save();
  }
  // Blocks until everything saved so far is on disk; false when the last attempt failed (the store
  // keeps the changes and retries). Quit paths and tests; never inside a frame.
  virtual bool WaitForCommits() { return true; }
  // Whether the last attempt to write failed and the changes wait for a retry (a full or broken
  // disk). Any thread.
  virtual bool LastCommitFailed() const { return false; }
  // Why the last attempt to write failed, as the disk reports it; None while saves land.
  enum class WriteFault { None, NoSpace, ReadOnly, Locked, Other };
  virtual WriteFault LastWriteFault() const { return LastCommitFailed() ? WriteFault::Other : WriteFault::None; }

  // How often the store's file was found deleted and made again with every value. Any thread.
  virtual std::int64_t TimesRemade() const { return 0; }

  // Keys currently held, in ordinal order (tests and diagnostics).
  virtual std::vector<std::string> Keys() const = 0;

  // The values as they stand now, readable on any thread while the store goes on changing: later
  // sets and deletes do not reach it. A few microseconds on the calling thread whatever the size;
  // texts still to be produced (SetStringFrom) are produced by whichever reads them first.
  virtual std::shared_ptr<const PreferenceReader> Snapshot() = 0;
};

// In-memory store for tests and for a device without storage; Save() always succeeds.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  using Value = PreferenceValues::Value;

  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const override;
  float GetFloat(std::string_view key, float fallback = 0.0f) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void SetInt(std::string_view key, std::int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  bool Save() override;
  std::vector<std::string> Keys() const override;
  std::shared_ptr<const PreferenceReader> Snapshot() override;

  int save_count() const { return save_count_; }

 private:
  PreferenceValues values_;
  int save_count_ = 0;
};

// SQLite-backed store. Values live in memory and are read and set on the main thread only; Save()
// moves the changed and deleted keys to the store's writer thread, which commits them in the
// order saved, each commit one transaction (WAL journal, synchronous FULL), so the main thread
// never waits for the disk. Saves queued while the writer is busy are committed together; a crash
// loses at most what was still queued and leaves the last committed state. A commit that fails
// stays queued ahead of later saves and is retried (after a back-off, or at the next Save). Texts
// set with SetStringFrom are produced on the writer, in the commit of the save that holds them.
class SqlitePreferenceStore : public PreferenceStore {
 public:
  // busy_timeout_ms bounds how long a commit waits for another connection's lock; `vfs` names a
  // registered SQLite VFS (empty: the default one).
  // Opens or creates the file and reads every value; nullptr (with a log line) when it cannot be
  // opened or read, or fails SQLite's integrity check (a store on a bad page fails every commit).
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path, int busy_timeout_ms = 2000,
                                                     const std::string& vfs = {});

  // Open, telling damage from a passing fault. A file that is no database or fails its check is
  // damaged: what can still be read of it is kept, the file (with its journal) is moved aside as
  // `<path>.unreadable` (`.unreadable.2` and on while earlier ones lie there), and a fresh file
  // holding the kept values is opened. Any other failure (no
  // space, an I/O error, a read-only file system, a lock held by another process) keeps the file:
  // the store plays on over what could be read of it, reports its saves as failing, and opens the
  // file at each commit attempt; when nothing of it could be read it never writes to it. A usable
  // but empty file next to a file set aside takes back what the file set aside holds. `store` is
  // null only when no file at `path` can be used at all.
  struct Opened {
    std::unique_ptr<SqlitePreferenceStore> store;
    std::string moved_aside;          // where the unusable file went, empty when none was moved
    std::size_t kept_values = 0;      // values read from the unusable file into the fresh one
    bool unsaved = false;             // the file is kept but cannot be written now
    std::size_t restored_values = 0;  // values read back from the file set aside earlier
  };
  static Opened OpenOrRecover(const std::string& path, int busy_timeout_ms = 2000, const std::string& vfs = {});
  // Saves what is pending, waits for the writer to commit everything and stops it (an orderly
  // shutdown loses nothing that was set).
  ~SqlitePreferenceStore() override;

  // True when something was set or deleted since the last Save().
  bool HasPendingChanges() const;

  // While `hold` answers true (the client: inside a frame), saves are gathered on the main thread
  // and handed to the writer at the next PumpMainThread, so the several saves of one frame become
  // one commit. Saves outside (a pause or quit notification) go to the writer at once.
  void HoldSavesWhile(std::function<bool()> hold);
  // While `keep` answers true (the client's boot), held saves also stay held across frames and
  // saves outside a frame are held too; all of them go to the writer together at the first
  // PumpMainThread after it answers false. WaitForCommits and the destructor hand them over
  // regardless.
  void KeepHeldWhile(std::function<bool()> keep);

  bool WaitForCommits() override;

  // Commits done, failed attempts, and commits run on a given thread (the checks that no commit
  // runs on the main thread). Any thread.
  std::int64_t CommitCount() const;
  std::int64_t FailedCommitCount() const;
  std::int64_t CommitsOnThread(std::thread::id thread) const;
  bool LastCommitFailed() const override;
  WriteFault LastWriteFault() const override;
  std::int64_t TimesRemade() const override;

  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const override;
  float GetFloat(std::string_view key, float fallback = 0.0f) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void SetInt(std::string_view key, std::int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetStringFrom(std::string_view key, std::function<std::string()> make) override;
  bool Save() override;
  bool SaveKeysNow(std::initializer_list<std::string_view> keys) override;
  std::vector<std::string> Keys() const override;
  std::shared_ptr<const PreferenceReader> Snapshot() override;

  // The process ends now, as a kill ends it: what was not yet handed to the writer is lost and
  // the writer stops after the commit under way (tests of crash paths).
  void Abandon();

 private:
  struct Impl;
  static std::unique_ptr<Impl> OpenImpl(const std::string& path, int busy_timeout_ms, const std::string& vfs);
  static std::unique_ptr<SqlitePreferenceStore> Start(std::unique_ptr<Impl> impl);
  explicit SqlitePreferenceStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The process-wide store the game reads and writes. Defaults to an in-memory store until the app
// installs a file-backed one at start-up; tests install a fresh MemoryPreferenceStore per case.
PreferenceStore& Prefs();
void SetPrefs(std::unique_ptr<PreferenceStore> store);

}  // namespace orv
