#pragma once
// Reading one stored record out of a preference store, the part every stored record shares:
// the row's text, or for a row of another type (an integer where a record's text belongs) its
// value as text; and, for text the record cannot read, the copy kept under "<key>.unreadable"
// with a log line in the owner's name, so the next save of the record never destroys what a torn
// write or a bug left behind; and that copy taken back when a later start can read it. The game's
// records build on it in game/state/stored_record.h; the services that keep a record of their own
// (the auth session) use it directly.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/json_record.h"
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

// Keeps `text` aside under the first free UnreadableKeys(key) (none when a copy holds it already;
// not flushed: the record's next save carries it) and logs "[owner] ..." with the key and the
// reason.
void KeepUnreadable(PreferenceStore& prefs, std::string_view owner, std::string_view key, std::string_view text,
                    std::string_view why = "cannot be read");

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

// Reads the record under `key` with `read` (text -> std::optional<T>), member by member (the
// read runs inside a MemberwiseRead: a member that cannot be taken keeps its default and is
// logged). An absent key or an empty text is no record; text that `read` refuses is kept aside
// and logged. When there is no record, or it cannot be read, the earliest copy kept aside that
// reads now (a later build reads more than the one that set it aside) is taken back: it goes
// under the key again and leaves its place aside (no flush).
template <typename T, typename ReadFn>
StoredLoad<T> LoadStored(PreferenceStore& prefs, std::string_view owner, std::string_view key, ReadFn&& read) {
  StoredRow row = ReadStoredRow(prefs, key);
  const bool absent = row.kind == StoredRow::None || (row.kind == StoredRow::Text && row.text.empty());
  MemberwiseRead memberwise;
  if (!absent && row.kind == StoredRow::Text) {
    std::optional<T> value = read(std::string_view(row.text));
    if (value) {
      if (memberwise.fault_count() > 0) LogMemberFaults(owner, key, memberwise);
      return {std::move(value), StoredRead::Read};
    }
    KeepUnreadable(prefs, owner, key, row.text);
  } else if (!absent) {
    KeepUnreadable(prefs, owner, key, row.text, "holds a value of another type");
  }
  for (const std::string& aside : UnreadableKeys(key)) {
    const StoredRow kept = ReadStoredRow(prefs, aside);
    if (kept.kind != StoredRow::Text || kept.text.empty()) continue;
    memberwise.Clear();
    std::optional<T> value = read(std::string_view(kept.text));
    if (!value) continue;
    LogRecovered(owner, key, aside);
    if (memberwise.fault_count() > 0) LogMemberFaults(owner, key, memberwise);
    prefs.SetString(key, kept.text);
    prefs.DeleteKey(aside);
    return {std::move(value), StoredRead::Read};
  }
  return {std::nullopt, absent ? StoredRead::Absent : StoredRead::Unreadable};
}

}  // namespace orv
