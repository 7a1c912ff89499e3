// Weapon ownership, unlock picks, levels and the weapon reset of a prestige.
#include <algorithm>

#include "game/seams/game_tracking.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/event_run_hooks.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/balance.h"
#include "game/state/player_data_state.h"

namespace orv {

using detail::PD;

namespace {
bool Contains(const std::vector<AttackKind>& list, AttackKind k) {
  return std::find(list.begin(), list.end(), k) != list.end();
}
}  // namespace

AttackState PlayerData::GetAttackState(AttackKind kind) {
  EnsureLoaded();
  const std::int32_t i = FindAttackIndexIn(Arsenal(), kind);
  // A kind missing from the arsenal reads as an unowned weapon at level 0, so callers need no
  // separate check.
  if (i < 0) return AttackState{kind, false, 0, 0};
  return Arsenal()[static_cast<std::size_t>(i)];
}

std::int32_t PlayerData::FindActiveAttackIndex(AttackKind kind) {
  EnsureLoaded();
  return FindAttackIndexIn(Arsenal(), kind);
}

std::vector<AttackState> PlayerData::GetOwnedAttacksOrdered() {
  EnsureLoaded();
  std::vector<AttackState> owned;
  for (const auto& s : Arsenal())
    if (s.Owned) owned.push_back(s);
  // The stable sort keeps arsenal order among weapons that share an unlock step, so the result
  // does not shift between calls.
  std::stable_sort(owned.begin(), owned.end(),
                   [](const AttackState& a, const AttackState& b) { return a.UnlockStep < b.UnlockStep; });
  return owned;
}

std::vector<AttackKind> PlayerData::GetUnownedAttacks() {
  EnsureLoaded();
  std::vector<AttackKind> out;
  for (const auto& s : Arsenal())
    if (!s.Owned && IsUnlockable(s.Kind)) out.push_back(s.Kind);
  return out;
}

bool PlayerData::IsSupernovaWeaponUnlocked(AttackKind kind) {
  const auto& list = D().SupernovaWeaponsUnlocked;
  return std::find(list.begin(), list.end(), static_cast<std::int32_t>(kind)) != list.end();
}

bool PlayerData::IsUnlockable(AttackKind kind) {
  const auto v = static_cast<std::int32_t>(kind);
  // Exotic and supernova weapons need their own unlock and are barred from events altogether; all
  // other kinds can be unlocked in both economies.
  if (ExoticHooks::IsExoticWeapon(v)) return !InEventEconomy() && ExoticHooks::IsWeaponUnlocked(v);
  if (SupernovaHooks::IsSupernovaWeapon(v)) return !InEventEconomy() && IsSupernovaWeaponUnlocked(kind);
  return true;
}

bool PlayerData::HasUnlockableAttack() {
  EnsureLoaded();
  for (const auto& s : Arsenal())
    if (!s.Owned && IsUnlockable(s.Kind)) return true;
  return false;
}

bool PlayerData::AllAttacksUnlocked() {
  EnsureLoaded();
  if (InEventEconomy()) return !HasUnlockableAttack();
  return D().GlobalUnlockCount >= MaxAttacks;
}

std::int32_t PlayerData::GlobalUnlockCount() {
  EnsureLoaded();
  return Unlocks();
}

std::int32_t PlayerData::WeaponSlotCap() {
  EnsureLoaded();
  // The slots and bonuses are added in 64 bits, so large bonuses cannot overflow before the total
  // is cut to MaxAttacks.
  const std::int64_t slots = InEventEconomy() ? PD().slot_cap
                                              : static_cast<std::int64_t>(BaseWeaponSlots) +
                                                    PrestigeEffects::WeaponSlotBonus() + SupernovaEffectHooks::WeaponSlotBonus();
  return static_cast<std::int32_t>(std::min<std::int64_t>(MaxAttacks, slots));
}

bool PlayerData::WeaponSlotsFull() { return GlobalUnlockCount() >= WeaponSlotCap(); }

const std::vector<AttackKind>& PlayerData::GetOrRollPendingUnlockPicks(std::int32_t cards) {
  EnsureLoaded();
  const std::vector<AttackKind> candidates = GetUnownedAttacks();
  auto& picks = UnlockPicks();
  bool removed = false;
  std::vector<AttackKind> met;
  // Walking backwards lets an erase leave the positions still to be visited unchanged. It also
  // means the last copy of a duplicate is kept: picks A, B, A become B, A.
  for (std::size_t i = picks.size(); i-- > 0;) {
    const AttackKind k = picks[i];
    if (!Contains(candidates, k) || Contains(met, k)) {
      picks.erase(picks.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
      continue;
    }
    met.push_back(k);
  }
  // The number of cards is held between 0 and the number of candidates. Asking for 3 with 2
  // weapons left gives 2, and a negative request gives 0.
  const auto limit = static_cast<std::size_t>(std::clamp<std::int64_t>(cards, 0, static_cast<std::int64_t>(candidates.size())));
  if (picks.size() < limit) {
    if (picks.empty()) UnlockPicksRerolled() = false;  // a new set gets a new reroll
    std::vector<AttackKind> rest;
    for (AttackKind k : candidates)
      if (!Contains(picks, k)) rest.push_back(k);
    Shuffle(rest);
    // Valid earlier picks keep their places and only the gap is filled: with a limit of 3 and one
    // survivor, two shuffled weapons are added behind it. Repeated calls therefore show the same
    // cards while nothing changes.
    const std::size_t need = limit - picks.size();
    picks.insert(picks.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(need, rest.size())));
    Save();
  } else if (picks.size() > limit) {
    picks.resize(limit);
    Save();
  } else if (removed) {
    Save();
  }
  return UnlockPicks();
}

bool PlayerData::CanRerollPendingUnlockPicks() {
  EnsureLoaded();
  if (UnlockPicksRerolled()) return false;
  // A reroll is offered only if at least one unlockable weapon lies outside the current picks;
  // otherwise it could do no more than reorder them.
  for (const auto& s : Arsenal())
    if (!s.Owned && IsUnlockable(s.Kind) && !Contains(UnlockPicks(), s.Kind)) return true;
  return false;
}

bool PlayerData::TryRerollPendingUnlockPicks(std::int32_t cards) {
  if (!CanRerollPendingUnlockPicks()) return false;
  const std::vector<AttackKind> candidates = GetUnownedAttacks();
  auto& picks = UnlockPicks();
  std::vector<AttackKind> fresh, previous;
  // Candidates are split by whether they are on show now, which has to happen before the picks are
  // cleared. Weapons not on show go first: with A, B, C shown, D left and 3 cards, the new set is
  // D plus two of the old three.
  for (AttackKind k : candidates) (Contains(picks, k) ? previous : fresh).push_back(k);
  Shuffle(fresh);
  Shuffle(previous);
  picks.clear();
  const auto limit = static_cast<std::size_t>(std::clamp<std::int64_t>(cards, 0, static_cast<std::int64_t>(candidates.size())));
  for (AttackKind k : fresh)
    if (picks.size() < limit) picks.push_back(k);
  for (AttackKind k : previous)
    if (picks.size() < limit) picks.push_back(k);
  UnlockPicksRerolled() = true;
  Save();
  return true;
}

std::int32_t PlayerData::StarsFor(std::int32_t level) { return Balance::MilestonesReached(level); }

BigDouble PlayerData::UnlockCost() {
  EnsureLoaded();
  return UnlockCostFor(Unlocks());
}

BigDouble PlayerData::UnlockCostFor(std::int32_t unlocks_done) {
  EnsureLoaded();
  return Balance::UnlockCost(NextUnlockStep(unlocks_done), CostPlanet());
}

BigDouble PlayerData::UpgradeCostFor(std::int32_t unlock_step, std::int32_t level) {
  EnsureLoaded();
  return Balance::LevelCost(unlock_step, level, CostPlanet());
}

bool PlayerData::TryUnlock(AttackKind kind) {
  EnsureLoaded();
  const std::int32_t i = FindAttackIndexIn(Arsenal(), kind);
  if (i < 0 || Arsenal()[static_cast<std::size_t>(i)].Owned || !IsUnlockable(kind)) return false;
  // All refusals come before the first write, so a failed unlock leaves wallet, count and picks as
  // they were.
  if (Unlocks() >= WeaponSlotCap()) return false;
  // The price depends on the current unlock count, so it is worked out before that count is raised
  // below.
  const BigDouble cost = UnlockCost();
  if (Wallet() < cost) return false;
  Wallet() -= cost;
  const std::int32_t step = Unlocks() + 1;
  Unlocks() = step;
  auto& s = Arsenal()[static_cast<std::size_t>(i)];
  s.Owned = true;
  s.UnlockStep = step;
  s.Level = 1;
  // Clearing the picks makes the next GetOrRollPendingUnlockPicks draw a full new set.
  UnlockPicks().clear();
  Save();
  CreditsChanged.Emit(Wallet());
  CreditsSpent.Emit(cost);
  AttackUnlocked.Emit(kind);
  if (!InEventEconomy()) GameTracking::WeaponUnlocked(static_cast<std::int32_t>(kind), step);
  return true;
}

bool PlayerData::TryUpgrade(AttackKind kind) {
  EnsureLoaded();
  const std::int32_t i = FindAttackIndexIn(Arsenal(), kind);
  if (i < 0) return false;
  {
    const auto& s = Arsenal()[static_cast<std::size_t>(i)];
    if (!s.Owned || s.Level >= kMaxAttackLevel) return false;
  }
  // This is a copy, so the price and the star comparison keep using the old level after the
  // arsenal entry has been raised.
  const auto state = Arsenal()[static_cast<std::size_t>(i)];
  const BigDouble cost = UpgradeCostFor(state.UnlockStep, state.Level);
  if (Wallet() < cost) return false;
  // The economy is noted once, before any events go out, so the star reward and the tracking below
  // follow the same choice.
  const bool overlaid = InEventEconomy();
  // The spend and the star gems are one change: a single write carries both.
  Batch([&] {
    Wallet() -= cost;
    const std::int32_t before = StarsFor(state.Level);
    const std::int32_t after = StarsFor(state.Level + 1);
    Arsenal()[static_cast<std::size_t>(i)].Level = state.Level + 1;
    // Stars are milestones passed, so most of the work here is a difference: going from 2 to 3
    // gives 1, and a level that passes none gives 0 and no reward.
    const std::int32_t gained = after - before;
    if (gained > 0) {
      if (!overlaid) {
        if (GemsPerAttackMilestone > 0)
          AwardGems(static_cast<std::int64_t>(gained) * GemsPerAttackMilestone, "attack_milestone");
      } else {
        EventRunHooks::OnWeaponStars(gained);
      }
      WeaponStarsGained.Emit(gained);
    }
    Save();
  });
  CreditsChanged.Emit(Wallet());
  CreditsSpent.Emit(cost);
  AttackLeveledUp.Emit(kind);
  if (!overlaid) GameTracking::WeaponUpgraded();
  return true;
}

void PlayerData::ResetAttacksToInitial() {
  auto& d = D();
  // This resets the main record, not an event's arsenal. Entries are cleared in place instead of
  // removed, because TryUnlock needs an entry to exist for the kind.
  for (auto& s : d.AttackStates) {
    if (s.Kind == AttackKind::Basic) {
      s.Owned = true;
      s.UnlockStep = 1;
      s.Level = 1;
    } else {
      s.Owned = false;
      s.UnlockStep = 0;
      s.Level = 0;
    }
  }
  // The count matches Basic holding unlock step 1, so the next unlock is step 2 again and is
  // priced accordingly.
  d.GlobalUnlockCount = 1;
  // Old picks are dropped with the weapons. When the next roll draws cards into the empty list, it
  // also gives back the reroll.
  d.PendingUnlockPicks.clear();
  Save();
  AttacksReset.Emit();
}

}  // namespace orv
