/*
 * Bounds the gates event's saved record and applies changes to it. Setters clamp what they are
 * given where a range applies, write into the record through Run() or Record(), then call Save().
 * The setters for tokens, gems and the confirmed level first compare with the stored value and
 * return without saving when nothing changed. NormaliseGatesRecord goes to the base class as the
 * record's own clean-up and uses the same ranges as the setters.
 */
#include "game/events/gates/gates_state.h"

#include <algorithm>
#include <limits>

namespace orv::events {
namespace {

constexpr std::int32_t kMaxUpgradeLevel = 1000;

}  // namespace

void NormaliseGatesRecord(GatesRecord& r) {
  GatesRunRecord& run = r.Run;
  run.Cleared = std::clamp(run.Cleared, 0, GatesEventState::kMaxLevel);
  run.Reported = std::clamp(run.Reported, 0, GatesEventState::kMaxLevel);
  run.RunInFlightLevel = std::clamp(run.RunInFlightLevel, 0, GatesEventState::kMaxLevel);
  TokenPool::Normalise(run.Tokens);
  run.Runs = std::max(0, run.Runs);
  run.Losses = std::max(0, run.Losses);
  run.GateGems = std::max(0, run.GateGems);
  ::orv::gates::GatesUpgradeLevels& u = run.Upgrades;
  for (int* level : {&u.StartingDrones, &u.Damage, &u.FireRate, &u.Armor}) *level = std::clamp(*level, 0, kMaxUpgradeLevel);
}

GatesEventState::GatesEventState(std::string key)
    : StoredEventState<GatesRecord>(std::move(key), "GatesEvent", NormaliseGatesRecord) {}

bool GatesEventState::LastReadUnreadable() { return Stored().last_read() == StoredRead::Unreadable; }

// The limit is applied while the value is still a double, so the cast cannot overflow. Values
// under 1, and NaN, give 0.
std::int32_t GatesEventState::BestLevel() {
  const double v = Best().Value();
  return v >= 1 ? static_cast<std::int32_t>(std::min<double>(v, kMaxLevel)) : 0;
}

bool GatesEventState::EnsureRunFor(const std::string& key, std::int32_t start_tokens, std::int64_t now) {
  // The base class decides whether the key is new; its refusal leaves everything below untouched.
  if (!StoredEventState<GatesRecord>::EnsureRunFor(key)) return false;
  Run().Tokens.Tokens = std::max(0, start_tokens);
  Run().Tokens.Anchor = now;
  // These two lie outside Run, so a fresh run does not reset them by itself.
  Record().MemberCount = 0;
  Record().LastRank = 0;
  Save();
  return true;
}

void GatesEventState::BeginRun(std::int32_t level) {
  Run().RunInFlightLevel = std::clamp(level, 0, kMaxLevel);
  // The counter stays at its maximum instead of overflowing.
  Run().Runs = Run().Runs == std::numeric_limits<std::int32_t>::max() ? Run().Runs : Run().Runs + 1;
  Save();
}

void GatesEventState::EndRun(std::int32_t level, bool won) {
  Run().RunInFlightLevel = 0;
  // Winning level 5 after clearing 7 leaves 7.
  if (won) Run().Cleared = std::max(Run().Cleared, std::clamp(level, 0, kMaxLevel));
  else if (Run().Losses < std::numeric_limits<std::int32_t>::max()) ++Run().Losses;
  Save();
}

void GatesEventState::MarkReported(std::int32_t level) {
  level = std::clamp(level, 0, kMaxLevel);
  if (level <= Run().Reported) return;
  Run().Reported = level;
  Save();
}

void GatesEventState::TakeHeldLevel(std::int32_t level) {
  level = std::clamp(level, 0, kMaxLevel);
  // Unlike MarkReported, this may lower the level.
  if (level == Run().Reported) return;
  Run().Reported = level;
  Save();
}

void GatesEventState::SetTokens(const TokenStore& tokens) {
  TokenStore& t = Run().Tokens;
  if (t.Tokens == tokens.Tokens && t.Anchor == tokens.Anchor && t.AdDay == tokens.AdDay && t.AdCount == tokens.AdCount)
    return;
  t = tokens;
  TokenPool::Normalise(t);
  Save();
}

void GatesEventState::SetGateGems(std::int64_t amount) {
  // Clamped in 64 bits first, so narrowing cannot wrap.
  const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(amount, 0, std::numeric_limits<std::int32_t>::max()));
  if (v == Run().GateGems) return;
  Run().GateGems = v;
  Save();
}

void GatesEventState::SetUpgradeLevel(::orv::gates::GatesUpgradeTrack track, std::int32_t level) {
  Run().Upgrades.Set(track, std::clamp(level, 0, kMaxUpgradeLevel));
  Save();
}

void GatesEventState::SetBundleOwned(bool deluxe) {
  (deluxe ? Run().HasDeluxeBundle : Run().HasCheapBundle) = true;
  Save();
}

}  // namespace orv::events
