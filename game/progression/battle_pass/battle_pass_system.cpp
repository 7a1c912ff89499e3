/*
 * Turns the tier catalogue into a ladder that extends with the highest unlocked galaxy, and tracks
 * which free and premium rewards have been claimed. One State, built on first use, holds the
 * configuration, the stored record, the claimed sets that mirror it and the cached ladder; calls
 * that need the record load it first. A claim or a premium grant writes the record and then raises
 * the changed signal, which also relays sector progress. After the cache is dropped, the next such
 * call reads the record again.
 */
#include "game/progression/battle_pass/battle_pass_system.h"

#include <algorithm>
#include <limits>
#include <set>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/seams/product_grants.h"
#include "game/mining/sector_progress.h"
#include "game/state/local_save.h"
#include "game/state/player_data.h"
#include "game/state/stored_record.h"
#include "game/progression/battle_pass/battle_pass_saved_keys.h"

namespace orv::progression {

namespace {
constexpr const char* kOwner = "BattlePass";

struct State {
  StoredRecord<BattlePassSystem::Dto> record{BattlePassSystem::kPrefsKey, kOwner};
  // Lookup copies of the record's two claim lists, holding tier keys. TryClaim adds to both the
  // set and the list, and the two must stay in step.
  std::set<std::int64_t> claimed_free, claimed_premium;
  std::shared_ptr<const BattlePassConfig> config;
  // The cached ladder and what it was built for.
  std::vector<BattlePassTier> ladder;
  // Compared by address only, never dereferenced. With ladder_galaxy it tells Tiers() whether the
  // cached ladder still fits.
  const BattlePassConfig* ladder_config = nullptr;
  std::int32_t ladder_galaxy = 0;
  Connection best_changed;
  Signal<> changed;
};
State& S() {
  static State s;
  return s;
}
// RewardsOf returns a reference, so a missing list needs an empty one that outlives the call.
const BattlePassRewards& NoRewards() {
  static const BattlePassRewards none;
  return none;
}
// An enum read from data can hold a number with no enumerator, so the range is tested on the
// integer.
bool KnownType(BattlePassRewardType t) {
  const auto v = static_cast<std::int32_t>(t);
  return v >= 0 && v < kBattlePassRewardTypeCount;
}
BattlePassRewards KnownRewards(const BattlePassRewards& in, std::int32_t galaxy, std::int32_t planet) {
  BattlePassRewards out;
  for (const BattlePassReward& r : in) {
    if (KnownType(r.Type)) out.push_back(r);
    else
      log::Warn(kOwner, "A reward of unknown type " + std::to_string(static_cast<std::int32_t>(r.Type)) +
                            " at galaxy " + std::to_string(galaxy) + " planet " + std::to_string(planet) +
                            " is left out.");
  }
  return out;
}
}  // namespace

// ---- configuration ---------------------------------------------------------------------------------

std::int64_t BattlePassTier::Key() const {
  // Galaxy 2, planet 3 gives 2 * stride + 3, unique while the planet stays below the stride.
  // Claims are saved as these keys, so changing the stride would detach existing claims from their
  // tiers. Widening comes before the multiplication to keep it in 64 bits.
  return static_cast<std::int64_t>(Planet) + static_cast<std::int64_t>(Galaxy) * BattlePassConfig::GalaxyKeyStride;
}

// The lists sit behind shared pointers to const, so the tiers repeated by BuildLadder copy a
// pointer instead of the rewards.
BattlePassTier BattlePassTier::Make(std::int32_t galaxy, std::int32_t planet, BattlePassRewards free_rewards,
                                    BattlePassRewards premium_rewards) {
  BattlePassTier t;
  t.Galaxy = galaxy;
  t.Planet = planet;
  t.FreeRewards = std::make_shared<const BattlePassRewards>(std::move(free_rewards));
  t.PremiumRewards = std::make_shared<const BattlePassRewards>(std::move(premium_rewards));
  return t;
}

// The first match wins if a type is listed twice. The pointer leads into RewardVisuals and lives
// no longer than the configuration.
const BattlePassRewardVisual* BattlePassConfig::GetVisual(BattlePassRewardType type) const {
  for (const BattlePassRewardVisual& v : RewardVisuals)
    if (v.Type == type) return &v;
  return nullptr;
}

BattlePassConfig BattlePassConfigFrom(const BattlePassConfigData& data) {
  BattlePassConfig c;
  for (const BattlePassTierData& t : data.Tiers) {
    // A planet at or above the stride would produce a key belonging to a later galaxy, mixing up
    // their claims.
    if (t.Galaxy < 1 || t.Planet < 1 || t.Planet >= BattlePassConfig::GalaxyKeyStride) {
      log::Warn(kOwner, "The tier at galaxy " + std::to_string(t.Galaxy) + " planet " + std::to_string(t.Planet) +
                            " is outside the key range and is left out.");
      continue;
    }
    c.Tiers.push_back(BattlePassTier::Make(t.Galaxy, t.Planet, KnownRewards(t.FreeRewards, t.Galaxy, t.Planet),
                                           KnownRewards(t.PremiumRewards, t.Galaxy, t.Planet)));
  }
  // Negative counts become 0, meaning no repeated tiers and no galaxies shown ahead.
  c.LoopTierCount = std::max(0, data.LoopTierCount);
  c.LookaheadGalaxies = std::max(0, data.LookaheadGalaxies);
  for (const BattlePassRewardVisual& v : data.RewardVisuals)
    if (KnownType(v.Type)) c.RewardVisuals.push_back(v);
  return c;
}

BattlePassConfig LoadBattlePassConfig(const std::string& assets_dir) {
  const std::string path = assets_dir + "/progression/battle_pass.json";
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn(kOwner, "No battle pass catalogue at " + path + "; the battle pass stays hidden.");
    return {};
  }
  if (auto data = FromJsonText<BattlePassConfigData>(*text)) return BattlePassConfigFrom(*data);
  log::Warn(kOwner, "The battle pass catalogue at " + path + " cannot be read; the battle pass stays hidden.");
  return {};
}

