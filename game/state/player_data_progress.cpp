// Progress flags, prestige, supernova and exotic weapon state.
#include <algorithm>
#include <limits>
#include <utility>

#include "game/seams/game_events.h"
#include "game/seams/game_tracking.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/player_data_state.h"

namespace orv {

namespace {

// The index is reduced modulo 32 because shifting a 32-bit value by 32 or more is undefined. Index
// 33 therefore lands on the same bit as index 1, and -1 on bit 31, so ids that share a mask must
// stay within 0..31 to be told apart.
std::uint32_t Bit(std::int32_t index) { return 1u << (static_cast<std::uint32_t>(index) & 31u); }

// The stored masks are signed, so the test goes through unsigned values; that lets bit 31 be used
// like the others.
bool MaskHas(std::int32_t mask, std::int32_t index) { return (static_cast<std::uint32_t>(mask) & Bit(index)) != 0; }

// Sets the bit; true when it was clear.
bool MaskSet(std::int32_t& mask, std::int32_t index) {
  // Returning false for a bit that is already set lets callers skip the save and the event on a
  // repeat.
  if (MaskHas(mask, index)) return false;
  // With mask 5 (binary 101) and index 1 the result is 7; bits already set are kept.
  mask = static_cast<std::int32_t>(static_cast<std::uint32_t>(mask) | Bit(index));
  return true;
}

// Sets a write-once flag; true when it changed (and was saved).
bool SetOnce(bool PlayerDataDto::*flag) {
  // The record is reached through detail::PD() here, so it has to be loaded first. Otherwise the
  // flag would be tested and set on a record that the load has not yet filled.
  PlayerData::EnsureLoaded();
  auto& d = *detail::PD().data;
  if (d.*flag) return false;
  d.*flag = true;
  PlayerData::Save();
  return true;
}

// Tracking hears about a flag once, on the call that turns it on, because SetOnce returns false
// from then on.
void SetOnceReported(bool PlayerDataDto::*flag) {
  if (SetOnce(flag)) GameTracking::OnboardingProgressChanged();
}

// max(count, 0) + 1, held at the 32-bit maximum: a stored count (a restored save among them) can
// be anything, and a wrapped count would read as negative or 0.
std::int32_t CountUp(std::int32_t count) {
  return count < std::numeric_limits<std::int32_t>::max() ? std::max(count, 0) + 1 : count;
}

}  // namespace

// ---- Onboarding and seen flags

std::int32_t PlayerData::OnboardingStage() { return std::max(0, D().OnboardingStage); }

// The stage moves forward only, and the comparison uses the raw stored value, not the clamped one
// the getter returns. With -2 stored, the getter says 0, yet setting 0 still passes and replaces
// the -2.
void PlayerData::SetOnboardingStage(std::int32_t stage) {
  auto& d = D();
  if (stage <= d.OnboardingStage) return;
  d.OnboardingStage = stage;
  Save();
  GameTracking::OnboardingProgressChanged();
}

bool PlayerData::OnboardingQuestsRevealed() { return D().OnboardingQuestsRevealed; }
bool PlayerData::OnboardingTournamentRevealed() { return D().OnboardingTournamentRevealed; }
bool PlayerData::OnboardingDronesRevealed() { return D().OnboardingDronesRevealed; }
bool PlayerData::OnboardingBattlePassRevealed() { return D().OnboardingBattlePassRevealed; }
bool PlayerData::OnboardingFreeSummonUsed() { return D().OnboardingFreeSummonUsed; }
bool PlayerData::OnboardingInvChestOpened() { return D().OnboardingInvChestOpened; }
bool PlayerData::OnboardingInvEquipBestDone() { return D().OnboardingInvEquipBestDone; }
bool PlayerData::OnboardingSkillEquipDone() { return D().OnboardingSkillEquipDone; }
bool PlayerData::OnboardingSkillActivated() { return D().OnboardingSkillActivated; }
bool PlayerData::OnboardingPrestigeChainStarted() { return D().OnboardingPrestigeChainStarted; }
bool PlayerData::OnboardingPrestigeChainDone() { return D().OnboardingPrestigeChainDone; }
bool PlayerData::PrestigeBadgeDismissed() { return D().PrestigeBadgeDismissed; }

void PlayerData::SetOnboardingQuestsRevealed() { SetOnceReported(&PlayerDataDto::OnboardingQuestsRevealed); }
void PlayerData::SetOnboardingTournamentRevealed() { SetOnceReported(&PlayerDataDto::OnboardingTournamentRevealed); }
void PlayerData::SetOnboardingBattlePassRevealed() { SetOnceReported(&PlayerDataDto::OnboardingBattlePassRevealed); }
void PlayerData::SetOnboardingDronesRevealed() { SetOnceReported(&PlayerDataDto::OnboardingDronesRevealed); }
void PlayerData::SetOnboardingInvChestOpened() { SetOnceReported(&PlayerDataDto::OnboardingInvChestOpened); }
// From here down to the badge flag the setters use plain SetOnce: the flag is stored in the same
// way, but no onboarding progress is reported to tracking.
void PlayerData::SetOnboardingFreeSummonUsed() { SetOnce(&PlayerDataDto::OnboardingFreeSummonUsed); }
void PlayerData::SetOnboardingInvEquipBestDone() { SetOnce(&PlayerDataDto::OnboardingInvEquipBestDone); }
void PlayerData::SetOnboardingSkillEquipDone() { SetOnce(&PlayerDataDto::OnboardingSkillEquipDone); }
void PlayerData::SetOnboardingSkillActivated() { SetOnce(&PlayerDataDto::OnboardingSkillActivated); }
void PlayerData::SetOnboardingPrestigeChainStarted() { SetOnce(&PlayerDataDto::OnboardingPrestigeChainStarted); }
void PlayerData::SetOnboardingPrestigeChainDone() { SetOnce(&PlayerDataDto::OnboardingPrestigeChainDone); }
void PlayerData::SetPrestigeBadgeDismissed() { SetOnce(&PlayerDataDto::PrestigeBadgeDismissed); }

std::int32_t PlayerData::OnboardingWeaponHintShows() { return D().OnboardingWeaponHintShows; }

void PlayerData::IncrementOnboardingWeaponHintShows() {
  auto& d = D();
  // Incrementing the 32-bit maximum would be signed overflow, so the counter stops there.
  if (d.OnboardingWeaponHintShows < std::numeric_limits<std::int32_t>::max()) ++d.OnboardingWeaponHintShows;
  Save();
}

// The enum's numeric value is the bit position in the stored mask. Renumbering the kinds would
// change what masks in existing saves mean.
bool PlayerData::HasSeenSpecialIntro(BlockKind kind) { return MaskHas(D().SpecialIntroSeenMask, static_cast<std::int32_t>(kind)); }

void PlayerData::MarkSpecialIntroSeen(BlockKind kind) {
  if (MaskSet(D().SpecialIntroSeenMask, static_cast<std::int32_t>(kind))) Save();
}

bool PlayerData::HasSeenOffer(std::int32_t kind) { return MaskHas(D().OfferSeenMask, kind); }

void PlayerData::MarkOfferSeen(std::int32_t kind) {
  // A repeat leaves before both the save and the event, so listeners are told once per offer bit.
  if (!MaskSet(D().OfferSeenMask, kind)) return;
  Save();
  OfferSeenChanged.Emit();
}

std::int32_t PlayerData::TournamentOfferClimb() { return D().TournamentOfferClimb; }

// This keeps the highest step reached: with 5 stored, a call with 3 or 5 changes nothing and emits
// nothing, while 6 is stored and announced.
void PlayerData::RaiseTournamentOfferClimb(std::int32_t step) {
  auto& d = D();
  if (step <= d.TournamentOfferClimb) return;
  d.TournamentOfferClimb = step;
  Save();
  TournamentOfferClimbChanged.Emit();
}

bool PlayerData::IsRateUsTriggerUsed(RateUsTrigger trigger) {
  // Trigger values are used directly as bits, not as bit positions passed to Bit(). A trigger with
  // the value 4 tests bit 2, so each new trigger needs a power of two of its own.
  return (D().RateUsUsedTriggers & static_cast<std::int32_t>(trigger)) != 0;
}

void PlayerData::MarkRateUsTriggerUsed(RateUsTrigger trigger) {
  auto& d = D();
  const auto bits = static_cast<std::int32_t>(trigger);
  if ((d.RateUsUsedTriggers & bits) != 0) return;
  d.RateUsUsedTriggers |= bits;
  Save();
}

bool PlayerData::HasOpenedTab(std::int32_t tab_id) { return MaskHas(D().OpenedTabsMask, tab_id); }

void PlayerData::MarkTabOpened(std::int32_t tab_id) {
  if (MaskSet(D().OpenedTabsMask, tab_id)) Save();
}

// ---- Prestige

std::int64_t PlayerData::Prestige() { return D().Prestige; }

void PlayerData::AwardPrestige(std::int64_t amount, const std::string& source) {
  auto& d = D();
  if (amount <= 0) return;
  // The balance is settled and Save() called before any event goes out, so a listener that reads
  // Prestige() sees the new total. PrestigeChanged carries that total, PrestigePointsAwarded the
  // amount asked for.
  d.Prestige = SaturatingAdd(d.Prestige, amount);
  Save();
  PrestigeChanged.Emit(d.Prestige);
  PrestigePointsAwarded.Emit(amount);
  GameEvents::EarnVirtualCurrency("prestige", amount, source, d.Prestige);
}

bool PlayerData::TrySpendPrestige(std::int64_t amount, const std::string& sink, const std::string& upgrade_id,
                                  std::int32_t level_after) {
  auto& d = D();
  // A cost of zero or less counts as paid: the caller gets true, with no save, event or spend
  // report. TrySpendEnergy and TrySpendGems refuse such amounts instead.
  if (amount <= 0) return true;
  // Checking before subtracting keeps the spend from taking the balance below zero. With 10 held,
  // a cost of 4 leaves 6, while a cost of 11 returns false and changes nothing.
  if (d.Prestige < amount) return false;
  d.Prestige -= amount;
  Save();
  PrestigeChanged.Emit(d.Prestige);
  GameEvents::SpendVirtualCurrency("prestige", amount, sink, d.Prestige, upgrade_id, level_after);
  return true;
}

// This clears the main record directly instead of going through Wallet(), so the credits of an
// event economy that is active at the time are left as they are.
void PlayerData::ResetCreditsForPrestige() {
  auto& d = D();
  d.Credits = BigDouble::Zero();
  d.CreditsThisPrestige = BigDouble::Zero();
  Save();
  CreditsChanged.Emit(BigDouble::Zero());
}

// The result tells the caller whether this call made the grant. A second grant returns false and
// does not emit PrestigeBoostChanged again.
bool PlayerData::GrantPrestigeBoost2() {
  if (!SetOnce(&PlayerDataDto::HasPrestigeBoost2)) return false;
  PrestigeBoostChanged.Emit();
  return true;
}

bool PlayerData::GrantPrestigeBoost3() {
  if (!SetOnce(&PlayerDataDto::HasPrestigeBoost3)) return false;
  PrestigeBoostChanged.Emit();
  return true;
}

std::int32_t PlayerData::PrestigeUpgradeUnlockCount() { return std::max(0, D().PrestigeUpgradeUnlockCount); }

void PlayerData::IncrementPrestigeUpgradeUnlockCount() {
  auto& d = D();
  // CountUp also repairs a bad stored value: -3 becomes 1, which agrees with the getter having
  // shown it as 0.
  d.PrestigeUpgradeUnlockCount = CountUp(d.PrestigeUpgradeUnlockCount);
  Save();
  PrestigeUpgradesChanged.Emit();
}

std::int32_t PlayerData::GetPrestigeUpgradeLevel(std::int32_t index) {
  const auto& list = D().PrestigeUpgradeLevels;
  // The list holds entries only up to the highest index ever set, so an index past its end means
  // an upgrade still at level 0, not an error.
  if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return 0;
  return list[static_cast<std::size_t>(index)];
}

void PlayerData::SetPrestigeUpgradeLevel(std::int32_t index, std::int32_t level) {
  auto& list = D().PrestigeUpgradeLevels;
  if (index < 0) return;
  // The list grows on demand and the gap is filled with level 0. With 2 entries, setting index 4
  // makes 5, and indexes 2 and 3 read 0. The addition is done in size_t, so the largest index
  // cannot overflow it.
  if (static_cast<std::int32_t>(list.size()) <= index) list.resize(static_cast<std::size_t>(index) + 1, 0);
  list[static_cast<std::size_t>(index)] = level;
  Save();
  PrestigeUpgradesChanged.Emit();
}

std::int32_t PlayerData::WeaponMetaUnlockCount() { return std::max(0, D().WeaponMetaUnlockCount); }

void PlayerData::IncrementWeaponMetaUnlockCount() {
  auto& d = D();
  d.WeaponMetaUnlockCount = CountUp(d.WeaponMetaUnlockCount);
  Save();
  WeaponUpgradesChanged.Emit();
}

std::int32_t PlayerData::GetWeaponBoughtCount(AttackKind kind) {
  // A kind without an entry has nothing bought; entries are created by SetWeaponBoughtCount, not
  // by reading.
  for (const auto& s : D().WeaponUpgradeStates)
    if (s.Kind == kind) return s.BoughtCount;
  return 0;
}

void PlayerData::SetWeaponBoughtCount(AttackKind kind, std::int32_t count) {
  auto& list = D().WeaponUpgradeStates;
  const std::int32_t value = std::max(0, count);
  // Updating the entry that is found, and appending only when there is none, keeps this method
  // from adding a second entry for a kind. The getter stops at the first match, so a later
  // duplicate would go unread.
  auto it = std::find_if(list.begin(), list.end(), [&](const WeaponUpgradeState& s) { return s.Kind == kind; });
  if (it != list.end())
    it->BoughtCount = value;
  else
    list.push_back(WeaponUpgradeState{kind, value});
  Save();
  WeaponUpgradesChanged.Emit();
}

// ---- Supernova

std::int64_t PlayerData::DarkMatter() { return D().DarkMatter; }
std::int64_t PlayerData::DarkMatterPaid() { return D().DarkMatterPaid; }
std::int64_t PlayerData::DarkMatterPackBonusPaid() { return D().DarkMatterPackBonusPaid; }
bool PlayerData::HasDarkMatterPack() { return D().HasDarkMatterPack; }
bool PlayerData::HasEpicDarkMatterPack() { return D().HasEpicDarkMatterPack; }
std::int32_t PlayerData::SupernovaCount() { return std::max(0, D().SupernovaCount); }
bool PlayerData::SupernovaSeen() { return D().SupernovaSeen; }
std::int32_t PlayerData::SupernovaWeaponUnlockCount() {
  // The count is simply the length of the list, which is why UnlockSupernovaWeapon must refuse
  // kinds that are already in it.
  return static_cast<std::int32_t>(D().SupernovaWeaponsUnlocked.size());
}

void PlayerData::SetSupernovaSeen() { SetOnce(&PlayerDataDto::SupernovaSeen); }

bool PlayerData::TrySpendDarkMatter(std::int64_t amount, const std::string& sink, const std::string& upgrade_id,
                                    std::int32_t level_after) {
  auto& d = D();
  if (amount <= 0) return true;
  if (d.DarkMatter < amount) return false;
  d.DarkMatter -= amount;
  Save();
  DarkMatterChanged.Emit(d.DarkMatter);
  GameEvents::SpendVirtualCurrency("dark_matter", amount, sink, d.DarkMatter, upgrade_id, level_after);
  return true;
}

// The dark matter gained is split for bookkeeping. With gained 120 and counted_base 100,
// DarkMatter rises by 120, DarkMatterPaid by 100 and DarkMatterPackBonusPaid by the remaining 20.
void PlayerData::ApplySupernovaReset(std::int64_t gained, std::int64_t counted_base) {
  auto& d = D();
  d.Prestige = 0;
  d.PrestigeUpgradeUnlockCount = 0;
  d.PrestigeUpgradeLevels.clear();
  d.WeaponMetaUnlockCount = 0;
  const std::int64_t gain = std::max<std::int64_t>(gained, 0);
  // std::clamp needs its lower bound not above its upper one, so gain is first raised to at least
  // 0. A base larger than the gain is cut to it: 150 against a gain of 120 counts as 120 and
  // leaves no bonus part.
  const std::int64_t counted = std::clamp<std::int64_t>(counted_base, 0, gain);
  // Bought counts of supernova weapons survive the reset; those of all other weapons are dropped
  // and read as 0 again.
  std::erase_if(d.WeaponUpgradeStates, [](const WeaponUpgradeState& s) {
    return !SupernovaHooks::IsSupernovaWeapon(static_cast<std::int32_t>(s.Kind));
  });
  if (gain - counted > 0) d.DarkMatterPackBonusPaid = SaturatingAdd(d.DarkMatterPackBonusPaid, gain - counted);
  if (gained > 0) d.DarkMatter = SaturatingAdd(d.DarkMatter, gain);
  if (counted > 0) d.DarkMatterPaid = SaturatingAdd(d.DarkMatterPaid, counted);
  d.SupernovaCount = CountUp(d.SupernovaCount);
  // A prestige chain that was under way is closed by the reset, while one that was not started
  // keeps its state.
  if (d.OnboardingPrestigeChainStarted) d.OnboardingPrestigeChainDone = true;
  // One save follows all the changes, so the wiped prestige progress and the dark matter given for
  // it are handed over together. The events come afterwards and describe the finished state.
  Save();
  PrestigeChanged.Emit(0);
  PrestigeUpgradesChanged.Emit();
  WeaponUpgradesChanged.Emit();
  DarkMatterChanged.Emit(d.DarkMatter);
  if (gained > 0) GameEvents::EarnVirtualCurrency("dark_matter", gain, "supernova", d.DarkMatter);
}

bool PlayerData::SetDarkMatterPackOwned(bool epic, bool owned) {
  auto& d = D();
  // The reference picks which of the two flags is compared and written. Unlike the SetOnce flags,
  // ownership can also be taken back by passing false.
  bool& flag = epic ? d.HasEpicDarkMatterPack : d.HasDarkMatterPack;
  if (flag == owned) return false;
  flag = owned;
  Save();
  DarkMatterPacksChanged.Emit();
  return true;
}

void PlayerData::AwardDarkMatterPackBonus(std::int64_t amount, const std::string& source) {
  auto& d = D();
  if (amount <= 0) return;
  d.DarkMatter = SaturatingAdd(d.DarkMatter, amount);
  // The amount is added to the balance and to the pack bonus total but not to DarkMatterPaid,
  // matching how ApplySupernovaReset books its bonus part.
  d.DarkMatterPackBonusPaid = SaturatingAdd(d.DarkMatterPackBonusPaid, amount);
  Save();
  DarkMatterChanged.Emit(d.DarkMatter);
  GameEvents::EarnVirtualCurrency("dark_matter", amount, source, d.DarkMatter);
}

std::int32_t PlayerData::GetSupernovaUpgradeLevel(std::int32_t index) {
  const auto& list = D().SupernovaUpgradeLevels;
  if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return 0;
  return std::max(0, list[static_cast<std::size_t>(index)]);
}

void PlayerData::SetSupernovaUpgradeLevel(std::int32_t index, std::int32_t level) {
  auto& list = D().SupernovaUpgradeLevels;
  if (index < 0) return;
  if (static_cast<std::int32_t>(list.size()) <= index) list.resize(static_cast<std::size_t>(index) + 1, 0);
  list[static_cast<std::size_t>(index)] = std::max(0, level);
  Save();
  SupernovaUpgradesChanged.Emit();
}

void PlayerData::UnlockSupernovaWeapon(AttackKind kind) {
  auto& list = D().SupernovaWeaponsUnlocked;
  const auto v = static_cast<std::int32_t>(kind);
  // Kinds that the hook does not recognise are refused before the list is touched, and the next
  // check drops repeats, so both events mean a real unlock.
  if (!SupernovaHooks::IsSupernovaWeapon(v)) return;
  if (std::find(list.begin(), list.end(), v) != list.end()) return;
  list.push_back(v);
  Save();
  SupernovaWeaponsChanged.Emit();
  WeaponUpgradesChanged.Emit();
}

// ---- Exotic weapons

ExoticWeaponState* PlayerData::FindExotic(AttackKind kind, bool create) {
  auto& list = D().ExoticWeapons;
  for (auto& s : list)
    if (s.Kind == kind) return &s;
  // Getters pass create as false, so asking about a weapon adds no empty entry to the record.
  if (!create) return nullptr;
  list.push_back(ExoticWeaponState{kind, 0, 0, 0, 0});
  // The pointer refers into the vector, and appending another kind may move its storage. Use it
  // before any call that can create an entry, and do not keep it.
  return &list.back();
}

std::int64_t PlayerData::GetExoticShards(AttackKind kind) {
  const auto* s = FindExotic(kind, false);
  return s ? std::max<std::int64_t>(0, s->Shards) : 0;
}

void PlayerData::AddExoticShards(AttackKind kind, std::int64_t amount, bool hot) {
  // The amount is checked before FindExotic may create an entry, so an award of zero leaves no
  // empty record behind.
  if (amount <= 0) return;
  auto* s = FindExotic(kind, true);
  // A negative stored count is treated as 0 before the addition: -5 plus 3 gives 3.
  s->Shards = SaturatingAdd(std::max<std::int64_t>(0, s->Shards), amount);
  if (hot)
    SaveDeferred();
  else
    Save();
}

std::int64_t PlayerData::ExoticUntimedShards() { return D().ExoticUntimedShards; }

void PlayerData::AddExoticUntimedShards(std::int64_t amount) {
  if (amount <= 0) return;
  auto& d = D();
  // The sum saturates first and is capped afterwards, because the cap could not undo an addition
  // that had already overflowed.
  d.ExoticUntimedShards = std::min(SaturatingAdd(std::max<std::int64_t>(0, d.ExoticUntimedShards), amount),
                                   kMaxUntimedExoticShards);
  SaveDeferred();
}

std::int64_t PlayerData::TakeExoticUntimedShards() {
  // The pool is emptied and its former content returned in one step, so a second call yields 0.
  // Nothing is saved here: the emptied pool is stored by whichever save comes next.
  return std::clamp<std::int64_t>(std::exchange(D().ExoticUntimedShards, 0), 0, kMaxUntimedExoticShards);
}

std::int32_t PlayerData::GetExoticEvolution(AttackKind kind, std::int32_t tier_index) {
  const auto* s = FindExotic(kind, false);
  if (!s) return 0;
  // Index 0 and below select the first evolution slot, anything higher the second. Stored options
  // other than 1 and 2 read as 0, so a stored 7 looks the same as no entry.
  const std::int32_t v = tier_index < 1 ? s->Evolution1 : s->Evolution2;
  return (v == 1 || v == 2) ? v : 0;
}

void PlayerData::SetExoticEvolution(AttackKind kind, std::int32_t tier_index, std::int32_t option) {
  auto* s = FindExotic(kind, true);
  (tier_index < 1 ? s->Evolution1 : s->Evolution2) = option;
  Save();
}

std::int32_t PlayerData::GetExoticSeenStars(AttackKind kind) {
  const auto* s = FindExotic(kind, false);
  return s ? std::max(0, s->SeenStars) : 0;
}

void PlayerData::SetExoticSeenStars(AttackKind kind, std::int32_t stars) {
  auto* s = FindExotic(kind, true);
  // The test is for equality, so a lower star count is stored too; this value is not a high-water
  // mark.
  if (s->SeenStars == stars) return;
  s->SeenStars = stars;
  Save();
}

std::int32_t PlayerData::ExoticSeenWeek() { return D().ExoticSeenWeek; }

void PlayerData::SetExoticSeenWeek(std::int32_t week) {
  auto& d = D();
  if (d.ExoticSeenWeek == week) return;
  d.ExoticSeenWeek = week;
  Save();
}

bool PlayerData::HasExoticPack() { return D().HasExoticPack; }
bool PlayerData::HasEpicExoticPack() { return D().HasEpicExoticPack; }

bool PlayerData::SetExoticPackOwned(bool epic, bool owned) {
  auto& d = D();
  bool& flag = epic ? d.HasEpicExoticPack : d.HasExoticPack;
  if (flag == owned) return false;
  flag = owned;
  Save();
  ExoticPacksChanged.Emit();
  return true;
}

bool PlayerData::MarkExoticPackPaid(bool epic) {
  auto& d = D();
  const std::int32_t bit = epic ? 2 : 1;
  // Bit 1 stands for the regular pack and bit 2 for the epic one, so a mask of 3 means both were
  // paid. SetExoticPackOwned does not clear these bits, so removing a pack and granting it again
  // does not make this return true twice.
  if ((d.ExoticPackPaidMask & bit) != 0) return false;
  d.ExoticPackPaidMask |= bit;
  Save();
  return true;
}

// The shard, evolution and star setters above do not emit this event themselves, so a caller whose
// listeners need to know has to raise it here.
void PlayerData::RaiseExoticWeaponsChanged() { ExoticWeaponsChanged.Emit(); }

}  // namespace orv
