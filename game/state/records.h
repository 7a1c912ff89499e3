/*
 * Defines the plain records in which the player's progress is stored, and turns the largest of
 * them into JSON and back. The small value records hand their fields to ORV_RECORD, and
 * PlayerDataDto, WeaponEconomy and InventoryDto hold them in vectors. PlayerDataDto has too many
 * members for that macro, so one field list drives both its to_json and its from_json, which keeps
 * the two directions in step. Adding a member takes two edits, the declaration and its list, since
 * a macro can't see the struct itself. ExoticUntimedShards is the exception: both functions handle
 * it by hand.
 */
#pragma once
// The saved records of the player state; the enumerations stored in them are on the seams floor
// (record_kinds.h). Member names, member order, defaults and enumeration values are the stored
// format: stored files, the cloud save and the event modes rely on them.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/bignum.h"
#include "engine/platform/json_record.h"
#include "game/seams/record_kinds.h"

namespace orv {

// ---------------------------------------------------------------------------------------------
// Value records

struct AttackState {
  AttackKind Kind = AttackKind::Basic;
  bool Owned = false;
  std::int32_t UnlockStep = 0;
  std::int32_t Level = 0;
  // The defaulted comparison covers every member, so a new field counts in equality as soon as it
  // is declared.
  friend bool operator==(const AttackState&, const AttackState&) = default;
};
// The names here are given to the macro separately from the struct: a member added above must be
// added here too, or the macro knows nothing of it.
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
  // Needs 64 bits: a present-day Unix time in milliseconds is about 1.7e12, while an int32 ends
  // near 2.1e9.
  std::int64_t ExpiryUnixMs = 0;
  std::string Source;
  float CreditMultiplier = 0;
  // Compares both floats exactly, so boosts that differ in the last bit of a multiplier are
  // unequal, and one that holds NaN doesn't even equal itself.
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
  // As wide as ExoticUntimedShards in the player record, so an amount can move between the two
  // without narrowing.
  std::int64_t Shards = 0;
  std::int32_t Evolution1 = 0;
  std::int32_t Evolution2 = 0;
  std::int32_t SeenStars = 0;
  friend bool operator==(const ExoticWeaponState&, const ExoticWeaponState&) = default;
};
ORV_RECORD(ExoticWeaponState, Kind, Shards, Evolution1, Evolution2, SeenStars)

struct InventoryItemModel {
  // Two strings stand side by side at the front, so a brace initialiser with the two ids swapped
  // still compiles; InstanceId comes first.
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
  // Several members carry the same names as in PlayerDataDto (Credits, AttackStates,
  // PendingUnlockPicks and others) but are separate storage: a change to one wallet never reaches
  // the other.
  BigDouble Credits;
  BigDouble Earned;
  std::int32_t GlobalUnlockCount = 0;
  // Each entry carries its own Kind, so it can be identified without relying on its position; the
  // vector itself doesn't stop two entries from having the same Kind.
  std::vector<AttackState> AttackStates;
  std::vector<AttackKind> PendingUnlockPicks;
  bool PendingUnlockRerolled = false;
};
ORV_RECORD(WeaponEconomy, Credits, Earned, GlobalUnlockCount, AttackStates, PendingUnlockPicks,
           PendingUnlockRerolled)

struct InventoryDto {
  // Holds its lists by value under the names PlayerDataDto uses for its own, so filling one from
  // the other makes a copy and later changes don't travel back.
  std::vector<InventoryItemModel> OwnedInventoryItems;
  std::vector<LegendaryBlueprintModel> OwnedBlueprints;
};
ORV_RECORD(InventoryDto, OwnedInventoryItems, OwnedBlueprints)

// ---------------------------------------------------------------------------------------------
// The main player record (76 fields, in stored order).

