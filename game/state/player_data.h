#pragma once
// The player's lasting progress: a static state class over the two saved records, loaded lazily
// from the preference store, saved at once or through the save scheduler, with the change events
// the rest of the game follows. Main thread only.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/seams/block_kind.h"
#include "game/seams/run_hooks.h"
#include "game/state/records.h"
#include "wire/save/saved_keys.h"

namespace orv {

class InventoryItemConfig;
class InventoryItemRegistry;

class PlayerData {
 public:
  static constexpr const char* kKey = SavedKeys::kPlayerData;
  static constexpr const char* kInventoryKey = SavedKeys::kInventory;
  static constexpr std::int32_t kCurrentSaveVersion = 3;
  static constexpr std::int32_t kMaxAttackLevel = 100000;
  static constexpr std::int32_t kMaxItemLevel = 50;     // gear levels read from saves stay within
  static constexpr std::int32_t kMaxItemXP = 1000000;  // far above any level's requirement
  static constexpr std::int32_t kMaxEquippedSkills = 6;

  // ---- Static limits: built-in defaults, overwritten by the run build and remote configuration.
  static inline std::int32_t MaxAttacks = 15;
  static inline std::int32_t BaseWeaponSlots = 3;
  static inline std::int64_t MaxEnergy = 100;  // 0 or less: no cap
  // What a stored record may hold: far above what play reaches, far below the integer range, so
  // sums and displays of them stay in range (energy while it has a cap).
  static constexpr std::int64_t kMaxGems = SavedBounds::kMaxGems;
  static constexpr std::int64_t kMaxStoredEnergy = 1'000'000'000;
  static inline float EnergyRegenPerSecond = 1.0f;
  static inline std::int32_t SkillBuyGemCost = 100;
  static inline std::int32_t GemsPerAttackMilestone = 1;
  static inline std::int32_t GemsPerPlanetComplete = 10;
  // Puts every static limit back to its built-in default.
  static void ResetLimits();

  // ---- Change events, raised after the change is in memory and, for immediate saves, stored.
  static inline Signal<BigDouble> CreditsChanged;
  static inline Signal<std::int64_t> EnergyChanged;
  static inline Signal<std::int64_t> GemsChanged;
  static inline Signal<AttackKind> AttackUnlocked;
  static inline Signal<AttackKind> AttackLeveledUp;
  static inline Signal<> AttacksReset;
  static inline Signal<> InventoryChanged;
  static inline Signal<> NewItemsChanged;
  static inline Signal<> ChestsChanged;
  static inline Signal<SkillKind> SkillObtained;
  static inline Signal<SkillKind> SkillCountChanged;
  static inline Signal<SkillKind> SkillRarityChanged;
  static inline Signal<> SkillEquipChanged;
  static inline Signal<> BoostChanged;
  static inline Signal<BigDouble> CreditsAwarded;
  static inline Signal<BigDouble> CreditsSpent;
  static inline Signal<std::int64_t> GemsAwarded;
  static inline Signal<std::int64_t> GemsSpent;
  static inline Signal<std::int64_t> EnergySpent;
  static inline Signal<std::int64_t> PrestigePointsAwarded;
  static inline Signal<std::int32_t> WeaponStarsGained;
  static inline Signal<std::int64_t> PrestigeChanged;
  static inline Signal<> PrestigeUpgradesChanged;
  static inline Signal<> WeaponUpgradesChanged;
  static inline Signal<> PrestigeBoostChanged;
  static inline Signal<std::int64_t> DarkMatterChanged;
  static inline Signal<> SupernovaUpgradesChanged;
  static inline Signal<> DarkMatterPacksChanged;
  static inline Signal<> SupernovaWeaponsChanged;
  static inline Signal<> ExoticWeaponsChanged;
  static inline Signal<> ExoticPacksChanged;
  static inline Signal<> OfferSeenChanged;
  static inline Signal<> TournamentOfferClimbChanged;

