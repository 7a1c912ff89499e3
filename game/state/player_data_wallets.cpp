// Credits, energy, gems, the offline stamp and the event economy overlay.
#include <algorithm>
#include <cmath>

#include "game/seams/game_events.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/player_data_state.h"
#include "game/state/save_scheduler.h"

namespace orv {

using detail::PD;

// ---- Overlay views (the main record is loaded on first use rather than read while absent)

std::vector<AttackState>& PlayerData::Arsenal() {
  // The reference points into whichever economy is active now. Entering or leaving an event
  // changes the target, so fetch it again afterwards instead of holding on to it.
  auto& s = PD();
  return s.economy ? s.economy->AttackStates : D().AttackStates;
}

std::vector<AttackKind>& PlayerData::UnlockPicks() {
  auto& s = PD();
  return s.economy ? s.economy->PendingUnlockPicks : D().PendingUnlockPicks;
}

bool& PlayerData::UnlockPicksRerolled() {
  auto& s = PD();
  return s.economy ? s.economy->PendingUnlockRerolled : D().PendingUnlockRerolled;
}

BigDouble& PlayerData::Wallet() {
  auto& s = PD();
  return s.economy ? s.economy->Credits : D().Credits;
}

std::int32_t& PlayerData::Unlocks() {
  auto& s = PD();
  return s.economy ? s.economy->GlobalUnlockCount : D().GlobalUnlockCount;
}

std::int32_t PlayerData::CostPlanet() {
  auto& s = PD();
  // In an event the price follows the planet given by EnterEventEconomy or SetEventCostPlanet, not
  // the player's place in the main game.
  return s.economy ? s.cost_planet : SectorProgressHooks::CurrentPlanet();
}

bool PlayerData::InEventEconomy() { return static_cast<bool>(PD().economy); }

void PlayerData::SeedEconomy(WeaponEconomy& e) {
  // An event's wallet comes from its own stored record: outside input like the main one.
  e.Credits = detail::BoundedCredits(e.Credits);
  e.Earned = detail::BoundedCredits(e.Earned);
  e.GlobalUnlockCount = detail::BoundedLevel(e.GlobalUnlockCount);
  for (auto& a : e.AttackStates) {
    a.Level = detail::BoundedLevel(a.Level);
    a.UnlockStep = detail::BoundedLevel(a.UnlockStep);
  }
  std::erase_if(e.AttackStates, [](const AttackState& s) { return !IsDefinedAttackKind(s.Kind); });
  // Each kind that an event can offer gets an unowned entry, because TryUnlock refuses a kind
  // without one. Supernova and exotic weapons are skipped, as IsUnlockable rejects them during an
  // event.
  for (AttackKind k : kAllAttackKinds) {
    const auto v = static_cast<std::int32_t>(k);
    if (SupernovaHooks::IsSupernovaWeapon(v) || ExoticHooks::IsExoticWeapon(v)) continue;
    if (FindAttackIndexIn(e.AttackStates, k) < 0) e.AttackStates.push_back(AttackState{k, false, 0, 0});
  }
  // Basic is the starting weapon and takes unlock step 1. If it is already owned, its stored level
  // stays.
  for (auto& s : e.AttackStates)
    if (s.Kind == AttackKind::Basic && !s.Owned) {
      s.Owned = true;
      s.UnlockStep = 1;
      s.Level = 1;
    }
  // Basic already accounts for one unlock, so the count starts at 1 and the next weapon gets step
  // 2.
  e.GlobalUnlockCount = std::max(1, e.GlobalUnlockCount);
}

void PlayerData::EnterEventEconomy(std::shared_ptr<WeaponEconomy> economy, std::int32_t cost_planet,
                                   std::int32_t slot_cap, EconomySaveCallback on_save) {
  EnsureLoaded();
  if (!economy) return;
  // The economy is repaired before it is attached, so nothing reads unbounded values through the
  // overlay views.
  SeedEconomy(*economy);
  auto& s = PD();
  s.economy = std::move(economy);
  s.cost_planet = std::max(1, cost_planet);
  s.slot_cap = std::max(1, slot_cap);
  s.save_callback = std::move(on_save);
  // Events wait until all the overlay fields are set, since listeners may ask for prices or slots
  // at once.
  CreditsChanged.Emit(s.economy->Credits);
  AttacksReset.Emit();
}

void PlayerData::SetEventCostPlanet(std::int32_t planet) {
  if (PD().economy) PD().cost_planet = std::max(1, planet);
}

void PlayerData::SetEventSlotCap(std::int32_t cap) {
  if (PD().economy) PD().slot_cap = std::max(1, cap);
}

void PlayerData::ExitEventEconomy() {
  auto& s = PD();
  if (!s.economy) return;
  // The callback runs while the overlay is still attached, so it can still read the event's wallet
  // and weapons. Dropping the economy first would show it the main record.
  if (s.save_callback) s.save_callback(true);
  s.economy.reset();
  s.save_callback = nullptr;
  EnsureLoaded();
  CreditsChanged.Emit(s.data->Credits);
  AttacksReset.Emit();
}

void PlayerData::RaiseBoostChanged() { BoostChanged.Emit(); }

// ---- Credits

BigDouble PlayerData::Credits() {
  EnsureLoaded();
  return Wallet();
}

BigDouble PlayerData::CreditsThisPrestige() { return D().CreditsThisPrestige; }

void PlayerData::Award(const BigDouble& amount) {
  EnsureLoaded();
  // Written as a negated "greater than" so that whatever does not compare as positive is turned
  // away.
  if (!(amount > BigDouble::Zero())) return;
  auto& s = PD();
  Wallet() += amount;
  // Event income is added to the event's own Earned total and stays out of CreditsThisPrestige.
  if (s.economy)
    s.economy->Earned += amount;
  else
    s.data->CreditsThisPrestige += amount;
  SaveWalletDeferred();
  CreditsChanged.Emit(Wallet());
  CreditsAwarded.Emit(amount);
}

void PlayerData::GrantStartingCredits(const BigDouble& amount) {
  EnsureLoaded();
  if (!(amount > BigDouble::Zero())) return;
  // Unlike Award, this goes to the main record even during an event and does not add to
  // CreditsThisPrestige.
  D().Credits += amount;
  Save();
  CreditsChanged.Emit(D().Credits);
}

// ---- Energy

std::int64_t PlayerData::Energy() { return D().Energy; }

float PlayerData::EnergyFraction() { return PD().energy_fraction; }

bool PlayerData::TrySpendEnergy(std::int64_t amount) {
  auto& d = D();
  if (amount <= 0 || amount > d.Energy) return false;
  d.Energy -= amount;
  Save();
  EnergyChanged.Emit(d.Energy);
  EnergySpent.Emit(amount);
  return true;
}

void PlayerData::AwardEnergy(std::int64_t amount) {
  auto& d = D();
  if (amount < 1) return;
  std::int64_t next = SaturatingAdd(d.Energy, amount);
  // The cap applies only when MaxEnergy is positive. With a cap of 100, adding 10 to 95 gives 100;
  // at a full 100 the next check returns without a save or an event.
  if (MaxEnergy > 0 && next > MaxEnergy) next = MaxEnergy;
  if (next == d.Energy) return;
  d.Energy = next;
  SaveDeferred();
  EnergyChanged.Emit(next);
}

void PlayerData::TickEnergyRegen(float elapsed_seconds) {
  EnsureLoaded();
  // The negated form also rejects a NaN elapsed time, which would otherwise stick in
  // energy_fraction for good.
  if (!(elapsed_seconds > 0) || !(EnergyRegenPerSecond > 0)) return;
  auto& s = PD();
  if (MaxEnergy >= 1 && s.data->Energy >= MaxEnergy) {
    // Time spent at full energy is not banked: after a spend, regeneration starts from an empty
    // fraction.
    s.energy_fraction = 0;
    return;
  }
  s.energy_fraction += EnergyRegenPerSecond * elapsed_seconds;
  if (s.energy_fraction < 1) return;
  // Whole points are paid out and the rest carried over. A fraction of 0.75 plus 3 seconds at 0.5
  // per second makes 2.25, so 2 are awarded and 0.25 stays.
  const float whole = std::trunc(s.energy_fraction);
  s.energy_fraction -= whole;
  // Converting a float beyond the 64-bit range to an integer is undefined, so values near that
  // limit become the maximum, and AwardEnergy then saturates or caps them.
  const std::int64_t award = whole >= 9.2e18f ? std::numeric_limits<std::int64_t>::max()
                                              : static_cast<std::int64_t>(whole);
  AwardEnergy(award);
}

void PlayerData::SeedInitialEnergy() {
  auto& d = D();
  if (d.InitialEnergySeeded) return;
  d.InitialEnergySeeded = true;
  // Seeding fills up to the maximum but does not lower a larger balance; the flag set above keeps
  // it from refilling on a later call.
  if (d.Energy < MaxEnergy) d.Energy = MaxEnergy;
  Save();
  EnergyChanged.Emit(d.Energy);
}

// ---- Gems

std::int64_t PlayerData::Gems() { return D().Gems; }

bool PlayerData::TrySpendGems(std::int64_t amount, const std::string& sink) {
  auto& d = D();
  if (amount <= 0 || amount > d.Gems) return false;
  d.Gems -= amount;
  Save();
  GemsChanged.Emit(d.Gems);
  GemsSpent.Emit(amount);
  GameEvents::SpendVirtualCurrency("gem", amount, sink, d.Gems);
  return true;
}

void PlayerData::AwardGems(std::int64_t amount, const std::string& source) {
  auto& d = D();
  if (amount <= 0) return;
  // Saturating like the other 64-bit currencies: a plain signed overflow is undefined.
  d.Gems = SaturatingAdd(d.Gems, amount);
  Save();
  GemsChanged.Emit(d.Gems);
  GemsAwarded.Emit(amount);
  GameEvents::EarnVirtualCurrency("gem", amount, source, d.Gems);
}

// ---- Offline stamp

std::int64_t PlayerData::OfflineLastSeenUnix() { return D().OfflineLastSeenUnix; }

void PlayerData::StampOfflineLastSeen(std::int64_t unix_seconds, bool immediate) {
  auto& d = D();
  // The stamp moves forward only, so a device clock that is set back does not lower it.
  // DebugSetOfflineLastSeen skips this check and can move it either way.
  if (d.OfflineLastSeenUnix >= unix_seconds) return;
  d.OfflineLastSeenUnix = unix_seconds;
  if (immediate)
    Save();
  else
    SaveDeferred();
}

void PlayerData::DebugSetOfflineLastSeen(std::int64_t unix_seconds) {
  D().OfflineLastSeenUnix = std::max<std::int64_t>(0, unix_seconds);
  Save();
}

}  // namespace orv
