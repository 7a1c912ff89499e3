/*
 * Decides when the supernova layer is open, what it pays and what can be bought with dark matter.
 * The gain runs from lifetime prestige points to a total, from which the dark matter already paid
 * is subtracted before the pack multiplier is applied. Purchases share one path: a refusal
 * function names the first failing condition, the Try function spends, and the new level, unlock
 * or count is written only after the spend succeeds. Numbers come from Cfg, which lays remote
 * values over the base configuration, and progress is read from PlayerData on each call. Install
 * connects the layer to the prestige reset and the weapon effects.
 */
#include "game/supernova/supernova_system.h"

#include <algorithm>
#include <cmath>

#include "game/analytics/analytics_events.h"
#include "engine/platform/bignum.h"
#include "engine/platform/log.h"
#include "game/seams/product_grants.h"
#include "game/progression/prestige_system.h"
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/mining/sector_progress.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_effects.h"

namespace orv {

namespace {
// 2^63 is exact as a double while the largest int64 is not, so comparing against it catches the
// values whose cast would overflow.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Levels are saved under the effect's number, not the list position, so reordering the configured
// list does not move a player's levels.
std::int32_t EffectIndex(const SupernovaConfig::UpgradeDef& d) { return static_cast<std::int32_t>(d.Effect); }
}  // namespace

const char* SupernovaRefusalKey(SupernovaRefusal r) {
  switch (r) {
    case SupernovaRefusal::None: return "";
    case SupernovaRefusal::Locked: return "Messages.SupernovaLocked";
    case SupernovaRefusal::Maxed: return "Messages.SupernovaUpgradeMaxed";
    case SupernovaRefusal::UnknownItem: return "Messages.SupernovaUnknownItem";
    case SupernovaRefusal::AlreadyOwned: return "Messages.SupernovaWeaponOwned";
    case SupernovaRefusal::NotUnlocked: return "Messages.SupernovaWeaponLocked";
    case SupernovaRefusal::OutOfOrder: return "Messages.SupernovaRungOutOfOrder";
    case SupernovaRefusal::NotEnoughDarkMatter: return "Messages.NotEnoughDarkMatter";
  }
  return "";
}

// ---- Configuration and switch

const SupernovaConfig& SupernovaSystem::Cfg() {
  // The merged copy is built on first need and again when the base pointer changes. A reference
  // taken from here ends with that copy, so do not hold one across ApplyRemoteOverrides or
  // DropRemoteCfg.
  static const SupernovaConfig defaults;
  const SupernovaConfig* base = Config ? Config : &defaults;
  if (!remote_) return *base;
  if (!merged_ || merged_source_ != base) {
    merged_ = std::make_unique<SupernovaConfig>(base->WithRemoteNumbers(*remote_));
    merged_source_ = base;
  }
  return *merged_;
}

void SupernovaSystem::ApplyRemoteOverrides(std::optional<bool> enabled,
                                           std::shared_ptr<const SupernovaConfig::RemoteNumbers> numbers) {
  // An empty set counts as no remote numbers, so it does not cause a merge.
  if (numbers && numbers->IsEmpty()) numbers.reset();
  if (numbers != remote_) {
    remote_ = std::move(numbers);
    DropRemoteCfg();
    // Both effect caches hold values derived from the configuration. They are marked after the old
    // merge is dropped, so their next read sees the new numbers.
    SupernovaEffects::Invalidate();
    WeaponMetaEffects::MarkDirty();
    if (remote_) log::Info("Supernova", "[Supernova] Remote numbers: " + remote_->Summary());
  }
  // A missing switch means enabled, so dropping the remote value turns the layer back on.
  SetEnabled(enabled.value_or(true));
}

void SupernovaSystem::DropRemoteCfg() {
  merged_.reset();
  merged_source_ = nullptr;
}

void SupernovaSystem::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  EnabledChanged.Emit();
}

void SupernovaSystem::ResetForTests() {
  Config = nullptr;
  // Written directly, not through SetEnabled, so no EnabledChanged goes out.
  enabled_ = true;
  remote_.reset();
  DropRemoteCfg();
  ShowEverything = nullptr;
}

// ---- Opening

std::int32_t SupernovaSystem::UnlockGalaxy() {
  const std::int32_t g = Cfg().UnlockGalaxy;
  // Settings of 1, 0 or below all mean open from the first galaxy.
  return g < 2 ? 1 : g;
}

