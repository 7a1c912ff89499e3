#pragma once
// Reading one stored record out of a preference store, the part every stored record shares:
// the row's text, or for a row of another type (an integer where a record's text belongs) its
// value as text; and, for text the record cannot read, the copy kept under "<key>.unreadable"
// with a log line in the owner's name, so the next save of the record never destroys what a torn
// write or a bug left behind; and that copy taken back when a later start can read it. The game's
// records build on it in game/state/stored_record.h; the services that keep a record of their own
// (the auth session) use it directly.
//
// A record that can say which of two copies holds more progress (LoadStored's `holds_more`) is
// weighed against the copies too: a record started from its defaults while copies lay aside
// names them under "<key>.fresh", and the first start that reads one of them keeps whichever holds
// more and sets the other aside, so a fresh game played after a fault neither hides the earlier
// game for ever nor is lost to it. What a load took back is noted for the save notices.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"

namespace orv {

inline constexpr std::string_view kUnreadableSuffix = ".unreadable";
inline std::string UnreadableKey(std::string_view key) { return std::string(key) + std::string(kUnreadableSuffix); }
// How many unreadable texts of one record are kept: "<key>.unreadable", then "<key>.unreadable.2"
// and so on. The earliest are never replaced (they hold the progress a fault cut off; what comes
// later grew from the defaults); once all are taken the last one holds the newest.
inline constexpr int kUnreadableCopies = 3;
std::vector<std::string> UnreadableKeys(std::string_view key);

enum class StoredRead { Absent, Read, Unreadable };

struct StoredRow {
  enum Kind { None, Text, OtherType } kind = None;
  std::string text;  // for OtherType the value written as text
};

StoredRow ReadStoredRow(const PreferenceStore& prefs, std::string_view key);

// Puts `text` under the first free UnreadableKeys(key), or the last when all are taken (none when
// a copy holds it already; not flushed: the record's next save carries it). Returns the key that
// holds it.
std::string SetAside(PreferenceStore& prefs, std::string_view key, std::string_view text);

// SetAside, and logs "[owner] ..." with the key and the reason.
std::string KeepUnreadable(PreferenceStore& prefs, std::string_view owner, std::string_view key, std::string_view text,
                           std::string_view why = "cannot be read");

// The copies of `key` set aside that no start has read yet while the record went on from its
// defaults: "<key>.fresh" holds their keys, one a line (outside input: only UnreadableKeys(key)
// count). An empty mark says the copies lying aside were weighed; setting an empty list with no
// copy aside deletes the mark (no flush).
inline std::string FreshMarkKey(std::string_view key) { return std::string(key) + ".fresh"; }
std::vector<std::string> UnweighedCopies(const PreferenceStore& prefs, std::string_view key);
void SetUnweighedCopies(PreferenceStore& prefs, std::string_view key, const std::vector<std::string>& copies);
// The UnreadableKeys(key) that hold a copy.
std::vector<std::string> SetAsideCopies(const PreferenceStore& prefs, std::string_view key);

// What loads did with copies kept aside, for the player to be told: a record taken back in place
// of none or of one that could not be read; an earlier copy taken back over a fresh record that
// held less (set aside in its turn); a fresh record kept over an earlier copy that held less (the
// copy stays aside).
enum StoredRecovery : unsigned { kTakenBack = 1, kCopyOverFresh = 2, kFreshOverCopy = 4 };
void NoteRecovery(StoredRecovery what);
// The recoveries noted since the last call, as a mask of StoredRecovery.
unsigned TakeRecoveries();

// Logs that the record under `key` was taken back from the copy under `aside`.
void LogRecovered(std::string_view owner, std::string_view key, std::string_view aside);

// Logs the members a member-wise read left at their defaults, in the owner's name.
void LogMemberFaults(std::string_view owner, std::string_view key, const MemberwiseRead& read);

// Deletes a record's key and every copy kept aside of it (no flush): for a record that is over
// (reset, replaced, paid), so that no later load takes an older copy back.
void EraseStored(PreferenceStore& prefs, std::string_view key);

template <typename T>
struct StoredLoad {
  std::optional<T> value;  // set only when read
  StoredRead status = StoredRead::Absent;
};

// Whether the first record holds more progress than the second.
template <typename T>
using HoldsMore = std::function<bool(const T& a, const T& b)>;

// Reads the record under `key` with `read` (text -> std::optional<T>), member by member (the
// read runs inside a MemberwiseRead: a member that cannot be taken keeps its default and is
// logged). An absent key or an empty text is no record; text that `read` refuses is kept aside
// and logged. When there is no record, or it cannot be read, the earliest copy kept aside that
// reads now (a later build reads more than the one that set it aside) is taken back: it goes
// under the key again and leaves its place aside (no flush).
//
// With `holds_more`, the copies are weighed instead: with no readable record every copy that
// reads, and with one the copies its fresh mark names; the one holding the most progress is the
// record (the record itself on a tie with none, a copy over a fresh record on a tie), a fresh
// record that loses goes aside, and copies that still do not read stay named for a later start.
template <typename T, typename ReadFn>
StoredLoad<T> LoadStored(PreferenceStore& prefs, std::string_view owner, std::string_view key, ReadFn&& read,
                         const HoldsMore<T>& holds_more = nullptr) {
  StoredRow row = ReadStoredRow(prefs, key);
  const bool absent = row.kind == StoredRow::None || (row.kind == StoredRow::Text && row.text.empty());
  MemberwiseRead memberwise;
  std::optional<T> current;
  std::string set_aside;
  if (!absent && row.kind == StoredRow::Text) {
    current = read(std::string_view(row.text));
    if (current) {
      if (memberwise.fault_count() > 0) LogMemberFaults(owner, key, memberwise);
      if (!holds_more || (!prefs.HasKey(FreshMarkKey(key)) && SetAsideCopies(prefs, key).empty()))
        return {std::move(current), StoredRead::Read};
    } else {
      set_aside = KeepUnreadable(prefs, owner, key, row.text);
    }
  } else if (!absent) {
    set_aside = KeepUnreadable(prefs, owner, key, row.text, "holds a value of another type");
  }

  // The copies to weigh, in the order they were set aside: with a readable record the ones its
  // mark names, or every one when there is no mark (set aside before marks were kept).
  std::vector<std::string> copies = !current                           ? UnreadableKeys(key)
                                    : prefs.HasKey(FreshMarkKey(key)) ? UnweighedCopies(prefs, key)
                                                                       : SetAsideCopies(prefs, key);
  std::optional<T> best;
  std::string best_copy;  // empty while the record itself is the best
  std::vector<std::string> unread;
  bool weighed = false;
  for (const std::string& aside : copies) {
    const StoredRow kept = ReadStoredRow(prefs, aside);
    if (kept.kind != StoredRow::Text || kept.text.empty()) continue;
    memberwise.Clear();
    std::optional<T> value = read(std::string_view(kept.text));
    if (!value) {
      unread.push_back(aside);
      continue;
    }
    if (!holds_more) {
      LogRecovered(owner, key, aside);
      if (memberwise.fault_count() > 0) LogMemberFaults(owner, key, memberwise);
      prefs.SetString(key, kept.text);
      prefs.DeleteKey(aside);
      NoteRecovery(kTakenBack);
      return {std::move(value), StoredRead::Read};
    }
    weighed = true;
    const bool wins = !best ? (!current || !holds_more(*current, *value)) : holds_more(*value, *best);
    if (!wins) continue;
    if (memberwise.fault_count() > 0) LogMemberFaults(owner, key, memberwise);
    best = std::move(value);
    best_copy = aside;
  }
  if (best) {
    prefs.SetString(key, ReadStoredRow(prefs, best_copy).text);
    prefs.DeleteKey(best_copy);
    LogRecovered(owner, key, best_copy);
    if (current) {
      const std::string fresh = SetAside(prefs, key, row.text);
      log::Warn(owner, "The record under " + std::string(key) +
                           " holds less progress than the copy taken back; it is kept under " + fresh + ".");
      NoteRecovery(kCopyOverFresh);
    } else {
      NoteRecovery(kTakenBack);
    }
  }
  // Copies that do not read yet wait for a later start (with no readable record, the one set
  // aside just now among them).
  if (holds_more) SetUnweighedCopies(prefs, key, unread);
  if (best) return {std::move(best), StoredRead::Read};
  if (current) {
    if (weighed) {
      log::Warn(owner, "The record under " + std::string(key) +
                           " holds more progress than the copies kept aside; they stay there.");
      NoteRecovery(kFreshOverCopy);
    }
    return {std::move(current), StoredRead::Read};
  }
  return {std::nullopt, absent ? StoredRead::Absent : StoredRead::Unreadable};
}

}  // namespace orv
