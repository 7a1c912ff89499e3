/*
 * Keeps the asteroid game's progress and decides when each change is saved. EnsureRunFor replaces
 * the run when the window key changes, and the other methods edit that one run in place. Steady
 * per-frame changes only mark the record dirty, while single events such as a new field or an
 * owned bundle save at once. The setters for weapons, ship slots, upgrades and pending picks do
 * neither, so their caller has to save. Damaged cells live in a second record, tied to the run by
 * its key and field number.
 */
#include "game/events/asteroid/asteroid_state.h"

#include <algorithm>
#include <cmath>

#include "game/state/save_scheduler.h"
#include "game/events/asteroid/asteroid_saved_keys.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

// Longer than any configuration's lists (weapons, ships, upgrade kinds are at most 32).
constexpr std::size_t kMaxList = 64;
constexpr std::size_t kMaxPicks = 16;

template <typename T>
void Cap(std::vector<T>& v, std::size_t n) {
  if (v.size() > n) v.resize(n);
}
void AtLeast0(std::vector<std::int32_t>& v) {
  for (auto& x : v) x = std::max(0, x);
}
// Lengthens the list just enough to hold index i and never shortens it; skipped entries get the
// fill. Callers check the range of i first, which bounds the growth.
template <typename T>
void Grow(std::vector<T>& v, std::int32_t i, T fill) {
  if (static_cast<std::int32_t>(v.size()) <= i) v.resize(i + 1, fill);
}
// The mantissa test also turns NaN and infinity into zero.
BigDouble NonNegative(const BigDouble& b) { return b.Sign() < 0 || !std::isfinite(b.mantissa()) ? BigDouble() : b; }
double Fraction(double f) { return std::isfinite(f) && f > 0 ? std::min(f, 1.0) : 0; }

}  // namespace

// Repairs a record in place so that other code can rely on its ranges: the levels, slots and
// amounts handled here end up at least 0, and a weapon's ship at least -1, the value for no ship.
void NormaliseAsteroidRecord(AsteroidRecord& r) {
  AsteroidRunRecord& run = r.Run;
  for (auto* v : {&run.WeaponLevels, &run.WeaponStep, &run.WeaponStarsPaid, &run.ShipSlots, &run.UpgradeLevels}) {
    Cap(*v, kMaxList);
    AtLeast0(*v);
  }
  Cap(run.WeaponShip, kMaxList);
  for (auto& s : run.WeaponShip) s = std::max(-1, s);
  Cap(run.PendingPicks, kMaxPicks);
  Cap(run.WeaponDamage, kMaxList);
  Cap(run.WeaponBestHit, kMaxList);
  Cap(run.WeaponBlocks, kMaxList);
  for (auto& b : run.WeaponDamage) b = NonNegative(b);
  for (auto& b : run.WeaponBestHit) b = NonNegative(b);
  for (auto& b : run.WeaponBlocks) b = std::max<std::int64_t>(0, b);
  run.Wallet = NonNegative(run.Wallet);
  run.Earned = NonNegative(run.Earned);
  run.FieldStartScore = NonNegative(run.FieldStartScore);
  run.Field = std::clamp(run.Field, 1, kMaxRunStage);  // the server takes no further field
  for (float* f : {&run.FieldSeconds, &run.BoostX2Seconds, &run.BoostX5Seconds, &run.AdBoostAcrMult})
    if (!std::isfinite(*f) || *f < 0) *f = 0;
  run.AsteroidGems = std::max<std::int64_t>(0, run.AsteroidGems);
  run.AsteroidGemFraction = Fraction(run.AsteroidGemFraction);
  if (!std::isfinite(run.CollectorStored) || run.CollectorStored < 0) run.CollectorStored = 0;
}

AsteroidState::AsteroidState(std::string key, std::string field_key)
    : StoredEventState<AsteroidRecord>(std::move(key), "AsteroidEvent", NormaliseAsteroidRecord,
                                       AsteroidSavedKeys::kWriterSlot),
      snapshot_(std::move(field_key), "AsteroidEvent") {}

