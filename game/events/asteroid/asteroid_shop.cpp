/*
 * Pays out reward lists by type and delivers shop purchases to the run. Rewards go through a
 * registry whose handlers lead to the main game's grants or to the run's own gems. A purchase pays
 * its main-game gems at once, while its share for the run goes in directly if the player's run is
 * current and is otherwise carried in the saved state. ApplyCarriedGrants later hands carried
 * purchases to a current run through the same GrantToRun.
 */
#include "game/events/asteroid/asteroid_shop.h"

#include <algorithm>
#include <cstdint>

#include "engine/platform/log.h"
#include "game/events/asteroid/asteroid_run.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "AsteroidEvent";
constexpr const char* kSource = "asteroid_event";

}  // namespace

AsteroidEventRewards::AsteroidEventRewards(AsteroidRun& run) : run_(run), registry_(kOwner) {
  // This refers to the run's own grants, which are not filled in yet while this constructor runs.
  // The handlers therefore test each callback when a reward is paid, and they must not outlive the
  // run.
  auto& g = run_.grants();
  registry_.Register("Gem", 0, [&g](std::int32_t n) {
    if (g.gems) g.gems(n, kSource);
  });
  registry_.Register("SatelliteCurrency", 1, [&g](std::int32_t n) {
    if (g.satellite_currency) g.satellite_currency(n, kSource);
  });
  registry_.Register("AsteroidGem", 2,
                     [this](std::int32_t n) { gems_added_ += run_.gems.AwardIncome(n, "field_reward"); });
  registry_.Register("Prestige", 2, [&g](std::int32_t n) {
    if (g.prestige) g.prestige(n, kSource);
  });
  // The chest type is copied into each handler, since the loop variable is gone by the time it
  // runs.
  for (auto [type, chest] : {std::pair{"ChestSmall", ChestType::Small}, std::pair{"ChestLarge", ChestType::Large},
                             std::pair{"ChestTournament", ChestType::Tournament}})
    registry_.Register(type, 2, [&g, chest = chest](std::int32_t n) {
      if (g.chests) g.chests(chest, n, kSource);
    });
}

// The total restarts with each call and counts only AsteroidGem rewards; a list holding just Gem
// returns 0.
std::int64_t AsteroidEventRewards::Grant(const std::vector<Reward>& rewards) {
  gems_added_ = 0;
  registry_.GrantAll(rewards);
  return gems_added_;
}

std::int64_t AsteroidEventRewards::GrantOne(const std::string& type, std::int32_t amount) {
  return Grant({Reward{type, amount}});
}

std::vector<Reward> AsteroidEventRewards::ToDTO(const std::vector<AsteroidReward>& rewards) {
  std::vector<Reward> out;
  for (const AsteroidReward& r : rewards)
    if (r.Amount > 0) out.push_back({r.Type, r.Amount});
  return out;
}