// Keeps every authored tier, then repeats the last LoopTierCount of them with shifted galaxies up
// to last_galaxy. With one tier in each of galaxies 1, 2 and 3 and a loop count of 2, the span is
// 3 + 1 - 2 = 2, so the repeats land on 4, 5, 6, 7; a last_galaxy of 6 stops before 7.
std::vector<BattlePassTier> BuildLadder(const BattlePassConfig& config, std::int64_t last_galaxy) {
  std::vector<BattlePassTier> ladder = config.Tiers;
  const std::int64_t n = static_cast<std::int64_t>(config.Tiers.size());
  const std::int64_t k = std::min<std::int64_t>(config.LoopTierCount, n);
  if (k <= 0) return ladder;
  const auto first = config.Tiers.begin() + (n - k);
  const std::int64_t span = static_cast<std::int64_t>(config.Tiers.back().Galaxy) + 1 - first->Galaxy;
  // The endless loop below ends only because each round raises the galaxy, which needs a positive
  // span.
  if (span <= 0) return ladder;
  for (std::int64_t r = 1;; ++r) {
    for (auto it = first; it != config.Tiers.end(); ++it) {
      const std::int64_t galaxy = span * r + it->Galaxy;
      if (galaxy > last_galaxy || galaxy > std::numeric_limits<std::int32_t>::max()) return ladder;
      BattlePassTier t = *it;  // shares the reward lists
      t.Galaxy = static_cast<std::int32_t>(galaxy);
      ladder.push_back(std::move(t));
    }
  }
}

// ---- the system ------------------------------------------------------------------------------------

const BattlePassConfig* BattlePassSystem::Config() { return S().config.get(); }

void BattlePassSystem::SetConfig(std::shared_ptr<const BattlePassConfig> config) {
  // A new configuration may reuse the old one's address, so the cached ladder is forgotten here.
  State& s = S();
  s.config = std::move(config);
  s.ladder_config = nullptr;
  // Tiers() never looks for a galaxy below 1, so 0 cannot match and forces a rebuild even when the
  // configuration is null.
  s.ladder_galaxy = 0;
}