bool SupernovaSystem::IsUnlocked() {
  // The switch comes first, so a disabled layer stays closed even under ShowEverything.
  if (!enabled_) return false;
  if (ShowEverything && ShowEverything()) return true;
  return run::SectorProgress::HighestUnlockedGalaxy() >= UnlockGalaxy();
}

bool SupernovaSystem::HasUnseenUnlock() { return IsUnlocked() && !PlayerData::SupernovaSeen(); }

void SupernovaSystem::MarkSeen() {
  if (PlayerData::SupernovaSeen()) return;
  PlayerData::SetSupernovaSeen();
  SeenChanged.Emit();
}

// ---- Gain

double SupernovaSystem::LifetimePrestigePoints() {
  const double p = Metrics::Get("lifetime_prestige_points");
  return std::isfinite(p) && p > 0 ? p : 0.0;
}

std::int64_t SupernovaSystem::RunPrestigePreview() {
  return PrestigeSystem::CanPrestige() ? std::max<std::int64_t>(0, PrestigeSystem::PrestigeGainPreview(1.0f)) : 0;
}

double SupernovaSystem::LifetimePrestigePointsAfterRun() {
  return LifetimePrestigePoints() + static_cast<double>(RunPrestigePreview());
}

std::int64_t SupernovaSystem::TotalDarkMatterFor(double p) {
  // Written as a negation so that NaN also gives 0.
  if (!(p > 0)) return 0;
  const auto& c = Cfg();
  const double m = c.GainMultiplier > 0 ? c.GainMultiplier : 100.0;
  const double s = c.GainScaler > 0 ? c.GainScaler : 25800.0;
  const double inv_root = 1.0 / (c.GainRoot > 0 ? c.GainRoot : 2.3);
  // Total = multiplier * (points / scaler)^(1 / root). With the fallback numbers, 25800 points
  // give 100 and 103200 points, four times as many, give 182, so the total grows much more slowly
  // than the points.
  const double v = m * std::pow(p / s, inv_root);
  if (!(v > 0)) return 0;
  if (v >= kTwoTo63) return kMaxLong;
  return static_cast<std::int64_t>(std::floor(v));
}

std::int64_t SupernovaSystem::TotalDarkMatterPreview() { return TotalDarkMatterFor(LifetimePrestigePointsAfterRun()); }

// Pays only the part of the total not yet paid: a total of 180 with 100 paid gives 80, and a total
// at or below the paid amount gives 0. The very first supernova is raised to the configured
// minimum, even when the formula gives less.
std::int64_t SupernovaSystem::BaseGainOver(std::int64_t total) {
  const std::int64_t paid = PlayerData::DarkMatterPaid();
  std::int64_t b = paid < total ? total - paid : 0;
  if (PlayerData::SupernovaCount() == 0) b = std::max(b, std::max<std::int64_t>(0, Cfg().FirstSupernovaMinGain));
  return b;
}

std::int64_t SupernovaSystem::BaseGainPreview() { return BaseGainOver(TotalDarkMatterPreview()); }

// Owned packs multiply each other, so factors of 2 and 3 together give 6.
double SupernovaSystem::PackMultiplier() {
  double m = 1;
  if (OwnsPack(false)) m *= PackMultiplierOf(false);
  if (OwnsPack(true)) m *= PackMultiplierOf(true);
  return m;
}

// Rounds down and saturates at kMaxLong: 7 at 1.5 is 10.5 and pays 10. A multiplier below 1 counts
// as 1, so scaling does not shrink an amount.
std::int64_t SupernovaSystem::Scale(std::int64_t amount, double multiplier) {
  if (amount < 1) return 0;
  const double v = std::floor(std::max(1.0, multiplier) * static_cast<double>(amount));
  if (!(v < kTwoTo63)) return kMaxLong;
  return static_cast<std::int64_t>(v);
}

std::int64_t SupernovaSystem::GainPreview() { return Scale(BaseGainPreview(), PackMultiplier()); }

std::int64_t SupernovaSystem::MinGain() { return std::max<std::int64_t>(1, Cfg().MinGain); }