// Builds the new run aside and moves it in whole, so no value of the previous run survives.
// Without a config the weapon and ship lists stay empty and their readers return fallbacks.
bool AsteroidState::EnsureRunFor(const std::string& key, const AsteroidEventConfig* config, bool solo) {
  if (key.empty() || key == RunKey()) return false;
  AsteroidRunRecord run;
  run.RunKey = key;
  run.Solo = solo;
  if (config) {
    run.AsteroidGems = std::max<std::int64_t>(0, (*config)->StartingGems);
    const std::size_t n = (*config)->Weapons.size();
    run.WeaponLevels.assign(n, 0);
    run.WeaponStep.assign(n, 0);
    run.WeaponStarsPaid.assign(n, 0);
    run.WeaponShip.assign(n, -1);
    const auto& ships = config->FleetFor(solo);
    for (std::size_t i = 0; i < ships.size(); ++i)
      run.ShipSlots.push_back(i == 0 || ships[i].UnlockCost <= 0 ? ships[i].EffectiveStartSlots() : 0);
    // Only the first weapon marked OnEveryShip is given, at level 1 on ship 0; the break leaves
    // any later one unowned.
    for (std::size_t w = 0; w < n; ++w) {
      if (!(*config)->Weapons[w].OnEveryShip) continue;
      run.WeaponLevels[w] = 1;
      run.WeaponStep[w] = 1;
      run.WeaponShip[w] = 0;
      break;
    }
  }
  Record().Run = std::move(run);
  DropField();
  Save();
  return true;
}

// Wallet and score rise together, but spending lowers only the wallet, so purchases never cost
// score.
void AsteroidState::AddAcr(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  Run().Wallet += amount;
  Run().Earned += amount;
  MarkDirty();
}

// A cost of zero or of exactly the wallet succeeds; a negative one is refused, since it would add
// money. With save false the record is not even marked dirty, so the caller must save after its
// own changes.
bool AsteroidState::TrySpendAcr(const BigDouble& cost, bool save) {
  if (cost.Sign() < 0 || Run().Wallet < cost) return false;
  Run().Wallet -= cost;
  if (Run().Wallet.Sign() < 0) Run().Wallet = BigDouble();
  if (save) Save();
  return true;
}

void AsteroidState::AddFieldSeconds(float dt) {
  // Written this way round so that NaN is refused along with zero and negatives.
  if (!(dt > 0)) return;
  Run().FieldSeconds += dt;
  MarkDirty();
}

void AsteroidState::AdvanceField() {
  Run().FieldStartScore = Run().Earned;
  Run().FieldSeconds = 0;
  // Stored values below 2 all count as field 1, as in Field(), so the next one is 2; 5 becomes 6.
  Run().Field = Run().Field < 2 ? 2 : Run().Field + 1;
  DropField();
  Save();
}

// The mark only moves up, so reporting the same field twice changes nothing and writes nothing.
void AsteroidState::SetFieldsRewarded(std::int32_t field) {
  if (field <= Run().FieldsRewarded) return;
  Run().FieldsRewarded = field;
  Save();
}

std::int32_t AsteroidState::CountEntry() {
  Run().Entries = Run().Entries < 0 ? 1 : Run().Entries + 1;
  Save();
  return Run().Entries;
}

// Grows all four lists so that the weapon has an entry in each. If they hold 3 weapons and w is 5,
// entries 3 and 4 are filled as unowned with ship -1. Taking a weapon also ends the pending
// choice.
void AsteroidState::OwnWeapon(std::int32_t w, std::int32_t step, std::int32_t ship) {
  if (w < 0 || w >= static_cast<std::int32_t>(kMaxList)) return;
  AsteroidRunRecord& r = Run();
  Grow(r.WeaponLevels, w, 0);
  Grow(r.WeaponStep, w, 0);
  Grow(r.WeaponStarsPaid, w, 0);
  Grow(r.WeaponShip, w, -1);
  r.WeaponStep[w] = std::max(0, step);
  r.WeaponLevels[w] = 1;
  r.WeaponShip[w] = ship;
  r.PendingPicks.clear();
  r.PendingRerolled = false;
}

void AsteroidState::SetWeaponLevel(std::int32_t w, std::int32_t level, std::int32_t stars_paid) {
  if (w < 0 || w >= static_cast<std::int32_t>(kMaxList)) return;
  AsteroidRunRecord& r = Run();
  Grow(r.WeaponLevels, w, 0);
  Grow(r.WeaponStarsPaid, w, 0);
  r.WeaponLevels[w] = std::max(0, level);
  r.WeaponStarsPaid[w] = std::max(0, stars_paid);
}

void AsteroidState::SetShipSlots(std::int32_t ship, std::int32_t slots) {
  if (ship < 0 || ship >= static_cast<std::int32_t>(kMaxList)) return;
  Grow(Run().ShipSlots, ship, 0);
  Run().ShipSlots[ship] = std::max(0, slots);
}

void AsteroidState::SetUpgradeLevel(AsteroidUpgradeKind k, std::int32_t level) {
  const auto i = static_cast<std::int32_t>(k);
  if (i < 0 || i >= kAsteroidUpgradeKindCount) return;
  Grow(Run().UpgradeLevels, i, 0);
  Run().UpgradeLevels[i] = std::max(0, level);
}

void AsteroidState::SetPendingPicks(std::vector<std::int32_t> picks, bool rerolled) {
  Cap(picks, kMaxPicks);
  Run().PendingPicks = std::move(picks);
  Run().PendingRerolled = rerolled;
}