void BattlePassSystem::EnsureLoaded() {
  State& s = S();
  if (s.record) return;
  s.record.Load();
  const Dto& dto = *s.record;
  s.claimed_free = {dto.ClaimedFree.begin(), dto.ClaimedFree.end()};
  s.claimed_premium = {dto.ClaimedPremium.begin(), dto.ClaimedPremium.end()};
  // DropCache leaves this connection standing, so a reload ends it before connecting anew and a
  // single relay remains.
  s.best_changed.Disconnect();
  s.best_changed = run::SectorProgress::BestChanged().Connect([] { S().changed.Emit(); });
}

// The reference points at the cache, whose elements are replaced when the configuration or highest
// galaxy changes; copy a tier before calling anything that may do that.
const std::vector<BattlePassTier>& BattlePassSystem::Tiers() {
  State& s = S();
  const BattlePassConfig* config = s.config.get();
  const std::int32_t highest = std::max(1, run::SectorProgress::HighestUnlockedGalaxy());
  if (config == s.ladder_config && highest == s.ladder_galaxy) return s.ladder;
  s.ladder_config = config;
  s.ladder_galaxy = highest;
  // With galaxy 3 unlocked and a lookahead of 2, repeats run up to galaxy 5.
  s.ladder = config ? BuildLadder(*config, static_cast<std::int64_t>(highest) + config->LookaheadGalaxies)
                    : std::vector<BattlePassTier>{};
  return s.ladder;
}

bool BattlePassSystem::Enabled() { return !Tiers().empty(); }

bool BattlePassSystem::HasPremium() {
  EnsureLoaded();
  return S().record->HasPremium;
}

const BattlePassRewards& BattlePassSystem::RewardsOf(const BattlePassTier& tier, bool premium) {
  const auto& list = premium ? tier.PremiumRewards : tier.FreeRewards;
  return list ? *list : NoRewards();
}

bool BattlePassSystem::IsReached(const BattlePassTier& tier) {
  return run::SectorProgress::BestCompletedIn(tier.Galaxy) >= tier.Planet;
}

// Looks up by key, not by ladder index, so a claim still holds after the ladder is rebuilt.
bool BattlePassSystem::IsClaimed(const BattlePassTier& tier, bool premium) {
  EnsureLoaded();
  const auto& set = premium ? S().claimed_premium : S().claimed_free;
  return set.count(tier.Key()) != 0;
}

// A side without rewards is never claimable, so an empty cell cannot raise AnyClaimable().
bool BattlePassSystem::IsClaimable(const BattlePassTier& tier, bool premium) {
  if (premium && !HasPremium()) return false;
  if (RewardsOf(tier, premium).empty()) return false;
  if (!IsReached(tier)) return false;
  return !IsClaimed(tier, premium);
}

bool BattlePassSystem::AnyClaimable() { return FirstClaimableIndex() >= 0; }

int BattlePassSystem::FirstClaimableIndex() {
  const auto& tiers = Tiers();
  for (std::size_t i = 0; i < tiers.size(); ++i)
    if (IsClaimable(tiers[i], false) || IsClaimable(tiers[i], true)) return static_cast<int>(i);
  return -1;
}

int BattlePassSystem::LastReachedIndex() {
  const auto& tiers = Tiers();
  // The test reads i before the decrement, so the body sees size - 1 down to 0 and an empty ladder
  // skips it.
  for (std::size_t i = tiers.size(); i-- > 0;)
    if (IsReached(tiers[i])) return static_cast<int>(i);
  return -1;
}

// With five tiers, a last reached index of 1 gives 2, and 4 stays at 4. Nothing reached gives 0;
// an empty ladder gives -1.
int BattlePassSystem::NextGoalIndex() {
  const int last = static_cast<int>(Tiers().size()) - 1;
  return std::min(LastReachedIndex() + 1, last);
}

