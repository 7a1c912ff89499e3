#pragma once
// The enumerations the player's saved records store, which every feature names (weapon, skill and
// item kinds, rarities, onboarding stages). Their values are the stored format: stored files, the
// cloud save and the event modes rely on them.
#include <array>
#include <cstdint>
#include <string_view>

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

// The main game's ladders; the event modes name theirs in their folders with numbers of their own.
enum class AdLadderKind : std::int32_t { CreditBoost = 0, Prestige = 2 };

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

}  // namespace orv