  // ---- Loading and saving
  static void EnsureLoaded();
  // Reads both records afresh, normalises and migrates.
  static void Load();
  // Forgets everything in memory, overlay included (its callback is not called).
  static void DropCache();
  static bool IsLoaded();
  // Writes the main record and flushes the store, or holds the save until the outermost batch ends.
  static void Save();
  // Writes the inventory record without a flush (or holds it inside a batch).
  static void SaveInventory();
  // Runs the body with saves and the collection events held back until the outermost batch ends,
  // so a multi-step change (a spend, then a grant) reaches the store in one flush.
  static void Batch(const std::function<void()>& body);
  static void RaiseInventoryChanged();
  static void RaiseNewItemsChanged();
  static void RaiseChestsChanged();
  static void SaveDeferred();
  static void SaveWalletDeferred();
  // The main record's writer for the save scheduler.
  static bool WritePendingToPrefs();
  static bool HasPendingWrite();

  // Read-only views of the records (loaded first).
  static const PlayerDataDto& Record();
  static const InventoryDto& InventoryRecord();

  static std::int32_t FindAttackIndex(AttackKind kind);
  static std::int32_t FindAttackIndexIn(const std::vector<AttackState>& list, AttackKind kind);
  static std::int32_t FindSkillIndex(SkillKind kind);
  static SkillState GetSkillState(SkillKind kind);

  // ---- Wallets
  static BigDouble Credits();              // the active wallet
  static BigDouble CreditsThisPrestige();  // always the main record's
  static void Award(const BigDouble& amount);
  static void GrantStartingCredits(const BigDouble& amount);
  static std::int64_t Energy();
  static bool TrySpendEnergy(std::int64_t amount);
  static void AwardEnergy(std::int64_t amount);
  static void TickEnergyRegen(float elapsed_seconds);
  static float EnergyFraction();
  static void SeedInitialEnergy();
  static std::int64_t Gems();
  static bool TrySpendGems(std::int64_t amount, const std::string& sink);
  static void AwardGems(std::int64_t amount, const std::string& source);
  static std::int64_t OfflineLastSeenUnix();
  static void StampOfflineLastSeen(std::int64_t unix_seconds, bool immediate);
  static void DebugSetOfflineLastSeen(std::int64_t unix_seconds);

  // ---- Weapons (on the overlaid event arsenal while one is overlaid)
  static AttackState GetAttackState(AttackKind kind);
  static std::int32_t FindActiveAttackIndex(AttackKind kind);
  static std::vector<AttackState> GetOwnedAttacksOrdered();
  static std::vector<AttackKind> GetUnownedAttacks();
  static bool IsUnlockable(AttackKind kind);
  static bool IsSupernovaWeaponUnlocked(AttackKind kind);
  static bool HasUnlockableAttack();
  static bool AllAttacksUnlocked();
  static std::int32_t GlobalUnlockCount();
  static std::int32_t WeaponSlotCap();
  static bool WeaponSlotsFull();
  static const std::vector<AttackKind>& GetOrRollPendingUnlockPicks(std::int32_t cards);
  static bool CanRerollPendingUnlockPicks();
  static bool TryRerollPendingUnlockPicks(std::int32_t cards);
  static std::int32_t StarsFor(std::int32_t level);
  static BigDouble UnlockCost();
  static BigDouble UnlockCostFor(std::int32_t unlocks_done);
  // The unlock step the next unlock takes after `unlocks_done`: one more, held at the top of the range.
  static constexpr std::int32_t NextUnlockStep(std::int32_t unlocks_done) {
    return unlocks_done >= std::numeric_limits<std::int32_t>::max() ? unlocks_done : unlocks_done + 1;
  }
  static BigDouble UpgradeCostFor(std::int32_t unlock_step, std::int32_t level);
  static bool TryUnlock(AttackKind kind);
  static bool TryUpgrade(AttackKind kind);
  static void ResetAttacksToInitial();
  // Fisher-Yates with the engine's shared generator.
  template <typename T>
  static void Shuffle(std::vector<T>& list);

  // ---- Timed boosts, products, ad ladders, offers, no-ads pricing
  static void GrantTimedCreditBoost(float multiplier, std::int32_t seconds, const std::string& source);
  static void GrantTimedCreditBoostStacking(float multiplier, std::int32_t seconds_to_add, std::int32_t cap_seconds,
                                            const std::string& source, float credit_multiplier);
  static void EndTimedBoost(const std::string& source);
  static bool PruneExpiredBoosts(std::int64_t now_unix_ms);
  static void TickBoosts();
  static std::optional<TimedCreditBoost> RunningBoost(const std::string& source);
  static float BoostSecondsRemainingFor(const std::string& source);
  static std::int64_t NowUnixMs();
  static float TimedCreditBoostMultiplier();
  static float LifetimeCreditBoostMultiplier();
  static float CreditBoostMultiplier();
  static float EventAdCreditBoostMultiplier();
  static float AdSpeedBoostMultiplier();