bool BattlePassSystem::TryClaim(int tier_index, bool premium) {
  EnsureLoaded();
  const auto& tiers = Tiers();
  if (tier_index < 0 || static_cast<std::size_t>(tier_index) >= tiers.size()) return false;
  // A copy: granting can raise signals whose handlers rebuild the ladder.
  const BattlePassTier tier = tiers[static_cast<std::size_t>(tier_index)];
  if (!IsClaimable(tier, premium)) return false;
  State& s = S();
  (premium ? s.claimed_premium : s.claimed_free).insert(tier.Key());
  (premium ? s.record->ClaimedPremium : s.record->ClaimedFree).push_back(tier.Key());
  // The claim is recorded before anything is granted, so a handler that claims the same tier again
  // during a grant gets false.
  Save();
  const std::string source = premium ? "battle_pass_premium" : "battle_pass_free";
  for (const BattlePassReward& r : RewardsOf(tier, premium)) Grant(r, source);
  if (Installed.feature_used) Installed.feature_used("battle_pass_claim");
  s.changed.Emit();
  return true;
}

void BattlePassSystem::Grant(const BattlePassReward& reward, const std::string& source) {
  if (reward.Amount <= 0) return;
  auto chests = [&](ChestType type) {
    // Chests are granted one call at a time: an amount of 3 makes three calls.
    for (std::int32_t i = 0; i < reward.Amount; ++i) PlayerData::GrantChest(type, source, nullptr);
  };
  auto tools = [&](std::int32_t lasers, std::int32_t missiles, std::int32_t novas) {
    if (Installed.grant_tool_bundle) Installed.grant_tool_bundle(lasers, missiles, novas);
    else log::Warn(kOwner, "No drone mining to receive a tool reward from " + source + ".");
  };
  switch (reward.Type) {
    case BattlePassRewardType::Gems: PlayerData::AwardGems(reward.Amount, source); break;
    case BattlePassRewardType::SmallChest: chests(ChestType::Small); break;
    case BattlePassRewardType::LargeChest: chests(ChestType::Large); break;
    case BattlePassRewardType::TournamentChest: chests(ChestType::Tournament); break;
    case BattlePassRewardType::Laser: tools(reward.Amount, 0, 0); break;
    case BattlePassRewardType::DrillMissile: tools(0, reward.Amount, 0); break;
    case BattlePassRewardType::NovaBeam: tools(0, 0, reward.Amount); break;
  }
}

HookHandle BattlePassSystem::InstallProductGrant() {
  return ProductGrants::InstallGrant(
      kPremiumProduct,
      [] {
        // The result is ignored, so granting to a player who already has premium also reports
        // success.
        GrantPremium(/*flush=*/false);
        return true;
      },
      [] { return HasPremium(); });
}

// Returns true only when premium is newly gained; a repeat neither writes nor signals.
bool BattlePassSystem::GrantPremium(bool flush) {
  EnsureLoaded();
  if (S().record->HasPremium) return false;
  S().record->HasPremium = true;
  if (flush) Save();
  else S().record.Write();
  S().changed.Emit();
  return true;
}

std::optional<ChestType> BattlePassSystem::ChestTypeOf(BattlePassRewardType type) {
  switch (type) {
    case BattlePassRewardType::SmallChest: return ChestType::Small;
    case BattlePassRewardType::LargeChest: return ChestType::Large;
    case BattlePassRewardType::TournamentChest: return ChestType::Tournament;
    default: return std::nullopt;
  }
}

void BattlePassSystem::Save() {
  EnsureLoaded();
  S().record.Save();
}

// The configuration, the signal and its listeners survive; only what derives from the record or
// the ladder is forgotten.
void BattlePassSystem::DropCache() {
  State& s = S();
  s.record.reset();
  s.claimed_free.clear();
  s.claimed_premium.clear();
  s.ladder.clear();
  s.ladder_config = nullptr;
  s.ladder_galaxy = 0;
}

Signal<>& BattlePassSystem::Changed() {
  // Loading connects the sector progress relay, so a listener hears progress even if nothing else
  // has touched the record yet.
  EnsureLoaded();
  return S().changed;
}

void BattlePassSystem::Install(const std::string& assets_dir) {
  SetConfig(std::make_shared<const BattlePassConfig>(LoadBattlePassConfig(assets_dir)));
  LocalSave::RegisterCacheDropper(BattlePassSavedKeys::kCacheSlot, [] { DropCache(); });
  // Read at once, so a record that cannot be read is kept aside at start, not whenever the pass
  // is first shown.
  EnsureLoaded();
}

}  // namespace orv::progression
