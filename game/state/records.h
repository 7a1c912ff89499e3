#pragma once
// The saved records of the player state and the enumerations stored in them. Member names,
// member order, defaults and enumeration values are the stored format: stored files, the cloud
// save and the event modes rely on them.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/bignum.h"
#include "engine/platform/json_record.h"

namespace orv {

enum class AttackKind : std::int32_t {
  Basic = 0,
  RotatingStar = 1,
  DrillLance = 2,
  Mortar = 3,
  OrbitingSaw = 4,
  ChainArc = 5,
  ScatterBurst = 6,
  ShockwaveNova = 7,
  TreeLightning = 10,
  Shuriken = 11,
  BlackHole = 12,
  Starfall = 13,
  VoidSeekers = 14,
  Quasar = 15,
  Nebula = 16,
  PhotonCascade = 17,
  SolarScythe = 18,
  GravityClaw = 19,
  IonCage = 20,
  PrismLattice = 21,
};

// The defined weapon kinds in ascending value order (8 and 9 are not used).
inline constexpr std::array<AttackKind, 20> kAllAttackKinds = {
    AttackKind::Basic,         AttackKind::RotatingStar, AttackKind::DrillLance,   AttackKind::Mortar,
    AttackKind::OrbitingSaw,   AttackKind::ChainArc,     AttackKind::ScatterBurst, AttackKind::ShockwaveNova,
    AttackKind::TreeLightning, AttackKind::Shuriken,     AttackKind::BlackHole,    AttackKind::Starfall,
    AttackKind::VoidSeekers,   AttackKind::Quasar,       AttackKind::Nebula,       AttackKind::PhotonCascade,
    AttackKind::SolarScythe,   AttackKind::GravityClaw,  AttackKind::IonCage,      AttackKind::PrismLattice,
};
inline constexpr std::int32_t kMaxAttackKindValue = 21;

constexpr bool IsDefinedAttackKind(std::int32_t v) { return v >= 0 && v <= 21 && v != 8 && v != 9; }
constexpr bool IsDefinedAttackKind(AttackKind k) { return IsDefinedAttackKind(static_cast<std::int32_t>(k)); }

// The kind's name as the enumeration spells it, which content files and text keys use; empty for
// a value no kind has.
constexpr std::string_view AttackKindName(AttackKind kind) {
  switch (kind) {
    case AttackKind::Basic: return "Basic";
    case AttackKind::RotatingStar: return "RotatingStar";
    case AttackKind::DrillLance: return "DrillLance";
    case AttackKind::Mortar: return "Mortar";
    case AttackKind::OrbitingSaw: return "OrbitingSaw";
    case AttackKind::ChainArc: return "ChainArc";
    case AttackKind::ScatterBurst: return "ScatterBurst";
    case AttackKind::ShockwaveNova: return "ShockwaveNova";
    case AttackKind::TreeLightning: return "TreeLightning";
    case AttackKind::Shuriken: return "Shuriken";
    case AttackKind::BlackHole: return "BlackHole";
    case AttackKind::Starfall: return "Starfall";
    case AttackKind::VoidSeekers: return "VoidSeekers";
    case AttackKind::Quasar: return "Quasar";
    case AttackKind::Nebula: return "Nebula";
    case AttackKind::PhotonCascade: return "PhotonCascade";
    case AttackKind::SolarScythe: return "SolarScythe";
    case AttackKind::GravityClaw: return "GravityClaw";
    case AttackKind::IonCage: return "IonCage";
    case AttackKind::PrismLattice: return "PrismLattice";
  }
  return {};
}

enum class SkillKind : std::int32_t {
  BaseDamage = 0,
  StackingDamage = 1,
  MoveSpeed = 2,
  RevenueProc = 3,
  SystemicOverride = 4,
  IncomeMultiplier = 5,
  CapitalYield = 6,
  SpecialBlockGen = 7,
  SpecialBlockAmp = 8,
};
inline constexpr std::int32_t kSkillKindCount = 9;
constexpr bool IsDefinedSkillKind(std::int32_t v) { return v >= 0 && v < kSkillKindCount; }

// Skill rarity; items, chests and satellites use the same values.
enum class Rarity : std::int32_t { Common = 0, Rare = 1, Epic = 2, Legendary = 3, Ultimate = 4 };
using ItemRarity = Rarity;

enum class NoAdsEcpmBand : std::int32_t { Unknown = 0, Low = 1, Mid = 2, High = 3 };

enum class InventoryItemType : std::int32_t { Hull = 0, Reactor = 1, Thruster = 2 };
inline constexpr std::int32_t kInventoryItemTypeCount = 3;

enum class OfferPopupKind : std::int32_t {
  StarterPack = 0,
  EpicPack = 1,
  LifetimeCr = 2,
  NoAds = 3,
  TournamentOffer = 4,
  DroneMiningOffer = 5,
  LargeDroneMiningOffer = 6,
  SatelliteOffer = 7,
  LargeSatelliteOffer = 8,
  TournamentOffer2 = 9,
  TournamentOffer3 = 10,
};

enum class AdLadderKind : std::int32_t { CreditBoost = 0, SolarBoost = 1, Prestige = 2, AsteroidBoost = 3, TerraformBoost = 4 };

enum class ChestType : std::int32_t { Small = 0, Large = 1, Tournament = 2 };

enum class OnboardingStage : std::int32_t {
  Fresh = 0,
  BoostRevealed = 1,
  PrestigeRevealed = 2,
  FirstPlanetDone = 3,
  SkillsRevealed = 4,
  InventoryRevealed = 5,
  Completed = 6,
};

// Bit flags of the store-rating prompt triggers.
enum class RateUsTrigger : std::int32_t { PrestigeGain = 1, EpicEquip = 2, PlanetComplete = 4 };

// ---------------------------------------------------------------------------------------------
// Value records

struct AttackState {
  AttackKind Kind = AttackKind::Basic;
  bool Owned = false;
  std::int32_t UnlockStep = 0;
  std::int32_t Level = 0;
  friend bool operator==(const AttackState&, const AttackState&) = default;
};
ORV_RECORD(AttackState, Kind, Owned, UnlockStep, Level)

struct SkillState {
  SkillKind Kind = SkillKind::BaseDamage;
  bool Owned = false;
  ::orv::Rarity Rarity = ::orv::Rarity::Common;
  std::int32_t Count = 0;
  friend bool operator==(const SkillState&, const SkillState&) = default;
};
ORV_RECORD(SkillState, Kind, Owned, Rarity, Count)

struct TimedCreditBoost {
  float Multiplier = 0;
  std::int64_t ExpiryUnixMs = 0;
  std::string Source;
  float CreditMultiplier = 0;
  friend bool operator==(const TimedCreditBoost&, const TimedCreditBoost&) = default;
};
ORV_RECORD(TimedCreditBoost, Multiplier, ExpiryUnixMs, Source, CreditMultiplier)

struct WeaponUpgradeState {
  AttackKind Kind = AttackKind::Basic;
  std::int32_t BoughtCount = 0;
  friend bool operator==(const WeaponUpgradeState&, const WeaponUpgradeState&) = default;
};
ORV_RECORD(WeaponUpgradeState, Kind, BoughtCount)

struct ExoticWeaponState {
  AttackKind Kind = AttackKind::Basic;
  std::int64_t Shards = 0;
  std::int32_t Evolution1 = 0;
  std::int32_t Evolution2 = 0;
  std::int32_t SeenStars = 0;
  friend bool operator==(const ExoticWeaponState&, const ExoticWeaponState&) = default;
};
ORV_RECORD(ExoticWeaponState, Kind, Shards, Evolution1, Evolution2, SeenStars)

struct InventoryItemModel {
  std::string InstanceId;
  std::string ItemId;
  std::int32_t Level = 0;
  std::int32_t CurrentXP = 0;
  friend bool operator==(const InventoryItemModel&, const InventoryItemModel&) = default;
};
ORV_RECORD(InventoryItemModel, InstanceId, ItemId, Level, CurrentXP)

struct LegendaryBlueprintModel {
  std::string InstanceId;
  std::string ProducesItemId;
  friend bool operator==(const LegendaryBlueprintModel&, const LegendaryBlueprintModel&) = default;
};
ORV_RECORD(LegendaryBlueprintModel, InstanceId, ProducesItemId)

// The separate wallet and weapon set of an event mode; stored by that mode inside its own record.
struct WeaponEconomy {
  BigDouble Credits;
  BigDouble Earned;
  std::int32_t GlobalUnlockCount = 0;
  std::vector<AttackState> AttackStates;
  std::vector<AttackKind> PendingUnlockPicks;
  bool PendingUnlockRerolled = false;
};
ORV_RECORD(WeaponEconomy, Credits, Earned, GlobalUnlockCount, AttackStates, PendingUnlockPicks,
           PendingUnlockRerolled)

struct InventoryDto {
  std::vector<InventoryItemModel> OwnedInventoryItems;
  std::vector<LegendaryBlueprintModel> OwnedBlueprints;
};
ORV_RECORD(InventoryDto, OwnedInventoryItems, OwnedBlueprints)

// ---------------------------------------------------------------------------------------------
// The main player record (76 fields, in stored order).

struct PlayerDataDto {
  BigDouble Credits;
  BigDouble CreditsThisPrestige;
  std::int64_t Energy = 0;
  bool InitialEnergySeeded = false;
  std::int64_t Gems = 0;
  std::int32_t GlobalUnlockCount = 0;
  bool HasLifetimeCreditBoost = false;
  bool HasNoAds = false;
  bool HasDroneMiningOffer = false;
  bool HasLargeDroneMiningOffer = false;
  bool HasSatelliteOffer = false;
  bool HasLargeSatelliteOffer = false;
  double NoAdsFirstEcpm = -1.0;
  ::orv::NoAdsEcpmBand NoAdsEcpmBand = ::orv::NoAdsEcpmBand::Unknown;
  double NoAdsEcpmDivisor = 1.0;
  bool NoAdsPriceLocked = false;
  ::orv::NoAdsEcpmBand NoAdsPriceBand = ::orv::NoAdsEcpmBand::Unknown;
  std::vector<TimedCreditBoost> TimedCreditBoosts;
  std::int32_t AdCreditBoostWatches = 0;
  std::int32_t AdPrestigeWatches = 0;
  std::vector<AttackState> AttackStates;
  std::vector<AttackKind> PendingUnlockPicks;
  bool PendingUnlockRerolled = false;
  std::vector<InventoryItemModel> OwnedInventoryItems;
  std::vector<LegendaryBlueprintModel> OwnedBlueprints;
  std::vector<std::string> EquippedInventoryItems;
  std::vector<std::string> EverOwnedItemIds;
  std::vector<std::string> NewItemIds;
  std::vector<SkillState> SkillStates;
  std::vector<std::int32_t> EquippedSkills;
  std::vector<std::int32_t> PendingChests;
  std::vector<std::string> PendingChestSources;
  std::vector<std::string> PendingChestLoot;
  std::vector<std::int32_t> PendingChestGemCosts;  // gems paid per queued chest; absent reads 0
  std::int32_t TournamentOfferClimb = 0;
  std::int64_t Prestige = 0;
  bool HasPrestigeBoost2 = false;
  bool HasPrestigeBoost3 = false;
  std::int32_t PrestigeUpgradeUnlockCount = 0;
  std::vector<std::int32_t> PrestigeUpgradeLevels;
  std::int32_t WeaponMetaUnlockCount = 0;
  std::vector<WeaponUpgradeState> WeaponUpgradeStates;
  std::int64_t DarkMatter = 0;
  std::int64_t DarkMatterPaid = 0;
  std::int64_t DarkMatterPackBonusPaid = 0;
  bool HasDarkMatterPack = false;
  bool HasEpicDarkMatterPack = false;
  std::int32_t SupernovaCount = 0;
  std::vector<std::int32_t> SupernovaUpgradeLevels;
  std::vector<std::int32_t> SupernovaWeaponsUnlocked;
  bool SupernovaSeen = false;
  std::vector<ExoticWeaponState> ExoticWeapons;
  bool HasExoticPack = false;
  bool HasEpicExoticPack = false;
  std::int32_t ExoticPackPaidMask = 0;
  std::int32_t ExoticSeenWeek = std::numeric_limits<std::int32_t>::min();
  std::int32_t OnboardingStage = 0;
  bool OnboardingQuestsRevealed = false;
  bool OnboardingTournamentRevealed = false;
  bool OnboardingDronesRevealed = false;
  bool OnboardingBattlePassRevealed = false;
  bool OnboardingFreeSummonUsed = false;
  std::int32_t OpenedTabsMask = 0;
  std::int32_t OnboardingWeaponHintShows = 0;
  bool OnboardingInvChestOpened = false;
  bool OnboardingInvEquipBestDone = false;
  bool OnboardingSkillEquipDone = false;
  bool OnboardingSkillActivated = false;
  bool OnboardingPrestigeChainStarted = false;
  bool OnboardingPrestigeChainDone = false;
  bool PrestigeBadgeDismissed = false;
  std::int32_t SpecialIntroSeenMask = 0;
  std::int32_t OfferSeenMask = 0;
  std::vector<std::int32_t> OfferShownDay;
  std::int32_t RateUsUsedTriggers = 0;
  std::int32_t SaveVersion = 0;
  std::int64_t OfflineLastSeenUnix = 0;
};

// The field list of PlayerDataDto, in stored order (more members than ORV_RECORD takes).
#define ORV_PLAYER_DATA_FIELDS(X)                                                                        \
  X(Credits) X(CreditsThisPrestige) X(Energy) X(InitialEnergySeeded) X(Gems) X(GlobalUnlockCount)       \
  X(HasLifetimeCreditBoost) X(HasNoAds) X(HasDroneMiningOffer) X(HasLargeDroneMiningOffer)               \
  X(HasSatelliteOffer) X(HasLargeSatelliteOffer) X(NoAdsFirstEcpm) X(NoAdsEcpmBand) X(NoAdsEcpmDivisor)  \
  X(NoAdsPriceLocked) X(NoAdsPriceBand) X(TimedCreditBoosts) X(AdCreditBoostWatches)                      \
  X(AdPrestigeWatches) X(AttackStates) X(PendingUnlockPicks) X(PendingUnlockRerolled)                     \
  X(OwnedInventoryItems) X(OwnedBlueprints) X(EquippedInventoryItems) X(EverOwnedItemIds) X(NewItemIds)   \
  X(SkillStates) X(EquippedSkills) X(PendingChests) X(PendingChestSources) X(PendingChestLoot) X(PendingChestGemCosts) \
  X(TournamentOfferClimb) X(Prestige) X(HasPrestigeBoost2) X(HasPrestigeBoost3)                           \
  X(PrestigeUpgradeUnlockCount) X(PrestigeUpgradeLevels) X(WeaponMetaUnlockCount)                         \
  X(WeaponUpgradeStates) X(DarkMatter) X(DarkMatterPaid) X(DarkMatterPackBonusPaid) X(HasDarkMatterPack)  \
  X(HasEpicDarkMatterPack) X(SupernovaCount) X(SupernovaUpgradeLevels) X(SupernovaWeaponsUnlocked)        \
  X(SupernovaSeen) X(ExoticWeapons) X(HasExoticPack) X(HasEpicExoticPack) X(ExoticPackPaidMask)           \
  X(ExoticSeenWeek) X(OnboardingStage) X(OnboardingQuestsRevealed) X(OnboardingTournamentRevealed)        \
  X(OnboardingDronesRevealed) X(OnboardingBattlePassRevealed) X(OnboardingFreeSummonUsed)                 \
  X(OpenedTabsMask) X(OnboardingWeaponHintShows) X(OnboardingInvChestOpened)                              \
  X(OnboardingInvEquipBestDone) X(OnboardingSkillEquipDone) X(OnboardingSkillActivated)                   \
  X(OnboardingPrestigeChainStarted) X(OnboardingPrestigeChainDone) X(PrestigeBadgeDismissed)              \
  X(SpecialIntroSeenMask) X(OfferSeenMask) X(OfferShownDay) X(RateUsUsedTriggers) X(SaveVersion)          \
  X(OfflineLastSeenUnix)

template <typename J>
void to_json(J& j, const PlayerDataDto& r) {
  j = J::object();
#define ORV_PD_TO_(f) j[#f] = r.f;
  ORV_PLAYER_DATA_FIELDS(ORV_PD_TO_)
#undef ORV_PD_TO_
}

template <typename J>
void from_json(const J& j, PlayerDataDto& r) {
  if (!j.is_object()) return;
#define ORV_PD_FROM_(f) ::orv::ReadMember(j, #f, r.f);
  ORV_PLAYER_DATA_FIELDS(ORV_PD_FROM_)
#undef ORV_PD_FROM_
}

}  // namespace orv