BigDouble AsteroidState::WeaponDamage(std::int32_t w) {
  const auto& v = Run().WeaponDamage;
  return w >= 0 && w < static_cast<std::int32_t>(v.size()) ? v[w] : BigDouble();
}
BigDouble AsteroidState::WeaponBestHit(std::int32_t w) {
  const auto& v = Run().WeaponBestHit;
  return w >= 0 && w < static_cast<std::int32_t>(v.size()) ? v[w] : BigDouble();
}
std::int64_t AsteroidState::WeaponBlocks(std::int32_t w) {
  const auto& v = Run().WeaponBlocks;
  return w >= 0 && w < static_cast<std::int32_t>(v.size()) ? v[w] : 0;
}

// Damage and blocks add up, while the best hit keeps its maximum. Inputs that are not positive
// leave the stored values as they are.
void AsteroidState::AddWeaponStats(std::int32_t w, double damage, double best_hit, std::int32_t blocks) {
  if (w < 0 || w >= static_cast<std::int32_t>(kMaxList)) return;
  AsteroidRunRecord& r = Run();
  Grow(r.WeaponDamage, w, BigDouble());
  Grow(r.WeaponBestHit, w, BigDouble());
  Grow(r.WeaponBlocks, w, std::int64_t{0});
  if (damage > 0) r.WeaponDamage[w] += BigDouble(damage);
  if (best_hit > 0 && r.WeaponBestHit[w] < BigDouble(best_hit)) r.WeaponBestHit[w] = best_hit;
  if (blocks > 0) r.WeaponBlocks[w] += blocks;
  MarkDirty();
}

void AsteroidState::SetAsteroidGems(std::int64_t amount, double fraction) {
  Run().AsteroidGems = std::max<std::int64_t>(0, amount);
  Run().AsteroidGemFraction = Fraction(fraction);
  Save();
}

void AsteroidState::SetBundleOwned(bool second) {
  (second ? Run().BundleB : Run().BundleA) = true;
  Save();
}

void AsteroidState::SetCollector(bool started, double stored, std::int64_t anchor) {
  Run().CollectorStarted = started;
  Run().CollectorStored = std::isfinite(stored) && stored > 0 ? stored : 0;
  Run().CollectorAnchor = anchor;
  Save();
}

void AsteroidState::CountCollect() {
  ++Run().CollectCount;
  Save();
}

void AsteroidState::AddBoostSeconds(bool x5, float seconds) {
  float& t = x5 ? Run().BoostX5Seconds : Run().BoostX2Seconds;
  // Time bought while a boost runs is added to what is left: 30 s plus 60 s gives 90 s.
  t = std::max(t, 0.0f) + seconds;
  ++Run().PurchaseCount;
  Save();
}

// Resetting a spent timer to exactly 0 makes the next tick skip it, so each expiry is reported
// once. If one timer ends while the other runs, the single save covers both.
bool AsteroidState::TickBoosts(float dt) {
  bool ran_out = false, running = false;
  for (float* t : {&Run().BoostX2Seconds, &Run().BoostX5Seconds}) {
    if (*t <= 0) continue;
    *t -= dt;
    if (*t <= 0) {
      *t = 0;
      ran_out = true;
    } else {
      running = true;
    }
  }
  if (ran_out)
    Save();
  else if (running)
    MarkDirty();
  return ran_out;
}

void AsteroidState::SetAdBoost(std::int64_t expiry_ms, float mult) {
  Run().AdBoostExpiryMs = expiry_ms;
  Run().AdBoostAcrMult = mult;
  Save();
}

// Matching the run key too keeps out cells from an earlier window with the same field number. An
// empty list counts as no snapshot.
bool AsteroidState::HasFieldFor(std::int32_t field) {
  const AsteroidFieldSnapshot& s = snapshot_.Get();
  return s.Field == field && s.RunKey == RunKey() && !s.CellIdx.empty();
}

// The three lists must have equal lengths, entry i of each describing one cell. The key and field
// number stored with them are what HasFieldFor compares.
void AsteroidState::StoreField(std::int32_t field, std::vector<std::int32_t> idx, std::vector<double> hp,
                               std::vector<std::uint8_t> kind) {
  AsteroidFieldSnapshot& s = snapshot_.Get();
  s.RunKey = RunKey();
  s.Field = field;
  s.CellIdx = std::move(idx);
  s.CellHp = std::move(hp);
  s.CellKind = std::move(kind);
  snapshot_.Write();
  Save();
}

void AsteroidState::DropField() { snapshot_.Erase(); }

// The snapshot is held apart from the main record, so both have to go, or old cells could be
// paired with a reloaded run.
void AsteroidState::DropCache() {
  StoredEventState<AsteroidRecord>::DropCache();
  snapshot_.reset();
}

}  // namespace orv::events
