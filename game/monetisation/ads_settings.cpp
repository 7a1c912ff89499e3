/*
 * Turns the remote ads configuration into the static settings the ads layer reads. LoadPersisted
 * restores the unit-id overrides and the test settings from the preferences; Configure later
 * replaces every setting, stores those two texts for the next run and then emits Changed. The
 * parsers each have their own answer to bad text: reject the list, skip the entry or fall back to
 * defaults. AdTestGroup adds a stored random bucket that decides the install's test arm.
 */
#include "game/monetisation/ads_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/platform/format.h"
#include "engine/platform/invariant_parse.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"

namespace orv::monetisation {
namespace {

constexpr const char* kOwner = "AdsSettings";

std::string Trim(std::string_view s) { return std::string(fmt::TrimBlanks(s)); }

std::string Lower(std::string s) {
  // The cast matters: std::tolower is undefined for a negative char, which non-ASCII bytes can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Blank(const std::optional<std::string>& text) { return !text || Trim(*text).empty(); }

// Gives one piece more than there are commas and keeps empty ones: "a,,b" gives "a", "" and "b",
// and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

std::string Flag(bool b) { return b ? "True" : "False"; }
std::string Num(double v) { return fmt::ToInvariant(v); }

template <typename C>
std::string Join(const C& items) {
  std::string out;
  for (const auto& i : items) {
    if (!out.empty()) out += ",";
    if constexpr (std::is_same_v<std::decay_t<decltype(i)>, double>)
      out += Num(i);
    else
      out += i;
  }
  return out;
}

void StoreIfChanged(const char* key, const std::string& text) {
  PreferenceStore& prefs = Prefs();
  // Skips the write when nothing changed, as Configure runs on each remote apply. HasKey keeps a
  // stored empty text apart from a missing key.
  if (prefs.HasKey(key) && prefs.GetString(key) == text) return;
  prefs.SetString(key, text);
  prefs.Save();
}

}  // namespace

// All or nothing: one bad entry rejects the whole list. Steps must be above 0 and at most 5, so
// "0.3,,0.1" fails on its empty middle piece.
std::optional<std::vector<double>> AdsSettings::ParseUplifts(const std::string& text) {
  std::vector<double> out;
  for (const std::string& raw : Split(text)) {
    const std::string piece = Trim(raw);
    const auto v = fmt::ParseInvariantDouble(piece);
    if (!v || !std::isfinite(*v) || *v <= 0 || *v > 5) {
      log::Warn(kOwner, "ad_postbid_uplifts entry '" + piece + "' is invalid — keeping the default steps.");
      return std::nullopt;
    }
    out.push_back(*v);
  }
  return out;
}

// Lower-cases entries and drops blanks and duplicates, so "A, b,,a" gives a and b.
std::set<std::string> AdsSettings::ParseSet(const std::optional<std::string>& text) {
  std::set<std::string> out;
  if (Blank(text)) return out;
  for (const std::string& raw : Split(*text)) {
    std::string piece = Lower(Trim(raw));
    if (!piece.empty()) out.insert(std::move(piece));
  }
  return out;
}

// Reads "code:id" pairs. Only the first colon splits, so an id may contain more of them. Codes are
// lower-cased but ids keep their case, and a repeated code takes its last id.
std::map<std::string, std::string> AdsSettings::ParseUnitIds(const std::optional<std::string>& text) {
  std::map<std::string, std::string> out;
  if (Blank(text)) return out;
  for (const std::string& raw : Split(*text)) {
    const std::size_t colon = raw.find(':');
    if (colon == std::string::npos || colon == 0) {
      const std::string piece = Trim(raw);
      if (!piece.empty()) log::Warn(kOwner, "ad unit entry '" + piece + "' is not 'code:id' — skipped.");
      continue;
    }
    std::string code = Lower(Trim(raw.substr(0, colon)));
    std::string id = Trim(raw.substr(colon + 1));
    if (!code.empty() && !id.empty()) out[code] = id;
  }
  return out;
}

// The counterpart of ApplyTestConfig: on at 50 percent is written as "1,50".
std::string AdsSettings::FormatTestConfig(bool enabled, std::int32_t percent) {
  return std::string(enabled ? "1" : "0") + "," + std::to_string(std::clamp(percent, 0, 100));
}

void AdsSettings::ApplyTestConfig(const std::string& text) {
  // The defaults go in first, so text that is malformed or empty leaves the test off at 50
  // percent.
  TestEnabled = false;
  TestOptimisedPct = 50;
  const auto pieces = Split(text);
  if (pieces.size() != 2) return;
  const auto on = fmt::ParseInvariantInt64(pieces[0]);
  const auto pct = fmt::ParseInvariantInt64(pieces[1]);
  if (!on || !pct) return;
  TestEnabled = *on == 1;
  // Clamped as 64 bits before narrowing, so a huge number becomes 100 instead of wrapping.
  TestOptimisedPct = static_cast<std::int32_t>(std::clamp<std::int64_t>(*pct, 0, 100));
}

// Restores only these two settings and does not emit Changed.
void AdsSettings::LoadPersisted() {
  unit_ids_ = ParseUnitIds(Prefs().GetString(kUnitIdsKey));
  ApplyTestConfig(Prefs().GetString(kTestConfigKey));
}

void AdsSettings::Configure(const AdsRemoteConfig& c) {
  SwapEnabled = c.SwapEnabled.value_or(false);
  SwapInterFallback = c.SwapInterFallback.value_or(true);
  SwapInterMargin = c.SwapInterMargin.value_or(0);
  MultiUnitEnabled = c.MultiUnitEnabled.value_or(false);
  PostBidEnabled = c.PostBidEnabled.value_or(false);
  const std::string uplifts = Blank(c.PostBidUplifts) ? kDefaultUplifts : *c.PostBidUplifts;
  auto parsed = ParseUplifts(uplifts);
  // Dereferences the parsed default without a check, so kDefaultUplifts must stay a valid list.
  post_bid_uplifts_ = parsed ? std::move(*parsed) : *ParseUplifts(kDefaultUplifts);
  disabled_slots_ = ParseSet(c.DisabledSlots);
  const std::string unit_text = c.UnitIds.value_or("");
  unit_ids_ = ParseUnitIds(unit_text);
  // The text is stored even when empty, which clears the previous run's overrides for the next
  // start too.
  StoreIfChanged(kUnitIdsKey, unit_text);
  InterEnabled = c.InterEnabled.value_or(false);
  // A blank value means the default segment. To match no segment, the server can send ",", which
  // is not blank but parses to an empty set.
  inter_segments_ = ParseSet(Blank(c.InterSegments) ? std::optional<std::string>("adroas") : c.InterSegments);
  InterMinInstallDay = c.InterMinInstallDay.value_or(2);
  InterSessionStartDelaySeconds = static_cast<float>(c.InterSessionStartDelaySeconds.value_or(60));
  InterCooldownSeconds = static_cast<float>(c.InterCooldownSeconds.value_or(120));
  InterBreakCooldownSeconds = static_cast<float>(c.InterBreakCooldownSeconds.value_or(60));
  InterIdleTriggerSeconds = static_cast<float>(c.InterIdleTriggerSeconds.value_or(120));
  InterMaxPerSession = c.InterMaxPerSession.value_or(0);
  InterExcludePayers = c.InterExcludePayers.value_or(true);
  AdBreakSeconds = static_cast<float>(c.AdBreakSeconds.value_or(2));
  AdRoasNewAdsEnabled = c.AdRoasNewAdsEnabled.value_or(false);
  // The test settings pass through their stored text form, so this run and the next one read the
  // same values: 130 percent becomes "1,100" in both.
  const std::string test = FormatTestConfig(c.TestEnabled.value_or(false), c.TestOptimisedPct.value_or(50));
  ApplyTestConfig(test);
  StoreIfChanged(kTestConfigKey, test);
  // Comes last, so listeners see the complete new settings.
  Changed.Emit();
}

std::optional<std::string> AdsSettings::UnitIdOverride(const std::string& code) {
  const auto it = unit_ids_.find(code);
  if (it == unit_ids_.end()) return std::nullopt;
  return it->second;
}

bool AdsSettings::IsInterSegment(const std::optional<std::string>& segment) {
  // The wildcard is checked first, so it also admits a player with no segment. Otherwise the
  // segment is compared as given with lower-case entries.
  if (inter_segments_.count("*")) return true;
  if (!segment || segment->empty()) return false;
  return inter_segments_.count(*segment) > 0;
}

// Worked out afresh on each call, so the arm can change after Configure while the bucket stays the
// same.
AdTestArm AdsSettings::TestArm() { return AdTestGroup::Resolve(TestEnabled, TestOptimisedPct); }

// Not purely a read: printing the bucket draws and stores one if the install has none yet, even
// with the test off.
std::string AdsSettings::Describe() {
  std::ostringstream s;
  s << "swap " << Flag(SwapEnabled) << " (fallback " << Flag(SwapInterFallback) << ", margin " << Num(SwapInterMargin)
    << ")";
  s << ", multi_unit " << Flag(MultiUnitEnabled) << ", postbid " << Flag(PostBidEnabled) << " ["
    << Join(post_bid_uplifts_) << "]";
  s << ", disabled [" << Join(disabled_slots_) << "], unit overrides " << unit_ids_.size();
  s << ", inter " << Flag(InterEnabled) << " [" << Join(inter_segments_) << "] min_install_day " << InterMinInstallDay;
  s << " start " << Num(InterSessionStartDelaySeconds) << "s cooldown " << Num(InterCooldownSeconds)
    << "s break_cooldown " << Num(InterBreakCooldownSeconds) << "s idle " << Num(InterIdleTriggerSeconds) << "s";
  s << " cap " << InterMaxPerSession << " exclude_payers " << Flag(InterExcludePayers) << " ad_break "
    << Num(AdBreakSeconds) << "s";
  s << ", adroas_new_ads " << Flag(AdRoasNewAdsEnabled);
  s << ", test " << Flag(TestEnabled) << " " << TestOptimisedPct << "% bucket " << AdTestGroup::Bucket() << " arm "
    << AdTestGroup::Name(TestArm());
  return s.str();
}

// Must match the initial values in the header. It leaves the preferences alone and does not emit
// Changed.
void AdsSettings::ResetToDefaults() {
  SwapEnabled = false;
  SwapInterFallback = true;
  SwapInterMargin = 0;
  MultiUnitEnabled = PostBidEnabled = InterEnabled = false;
  InterMinInstallDay = 2;
  InterSessionStartDelaySeconds = 60;
  InterCooldownSeconds = 120;
  InterBreakCooldownSeconds = 60;
  InterIdleTriggerSeconds = 120;
  InterMaxPerSession = 0;
  InterExcludePayers = true;
  AdBreakSeconds = 2;
  AdRoasNewAdsEnabled = TestEnabled = false;
  TestOptimisedPct = 50;
  post_bid_uplifts_ = {0.3, 0.2, 0.1, 0.05};
  inter_segments_ = {"adroas"};
  disabled_slots_.clear();
  unit_ids_.clear();
}

// Looks in the process cache, then in the preferences, and draws a new number only when the stored
// one is missing or outside 0 to 99. A new draw is saved at once so that the install keeps its
// bucket across runs.
int AdTestGroup::Bucket() {
  if (bucket_ >= 0) return bucket_;
  PreferenceStore& prefs = Prefs();
  int stored = prefs.HasKey(kBucketKey) ? prefs.GetInt(kBucketKey, -1) : -1;
  if (stored < 0 || stored > 99) {
    stored = EngineRandom::Range(0, 100);
    prefs.SetInt(kBucketKey, stored);
    prefs.Save();
  }
  bucket_ = stored;
  return bucket_;
}

// At 30 percent, buckets 0 to 29 are Optimised and 30 to 99 are Control. Raising the percentage
// only moves installs from Control to Optimised. With the test off, no bucket is drawn here.
AdTestArm AdTestGroup::Resolve(bool enabled, std::int32_t percent) {
  if (!enabled) return AdTestArm::None;
  return Bucket() < percent ? AdTestArm::Optimised : AdTestArm::Control;
}

// These names are sent as the ad_test_group analytics value, so changing one splits the reported
// data.
const char* AdTestGroup::Name(AdTestArm arm) {
  switch (arm) {
    case AdTestArm::Control: return "control";
    case AdTestArm::Optimised: return "optimised";
    default: return "none";
  }
}

}  // namespace orv::monetisation
