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

std::vector<std::string> UnreadableKeys(std::string_view key) {
  std::vector<std::string> keys{UnreadableKey(key)};
  for (int n = 2; n <= kUnreadableCopies; ++n) keys.push_back(UnreadableKey(key) + "." + std::to_string(n));
  return keys;
}

void KeepUnreadable(PreferenceStore& prefs, std::string_view owner, std::string_view key, std::string_view text,
                    std::string_view why) {
  const std::vector<std::string> keys = UnreadableKeys(key);
  std::string aside;
  for (const std::string& k : keys) {
    const StoredRow kept = ReadStoredRow(prefs, k);
    if (kept.kind == StoredRow::Text && kept.text == text) {
      log::Warn(owner, "The record under " + std::string(key) + " " + std::string(why) +
                           "; it starts from its defaults (the same text is kept under " + k + " already).");
      return;
    }
    if (aside.empty() && kept.kind == StoredRow::None) aside = k;
  }
  if (aside.empty()) aside = keys.back();
  log::Warn(owner, "The record under " + std::string(key) + " " + std::string(why) + "; it starts from its defaults (" +
                       std::to_string(text.size()) + " characters kept under " + aside + ").");
  prefs.SetString(aside, text);
}

void LogRecovered(std::string_view owner, std::string_view key, std::string_view aside) {
  log::Warn(owner, "The record under " + std::string(key) + " is taken back from the copy kept under " +
                       std::string(aside) + ".");
}

void LogMemberFaults(std::string_view owner, std::string_view key, const MemberwiseRead& read) {
  for (const MemberFault& f : read.faults())
    log::Warn(owner, "The record under " + std::string(key) + ": member " + f.member + " (" + f.why +
                         ") takes its default; the rest is read.");
  if (read.fault_count() > read.faults().size())
    log::Warn(owner, "The record under " + std::string(key) + ": " +
                         std::to_string(read.fault_count() - read.faults().size()) + " more member(s) take their defaults.");
}

void EraseStored(PreferenceStore& prefs, std::string_view key) {
  prefs.DeleteKey(key);
  for (const std::string& k : UnreadableKeys(key))
    if (prefs.HasKey(k)) prefs.DeleteKey(k);
}

}  // namespace orv