struct PlayerDataDto {
  // Credits are BigDouble, while Energy, Gems and DarkMatter are 64-bit integers: those count
  // exactly, but end near 9.2e18.
  BigDouble Credits;
  BigDouble CreditsThisPrestige;
  std::int64_t Energy = 0;
  // Kept apart from the amount because Energy is 0 in a fresh record and can be 0 again once
  // spent; the number alone can't tell the two cases apart.
  bool InitialEnergySeeded = false;
  std::int64_t Gems = 0;
  std::int32_t GlobalUnlockCount = 0;
  bool HasLifetimeCreditBoost = false;
  bool HasNoAds = false;
  bool HasDroneMiningOffer = false;
  bool HasLargeDroneMiningOffer = false;
  bool HasSatelliteOffer = false;
  bool HasLargeSatelliteOffer = false;
  // Starts below zero so that a fresh record differs from one in which 0 was recorded.
  double NoAdsFirstEcpm = -1.0;
  ::orv::NoAdsEcpmBand NoAdsEcpmBand = ::orv::NoAdsEcpmBand::Unknown;
  // One is the neutral divisor: a value divided by it stays as it was, where a default of 0 would
  // not allow the division.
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
  // The PendingChest lists are separate vectors, and the record doesn't tie their lengths
  // together; code that adds or removes a queued chest has to keep them aligned, and code that
  // reads them should check each length.
  std::vector<std::int32_t> PendingChests;
  std::vector<std::string> PendingChestSources;
  std::vector<std::string> PendingChestLoot;
  std::vector<std::int32_t> PendingChestGemCosts;  // gems paid per queued chest; absent reads 0
  std::int32_t TournamentOfferClimb = 0;
  std::int64_t Prestige = 0;
  bool HasPrestigeBoost2 = false;
  bool HasPrestigeBoost3 = false;
  std::int32_t PrestigeUpgradeUnlockCount = 0;
  // Bare integers with no kind beside them, unlike WeaponUpgradeStates, so an entry can't say what
  // it belongs to; sorting or compacting the list would lose that.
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
  // The lowest int32 keeps a fresh record distinct from any ordinary week number, 0 included.
  // Compare it rather than subtract it: 0 minus this value is 2147483648, one more than an int32
  // holds.
  std::int32_t ExoticSeenWeek = std::numeric_limits<std::int32_t>::min();
  // Block shards mined while the week was not the server's, owed to the next trusted block. Kept
  // out of the stored text while 0, so a save without any is written as before.
  std::int64_t ExoticUntimedShards = 0;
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
  // Reading copies this number like any other field; from_json doesn't branch on it, so converting
  // between versions is not done here.
  std::int32_t SaveVersion = 0;
  // The name gives no unit, unlike ExpiryUnixMs above, so settle the scale before comparing the
  // two.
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

// Stands in the record's own namespace, so an unqualified call finds it through the argument's
// type; moving the record or the function elsewhere would break that.
template <typename J>
void to_json(J& j, const PlayerDataDto& r) {
  // Replaces whatever j held, so no key from an earlier use survives into the stored text.
  j = J::object();
// The member's name becomes the key: Gems expands to j["Gems"] = r.Gems; so renaming a member also
// renames its stored key. The semicolon belongs to the macro because the list puts no separators
// between fields.
#define ORV_PD_TO_(f) j[#f] = r.f;
  ORV_PLAYER_DATA_FIELDS(ORV_PD_TO_)
#undef ORV_PD_TO_
  if (r.ExoticUntimedShards != 0) j["ExoticUntimedShards"] = r.ExoticUntimedShards;
}

// Chosen by the pointer's type alone. The parameter is unnamed and never read, so a null
// PlayerDataDto pointer is enough to get the answer at compile time.
[[maybe_unused]] constexpr bool OrvIsRecord(const PlayerDataDto*) { return true; }

template <typename J>
void from_json(const J& j, PlayerDataDto& r) {
  // Anything but an object, such as null or an array, leaves r exactly as the caller passed it; a
  // caller who wants defaults in that case must pass a fresh record.
  if (!j.is_object()) return;
// Uses the same stringised names as to_json, so a key written there is looked up here under the
// identical spelling.
#define ORV_PD_FROM_(f) ::orv::ReadMember(j, #f, r.f);
  ORV_PLAYER_DATA_FIELDS(ORV_PD_FROM_)
#undef ORV_PD_FROM_
  ::orv::ReadMember(j, "ExoticUntimedShards", r.ExoticUntimedShards);
}

}  // namespace orv
