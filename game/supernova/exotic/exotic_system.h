#pragma once
// The rules of the weekly exotic weapon. Five weapons take turns, one per calendar week; from the
// unlock galaxy on every built planet turns a planet-dependent share of its plain blocks exotic, and
// each broken exotic block pays shards to this week's weapon. Shards are lifetime totals that grow
// into stars (one star unlocks the weapon), then mastery levels; the third and fifth stars each
// offer a choice of two evolutions. Two packs multiply the shards of a block, three shard packs sell
// shards for this week's weapon. Static, main thread only; the state lives in the player state.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/state/records.h"
#include "game/supernova/exotic/exotic_config.h"

namespace orv {
namespace run {
class MiningGrid;
}

// Why an evolution choice or a pack offer is refused; each reason has its own message.
enum class ExoticRefusal : std::int32_t {
  None = 0,
  Locked,         // the feature is not open
  NotExotic,      // the kind is not an exotic weapon
  UnknownChoice,  // no such tier or option
  StarMissing,    // the weapon lacks the tier's star
  AlreadyChosen,  // the tier's choice is final
  AlreadyOwned,   // the pack is owned
};
// The localisation key of a refusal's message; empty for None.
const char* ExoticRefusalKey(ExoticRefusal r);

class ExoticSystem {
 public:
  static constexpr std::int64_t kMaxLong = std::numeric_limits<std::int64_t>::max();
  static constexpr std::int64_t kWeekSeconds = 604800;
  static constexpr std::array<AttackKind, 5> WeaponOrder = {AttackKind::GravityClaw, AttackKind::PhotonCascade,
                                                            AttackKind::PrismLattice, AttackKind::IonCage,
                                                            AttackKind::SolarScythe};

  // Assigned by the run build; absent means the built-in tuning.
  static inline const ExoticConfig* Config = nullptr;
  static inline Signal<> Changed;
  static inline Signal<AttackKind, std::int32_t> StarGained;              // kind, star
  static inline Signal<std::int64_t> ShardsMined;                         // shards of one block
  static inline Signal<AttackKind, std::int32_t, std::int32_t> EvolutionChosen;  // kind, star, option
  // A bought pack was granted: its analytics id, the shards it paid and the weapon they went to.
  static inline Signal<const std::string&, std::int64_t, AttackKind> PackGranted;
  // The remote show-everything switch and the server-corrected clock; unset read off and the
  // server clock.
  static inline Hook<bool()> ShowEverything{"ExoticSystem::ShowEverything"};
  static inline Hook<std::int64_t()> NowHandler{"ExoticSystem::NowHandler"};

  // ---- Configuration and switch
  static const ExoticConfig& Cfg();
  static void ApplyRemoteOverrides(std::optional<bool> enabled);
  static bool Enabled() { return enabled_; }
  static void SetEnabled(bool on);
  static void ResetForTests();

  // ---- Calendar and rotation (server-corrected unix seconds, weeks of the event calendar)
  static std::int64_t Now();
  // Whether the week's weapon may be paid: a clock of its own (NowHandler) or a trusted server
  // clock.
  static bool WeekTrusted();
  static std::int64_t SecondsToStart();
  static bool Started() { return SecondsToStart() < 1; }
  static std::int32_t UnlockGalaxy();
  static bool IsUnlocked();
  static std::int32_t WeekIndex();
  static std::int32_t SlotOfWeek(std::int32_t week);
  static AttackKind CurrentWeapon();
  static std::int64_t SecondsLeftInWeek();
  static std::int32_t IndexOf(AttackKind kind);
  static bool IsExoticWeapon(AttackKind kind);
  static std::int32_t WeeksUntil(AttackKind kind);
  static std::int64_t SecondsUntil(AttackKind kind);

