/*
 * Keeps one quest record in memory, rolls the day's tasks into it and turns met metrics into
 * claims paid in gems. Configure supplies the catalogue and follows the day change; after that the
 * getters load the record and roll a stale day on demand. Progress is never stored here: views are
 * computed afresh from Metrics, the catalogue and the claims in the record. A claim builds its
 * view, checks it, writes the record and the gems in one batch, flushes, and then signals the
 * listeners.
 */
#include "game/progression/quests/quest_system.h"

#include <algorithm>
#include <utility>

#include "engine/platform/clock.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/seams/progression_hooks.h"
#include "game/state/local_save.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/progression/quests/quest_saved_keys.h"

namespace orv::progression {

namespace {

bool Contains(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Goes through the day number, so month ends and leap years come out right: the first of March
// gives the last day of February. A date that cannot be parsed gives an empty string, which
// NotePlayed treats as no previous day.
std::string DayBefore(const std::string& today) {
  clock::CivilDate d;
  if (!clock::ParseIsoDate(today, d)) return {};
  const std::int64_t before = clock::DayNumberFromDate(d) - 1;
  return clock::IsoDate(before * 86400);
}

std::optional<QuestRecord> ParseRecord(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return FromJsonTextMemberwise<QuestRecord>(text);
}

}  // namespace

void QuestSystem::Configure(std::shared_ptr<const QuestConfig> config) {
  config_ = std::move(config);
  EnsureLoaded();
  // A repeated Configure drops the earlier connection first, so one day change is not handled
  // twice.
  rollover_.Disconnect();
  rollover_ = Metrics::DailyRolledOver.Connect([] { OnDailyRolledOver(); });
  EnsureDailyForToday();
}

void QuestSystem::EnsureLoaded() {
  // A record that cannot be read is kept aside, so a claim written over it loses nothing.
  if (!record_) record_.Load();
}

const QuestSystem::Dto& QuestSystem::Record() {
  EnsureLoaded();
  return *record_;
}

void QuestSystem::EnsureDailyForToday() {
  EnsureLoaded();
  if (!config_) return;
  const std::string today = Metrics::UtcDay();
  auto& r = *record_;
  // A set already rolled for today is kept even if the catalogue has changed since; an id the
  // catalogue no longer holds then gets a view without a definition. An empty set is rolled again.
  if (r.DailyDateUtc == today && !r.DailyTaskIds.empty()) return;
  r.DailyDateUtc = today;
  r.DailyClaimed.clear();
  r.DailyTaskIds = RollDailySet(*config_, today);
  Save();
  DailyChanged.Emit();
}

// Reads the date's digits as one decimal number and skips the rest: "12-31" steps through 1, 12,
// 123 and 1231. A text without digits would give 0, which is replaced by 1.
std::int32_t QuestSystem::DateSeed(std::string_view date) {
  std::uint32_t seed = 0;  // unsigned steps wrap like the 32-bit signed arithmetic they stand for
  for (char c : date) {
    if (c < '0' || c > '9') continue;
    seed = seed * 10u + static_cast<std::uint32_t>(c - '0');
  }
  const auto s = static_cast<std::int32_t>(seed);
  return s == 0 ? 1 : s;
}

std::vector<std::string> QuestSystem::RollDailySet(const QuestConfig& config, const std::string& date) {
  std::vector<std::string> result;
  for (const auto& id : config.FixedDailyTaskIds) {
    // Fixed ids missing from the catalogue are skipped and repeated ones are taken once, so the
    // set can be shorter than the fixed list.
    if (config.FindDaily(id) && !Contains(result, id)) result.push_back(id);
  }
  std::vector<std::string> pool;
  for (const DailyQuestDef* d : config.DailyPool()) {
    if (!Contains(result, d->TaskId)) pool.push_back(d->TaskId);
  }
  SubtractiveRandom rng(DateSeed(date));
  // Shuffles from the back: with 4 entries the drawn slot is swapped with index 3, then 2, then 1.
  // The result depends on the seed and on the pool's order, so reordering the catalogue changes
  // which tasks a date gives.
  for (int n = static_cast<int>(pool.size()); n > 1;) {
    const int j = rng.Next(n);
    --n;
    std::swap(pool[static_cast<std::size_t>(j)], pool[static_cast<std::size_t>(n)]);
  }
  // A negative count is taken as 0 and a large one stops at the pool: 3 extras from a pool of 2
  // give 2.
  const std::size_t k = std::min(static_cast<std::size_t>(std::max(0, config.ExtraDailyQuestCount)), pool.size());
  result.insert(result.end(), pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(k));
  return result;
}

void QuestSystem::NotePlayed() {
  EnsureLoaded();
  const std::string today = Metrics::UtcDay();
  // Set ahead of the early return, so the login metric is in place on every call, not just the
  // day's first.
  Metrics::SetValue("today_login", 1);
  auto& r = *record_;
  if (r.LastPlayedDateUtc == today) return;
  const std::string before = DayBefore(today);
  // A streak of 6 last played yesterday becomes 7; after a gap, on a first play or with an
  // unreadable date it starts again at 1.
  if (!before.empty() && r.LastPlayedDateUtc == before) {
    Metrics::SetValue("login_streak_days", Metrics::Get("login_streak_days") + 1);
  } else {
    Metrics::SetValue("login_streak_days", 1);
  }
  Metrics::Add("distinct_days_played", 1);
  r.LastPlayedDateUtc = today;
  Save();
  EnsureDailyForToday();
}

void QuestSystem::OnDailyRolledOver() {
  EnsureDailyForToday();
  NotePlayed();
  // Emitted even when a getter has already rolled the new set, because NotePlayed may have changed
  // metrics that the views show.
  DailyChanged.Emit();
}

// Despite being a getter it can roll a new set, save it and emit DailyChanged. The reference
// points into the cached record, so it must not be held across DropCache.
const std::vector<std::string>& QuestSystem::TodayDailyTaskIds() {
  EnsureLoaded();
  EnsureDailyForToday();
  return record_->DailyTaskIds;
}

bool QuestSystem::IsMet(std::string_view metric_key, double threshold) {
  if (MetricRegistry::IsBig(metric_key)) return Metrics::GetBig(metric_key) >= BigDouble(threshold);
  return Metrics::Get(metric_key) >= threshold;
}

// Meeting the metric is waived for these three keys only; the reward still has to be claimed.
bool QuestSystem::NoAdsAutoComplete(std::string_view metric_key) {
  return PlayerData::HasNoAds() && (metric_key == "today_ads_watched" || metric_key == "lifetime_ads_watched" ||
                                    metric_key == "today_boosts_activated");
}

// Counts claimed tasks, not met ones: with 5 tasks and 4 claimed it shows 4 of 5 and cannot be
// claimed. The caller must have loaded the record.
DailyView QuestSystem::CompleteAllView() {
  DailyView v;
  if (!CompleteAllEnabled()) return v;
  const auto& r = *record_;
  const auto n = static_cast<double>(r.DailyTaskIds.size());
  double c = 0;
  for (const auto& id : r.DailyTaskIds) c += Contains(r.DailyClaimed, id) ? 1 : 0;
  DailyQuestDef def;
  def.TaskId = kCompleteAllId;
  def.Threshold = n;
  def.GemReward = config_->CompleteAllDailyGemReward;
  v.Def = std::move(def);
  v.Current = c;
  v.Target = n;
  // Without the n > 0 test an empty set would count as complete, since 0 >= 0.
  v.Complete = n > 0 && c >= n;
  v.Claimed = r.CompleteAllClaimedDate == Metrics::UtcDay();
  v.Claimable = v.Complete && !v.Claimed;
  return v;
}

DailyView QuestSystem::GetDailyView(std::string_view task_id) {
  EnsureLoaded();
  if (task_id == kCompleteAllId) return CompleteAllView();
  DailyView v;
  const DailyQuestDef* def = config_ ? config_->FindDaily(task_id) : nullptr;
  if (!def) return v;
  v.Def = *def;
  v.Current = Metrics::Get(def->MetricKey);
  v.Target = def->Threshold;
  v.Complete = IsMet(def->MetricKey, def->Threshold);
  if (NoAdsAutoComplete(def->MetricKey)) {
    v.Complete = true;
    // Lifts the progress to the target so that it agrees with the forced completion.
    v.Current = def->Threshold;
  }
  v.Claimed = Contains(record_->DailyClaimed, task_id);
  v.Claimable = v.Complete && !v.Claimed;
  return v;
}

bool QuestSystem::ClaimDaily(std::string_view task_id) {
  EnsureLoaded();
  if (task_id == kCompleteAllId) return ClaimCompleteAll();
  // The view rests on the definition alone; only today's tasks may pay.
  if (!Contains(TodayDailyTaskIds(), task_id)) return false;
  const DailyView v = GetDailyView(task_id);
  if (!v.Claimable || !v.Def) return false;
  const std::string id(task_id);
  // The claim and its gems reach the store in one flush, so a kill keeps both or neither.
  PlayerData::Batch([&] {
    record_->DailyClaimed.push_back(id);
    WriteRecord();
    if (v.Def->GemReward > 0) PlayerData::AwardGems(v.Def->GemReward, "daily_quest");
  });
  Prefs().Save();
  if (Track.daily_quest_claimed)
    Track.daily_quest_claimed(id, static_cast<std::int32_t>(record_->DailyClaimed.size()));
  // Counted only after the claim is flushed; CheckPerfectDay then needs the new claim in the
  // record to see the last task done.
  Metrics::Add("lifetime_daily_tasks_completed", 1);
  CheckPerfectDay();
  DailyChanged.Emit();
  return true;
}

bool QuestSystem::ClaimCompleteAll() {
  EnsureLoaded();
  const DailyView v = CompleteAllView();
  if (!v.Claimable || !v.Def) return false;
  PlayerData::Batch([&] {
    record_->CompleteAllClaimedDate = Metrics::UtcDay();
    WriteRecord();
    if (v.Def->GemReward > 0) PlayerData::AwardGems(v.Def->GemReward, "daily_quest_bonus");
  });
  Prefs().Save();
  // The bonus counts as one more claim: after 5 daily tasks it reports 6.
  if (Track.daily_quest_claimed)
    Track.daily_quest_claimed("complete_all", static_cast<std::int32_t>(record_->DailyClaimed.size()) + 1);
  DailyChanged.Emit();
  return true;
}

void QuestSystem::CheckPerfectDay() {
  auto& r = *record_;
  const std::string today = Metrics::UtcDay();
  if (r.PerfectDayCountedDate == today || r.DailyTaskIds.empty()) return;
  for (const auto& id : r.DailyTaskIds)
    if (!Contains(r.DailyClaimed, id)) return;
  // The date is saved before the counter rises, so later calls on the same day stop at the first
  // test and the day counts once.
  r.PerfectDayCountedDate = today;
  Save();
  Metrics::Add("perfect_days", 1);
}

std::int32_t QuestSystem::GetClaimedTier(std::string_view group_id) {
  EnsureLoaded();
  const auto& r = *record_;
  for (std::size_t i = 0; i < r.AchGroupIds.size(); ++i) {
    // The ids and tiers are parallel lists; a group whose tier entry is missing counts as nothing
    // claimed.
    if (r.AchGroupIds[i] == group_id) return i < r.AchClaimedTier.size() ? r.AchClaimedTier[i] : 0;
  }
  return 0;
}

AchievementView QuestSystem::GetAchievementView(const AchievementDef* def) {
  EnsureLoaded();
  AchievementView v;
  if (!def) return v;
  v.Def = def;
  if (def->Tiers.empty()) return v;
  const auto s = static_cast<std::int32_t>(def->Tiers.size());
  // The claimed count is also the index of the next tier: 1 claimed makes Tiers[1] active. The
  // clamp covers a catalogue that has lost tiers, so 4 claimed out of 3 reads as fully complete.
  const std::int32_t c = std::clamp(GetClaimedTier(def->GroupId), 0, s);
  if (c < s) {
    v.ActiveTierIndex = c;
    v.ActiveTier = &def->Tiers[static_cast<std::size_t>(c)];
    v.Target = v.ActiveTier->Threshold;
    if (NoAdsAutoComplete(def->MetricKey)) {
      v.Current = v.Target;
      v.Complete = true;
    } else {
      v.Current = Metrics::Get(def->MetricKey);
      v.Complete = IsMet(def->MetricKey, v.Target);
    }
    v.Claimable = v.Complete;
  } else {
    v.FullyComplete = true;
  }
  v.TiersCount = s;
  v.ClaimedTier = c;
  // A hidden group appears once a tier is claimed or its first one is met.
  v.Visible = AchievementsEnabled && (!def->Hidden || c >= 1 || v.Complete);
  return v;
}

bool QuestSystem::ClaimAchievement(std::string_view group_id) {
  if (!AchievementsEnabled) return false;
  EnsureLoaded();
  if (!config_) return false;
  const AchievementDef* def = config_->FindAchievement(group_id);
  if (!def) return false;
  const AchievementView v = GetAchievementView(def);
  if (!v.ActiveTier || !v.Claimable) return false;
  const std::int32_t reward = v.ActiveTier->GemReward;
  PlayerData::Batch([&] {
    auto& r = *record_;
    // Both lists must be equally long before a group is appended: with 3 ids and 2 tiers, the new
    // tier would otherwise land at index 2 while its id sits at 3.
    r.AchClaimedTier.resize(r.AchGroupIds.size(), 0);
    const auto it = std::find(r.AchGroupIds.begin(), r.AchGroupIds.end(), group_id);
    if (it == r.AchGroupIds.end()) {
      r.AchGroupIds.emplace_back(group_id);
      r.AchClaimedTier.push_back(v.ClaimedTier + 1);
    } else {
      r.AchClaimedTier[static_cast<std::size_t>(it - r.AchGroupIds.begin())] = v.ClaimedTier + 1;
    }
    WriteRecord();
    if (reward > 0) PlayerData::AwardGems(reward, "achievement");
  });
  Prefs().Save();
  AchievementsChanged.Emit();
  return true;
}

bool QuestSystem::CompleteAllEnabled() { return config_ && config_->CompleteAllDailyEnabled; }

bool QuestSystem::AnyDailyClaimable() {
  EnsureLoaded();
  if (!config_) return false;
  for (const auto& id : TodayDailyTaskIds())
    if (GetDailyView(id).Claimable) return true;
  return CompleteAllEnabled() && CompleteAllView().Claimable;
}

bool QuestSystem::AnyAchievementClaimable() {
  if (!AchievementsEnabled || !config_) return false;
  for (const auto& a : config_->Achievements)
    if (GetAchievementView(&a).Claimable) return true;
  return false;
}

void QuestSystem::WriteRecord() {
  EnsureLoaded();
  record_.Write();
}

void QuestSystem::Save() {
  WriteRecord();
  Prefs().Save();
}

// The next access reads the record from the store again, so changes not yet written are lost.
void QuestSystem::DropCache() {
  record_.reset();
}

std::string QuestSystem::MergeTodayClaims(const std::string& incoming, const std::string& local,
                                          const std::string& today) {
  const auto mine = ParseRecord(local);
  // A local record that is missing, unreadable or from another day has no claims for today to
  // keep, so the incoming text passes unchanged.
  if (!mine || mine->DailyDateUtc != today) return incoming;
  QuestRecord in;
  if (!incoming.empty()) {
    auto parsed = ParseRecord(incoming);
    if (!parsed) return incoming;
    in = std::move(*parsed);
  }
  // Sets are compared by size and membership, not order. If they match, claims are joined: A
  // claimed there and B here gives both. Otherwise the local set and its claims replace the
  // incoming ones. Achievement tiers come from the incoming record either way.
  bool same_set = in.DailyDateUtc == today && in.DailyTaskIds.size() == mine->DailyTaskIds.size();
  for (const auto& id : in.DailyTaskIds) same_set = same_set && Contains(mine->DailyTaskIds, id);
  if (same_set) {
    for (const auto& id : mine->DailyClaimed)
      if (!Contains(in.DailyClaimed, id)) in.DailyClaimed.push_back(id);
  } else {
    in.DailyDateUtc = mine->DailyDateUtc;
    in.DailyTaskIds = mine->DailyTaskIds;
    in.DailyClaimed = mine->DailyClaimed;
  }
  if (mine->CompleteAllClaimedDate == today) in.CompleteAllClaimedDate = today;
  if (mine->PerfectDayCountedDate == today) in.PerfectDayCountedDate = today;
  // Comparing ISO dates as text follows the calendar, and an empty date sorts first, so the later
  // day is kept.
  if (mine->LastPlayedDateUtc > in.LastPlayedDateUtc) in.LastPlayedDateUtc = mine->LastPlayedDateUtc;
  return ToJsonText(in);
}

void QuestSystem::ApplyRemoteConfig(const Json& answer) {
  // The server's answer wraps the values; a bare values object is taken as it stands.
  const auto wrapped = answer.is_object() ? answer.find("values") : answer.end();
  const Json& values = wrapped != answer.end() && wrapped->is_object() ? *wrapped : answer;
  if (!values.is_object()) return;
  const auto it = values.find("achievements_enabled");
  if (it == values.end()) return;
  // Only the exact texts "true" and "1" switch achievements on; another string switches them off.
  // A missing key or another type leaves the flag alone and emits nothing.
  if (it->is_boolean()) AchievementsEnabled = it->get<bool>();
  else if (it->is_number()) AchievementsEnabled = it->get<double>() != 0;
  else if (it->is_string()) AchievementsEnabled = it->get<std::string>() == "true" || it->get<std::string>() == "1";
  else return;
  AchievementsChanged.Emit();
}

void QuestSystem::InstallHooks() {
  // Held for the process: the merge outlives scenes; installed again only once it was cleared.
  static HookHandle merge;
  if (!merge.connected())
    merge = ::orv::QuestMergeHooks::MergeHandler.Install(
        [](const std::string& incoming, const std::string& local, const std::string& today) {
          return MergeTodayClaims(incoming, local, today);
        });
  LocalSave::RegisterCacheDropper(QuestSavedKeys::kCacheSlot, [] { DropCache(); });
}

// The merge hook and the cache dropper stay installed; only the quest system's own state and
// listeners are cleared.
void QuestSystem::ResetForTests() {
  rollover_.Disconnect();
  config_.reset();
  DropCache();
  AchievementsEnabled = false;
  Track = {};
  DailyChanged.Clear();
  AchievementsChanged.Clear();
}

}  // namespace orv::progression