bool SupernovaSystem::CanSupernova() {
  // The threshold is tested on the base gain, before packs, so owning a pack does not make a
  // supernova available earlier.
  return IsUnlocked() && !PlayerData::InEventEconomy() && BaseGainPreview() >= MinGain();
}

bool SupernovaSystem::PerformSupernova() {
  if (!CanSupernova()) return false;
  // Nothing is paid in this function. The payout is in ApplyReset, which Install hands to the
  // prestige system as a hook.
  PrestigeSystem::PerformSupernovaReset();
  SupernovaPerformed.Emit();
  return true;
}

void SupernovaSystem::ApplyReset(double lifetime_points, std::int32_t planet, std::int32_t galaxy) {
  const std::int64_t base = BaseGainOver(TotalDarkMatterFor(lifetime_points));
  const double multiplier = PackMultiplier();
  const std::int64_t gained = Scale(base, multiplier);
  // The count and the held prestige are read before the reset is applied, so the report describes
  // the run that ended; a count of 0 makes this supernova number 1.
  const std::int32_t count = PlayerData::SupernovaCount();
  const std::int64_t held = PlayerData::Prestige();
  // The base goes in beside the scaled gain because BaseGainOver and PackBonusOwedAt measure
  // against a paid amount that excludes the pack multiplier.
  PlayerData::ApplySupernovaReset(gained, base);
  SupernovaCompletion info;
  info.Number = count + 1;
  info.Gained = gained;
  info.Base = base;
  info.Multiplier = multiplier;
  info.PrestigeHeld = held;
  info.LifetimePoints = lifetime_points;
  info.Planet = planet;
  info.Galaxy = galaxy;
  info.HighestGalaxy = run::SectorProgress::HighestUnlockedGalaxy();
  Completed.Emit(info);
  AnalyticsEvents::SupernovaCompleted(info);
}

// ---- Packs

bool SupernovaSystem::OwnsPack(bool epic) {
  return epic ? PlayerData::HasEpicDarkMatterPack() : PlayerData::HasDarkMatterPack();
}

double SupernovaSystem::PackMultiplierOf(bool epic) {
  const double m = epic ? Cfg().EpicPackMultiplier : Cfg().PackMultiplier;
  // A configured factor of 1 or less, or NaN, reads as 1, so a pack cannot lower the gain.
  return m > 1 ? m : 1.0;
}

std::int32_t SupernovaSystem::OfferedPack() {
  // Returns 0 for the regular pack, 1 for the epic one and -1 for no offer. The epic pack is
  // offered only once the regular one is owned.
  if (!IsUnlocked()) return -1;
  if (!OwnsPack(false)) return 0;
  if (!OwnsPack(true)) return 1;
  return -1;
}

// Tops up past payouts to what they would have been at this multiplier, less the bonus already
// paid. With 100 paid and no bonus, a multiplier of 2 owes 100; with that 100 recorded as bonus, a
// multiplier of 6 owes 600 - 100 - 100 = 400.
std::int64_t SupernovaSystem::PackBonusOwedAt(double multiplier) {
  const std::int64_t paid = PlayerData::DarkMatterPaid();
  const std::int64_t bonus = PlayerData::DarkMatterPackBonusPaid();
  const std::int64_t scaled = Scale(paid, multiplier);
  // Saturating differences: the counters are bounded on read but a huge pair must not wrap.
  const std::int64_t owed = SaturatingAdd(SaturatingAdd(scaled, -paid), -bonus);
  return std::max<std::int64_t>(0, owed);
}

std::int64_t SupernovaSystem::PackInstantDarkMatter(bool epic) {
  if (OwnsPack(epic)) return 0;
  // The pack is not owned yet, so its factor is multiplied in by hand; GrantPack gets the same
  // product after setting ownership.
  return PackBonusOwedAt(PackMultiplier() * PackMultiplierOf(epic));
}

HookHandles SupernovaSystem::InstallProductGrants() {
  HookHandles held;
  for (const bool epic : {false, true})
    held += ProductGrants::InstallGrant(
        epic ? kEpicPackProduct : kPackProduct,
        [epic] {
          // The result is ignored: a pack whose ownership could not be newly set returns -1 and
          // pays nothing, yet the grant still answers true.
          GrantPack(epic);
          return true;
        },
        [epic] { return OwnsPack(epic); });
  return held;
}

