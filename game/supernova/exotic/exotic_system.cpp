/*
 * Pays shards for broken exotic blocks and bought packs, and works out stars, mastery, damage and
 * evolution offers from the totals kept in PlayerData. Those values are recomputed from the shards
 * and Cfg() at each query, so a changed star table takes effect without migrating anything.
 * SeedBlocks marks cells of a grid, a kill enters through OnBlockDestroyed, a purchase through
 * GrantProduct, and both payments meet in AddShards, which saves and signals new stars. The
 * private state is just the switch and the mined shards not yet reported to analytics. Other code
 * reaches these rules through the slots that Install fills.
 */
#include "game/supernova/exotic/exotic_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/platform/random.h"
#include "game/core/server_clock.h"
#include "game/seams/product_grants.h"
#include "wire/rules/event_calendar.h"
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/mining/mining_grid.h"
#include "game/mining/sector_progress.h"
#include "game/seams/game_events.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/player_data.h"

namespace orv {

namespace {
constexpr std::int32_t kWeaponCount = static_cast<std::int32_t>(ExoticSystem::WeaponOrder.size());

// C++ keeps the sign of the dividend in a remainder, so the second step lifts negatives back into
// 0..n-1: -3 with n = 5 gives -3, then 2. n must be positive.
std::int32_t PositiveMod(std::int64_t v, std::int32_t n) {
  return static_cast<std::int32_t>(((v % n) + n) % n);
}

// Saturates where a plain cast would wrap, so a far-off week or a huge mastery level keeps its
// sign.
std::int32_t ClampToInt(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Round half to even, as the block's shards are priced.
std::int64_t RoundHalfEven(double v) {
  // The negated comparison also catches NaN. Converting a double of 2^63 (about 9.22e18) or more
  // to a 64-bit integer is undefined, so the cut lies just below it.
  if (!(v < 9.2e18)) return ExoticSystem::kMaxLong;
  // nearbyint follows the current rounding mode, which is half to even by default: 2.5 becomes 2
  // and 3.5 becomes 4.
  return static_cast<std::int64_t>(std::nearbyint(v));
}
}  // namespace

const char* ExoticRefusalKey(ExoticRefusal r) {
  switch (r) {
    case ExoticRefusal::None: return "";
    case ExoticRefusal::Locked: return "Messages.ExoticLocked";
    case ExoticRefusal::NotExotic: return "Messages.ExoticNotExotic";
    case ExoticRefusal::UnknownChoice: return "Messages.ExoticUnknownChoice";
    case ExoticRefusal::StarMissing: return "Messages.ExoticStarMissing";
    case ExoticRefusal::AlreadyChosen: return "Messages.ExoticEvolutionChosen";
    case ExoticRefusal::AlreadyOwned: return "Messages.ExoticPackOwned";
  }
  return "";
}

// ---- Configuration and switch

const ExoticConfig& ExoticSystem::Cfg() {
  // Config is a borrowed pointer: whatever it points to must outlive its use here, and references
  // returned earlier keep pointing at the old object after it is swapped.
  static const ExoticConfig defaults;
  return Config ? *Config : defaults;
}

// A missing remote value switches the feature on; it does not keep the current setting.
void ExoticSystem::ApplyRemoteOverrides(std::optional<bool> enabled) { SetEnabled(enabled.value_or(true)); }

void ExoticSystem::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  Changed.Emit();
}

// Leaves the player's saved shards and the signals' subscribers alone, and does not emit Changed.
void ExoticSystem::ResetForTests() {
  Config = nullptr;
  enabled_ = true;
  unlogged_block_shards_ = 0;
  ShowEverything = nullptr;
  NowHandler = nullptr;
}

// ---- Calendar and rotation

std::int64_t ExoticSystem::Now() { return NowHandler ? NowHandler() : ServerClock::NowUnixSeconds(); }

std::int64_t ExoticSystem::SecondsToStart() {
  const std::int64_t now = Now();
  const std::int64_t start = Cfg().StartUnix;
  // Far-off values on either side stay in range: only the sign and small gaps matter.
  if (now >= start) return 0;
  return start - now;
}

std::int32_t ExoticSystem::UnlockGalaxy() {
  const std::int32_t g = Cfg().UnlockGalaxy;
  return g < 2 ? 1 : g;
}

// ShowEverything skips the start date and the galaxy, but not the switch. BlocksSpawnIn does not
// ask it, so an early preview opens the feature without putting exotic blocks on planets.
bool ExoticSystem::IsUnlocked() {
  if (!enabled_) return false;
  if (ShowEverything && ShowEverything()) return true;
  return Started() && run::SectorProgress::HighestUnlockedGalaxy() >= UnlockGalaxy();
}

std::int32_t ExoticSystem::WeekIndex() { return ClampToInt(online::EventCalendar::WeekIndex(Now())); }

// Widened before the addition so that an extreme week cannot overflow. With the built-in offset,
// week 7 gives (7 + 4) mod 5 = 1, the second entry of WeaponOrder.
std::int32_t ExoticSystem::SlotOfWeek(std::int32_t week) {
  return PositiveMod(static_cast<std::int64_t>(week) + Cfg().RotationOffset, kWeaponCount);
}

AttackKind ExoticSystem::CurrentWeapon() { return WeaponOrder[static_cast<std::size_t>(SlotOfWeek(WeekIndex()))]; }

std::int64_t ExoticSystem::SecondsLeftInWeek() {
  const std::int64_t next = online::EventCalendar::WeekStart(static_cast<std::int64_t>(WeekIndex()) + 1);
  // The clock is read once for the week and again here; if the week turns over in between, the
  // clamp gives 0 instead of a negative rest.
  return std::max<std::int64_t>(0, next - Now());
}

std::int32_t ExoticSystem::IndexOf(AttackKind kind) {
  for (std::int32_t i = 0; i < kWeaponCount; ++i)
    if (WeaponOrder[static_cast<std::size_t>(i)] == kind) return i;
  return -1;
}

// The hooks decide this, not WeaponOrder. A weapon added to the rotation must be known there too,
// or AwardShards ignores it and its evolutions are refused as NotExotic.
bool ExoticSystem::IsExoticWeapon(AttackKind kind) {
  return ExoticHooks::IsExoticWeapon(static_cast<std::int32_t>(kind));
}

// 0 means it is this week's weapon and -1 that it has no turn at all. With slot 3 current, the
// weapon at index 1 gives 1 - 3 = -2, so 3 weeks.
std::int32_t ExoticSystem::WeeksUntil(AttackKind kind) {
  const std::int32_t i = IndexOf(kind);
  if (i < 0) return -1;
  return PositiveMod(static_cast<std::int64_t>(i) - SlotOfWeek(WeekIndex()), kWeaponCount);
}

// Returns 0 both for the current weapon and for a kind outside the rotation; WeeksUntil tells them
// apart. Three weeks away means the rest of this week plus two full ones.
std::int64_t ExoticSystem::SecondsUntil(AttackKind kind) {
  const std::int32_t weeks = WeeksUntil(kind);
  if (weeks < 1) return 0;
  return SecondsLeftInWeek() + static_cast<std::int64_t>(weeks - 1) * kWeekSeconds;
}

// ---- Blocks

bool ExoticSystem::BlocksSpawnIn(std::int32_t galaxy) { return enabled_ && Started() && galaxy >= UnlockGalaxy(); }

// The result is in percent, not a fraction. With the built-in values, galaxy 12 and planet 5 count
// 2 galaxies and 4 planets beyond the first: 0.5 * (1 + 0.2 + 0.1) = 0.65 percent.
float ExoticSystem::BlockPercent(std::int32_t galaxy, std::int32_t planet) {
  if (!BlocksSpawnIn(galaxy)) return 0;
  const auto& c = Cfg();
  const float planets = static_cast<float>(std::max(0, planet - 1));
  const float galaxies = static_cast<float>(std::max<std::int64_t>(0, static_cast<std::int64_t>(galaxy) - UnlockGalaxy()));
  const float p = c.BlockPercent * (1 + c.BlockPercentPerPlanet * planets + c.BlockPercentPerGalaxy * galaxies);
  if (!(p >= 0)) return 0;  // NaN included
  return std::min(p, c.MaxBlockPercent);
}

// Depends on nothing but the two numbers, so a planet gets the same random sequence each time it
// is built. Changing a constant moves the exotic blocks of existing planets.
std::int32_t ExoticSystem::SeedOf(std::int32_t galaxy, std::int32_t planet) {
  const std::uint32_t s = static_cast<std::uint32_t>(planet) * 7919u + static_cast<std::uint32_t>(galaxy) * 104729u +
                          4544591u;
  return static_cast<std::int32_t>(s);
}

std::int32_t ExoticSystem::SeedBlocks(run::MiningGrid* grid, std::int32_t galaxy, std::int32_t planet) {
  const float p = BlockPercent(galaxy, planet);
  if (!grid || !(p > 0)) return 0;
  SubtractiveRandom rng(SeedOf(galaxy, planet));
  const double q = static_cast<double>(p) * 0.01;
  const int size = grid->Size();
  const int cells = size * size;
  std::int32_t count = 0;
  for (int i = 0; i < cells; ++i) {
    // Skipped cells draw no random number. Changing this filter or the scan order therefore shifts
    // the draws of all later cells and gives the same planet another pattern.
    if (!(grid->Hp(i) > 0) || grid->KindAt(i) != BlockKind::Normal) continue;
    if (rng.NextDouble() < q) {
      grid->MutateKind(i % size, i / size, BlockKind::Exotic);
      ++count;
    }
  }
  return count;
}

// ---- Shards and stars

bool ExoticSystem::OwnsPack(bool epic) { return epic ? PlayerData::HasEpicExoticPack() : PlayerData::HasExoticPack(); }

double ExoticSystem::PackMultiplierOf(bool epic) {
  const float m = epic ? Cfg().EpicPackMultiplier : Cfg().PackMultiplier;
  // A pack never lowers the yield. The order of the arguments matters: with 1.0 first, std::max
  // also returns 1 for a NaN from the configuration.
  return std::max(1.0, static_cast<double>(m));
}

// The packs multiply rather than add: with the built-in 2 and 3, owning both gives 6.
double ExoticSystem::PackMultiplier() {
  double m = 1;
  if (OwnsPack(false)) m *= PackMultiplierOf(false);
  if (OwnsPack(true)) m *= PackMultiplierOf(true);
  return m;
}

std::int64_t ExoticSystem::ShardsPerBlock() {
  const double base = static_cast<double>(std::max<std::int64_t>(1, Cfg().ShardsPerBlock));
  return std::max<std::int64_t>(1, RoundHalfEven(PackMultiplier() * base));
}

bool ExoticSystem::WeekTrusted() { return NowHandler || ServerClock::IsTrusted(); }

std::int64_t ExoticSystem::OnBlockDestroyed() {
  const std::int64_t amount = ShardsPerBlock();
  // Emitted for each kill, even while the payment has to wait for a trusted clock.
  ShardsMined.Emit(amount);
  // The week's weapon follows the server's week only: a device clock moved by hand never picks
  // the weapon. Shards mined meanwhile wait, in the saved record so a kill does not lose them,
  // for the first block after the clock is trusted again.
  if (!WeekTrusted()) {
    PlayerData::AddExoticUntimedShards(amount);
    return amount;
  }
  // Waiting shards are paid together with this block's. After three untrusted kills of 6 shards,
  // the next trusted kill pays 24, yet the method still returns 6, the yield of the one block.
  const std::int64_t paid = SaturatingAdd(amount, PlayerData::TakeExoticUntimedShards());
  AddShards(CurrentWeapon(), paid, true);
  // Counted after AddShards, so when this kill gains a star, the flush in there reports the
  // earlier kills and this payment goes out with the next flush.
  unlogged_block_shards_ = SaturatingAdd(unlogged_block_shards_, paid);
  return amount;
}

// Does not check the kind or the amount; AwardShards does that for its callers. Stars are compared
// before and after because the stored total is the only record of them.
void ExoticSystem::AddShards(AttackKind kind, std::int64_t amount, bool hot) {
  const std::int32_t before = Stars(kind);
  PlayerData::AddExoticShards(kind, amount, hot);
  const std::int32_t after = Stars(kind);
  if (after > before) {
    // Saved before listeners hear of the star, so what they announce is already handed to the
    // save.
    PlayerData::Save();
    WeaponMetaEffects::MarkDirty();
    FlushMinedShardsAnalytics();
    // One payment can cross several thresholds, and each star gets its own signal: from 0 to 80000
    // shards with the built-in table emits 1, 2 and 3.
    for (std::int32_t s = before + 1; s <= after; ++s) StarGained.Emit(kind, s);
    PlayerData::RaiseExoticWeaponsChanged();
  } else if (after >= StarCount()) {
    WeaponMetaEffects::MarkDirty();  // mastery may have grown
  }
  Changed.Emit();
}

// For shards that do not come from blocks: they are reported at once under their own source and
// stay out of the mined counter. A zero amount ends here without emitting Changed.
void ExoticSystem::AwardShards(AttackKind kind, std::int64_t amount, const std::string& source) {
  if (!IsExoticWeapon(kind) || amount <= 0) return;
  AddShards(kind, amount, false);
  GameEvents::EarnVirtualCurrency("exotic_shard", amount, source, Shards(kind));
}

void ExoticSystem::FlushMinedShardsAnalytics() {
  if (unlogged_block_shards_ <= 0) return;
  const std::int64_t amount = unlogged_block_shards_;
  // Cleared before the event goes out, so the same shards cannot be reported twice.
  unlogged_block_shards_ = 0;
  GameEvents::EarnVirtualCurrency("exotic_shard", amount, "exotic_block", Shards(CurrentWeapon()));
}

std::int64_t ExoticSystem::Shards(AttackKind kind) { return PlayerData::GetExoticShards(kind); }

// Stops at the first threshold not reached, which relies on the table ascending. 25000 shards pass
// 7000 and 20000 but not 80000, so 2 stars.
std::int32_t ExoticSystem::StarsFor(std::int64_t shards) {
  std::int32_t star = 0;
  while (star < StarCount() && shards >= ShardsForStar(star + 1)) ++star;
  return star;
}

bool ExoticSystem::IsWeaponUnlocked(AttackKind kind) { return IsExoticWeapon(kind) && Stars(kind) >= 1; }

std::int32_t ExoticSystem::MasteryLevel(AttackKind kind) {
  const auto& c = Cfg();
  // Without a star table ShardsForStar(0) would be the largest long, not a base to count mastery
  // from.
  if (c.MasteryShards <= 0 || StarCount() < 1) return 0;
  const std::int64_t last = ShardsForStar(StarCount());
  const std::int64_t shards = Shards(kind);
  if (shards <= last) return 0;
  // Only full steps count: 1050000 shards are 600000 past the built-in last star, and 600000 /
  // 250000 gives level 2.
  return ClampToInt((shards - last) / c.MasteryShards);
}

float ExoticSystem::StepProgress(AttackKind kind, std::int64_t& have, std::int64_t& need) {
  const std::int64_t s = Shards(kind);
  const std::int32_t k = StarsFor(s);
  const std::int32_t n = StarCount();
  float result;
  if (k < n) {
    // Star 0 has the largest long as its threshold, so the first step must start from an explicit
    // 0.
    const std::int64_t lo = k < 1 ? 0 : ShardsForStar(k);
    const std::int64_t hi = ShardsForStar(k + 1);
    // have and need are lifetime totals here, while the result measures only the current step.
    // 50000 shards show 50000 of 80000, but the progress is (50000 - 20000) / 60000 = 0.5.
    have = s;
    need = hi;
    result = lo >= hi ? 1.0f
                      : static_cast<float>(static_cast<double>(s - lo) / static_cast<double>(hi - lo));
  } else if (Cfg().MasteryShards < 1) {
    have = s;
    need = n < 1 ? 0 : ShardsForStar(n);
    result = 1;
  } else {
    const std::int64_t m = Cfg().MasteryShards;
    // Past the last star, have and need cover just the current mastery level: 1050000 shards leave
    // 600000 % 250000 = 100000, a progress of 0.4.
    have = (s - ShardsForStar(n)) % m;
    need = m;
    result = static_cast<float>(have) / static_cast<float>(need);
  }
  return std::clamp(result, 0.0f, 1.0f);
}

float ExoticSystem::DamageMultiplier(AttackKind kind) {
  const std::int32_t stars = Stars(kind);
  if (stars < 1) return 1;
  // Mastery scales the star's damage and stays 0 until the last star is passed. Five stars and
  // mastery 2 give 160 * (1 + 0.05 * 2) = 176 with the built-in values.
  return DamageAtStar(stars) * (1 + Cfg().MasteryDamagePerLevel * static_cast<float>(MasteryLevel(kind)));
}

// ---- Evolutions

std::int32_t ExoticSystem::EvolutionStar(std::int32_t tier) {
  return tier < 1 ? Cfg().FirstEvolutionStar : Cfg().SecondEvolutionStar;
}

std::int32_t ExoticSystem::TierOfStar(std::int32_t star) {
  if (star == Cfg().FirstEvolutionStar) return 0;
  if (star == Cfg().SecondEvolutionStar) return 1;
  return -1;
}

std::int32_t ExoticSystem::Evolution(AttackKind kind, std::int32_t tier) {
  return PlayerData::GetExoticEvolution(kind, tier);
}

// The lower tier comes first: a weapon that reaches the second evolution star with nothing chosen
// reports 0, then 1 once that choice is made. A stored 0 means not chosen, which is why options
// start at 1.
std::int32_t ExoticSystem::PendingEvolutionTier(AttackKind kind) {
  const std::int32_t stars = Stars(kind);
  for (std::int32_t t = 0; t <= 1; ++t)
    if (stars >= EvolutionStar(t) && Evolution(kind, t) == 0) return t;
  return -1;
}

ExoticRefusal ExoticSystem::ChooseEvolutionRefusal(AttackKind kind, std::int32_t tier, std::int32_t option) {
  if (!IsExoticWeapon(kind)) return ExoticRefusal::NotExotic;
  // Must precede the star check, because EvolutionStar accepts any number and would treat tier 7
  // as the second tier.
  if ((tier != 0 && tier != 1) || (option != 1 && option != 2)) return ExoticRefusal::UnknownChoice;
  if (Stars(kind) < EvolutionStar(tier)) return ExoticRefusal::StarMissing;
  if (Evolution(kind, tier) != 0) return ExoticRefusal::AlreadyChosen;
  return ExoticRefusal::None;
}

bool ExoticSystem::ChooseEvolution(AttackKind kind, std::int32_t tier, std::int32_t option, ExoticRefusal* why) {
  const ExoticRefusal refusal = ChooseEvolutionRefusal(kind, tier, option);
  // Written on success too, as None, so the caller need not initialise it.
  if (why) *why = refusal;
  if (refusal != ExoticRefusal::None) return false;
  PlayerData::SetExoticEvolution(kind, tier, option);
  EvolutionChosen.Emit(kind, EvolutionStar(tier), option);
  PlayerData::RaiseExoticWeaponsChanged();
  Changed.Emit();
  return true;
}

// ---- Notifications

bool ExoticSystem::HasNotification() {
  if (!IsUnlocked()) return false;
  // Compared for inequality, so a week lower than the seen one also counts as new.
  if (PlayerData::ExoticSeenWeek() != WeekIndex()) return true;
  return std::any_of(WeaponOrder.begin(), WeaponOrder.end(), [](AttackKind k) { return WeaponNeedsAttention(k); });
}

// MarkStarsSeen settles only the first condition; a pending evolution keeps asking until the
// player chooses.
bool ExoticSystem::WeaponNeedsAttention(AttackKind kind) {
  return PlayerData::GetExoticSeenStars(kind) < Stars(kind) || PendingEvolutionTier(kind) >= 0;
}

void ExoticSystem::MarkWeekSeen() {
  const std::int32_t week = WeekIndex();
  if (PlayerData::ExoticSeenWeek() == week) return;
  PlayerData::SetExoticSeenWeek(week);
  Changed.Emit();
}

void ExoticSystem::MarkStarsSeen(AttackKind kind) {
  const std::int32_t stars = Stars(kind);
  // The seen count only moves up here; if a changed table lowers the stars, the higher mark stays.
  if (PlayerData::GetExoticSeenStars(kind) >= stars) return;
  PlayerData::SetExoticSeenStars(kind, stars);
  Changed.Emit();
}

void ExoticSystem::NotifyChanged() {
  // Marked before the signal, so a listener that reads the weapon effects does not get the stale
  // ones.
  WeaponMetaEffects::MarkDirty();
  Changed.Emit();
}

// ---- Packs

std::int32_t ExoticSystem::OfferedPack() {
  if (!IsUnlocked()) return -1;
  if (!OwnsPack(false)) return 0;
  if (!OwnsPack(true)) return 1;
  return -1;
}

// Judges each pack by itself: the epic pack is not refused for lack of the first one, although
// OfferedPack shows them in that order.
ExoticRefusal ExoticSystem::PackRefusal(bool epic) {
  if (!IsUnlocked()) return ExoticRefusal::Locked;
  return OwnsPack(epic) ? ExoticRefusal::AlreadyOwned : ExoticRefusal::None;
}

std::int64_t ExoticSystem::PackShards(bool epic) {
  return std::max<std::int64_t>(0, epic ? Cfg().EpicPackShards : Cfg().PackShards);
}

std::int64_t ExoticSystem::GrantPack(bool epic) {
  if (!PlayerData::SetExoticPackOwned(epic, true)) return -1;
  std::int64_t amount = 0;
  // Ownership and payment are separate marks. If ownership is granted anew after the shards were
  // paid, the pack works again but the amount is 0.
  if (PlayerData::MarkExoticPackPaid(epic)) {
    amount = PackShards(epic);
    AwardShards(CurrentWeapon(), amount, epic ? "epic_exotic_pack" : "exotic_pack");
  }
  // Needed even after AwardShards, which emits nothing when the amount is 0, while ownership has
  // changed the yield of a block.
  Changed.Emit();
  PackGranted.Emit(epic ? "epic_exotic_pack" : "exotic_pack", amount, CurrentWeapon());
  return amount;
}

bool ExoticSystem::ShardPacksOffered() { return IsUnlocked() && OwnsPack(false) && OwnsPack(true); }

std::string ExoticSystem::ShardPackProductId(std::int32_t pack) {
  if (pack < 1) return "brasko.exoticshards1";
  return pack == 1 ? "brasko.exoticshards2" : "brasko.exoticshards3";
}

// Searches through ShardPackProductId, so the ids are written in one place and both directions
// agree.
std::int32_t ExoticSystem::ShardPackOf(const std::string& product_id) {
  for (std::int32_t i = 0; i < 3; ++i)
    if (ShardPackProductId(i) == product_id) return i;
  return -1;
}

std::string ExoticSystem::ShardPackAnalyticsId(std::int32_t pack) {
  if (pack < 1) return "small_shard_pack";
  return pack == 1 ? "medium_shard_pack" : "large_shard_pack";
}

std::int64_t ExoticSystem::ShardPackShards(std::int32_t pack) {
  const auto& c = Cfg();
  const std::int64_t v = pack < 1 ? c.SmallShardPackShards : pack == 1 ? c.MediumShardPackShards : c.LargeShardPackShards;
  return std::max<std::int64_t>(0, v);
}

std::int64_t ExoticSystem::GrantShardPack(std::int32_t pack, AttackKind& weapon) {
  // Read once, so the payment, the signal and the caller name the same weapon even if the week
  // turns over meanwhile.
  weapon = CurrentWeapon();
  const std::int64_t shards = ShardPackShards(pack);
  AwardShards(weapon, shards, ShardPackAnalyticsId(pack));
  PackGranted.Emit(ShardPackAnalyticsId(pack), shards, weapon);
  return shards;
}

HookHandles ExoticSystem::InstallProductGrants() {
  HookHandles held;
  for (const bool epic : {false, true})
    held += ProductGrants::InstallGrant(
        epic ? "brasko.epicexoticpack" : "brasko.exoticpack",
        [epic] { return GrantProduct(epic ? "brasko.epicexoticpack" : "brasko.exoticpack"); },
        [epic] { return OwnsPack(epic); });
  // No ownership test is passed, unlike for the two packs above, since these can be bought
  // repeatedly. Each closure holds its own copy of the id because it outlives the loop.
  for (std::int32_t pack = 0; pack < 3; ++pack)
    held += ProductGrants::InstallGrant(ShardPackProductId(pack), [id = ShardPackProductId(pack)] { return GrantProduct(id); });
  return held;
}

bool ExoticSystem::GrantProduct(const std::string& product_id) {
  // Every exotic product pays this week's weapon: refused (the purchase stays open) until the
  // week is the server's.
  if (!WeekTrusted()) return false;
  if (product_id == "brasko.exoticpack" || product_id == "brasko.epicexoticpack") {
    // The result is ignored: even a grant that changes nothing returns true, so the purchase does
    // not stay open.
    GrantPack(product_id == "brasko.epicexoticpack");
    return true;
  }
  const std::int32_t pack = ShardPackOf(product_id);
  if (pack < 0) return false;
  AttackKind weapon{};
  GrantShardPack(pack, weapon);
  return true;
}

std::string ExoticSystem::WeaponAnalyticsId(AttackKind kind) {
  switch (kind) {
    case AttackKind::PhotonCascade: return "photon_cascade";
    case AttackKind::SolarScythe: return "solar_scythe";
    case AttackKind::GravityClaw: return "gravity_claw";
    case AttackKind::IonCage: return "ion_cage";
    case AttackKind::PrismLattice: return "prism_lattice";
    default: return "";
  }
}

// ---- Installation

void ExoticSystem::Install() {
  static HookHandles held;
  // This one slot stands for all of ExoticHooks: the others are taken to be filled and cleared
  // together with it.
  if (!ExoticHooks::SeedBlocksHandler.Installed()) {
    held.Clear();
    held += ExoticHooks::SeedBlocksHandler.Install(
        [](run::MiningGrid& grid, std::int32_t galaxy, std::int32_t planet) { return SeedBlocks(&grid, galaxy, planet); });
    held += ExoticHooks::OnBlockDestroyedHandler.Install([] { return OnBlockDestroyed(); });
    held += ExoticHooks::FlushMinedShardsAnalyticsHandler.Install([] { FlushMinedShardsAnalytics(); });
    held += ExoticHooks::IsWeaponUnlockedHandler.Install(
        [](std::int32_t kind) { return IsWeaponUnlocked(static_cast<AttackKind>(kind)); });
    held += ExoticHooks::OnNotifyChanged.Install([] { NotifyChanged(); });
    held += ExoticHooks::StarsHandler.Install([](std::int32_t kind) { return Stars(static_cast<AttackKind>(kind)); });
    held += ExoticHooks::EvolutionHandler.Install(
        [](std::int32_t kind, std::int32_t tier) { return Evolution(static_cast<AttackKind>(kind), tier); });
    held += ExoticHooks::EvolutionStarHandler.Install([](std::int32_t tier) { return EvolutionStar(tier); });
  }
  auto& src = WeaponMetaEffects::Installed;
  // Checked apart from the hooks, because this source can be missing while they are still
  // installed.
  if (!src.exotic_weapons) {
    // Evaluated at each call, so it reads the current stars and mastery; weapons without a star
    // are left out rather than listed with a multiplier of 1.
    src.exotic_weapons = [] {
      std::vector<std::pair<AttackKind, float>> out;
      for (const AttackKind kind : WeaponOrder)
        if (IsWeaponUnlocked(kind)) out.emplace_back(kind, DamageMultiplier(kind));
      return out;
    };
    WeaponMetaEffects::MarkDirty();
  }
}

}  // namespace orv