  static bool HasLifetimeCreditBoost();
  static bool HasNoAds();
  static bool HasDroneMiningOffer();
  static bool HasLargeDroneMiningOffer();
  static bool HasSatelliteOffer();
  static bool HasLargeSatelliteOffer();
  static bool HasPrestigeBoost2();
  static bool HasPrestigeBoost3();
  static void GrantLifetimeCreditBoost();
  static void GrantNoAds();
  static bool GrantDroneMiningOffer();
  static bool GrantLargeDroneMiningOffer();
  static bool GrantSatelliteOffer();
  static bool GrantLargeSatelliteOffer();
  static float PrestigeGainMultiplier();

  static std::int32_t GetAdLadderWatches(AdLadderKind kind);
  static void AddAdLadderWatch(AdLadderKind kind);
  // Whole local days since 0001-01-01 on the device clock and time zone.
  static std::int32_t LocalDayNumber();
  static bool WasOfferShownToday(std::int32_t kind);
  static void MarkOfferShownToday(std::int32_t kind);
  static double NoAdsFirstEcpm();
  static ::orv::NoAdsEcpmBand NoAdsEcpmBand();
  static double NoAdsEcpmDivisor();
  static bool NoAdsPriceLocked();
  static ::orv::NoAdsEcpmBand NoAdsPriceBand();
  static bool RecordNoAdsEcpm(double ecpm, double divisor, ::orv::NoAdsEcpmBand band);
  static void LockNoAdsPrice(::orv::NoAdsEcpmBand band);

  // ---- Event economy overlay
  using EconomySaveCallback = std::function<void(bool immediate)>;
  static bool InEventEconomy();
  // The event keeps the economy alive; the overlay shares it.
  static void EnterEventEconomy(std::shared_ptr<WeaponEconomy> economy, std::int32_t cost_planet,
                                std::int32_t slot_cap, EconomySaveCallback on_save);
  static void SeedEconomy(WeaponEconomy& economy);
  static void SetEventCostPlanet(std::int32_t planet);
  static void SetEventSlotCap(std::int32_t cap);
  static void ExitEventEconomy();
  static void RaiseBoostChanged();
  // Views switched by the overlay; callers load the records first.
  static std::vector<AttackState>& Arsenal();
  static std::vector<AttackKind>& UnlockPicks();
  static bool& UnlockPicksRerolled();
  static BigDouble& Wallet();
  static std::int32_t& Unlocks();
  static std::int32_t CostPlanet();

  // ---- Progress flags
  static std::int32_t OnboardingStage();
  static void SetOnboardingStage(std::int32_t stage);
  static bool OnboardingQuestsRevealed();
  static bool OnboardingTournamentRevealed();
  static bool OnboardingDronesRevealed();
  static bool OnboardingBattlePassRevealed();
  static bool OnboardingFreeSummonUsed();
  static bool OnboardingInvChestOpened();
  static bool OnboardingInvEquipBestDone();
  static bool OnboardingSkillEquipDone();
  static bool OnboardingSkillActivated();
  static bool OnboardingPrestigeChainStarted();
  static bool OnboardingPrestigeChainDone();
  static bool PrestigeBadgeDismissed();
  static void SetOnboardingQuestsRevealed();
  static void SetOnboardingTournamentRevealed();
  static void SetOnboardingBattlePassRevealed();
  static void SetOnboardingDronesRevealed();
  static void SetOnboardingInvChestOpened();
  static void SetOnboardingFreeSummonUsed();
  static void SetOnboardingInvEquipBestDone();
  static void SetOnboardingSkillEquipDone();
  static void SetOnboardingSkillActivated();
  static void SetOnboardingPrestigeChainStarted();
  static void SetOnboardingPrestigeChainDone();
  static void SetPrestigeBadgeDismissed();
  static std::int32_t OnboardingWeaponHintShows();
  static void IncrementOnboardingWeaponHintShows();
  static bool HasSeenSpecialIntro(BlockKind kind);
  static void MarkSpecialIntroSeen(BlockKind kind);
  static bool HasSeenOffer(std::int32_t kind);
  static void MarkOfferSeen(std::int32_t kind);
  static std::int32_t TournamentOfferClimb();
  static void RaiseTournamentOfferClimb(std::int32_t step);
  static bool IsRateUsTriggerUsed(RateUsTrigger trigger);
  static void MarkRateUsTriggerUsed(RateUsTrigger trigger);
  static bool HasOpenedTab(std::int32_t tab_id);
  static void MarkTabOpened(std::int32_t tab_id);