std::int64_t SupernovaSystem::GrantPack(bool epic) {
  // Ownership must be set first, because PackMultiplier below has to include the new pack. The -1
  // for a failed set differs from 0, which means granted with nothing owed.
  if (!PlayerData::SetDarkMatterPackOwned(epic, true)) return -1;
  const std::int64_t amount = PackBonusOwedAt(PackMultiplier());
  PlayerData::AwardDarkMatterPackBonus(amount, epic ? "epic_dark_matter_pack" : "dark_matter_pack");
  PackGranted.Emit(epic, amount);
  return amount;
}

// ---- General upgrades

std::int32_t SupernovaSystem::GeneralUpgradeCount() { return static_cast<std::int32_t>(Cfg().GeneralUpgrades.size()); }

const SupernovaConfig::UpgradeDef* SupernovaSystem::GeneralUpgradeDef(std::int32_t index) {
  const auto& list = Cfg().GeneralUpgrades;
  if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

std::int32_t SupernovaSystem::GeneralUpgradeLevel(std::int32_t index) {
  const auto* d = GeneralUpgradeDef(index);
  return d ? PlayerData::GetSupernovaUpgradeLevel(EffectIndex(*d)) : 0;
}

bool SupernovaSystem::IsGeneralUpgradeMaxed(std::int32_t index) {
  const auto* d = GeneralUpgradeDef(index);
  // An unknown index reads as maxed, and GeneralUpgradeCost prices it at kMaxLong, so neither
  // makes it look buyable.
  if (!d) return true;
  if (d->Uncapped) return false;
  // A configured maximum below 1 still allows one level.
  return GeneralUpgradeLevel(index) >= std::max(1, d->MaxLevel);
}

std::int64_t SupernovaSystem::GeneralUpgradeCost(std::int32_t index) {
  const auto* d = GeneralUpgradeDef(index);
  if (!d) return kMaxLong;
  return d->CostOfLevel(GeneralUpgradeLevel(index) + 1);
}

SupernovaRefusal SupernovaSystem::UpgradeGeneralRefusal(std::int32_t index) {
  // Tested first, since the later checks would answer an unknown index with their fallbacks and
  // report Maxed instead.
  if (!GeneralUpgradeDef(index)) return SupernovaRefusal::UnknownItem;
  if (!IsUnlocked()) return SupernovaRefusal::Locked;
  if (IsGeneralUpgradeMaxed(index)) return SupernovaRefusal::Maxed;
  if (PlayerData::DarkMatter() < GeneralUpgradeCost(index)) return SupernovaRefusal::NotEnoughDarkMatter;
  return SupernovaRefusal::None;
}

namespace {
// Returns true when there is no refusal, so callers stop on false. The reason is written in both
// cases, which leaves None in why after a successful check.
bool Refuse(SupernovaRefusal r, SupernovaRefusal* why) {
  if (why) *why = r;
  return r == SupernovaRefusal::None;
}
}  // namespace

bool SupernovaSystem::TryUpgradeGeneral(std::int32_t index, SupernovaRefusal* why) {
  if (!Refuse(UpgradeGeneralRefusal(index), why)) return false;
  const auto& d = *GeneralUpgradeDef(index);
  const std::int32_t next = GeneralUpgradeLevel(index) + 1;
  // The level is saved only after the spend succeeds, so a failed spend leaves the upgrade as it
  // was.
  if (!PlayerData::TrySpendDarkMatter(d.CostOfLevel(next), "supernova_upgrade", SupernovaEffectUpgradeId(d.Effect), next))
    return Refuse(SupernovaRefusal::NotEnoughDarkMatter, why);
  PlayerData::SetSupernovaUpgradeLevel(EffectIndex(d), next);
  return true;
}

// ---- Supernova weapons

bool SupernovaSystem::IsSupernovaWeapon(AttackKind kind) {
  const auto v = static_cast<std::int32_t>(kind);
  return v >= 12 && v <= 16;
}

bool SupernovaSystem::IsWeaponUnlocked(AttackKind kind) { return PlayerData::IsSupernovaWeaponUnlocked(kind); }

std::int32_t SupernovaSystem::UnlockedWeaponCount() { return PlayerData::SupernovaWeaponUnlockCount(); }

// The price depends on how many weapons are unlocked, not on which one is chosen.
std::int64_t SupernovaSystem::WeaponUnlockCost() { return Cfg().WeaponUnlockCost(UnlockedWeaponCount()); }

SupernovaRefusal SupernovaSystem::UnlockWeaponRefusal(AttackKind kind) {
  if (!IsSupernovaWeapon(kind)) return SupernovaRefusal::UnknownItem;
  if (!IsUnlocked()) return SupernovaRefusal::Locked;
  if (IsWeaponUnlocked(kind)) return SupernovaRefusal::AlreadyOwned;
  if (PlayerData::DarkMatter() < WeaponUnlockCost()) return SupernovaRefusal::NotEnoughDarkMatter;
  return SupernovaRefusal::None;
}

bool SupernovaSystem::TryUnlockWeapon(AttackKind kind, SupernovaRefusal* why) {
  if (!Refuse(UnlockWeaponRefusal(kind), why)) return false;
  // The cost must be read before the unlock below, which raises the count that sets the price.
  if (!PlayerData::TrySpendDarkMatter(WeaponUnlockCost(), "supernova_weapon_unlock", WeaponAnalyticsId(kind), 0))
    return Refuse(SupernovaRefusal::NotEnoughDarkMatter, why);
  PlayerData::UnlockSupernovaWeapon(kind);
  return true;
}

std::int32_t SupernovaSystem::WeaponUpgradeCount() { return Cfg().WeaponUpgradeCount(); }

std::int32_t SupernovaSystem::WeaponBoughtCount(AttackKind kind) {
  // A saved count above the current ladder length reads as a full ladder: 12 bought on a ladder of
  // 10 gives 10.
  return std::clamp(PlayerData::GetWeaponBoughtCount(kind), 0, WeaponUpgradeCount());
}

std::optional<SupernovaConfig::WeaponPatternStep> SupernovaSystem::WeaponPatternStep(AttackKind kind,
                                                                                     std::int32_t index) {
  const auto* set = Cfg().WeaponSetOf(kind);
  if (!set || index < 0 || index >= static_cast<std::int32_t>(set->Pattern.size())) return std::nullopt;
  return set->Pattern[static_cast<std::size_t>(index)];
}

float SupernovaSystem::WeaponDamageAt(std::int32_t bought) {
  // The base has a floor of 0.01, so a zero or negative setting does not leave new weapons without
  // damage. The ladder's factor for the bought count multiplies it.
  return std::max(0.01f, Cfg().NewWeaponDamage) * Cfg().WeaponUpgradeDamageAt(bought);
}

float SupernovaSystem::WeaponAttackSpeedAt(std::int32_t bought) {
  return std::max(0.01f, Cfg().NewWeaponAttackSpeed) * Cfg().WeaponUpgradeAttackSpeedAt(bought);
}

std::int32_t SupernovaSystem::WeaponDisplayLevel(AttackKind kind) {
  // 0 means locked, 1 just unlocked, and three bought rungs show as 4.
  return IsWeaponUnlocked(kind) ? WeaponBoughtCount(kind) + 1 : 0;
}

// 1 is bought, 0 is next to buy and -1 is out of reach. With two rungs bought, indexes 0 and 1
// give 1, index 2 gives 0 and index 3 gives -1.
std::int32_t SupernovaSystem::WeaponSlotState(AttackKind kind, std::int32_t index) {
  if (!IsWeaponUnlocked(kind)) return -1;
  const std::int32_t bought = WeaponBoughtCount(kind);
  if (index >= 0 && index < bought) return 1;
  if (index == bought) return 0;
  return -1;
}

std::int64_t SupernovaSystem::WeaponUpgradeCost(std::int32_t index) {
  const auto& costs = Cfg().WeaponUpgradeCosts;
  // Past the end of the list the price is kMaxLong; within it a rung costs at least 1.
  if (index < 0 || index >= static_cast<std::int32_t>(costs.size())) return kMaxLong;
  return std::max<std::int64_t>(1, costs[static_cast<std::size_t>(index)]);
}

std::int64_t SupernovaSystem::NextWeaponUpgradeCost(AttackKind kind) { return WeaponUpgradeCost(WeaponBoughtCount(kind)); }

SupernovaRefusal SupernovaSystem::BuyWeaponUpgradeRefusal(AttackKind kind, std::int32_t index) {
  if (!IsSupernovaWeapon(kind)) return SupernovaRefusal::UnknownItem;
  if (!IsUnlocked()) return SupernovaRefusal::Locked;
  if (!IsWeaponUnlocked(kind)) return SupernovaRefusal::NotUnlocked;
  const std::int32_t count = WeaponBoughtCount(kind);
  // Comes before the order check, so a full ladder reports Maxed whichever rung was asked for.
  if (count >= WeaponUpgradeCount()) return SupernovaRefusal::Maxed;
  // Rungs are bought strictly in order. It also stops a repeated request: once rung 2 is bought
  // the count is 3, and asking for 2 again is refused.
  if (index != count) return SupernovaRefusal::OutOfOrder;
  if (PlayerData::DarkMatter() < NextWeaponUpgradeCost(kind)) return SupernovaRefusal::NotEnoughDarkMatter;
  return SupernovaRefusal::None;
}

bool SupernovaSystem::TryBuyWeaponUpgrade(AttackKind kind, std::int32_t index, SupernovaRefusal* why) {
  if (!Refuse(BuyWeaponUpgradeRefusal(kind, index), why)) return false;
  // Taken once, before the spend, and used for both the report and the save. With two rungs on the
  // quasar, the spend is reported as quasar_2 with level 3 and the count becomes 3.
  const std::int32_t count = WeaponBoughtCount(kind);
  if (!PlayerData::TrySpendDarkMatter(NextWeaponUpgradeCost(kind), "supernova_weapon_upgrade",
                                      WeaponAnalyticsId(kind) + "_" + std::to_string(count), count + 1))
    return Refuse(SupernovaRefusal::NotEnoughDarkMatter, why);
  PlayerData::SetWeaponBoughtCount(kind, count + 1);
  return true;
}

std::string SupernovaSystem::WeaponAnalyticsId(AttackKind kind) {
  switch (kind) {
    case AttackKind::BlackHole: return "black_hole";
    case AttackKind::Starfall: return "starfall";
    case AttackKind::VoidSeekers: return "void_seekers";
    case AttackKind::Quasar: return "quasar";
    case AttackKind::Nebula: return "nebula";
    default: return "";
  }
}

// ---- Installation

void SupernovaSystem::Install() {
  SupernovaEffects::Install();
  static HookHandles held;
  auto& p = PrestigeSystem::Installed;
  // This one slot stands for all three prestige hooks; when it is empty the old handles are
  // cleared and the set is installed again.
  if (!p.supernova_apply_reset.Installed()) {
    held.Clear();
    held += p.supernova_gain_mult.Install([] { return SupernovaEffects::PrestigeGainMult(); });
    held += p.supernova_lifetime_points.Install([] {
      const double v = LifetimePrestigePoints();
      // Casting a double of 2^63 or more to int64 is undefined, so the value is capped first.
      return v >= kTwoTo63 ? kMaxLong : static_cast<std::int64_t>(v);
    });
    held += p.supernova_apply_reset.Install([](std::int64_t lifetime, std::int32_t planet, std::int32_t galaxy) {
      ApplyReset(static_cast<double>(lifetime), planet, galaxy);
    });
  }
  auto& src = WeaponMetaEffects::Installed;
  if (!src.supernova_weapons) {
    src.supernova_weapons = [] {
      std::vector<std::pair<AttackKind, std::int32_t>> out;
      for (const auto& s : PlayerData::Record().SupernovaWeaponsUnlocked) {
        const auto kind = static_cast<AttackKind>(s);
        // Saved entries outside the supernova range are left out.
        if (IsSupernovaWeapon(kind)) out.emplace_back(kind, WeaponBoughtCount(kind));
      }
      return out;
    };
    src.supernova_damage_at = [](std::int32_t bought) { return WeaponDamageAt(bought); };
    src.supernova_attack_speed_at = [](std::int32_t bought) { return WeaponAttackSpeedAt(bought); };
    src.supernova_step = [](AttackKind kind, std::int32_t i) -> std::optional<std::pair<std::int32_t, float>> {
      const auto step = WeaponPatternStep(kind, i);
      if (!step) return std::nullopt;
      return std::make_pair(step->Param, step->Value);
    };
    // Values cached before this point were built without these sources, so they have to be
    // computed again.
    WeaponMetaEffects::MarkDirty();
  }
}

}  // namespace orv
