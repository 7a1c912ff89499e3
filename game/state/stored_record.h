#pragma once
// One saved JSON record of the game: the held copy, how it is read and bounded, and how it
// reaches the store. Every saved record goes through this piece:
//
//   StoredRecord<QuestRecord> record{QuestSavedKeys::kRecord, "Quests"};
//   record.Get().DailyClaimed.push_back(id);   // loads on first use
//   record.Save();                             // written and flushed now
//   record.MarkDirty();                        // or written by the save scheduler's next flush
//
// Loading starts from the record's defaults (absent members keep them) and reads member by member:
// a member of the wrong type or out of its field's range keeps its default and is logged, the
// rest is kept. Text that cannot be read at all (torn, random bytes, JSON of another shape, a row
// of another type) is kept under "<key>.unreadable" (an earlier copy stays) and logged with the
// owner, and the record starts from its defaults, or from a copy kept earlier that reads now; the
// other records are untouched, so the player keeps what they hold. `normalise` bounds the values
// after every load (stored values are outside input). Main thread only, like the store.
//
// Access is shaped like std::optional (has_value, *, ->, reset, emplace) so an owner holds the
// record where it held the loaded copy.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/platform/json_record.h"
#include "engine/platform/prefs.h"
#include "engine/platform/stored_text.h"
#include "game/state/save_scheduler.h"

namespace orv {

template <typename T>
class StoredRecord {
 public:
  // Text to record; nullopt refuses the text (it is kept aside). FromJsonText<T> unless set.
  using Reader = std::function<std::optional<T>(std::string_view text)>;
  // Bounds the values of a loaded record (also of the defaults, so one rule holds for both).
  using Normaliser = std::function<void(T&)>;

  struct Hooks {
    Normaliser normalise = nullptr;
    Reader read = nullptr;
    // A save-scheduler writer position: MarkDirty registers this record there on first use.
    // 0: the owner's own writer calls WritePending (the built-in writers 1 and 2).
    int writer_slot = 0;
    // Whether one record holds more progress than another: with it a fresh record started after
    // a fault is weighed against the copies set aside once they read (see LoadStored).
    HoldsMore<T> holds_more = nullptr;
  };

  StoredRecord(std::string key, std::string owner, Hooks hooks = {})
      : key_(std::move(key)), owner_(std::move(owner)), hooks_(std::move(hooks)) {}
  ~StoredRecord() {
    if (registered_) SaveScheduler::UnregisterWriter(hooks_.writer_slot);
  }
  StoredRecord(const StoredRecord&) = delete;
  StoredRecord& operator=(const StoredRecord&) = delete;

  const std::string& key() const { return key_; }
  const std::string& owner() const { return owner_; }
  std::string unreadable_key() const { return UnreadableKey(key_); }

  // Reads the store now, replacing the held copy: the stored record, or the defaults when there is
  // none or it could not be read (then kept aside). Forgets a pending write.
  StoredRead Load() {
    StoredLoad<T> loaded = LoadStored<T>(
        Prefs(), owner_, key_,
        [this](std::string_view text) { return hooks_.read ? hooks_.read(text) : FromJsonText<T>(text); },
        hooks_.holds_more);
    value_.emplace(loaded.value ? std::move(*loaded.value) : T{});
    if (hooks_.normalise) hooks_.normalise(*value_);
    pending_ = false;
    last_read_ = loaded.status;
    return loaded.status;
  }
  // What the last Load found.
  StoredRead last_read() const { return last_read_; }

  // The held record, loaded on first use.
  T& Get() {
    if (!value_) Load();
    return *value_;
  }

  bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Replaces the held copy without writing (a cloud restore, a fresh record).
  T& emplace(T value = T{}) {
    value_.emplace(std::move(value));
    return *value_;
  }
  // Forgets the held copy and a pending write; the next Get reads the store again.
  void reset() {
    value_.reset();
    pending_ = false;
  }

  // The held record's stored text.
  std::string Text() { return ToJsonText(Get()); }
  // Writes the held record under its key (no flush). Returns the text written.
  std::string Write() {
    pending_ = false;
    std::string text = Text();
    Prefs().SetString(key_, text);
    return text;
  }
  // Writes a copy of the held record under its key, serialised when the store commits it (on the
  // store's writer thread): a large record costs the main thread only the copy, and changes made
  // to the held record afterwards do not reach that save (no flush). `made` sees the text where it
  // is made, which may be another thread.
  void WriteLater(std::function<void(std::string_view text)> made = nullptr) {
    pending_ = false;
    Prefs().SetStringFrom(key_, [copy = Get(), made = std::move(made)] {
      std::string text = ToJsonText(copy);
      if (made) made(text);
      return text;
    });
  }
  // Writes and flushes at once; false when the store could not write (the change stays pending
  // in the store).
  bool Save() {
    Write();
    return Prefs().Save();
  }
  // Asks the save scheduler to write the record with its next flush.
  void MarkDirty() {
    pending_ = true;
    if (hooks_.writer_slot > 0 && !registered_) {
      registered_ = true;
      SaveScheduler::RegisterWriter(hooks_.writer_slot, [this] { return WritePending(); });
    }
    SaveScheduler::MarkDirty();
  }
  bool pending() const { return pending_; }
  // The scheduler writer's step: writes when a change is pending (no flush).
  bool WritePending() {
    if (!pending_ || !value_) return false;
    Write();
    return true;
  }
  // Deletes the key and the copies kept aside of it (no flush) and holds the defaults.
  void Erase() {
    EraseStored(Prefs(), key_);
    value_.emplace();
    if (hooks_.normalise) hooks_.normalise(*value_);
    pending_ = false;
  }

 private:
  std::string key_;
  std::string owner_;
  Hooks hooks_;
  std::optional<T> value_;
  bool pending_ = false;
  bool registered_ = false;
  StoredRead last_read_ = StoredRead::Absent;
};

}  // namespace orv
