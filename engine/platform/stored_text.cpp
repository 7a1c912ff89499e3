#include "engine/platform/stored_text.h"

#include <cstdint>

#include "engine/platform/format.h"
#include "engine/platform/log.h"

namespace orv {

StoredRow ReadStoredRow(const PreferenceStore& prefs, std::string_view key) {
  if (!prefs.HasKey(key)) return {};
  // The getters answer their fallback for a row of another type; two fallbacks tell it apart
  // from a stored value equal to one of them.
  const std::string a = prefs.GetString(key, "a");
  if (a != "a" || prefs.GetString(key, "b") != "b") return {StoredRow::Text, a};
  const std::int32_t i = prefs.GetInt(key, 0);
  if (i != 0 || prefs.GetInt(key, 1) != 1) return {StoredRow::OtherType, std::to_string(i)};
  return {StoredRow::OtherType, fmt::ToInvariant(prefs.GetFloat(key, 0.0f))};
}

void KeepUnreadable(PreferenceStore& prefs, std::string_view owner, std::string_view key, std::string_view text,
                    std::string_view why) {
  const std::string aside = UnreadableKey(key);
  log::Warn(owner, "The record under " + std::string(key) + " " + std::string(why) + "; it starts from its defaults (" +
                       std::to_string(text.size()) + " characters kept under " + aside + ").");
  prefs.SetString(aside, text);
}

}  // namespace orv