  // ---- Prestige
  static std::int64_t Prestige();
  static void AwardPrestige(std::int64_t amount, const std::string& source);
  static bool TrySpendPrestige(std::int64_t amount, const std::string& sink, const std::string& upgrade_id,
                               std::int32_t level_after);
  static void ResetCreditsForPrestige();
  static bool GrantPrestigeBoost2();
  static bool GrantPrestigeBoost3();
  static std::int32_t PrestigeUpgradeUnlockCount();
  static void IncrementPrestigeUpgradeUnlockCount();
  static std::int32_t GetPrestigeUpgradeLevel(std::int32_t index);
  static void SetPrestigeUpgradeLevel(std::int32_t index, std::int32_t level);
  static std::int32_t WeaponMetaUnlockCount();
  static void IncrementWeaponMetaUnlockCount();
  static std::int32_t GetWeaponBoughtCount(AttackKind kind);
  static void SetWeaponBoughtCount(AttackKind kind, std::int32_t count);

  // ---- Supernova
  static std::int64_t DarkMatter();
  static std::int64_t DarkMatterPaid();
  static std::int64_t DarkMatterPackBonusPaid();
  static bool HasDarkMatterPack();
  static bool HasEpicDarkMatterPack();
  static std::int32_t SupernovaCount();
  static bool SupernovaSeen();
  static std::int32_t SupernovaWeaponUnlockCount();
  static void SetSupernovaSeen();
  static bool TrySpendDarkMatter(std::int64_t amount, const std::string& sink, const std::string& upgrade_id,
                                 std::int32_t level_after);
  static void ApplySupernovaReset(std::int64_t gained, std::int64_t counted_base);
  static bool SetDarkMatterPackOwned(bool epic, bool owned);
  static void AwardDarkMatterPackBonus(std::int64_t amount, const std::string& source);
  static std::int32_t GetSupernovaUpgradeLevel(std::int32_t index);
  static void SetSupernovaUpgradeLevel(std::int32_t index, std::int32_t level);
  static void UnlockSupernovaWeapon(AttackKind kind);

  // ---- Exotic weapons
  // The kind's state; appended (unsaved) when absent and create is set, else nullptr.
  static ExoticWeaponState* FindExotic(AttackKind kind, bool create);
  static std::int64_t GetExoticShards(AttackKind kind);
  static void AddExoticShards(AttackKind kind, std::int64_t amount, bool hot);
  // Block shards mined while the week could not be trusted, held in the record (up to
  // kMaxUntimedExoticShards) until a trusted block takes them.
  static constexpr std::int64_t kMaxUntimedExoticShards = 1'000'000;
  static std::int64_t ExoticUntimedShards();
  static void AddExoticUntimedShards(std::int64_t amount);
  // Answers what was held and clears it; saved with the shards it is paid into.
  static std::int64_t TakeExoticUntimedShards();
  static std::int32_t GetExoticEvolution(AttackKind kind, std::int32_t tier_index);
  static void SetExoticEvolution(AttackKind kind, std::int32_t tier_index, std::int32_t option);
  static std::int32_t GetExoticSeenStars(AttackKind kind);
  static void SetExoticSeenStars(AttackKind kind, std::int32_t stars);
  static std::int32_t ExoticSeenWeek();
  static void SetExoticSeenWeek(std::int32_t week);
  static bool HasExoticPack();
  static bool HasEpicExoticPack();
  static bool SetExoticPackOwned(bool epic, bool owned);
  static bool MarkExoticPackPaid(bool epic);
  static void RaiseExoticWeaponsChanged();

