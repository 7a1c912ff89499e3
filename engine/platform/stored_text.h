#pragma once
// Reading one stored record out of a preference store, the part every stored record shares:
// the row's text, or for a row of another type (an integer where a record's text belongs) its
// value as text; and, for text the record cannot read, the copy kept under "<key>.unreadable"
// with a log line in the owner's name, so the next save of the record never destroys what a torn
// write or a bug left behind. The game's records build on it in game/state/stored_record.h; the
// services that keep a record of their own (the auth session) use it directly.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/platform/prefs.h"

namespace orv {

inline constexpr std::string_view kUnreadableSuffix = ".unreadable";
inline std::string UnreadableKey(std::string_view key) { return std::string(key) + std::string(kUnreadableSuffix); }

enum class StoredRead { Absent, Read, Unreadable };

struct StoredRow {
  enum Kind { None, Text, OtherType } kind = None;
  std::string text;  // for OtherType the value written as text
};

StoredRow ReadStoredRow(const PreferenceStore& prefs, std::string_view key);

// Keeps `text` under UnreadableKey(key) (not flushed: the record's next save carries it) and
// logs "[owner] ..." with the key and the reason.
void KeepUnreadable(PreferenceStore& prefs, std::string_view owner, std::string_view key, std::string_view text,
                    std::string_view why = "cannot be read");

template <typename T>
struct StoredLoad {
  std::optional<T> value;  // set only when read
  StoredRead status = StoredRead::Absent;
};

// Reads the record under `key` with `read` (text -> std::optional<T>). An absent key or an
// empty text is no record; anything else that `read` refuses is kept aside and logged.
template <typename T, typename ReadFn>
StoredLoad<T> LoadStored(PreferenceStore& prefs, std::string_view owner, std::string_view key, ReadFn&& read) {
  StoredRow row = ReadStoredRow(prefs, key);
  if (row.kind == StoredRow::None || (row.kind == StoredRow::Text && row.text.empty())) return {};
  if (row.kind == StoredRow::Text) {
    std::optional<T> value = read(std::string_view(row.text));
    if (value) return {std::move(value), StoredRead::Read};
    KeepUnreadable(prefs, owner, key, row.text);
  } else {
    KeepUnreadable(prefs, owner, key, row.text, "holds a value of another type");
  }
  return {std::nullopt, StoredRead::Unreadable};
}

}  // namespace orv