std::int32_t AsteroidEventRewards::AmountOf(const std::vector<Reward>& rewards, const std::string& type) {
  std::int64_t sum = 0;
  for (const Reward& r : rewards)
    if (r.type == type) sum += r.amount;
  // Summed in 64 bits and then clamped: two entries of 2000000000 give 2147483647 instead of
  // wrapping.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

bool AsteroidEventRewards::IsChest(const std::string& type) {
  return type == "ChestSmall" || type == "ChestLarge" || type == "ChestTournament";
}

std::optional<std::string> AsteroidEventRewards::ChestTypeIn(const std::vector<Reward>& rewards) {
  for (const Reward& r : rewards)
    if (r.amount > 0 && IsChest(r.type)) return r.type;
  return std::nullopt;
}

std::string AsteroidEventRewards::DisplayName(const std::string& type) {
  // Satellite currency has no name here, so callers get an empty string.
  if (type.empty() || type == "SatelliteCurrency") return {};
  if (type == "ChestSmall") return Loc::Get("Content.Chest.Small");
  if (type == "ChestLarge") return Loc::Get("Content.Chest.Large");
  if (type == "ChestTournament") return Loc::Get("Content.Chest.Tournament");
  return Loc::GetOr("Content.Asteroid.Reward." + type, type);
}

// The same order as the numbers given to the registry in the constructor; change both together.
std::int32_t AsteroidEventRewards::DisplayOrder(const std::string& type) {
  if (type == "Gem") return 0;
  if (type == "SatelliteCurrency") return 1;
  return 2;
}

std::string AsteroidEventRewards::IconFor(const std::string& type) const {
  return run_.config() ? run_.config()->RewardIconFor(type) : std::string();
}

bool AsteroidShop::IsShopProduct(const std::string& id) {
  return IsBundle(id) || id == kPackSmall || id == kPackMedium || id == kPackLarge;
}

bool AsteroidShop::IsBundle(const std::string& id) { return id == kBundleA || id == kBundleB; }

// The pointer leads into the configuration, so it should not be kept past a SetConfig. Null
// without a configuration.
const AsteroidBundleDef* AsteroidShop::Bundle(bool b) const {
  if (!run_.config()) return nullptr;
  return b ? &(*run_.config())->BundleB : &(*run_.config())->BundleA;
}

const AsteroidGemPackDef* AsteroidShop::Pack(const std::string& id) const {
  if (!run_.config()) return nullptr;
  const auto& d = run_.config()->data();
  if (id == kPackSmall) return &d.PackSmall;
  if (id == kPackMedium) return &d.PackMedium;
  if (id == kPackLarge) return &d.PackLarge;
  return nullptr;
}

bool AsteroidShop::OwnsBundle(bool b) const { return run_.state().HasBundle(b); }

double AsteroidShop::BundleAcrMultiplier(bool b) const {
  const AsteroidBundleDef* d = Bundle(b);
  // An owned bundle can never lower the rate: a configured 0.5 still counts as 1, as does a bundle
  // that is missing or not owned.
  return d && OwnsBundle(b) ? std::max(1.0, d->AcrMultiplier) : 1.0;
}

double AsteroidShop::BundleIncomeMultiplier(bool b) const {
  const AsteroidBundleDef* d = Bundle(b);
  return d && OwnsBundle(b) ? std::max(1.0, d->GemIncomeMultiplier) : 1.0;
}

bool AsteroidShop::Grant(const std::string& id) {
  if (!IsShopProduct(id)) return false;
  if (IsBundle(id)) {
    const AsteroidBundleDef* d = Bundle(id == kBundleB);
    // Main-game gems do not depend on a run and are paid only here. GrantToRun leaves them out, so
    // a carried bundle does not pay them a second time.
    if (d && d->Gems > 0 && run_.grants().gems) run_.grants().gems(d->Gems, "iap_purchase");
  }
  // Only a run the player joined is fed; any other purchase waits for the next entry.
  const std::string key = run_.window().active_key ? run_.window().active_key() : std::string();
  const bool joined = run_.window().joined && run_.window().joined();
  // The same conditions as RunIsCurrent, which ApplyCarriedGrants checks. The two have to agree,
  // or a purchase could be carried while its run is already current.
  if (!key.empty() && joined && run_.state().RunKey() == key) {
    GrantToRun(id);
  } else {
    if (run_.state().CarryGrant(id))
      log::Info(kOwner, id + " arrived with no event running — kept for the next one.");
    else
      log::Error(kOwner, id + " arrived with no event running and could not be kept.");
  }
  // Raised after the state has changed, because listeners run at once and read it.
  Changed();
  run_.RaiseMultiplierChanged();
  return true;
}

void AsteroidShop::GrantToRun(const std::string& id, std::int64_t count) {
  if (count < 1) return;
  // Amounts are configured far below the bound, and counts are bounded: the product cannot wrap.
  const auto times = [count](std::int64_t each) {
    // With a count of 3, 500 gems become 1500; an amount of zero or less gives 0.
    return each > 0 ? (each > INT64_MAX / count ? INT64_MAX : each * count) : 0;
  };
  if (IsBundle(id)) {
    const bool b = id == kBundleB;
    // Ownership is set once, but the gems are paid for each copy: two carried bundles of 500 give
    // 1000.
    if (!OwnsBundle(b)) run_.state().SetBundleOwned(b);
    if (const AsteroidBundleDef* d = Bundle(b)) run_.gems.AwardDirect(times(d->AsteroidGems), "bundle");
    return;
  }
  const AsteroidGemPackDef* pack = Pack(id);
  if (!pack) {
    log::Warn(kOwner, "No pack configured for " + id + ".");
    return;
  }
  run_.gems.AwardDirect(times(pack->AsteroidGems), "pack");
}

void AsteroidShop::ApplyCarriedGrants() {
  // Checked before anything is taken, so carried purchases stay kept until a run is current.
  if (!run_.RunIsCurrent()) return;
  const CarriedGrantCounts carried = run_.state().TakeCarriedGrants();
  for (const auto& [id, count] : carried) GrantToRun(id, count);
  // The signals are raised once, after all carried purchases are in.
  if (!carried.empty()) {
    Changed();
    run_.RaiseMultiplierChanged();
  }
}

}  // namespace orv::events