  // ---- Items, blueprints, chests
  static bool RegisterItemAcquired(const std::string& item_id);
  static bool RegisterBlueprintAcquired(const std::string& produced_item_id);
  static bool RegisterAcquiredKey(const std::string& key);
  static bool HasNewItems();
  static const std::vector<std::string>& UnviewedNewItemIds();
  static bool IsItemNew(const std::string& item_id);
  static bool IsBlueprintNew(const std::string& produced_item_id);
  static std::string BlueprintNewKey(const std::string& produced_item_id);
  static std::string NewIdToCatalogId(const std::string& key);
  static void MarkNewItemsViewed(const std::vector<std::string>& keys);
  static const std::vector<InventoryItemModel>& OwnedInventoryItems();
  static const InventoryItemModel* GetInventoryItem(const std::string& instance_id);
  static void AddInventoryItem(const std::optional<InventoryItemModel>& item);
  static std::string GetEquippedItemId(InventoryItemType type);
  static const InventoryItemModel* GetEquippedItem(InventoryItemType type);
  static void SetEquippedItem(InventoryItemType type, const std::string& instance_id, const std::string& source);
  static const std::vector<LegendaryBlueprintModel>& OwnedBlueprints();
  static std::optional<LegendaryBlueprintModel> AddBlueprint(const std::string& produced_item_id);
  static std::optional<InventoryItemModel> CraftBlueprint(const std::string& blueprint_instance_id,
                                                          const std::vector<std::string>& ingredient_instance_ids,
                                                          const std::string& produced_item_id);
  static std::int32_t PendingChestCount();
  // A queued chest keeps the gems paid for it (0 when it was not bought), so its opening reports
  // them after a restart too.
  static void GrantChest(ChestType type, const std::string& source, const std::vector<std::string>* item_ids,
                         std::int32_t gem_cost = 0);
  // At the front of the queue: a chest bought to be opened now opens before older queued ones,
  // and stays first in the queue when nothing opens it.
  static void GrantChestFirst(ChestType type, const std::string& source, const std::vector<std::string>* item_ids,
                              std::int32_t gem_cost = 0);
  static bool TryDequeueChest(ChestType& type, std::string& source, std::vector<std::string>& item_ids,
                              std::int32_t* gem_cost = nullptr);
  static std::vector<std::string> PendingPreRolledItemIds();
  static void PreRollQueuedChests(const std::function<std::vector<std::string>(ChestType)>& roll);
  static std::int32_t SalvageItemsInto(const std::string& target_instance_id, const std::vector<std::string>& fodder_ids,
                                       const std::vector<std::string>& blueprint_ids, const InventoryItemConfig* config,
                                       const InventoryItemRegistry* registry);

  // ---- Skills
  static const std::vector<SkillState>& AllSkillStates();
  static const std::vector<std::int32_t>& EquippedSkillsRaw();
  static bool IsSkillEquipped(SkillKind kind);
  static std::int32_t EquippedSkillCount();
  static std::optional<SkillKind> GetEquippedSkillAt(std::int32_t slot);
  static std::vector<SkillKind> GetOwnedSkills();
  static bool TryRollSkillBuy(SkillKind& rolled, bool& is_new);
  static bool TryGrantSkill(SkillKind kind, SkillKind& granted, bool& is_new);
  static bool GrantSkillAt(std::int32_t index, SkillKind& kind, bool& is_new);
  static std::int32_t UpgradeAllSkills();
  static bool HasAnyPendingSkillUpgrade();
  static std::vector<SkillKind> GetBestSkills(std::int32_t n);
  static bool IsCurrentEquipBest();
  static bool TryEquipSkill(SkillKind kind, std::int32_t slot_to_replace);
  static bool UnequipSkill(SkillKind kind);
  static std::int32_t EquipBest();

 private:
  static PlayerDataDto& D();      // the main record, loaded
  static InventoryDto& Inv();     // the inventory record, loaded
  static void QueueChest(ChestType type, const std::string& source, const std::vector<std::string>* item_ids,
                         std::int32_t gem_cost, bool first);
};

}  // namespace orv

#include "engine/platform/random.h"

template <typename T>
void orv::PlayerData::Shuffle(std::vector<T>& list) {
  for (std::size_t i = list.size(); i-- > 1;) {
    const std::size_t j = static_cast<std::size_t>(EngineRandom::Range(0, static_cast<int>(i) + 1));
    std::swap(list[i], list[j]);
  }
}