  // ---- Blocks
  static bool BlocksSpawnIn(std::int32_t galaxy);
  static float BlockPercent(std::int32_t galaxy, std::int32_t planet);
  // The seed of a planet's exotic cells, in unsigned 32-bit arithmetic so that it wraps instead of
  // overflowing; the generator takes its bits as a signed value.
  static std::int32_t SeedOf(std::int32_t galaxy, std::int32_t planet);
  static std::int32_t SeedBlocks(run::MiningGrid* grid, std::int32_t galaxy, std::int32_t planet);

  // ---- Shards and stars
  static bool OwnsPack(bool epic);
  static double PackMultiplierOf(bool epic);
  static double PackMultiplier();
  static std::int64_t ShardsPerBlock();
  static std::int64_t OnBlockDestroyed();
  static void AddShards(AttackKind kind, std::int64_t amount, bool hot);
  static void AwardShards(AttackKind kind, std::int64_t amount, const std::string& source);
  static void FlushMinedShardsAnalytics();
  static std::int64_t Shards(AttackKind kind);
  static std::int32_t StarCount() { return Cfg().StarCount(); }
  static std::int64_t ShardsForStar(std::int32_t star) { return Cfg().ShardsForStar(star); }
  static std::int32_t StarsFor(std::int64_t shards);
  static std::int32_t Stars(AttackKind kind) { return StarsFor(Shards(kind)); }
  static bool IsWeaponUnlocked(AttackKind kind);
  static std::int32_t MasteryLevel(AttackKind kind);
  static float StepProgress(AttackKind kind, std::int64_t& have, std::int64_t& need);
  static float DamageMultiplier(AttackKind kind);
  static float DamageAtStar(std::int32_t star) { return Cfg().DamageAtStar(star); }

  // ---- Evolutions (tier 0 or 1, option 1 or 2)
  static std::int32_t EvolutionStar(std::int32_t tier);
  static std::int32_t TierOfStar(std::int32_t star);
  static std::int32_t Evolution(AttackKind kind, std::int32_t tier);
  static std::int32_t PendingEvolutionTier(AttackKind kind);
  static ExoticRefusal ChooseEvolutionRefusal(AttackKind kind, std::int32_t tier, std::int32_t option);
  static bool ChooseEvolution(AttackKind kind, std::int32_t tier, std::int32_t option, ExoticRefusal* why = nullptr);

  // ---- Notifications
  static bool HasNotification();
  static bool WeaponNeedsAttention(AttackKind kind);
  static void MarkWeekSeen();
  static void MarkStarsSeen(AttackKind kind);
  static void NotifyChanged();

  // ---- Packs (epic false: the exotic pack) and shard packs (0 small, 1 medium, 2 large)
  static std::int32_t OfferedPack();
  // Why a pack cannot be offered for purchase now; None when it can.
  static ExoticRefusal PackRefusal(bool epic);
  static std::int64_t PackShards(bool epic);
  static std::int64_t GrantPack(bool epic);
  // The store's grants of the two exotic packs (one-time: their shards once) and the three shard
  // packs (this week's weapon, every time). The exotic feature entry keeps the handles.
  [[nodiscard]] static HookHandles InstallProductGrants();
  static bool ShardPacksOffered();
  static std::string ShardPackProductId(std::int32_t pack);
  static std::int32_t ShardPackOf(const std::string& product_id);
  static std::string ShardPackAnalyticsId(std::int32_t pack);
  static std::int64_t ShardPackShards(std::int32_t pack);
  static std::int64_t GrantShardPack(std::int32_t pack, AttackKind& weapon);
  // The store's grant of one of the five exotic products; false for any other product.
  static bool GrantProduct(const std::string& product_id);

  // The analytics id of an exotic weapon ("gravity_claw" ...); empty for other kinds.
  static std::string WeaponAnalyticsId(AttackKind kind);

  // Installs the system's answers behind ExoticHooks and the weapon meta-upgrades' exotic source;
  // held for the process, installed again only once the slots were cleared.
  static void Install();

 private:
  static inline bool enabled_ = true;
  static inline std::int64_t unlogged_block_shards_ = 0;
};

}  // namespace orv
