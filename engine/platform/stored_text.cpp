/*
 * Keeps texts that a record could not read under a fixed set of side keys beside the record's own
 * key, and a mark naming those still to be weighed. The side keys are walked in one order,
 * earliest first, so looking for a duplicate, picking a free place and listing copies agree on
 * which is older. Row contents are read through ReadStoredRow, which tells no row, text and other
 * types apart. Recoveries gather in one process-wide mask until TakeRecoveries empties it.
 */
#include "engine/platform/stored_text.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/platform/format.h"
#include "engine/platform/log.h"

namespace orv {

StoredRow ReadStoredRow(const PreferenceStore& prefs, std::string_view key) {
  if (!prefs.HasKey(key)) return {};
  // The getters answer their fallback for a row of another type; two fallbacks tell it apart
  // from a stored value equal to one of them.
  const std::string a = prefs.GetString(key, "a");
  // A stored "a" answers "a" to both calls and is Text; an integer row answers "a", then "b", and
  // falls through.
  if (a != "a" || prefs.GetString(key, "b") != "b") return {StoredRow::Text, a};
  const std::int32_t i = prefs.GetInt(key, 0);
  // The same probe for integers: a stored 0 answers 0 even when 1 is offered and comes back as
  // "0", while a float row answers 0, then 1, and goes on to the last line.
  if (i != 0 || prefs.GetInt(key, 1) != 1) return {StoredRow::OtherType, std::to_string(i)};
  return {StoredRow::OtherType, fmt::ToInvariant(prefs.GetFloat(key, 0.0f))};
}

std::vector<std::string> UnreadableKeys(std::string_view key) {
  std::vector<std::string> keys{UnreadableKey(key)};
  // The first copy carries no number, so counting starts at 2: with three copies, "run" gives
  // run.unreadable, run.unreadable.2 and run.unreadable.3.
  for (int n = 2; n <= kUnreadableCopies; ++n) keys.push_back(UnreadableKey(key) + "." + std::to_string(n));
  return keys;
}

std::string SetAside(PreferenceStore& prefs, std::string_view key, std::string_view text) {
  const std::vector<std::string> keys = UnreadableKeys(key);
  std::string aside;
  for (const std::string& k : keys) {
    const StoredRow kept = ReadStoredRow(prefs, k);
    if (kept.kind == StoredRow::Text && kept.text == text) return k;
    // The search goes on past the first free key, since a later one may already hold this text and
    // stopping here would store it twice. A row of another type is neither a match nor free.
    if (aside.empty() && kept.kind == StoredRow::None) aside = k;
  }
  if (aside.empty()) aside = keys.back();
  prefs.SetString(aside, text);
  return aside;
}

std::string KeepUnreadable(PreferenceStore& prefs, std::string_view owner, std::string_view key, std::string_view text,
                           std::string_view why) {
  // SetAside would find the same copy, but its returned key does not tell a new copy from an old
  // one; this search picks the log line.
  for (const std::string& k : UnreadableKeys(key)) {
    const StoredRow kept = ReadStoredRow(prefs, k);
    if (kept.kind == StoredRow::Text && kept.text == text) {
      log::Warn(owner, "The record under " + std::string(key) + " " + std::string(why) +
                           "; it starts from its defaults (the same text is kept under " + k + " already).");
      return k;
    }
  }
  const std::string aside = SetAside(prefs, key, text);
  log::Warn(owner, "The record under " + std::string(key) + " " + std::string(why) + "; it starts from its defaults (" +
                       std::to_string(text.size()) + " characters kept under " + aside + ").");
  return aside;
}

std::vector<std::string> UnweighedCopies(const PreferenceStore& prefs, std::string_view key) {
  const StoredRow mark = ReadStoredRow(prefs, FreshMarkKey(key));
  std::vector<std::string> copies;
  if (mark.kind != StoredRow::Text) return copies;
  // In the order they were set aside, each once, whatever order or repeats the mark holds.
  for (const std::string& k : UnreadableKeys(key)) {
    std::string_view rest = mark.text;
    while (!rest.empty()) {
      // Without a further newline find answers npos, and the minimum makes that the end of the
      // text. Whole lines are compared, so "run.unreadable" does not match "run.unreadable.2".
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      if (rest.substr(0, end) == k) {
        copies.push_back(k);
        break;
      }
      // The last line has no newline to step over; end + 1 would then pass the end, which
      // remove_prefix does not allow.
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  return copies;
}

// Presence alone counts: a side key holding an empty text or another type is listed too.
std::vector<std::string> SetAsideCopies(const PreferenceStore& prefs, std::string_view key) {
  std::vector<std::string> copies;
  for (const std::string& k : UnreadableKeys(key))
    if (prefs.HasKey(k)) copies.push_back(k);
  return copies;
}

void SetUnweighedCopies(PreferenceStore& prefs, std::string_view key, const std::vector<std::string>& copies) {
  const std::string mark = FreshMarkKey(key);
  // With copies still aside, an empty mark keeps them from being weighed again at every start.
  if (copies.empty() && SetAsideCopies(prefs, key).empty()) {
    if (prefs.HasKey(mark)) prefs.DeleteKey(mark);
    return;
  }
  std::string text;
  for (const std::string& k : copies) text += (text.empty() ? "" : "\n") + k;
  if (ReadStoredRow(prefs, mark).text != text) prefs.SetString(mark, text);
}

namespace {
std::atomic<unsigned> recoveries{0};
}  // namespace

// Each kind is one bit, so noting kTakenBack twice and kFreshOverCopy once leaves 1 | 4 = 5.
void NoteRecovery(StoredRecovery what) { recoveries.fetch_or(what, std::memory_order_relaxed); }

// Reading and clearing are one step; with a separate load and store, a recovery noted between them
// by another thread would be lost.
unsigned TakeRecoveries() { return recoveries.exchange(0u, std::memory_order_relaxed); }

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
  // Left behind, the mark would decide which copies are weighed against the next record under this
  // key.
  if (prefs.HasKey(FreshMarkKey(key))) prefs.DeleteKey(FreshMarkKey(key));
}

}  // namespace orv
