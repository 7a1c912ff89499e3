/*
 * Keeps the omnium balance and the rules for earning, spending and exchanging it. The balance is
 * one entry in the drone-mining record's ore stock, so changes go through DroneMiningData and are
 * stored by DroneMiningSave, while rates come from the shared settings held here. Award is the
 * path by which exchanges and offers add omnium; its callers here suppress its notification, flush
 * the record and then notify once themselves. Spending with cover leaves saving and notifying to
 * the caller.
 */
#include "game/drones/drone_omnium.h"

#include <algorithm>
#include <limits>

#include "game/analytics/analytics_events.h"
#include "game/analytics/analytics_ids.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_system.h"
#include "game/seams/product_grants.h"
#include "game/seams/game_events.h"
#include "game/state/player_data.h"

namespace orv::drones {

namespace {
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
std::shared_ptr<const DroneMiningConfig>& Held() {
  static std::shared_ptr<const DroneMiningConfig> c;
  return c;
}
std::int32_t Saturate(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, kIntMax)); }
}  // namespace

// The raw pointer is guaranteed only until the next SetConfig, which may release the settings
// behind it.
const DroneMiningConfig* DroneOmnium::Config() { return Held().get(); }
void DroneOmnium::SetConfig(std::shared_ptr<const DroneMiningConfig> config) { Held() = std::move(config); }

std::int32_t DroneOmnium::Count() { return DroneMiningSave::Get().GetOreCount(SpaceOreType::Omnium); }

// Amounts below 1 are ignored without a save or an event. The stock changes first, so the event
// carries the balance after the award.
void DroneOmnium::Award(std::int32_t amount, const std::string& source, bool notify) {
  if (amount < 1) return;
  DroneMiningData& d = DroneMiningSave::Get();
  d.AddOre(SpaceOreType::Omnium, amount);
  DroneMiningSave::Save();
  GameEvents::EarnVirtualCurrency("omnium", amount, source, d.GetOreCount(SpaceOreType::Omnium));
  if (notify) DroneSystem::NotifyOresChanged();
}

// The factors of owned offers multiply: with both at 2 the result is 4. A configured factor below
// 2 counts as 1, and without settings an owned offer still doubles.
std::int32_t DroneOmnium::OreMultiplier() {
  const DroneMiningConfig* c = Config();
  std::int64_t m = 1;
  auto factor = [](std::int32_t v) { return v < 2 ? 1 : v; };
  if (PlayerData::HasDroneMiningOffer()) m = c ? factor(c->SmallOfferOreMultiplier) : 2;
  if (PlayerData::HasLargeDroneMiningOffer()) m *= c ? factor(c->LargeOfferOreMultiplier) : 2;
  return Saturate(m);
}

std::int32_t DroneOmnium::CoverCost(SpaceOreType ore) {
  const DroneMiningConfig* c = Config();
  return c ? c->GetOmniumCoverCost(ore) : 0;
}

std::int32_t DroneOmnium::Shortfall(const DroneOreCost& line) {
  return std::max(0, line.Amount - DroneMiningSave::Get().GetOreCount(line.Ore));
}

// Units missing times the ore's rate: 3 missing Ferrite at 4 omnium give 12. An ore without a rate
// also gives 0, so 0 alone does not mean the line is affordable.
std::int32_t DroneOmnium::GetCoverCost(const DroneOreCost& line) {
  return Saturate(static_cast<std::int64_t>(Shortfall(line)) * CoverCost(line.Ore));
}

// Lines are priced separately against the full stock. For lines that share an ore, the deciding
// check is the rehearsal in TrySpendWithCover.
std::int32_t DroneOmnium::GetCoverCost(const std::vector<DroneOreCost>& costs) {
  std::int64_t sum = 0;
  for (const DroneOreCost& line : costs) sum = std::min<std::int64_t>(sum + GetCoverCost(line), kIntMax);
  return Saturate(sum);
}

bool DroneOmnium::TrySpendWithCover(const std::vector<DroneOreCost>& costs, const std::string& sink,
                                    std::int32_t& omnium_spent) {
  omnium_spent = 0;
  DroneMiningData& d = DroneMiningSave::Get();
  // The whole spend is played on a copy of the stock first, so lines that share an ore (or name
  // omnium itself) are checked together and the real walk below cannot stop half way.
  std::int64_t stock[kSpaceOreCount];
  for (int i = 0; i < kSpaceOreCount; ++i) stock[i] = d.GetOreCount(static_cast<SpaceOreType>(i));
  for (const DroneOreCost& line : costs) {
    const auto ore = static_cast<std::int32_t>(line.Ore);
    if (line.Amount <= 0) continue;
    if (ore < 0 || ore >= kSpaceOreCount) return false;
    // Splits the line into units paid from stock and units missing. With 5 Carbonite held and 8
    // asked, s is 3, the copy drops to 0 and, at a rate of 2, 6 omnium are taken.
    const std::int64_t s = std::max<std::int64_t>(0, line.Amount - stock[ore]);
    stock[ore] -= line.Amount - s;
    if (s > 0) {
      const std::int32_t per = CoverCost(line.Ore);
      if (per < 1) return false;
      // Covers and lines naming omnium draw on the same element, so a later line sees what earlier
      // ones left. A refusal here discards only the copy.
      stock[static_cast<int>(SpaceOreType::Omnium)] -= s * per;
      if (stock[static_cast<int>(SpaceOreType::Omnium)] < 0) return false;
    }
  }
  // Repeats the rehearsal in the same order on the real stock, which is why the results of
  // TrySpendOre are not checked. The 32-bit cost cannot overflow, because the rehearsal proved
  // that it fits in the omnium held.
  for (const DroneOreCost& line : costs) {
    if (line.Amount <= 0) continue;
    const std::int32_t s = Shortfall(line);
    if (line.Amount - s > 0) d.TrySpendOre(line.Ore, line.Amount - s);
    if (s > 0) {
      const std::int32_t cost = s * CoverCost(line.Ore);
      d.TrySpendOre(SpaceOreType::Omnium, cost);
      omnium_spent += cost;
      GameEvents::SpendVirtualCurrency("omnium", cost, sink, d.GetOreCount(SpaceOreType::Omnium), "", 0,
                                       OreAnalyticsId(line.Ore));
    }
  }
  return true;
}

std::int32_t DroneOmnium::MaxOreSteps(SpaceOreType ore) {
  const DroneMiningConfig* c = Config();
  const OmniumOreRate* r = c ? c->GetOmniumRate(ore) : nullptr;
  if (!r || r->ExchangeOreIn <= 0) return 0;
  return DroneMiningSave::Get().GetOreCount(ore) / r->ExchangeOreIn;
}

// Kept at 1 or more because MaxGemSteps divides by it. With 95 gems and a price of 10, 9 steps are
// possible.
std::int32_t DroneOmnium::GemsPerStep() {
  const DroneMiningConfig* c = Config();
  return c ? std::max(c->ExchangeGemsPerOmnium, 1) : 10;
}

std::int32_t DroneOmnium::MaxGemSteps() { return Saturate(PlayerData::Gems() / GemsPerStep()); }

// Three steps at 4 Basalt for 1 omnium take 12 and give 3. Both totals are computed in 64 bits and
// range-checked before the ore is touched, so a refused exchange costs nothing.
bool DroneOmnium::TryExchangeOre(SpaceOreType ore, std::int32_t steps) {
  const DroneMiningConfig* c = Config();
  const OmniumOreRate* r = c ? c->GetOmniumRate(ore) : nullptr;
  if (!r || steps <= 0 || r->ExchangeOreIn <= 0) return false;
  const std::int64_t in = static_cast<std::int64_t>(steps) * r->ExchangeOreIn;
  const std::int64_t out = static_cast<std::int64_t>(steps) * std::max(r->ExchangeOmniumOut, 0);
  if (in > kIntMax || out > kIntMax) return false;
  if (!DroneMiningSave::Get().TrySpendOre(ore, static_cast<std::int32_t>(in))) return false;
  Award(static_cast<std::int32_t>(out), "exchange_ore", false);
  DroneMiningSave::ForceSave();
  AnalyticsEvents::OmniumExchanged(AnalyticsIds::Ore(static_cast<std::int32_t>(ore)), in, static_cast<std::int32_t>(out));
  DroneSystem::NotifyOresChanged();
  return true;
}

// One step buys one omnium, so 5 steps at 10 gems cost 50. The award follows a successful spend
// inside the batch, and ok carries the outcome out of the lambda.
bool DroneOmnium::TryExchangeGems(std::int32_t steps) {
  if (steps <= 0) return false;
  const std::int64_t gems = static_cast<std::int64_t>(steps) * GemsPerStep();
  bool ok = false;
  // The gems and the omnium reach the store in one flush.
  PlayerData::Batch([&] {
    if (!PlayerData::TrySpendGems(gems, "omnium_exchange")) return;
    Award(steps, "exchange_gems", false);
    ok = true;
  });
  if (!ok) return false;
  DroneMiningSave::ForceSave();
  AnalyticsEvents::OmniumExchanged("gems", gems, steps);
  DroneSystem::NotifyOresChanged();
  return true;
}

// Without settings it leaves the marks unset, so a later call can still pay. Each mark is set
// before Award, whose save then writes mark and omnium together; a second call finds the mark and
// pays nothing.
void DroneOmnium::ReconcileOfferOmnium(bool notify) {
  const DroneMiningConfig* c = Config();
  if (!c) return;
  DroneMiningData& d = DroneMiningSave::Get();
  bool granted = false;
  if (PlayerData::HasDroneMiningOffer() && !d.SmallOfferOmniumGranted) {
    d.SmallOfferOmniumGranted = true;
    Award(c->SmallOfferOmnium, "drone_mining_offer", false);
    granted = true;
  }
  if (PlayerData::HasLargeDroneMiningOffer() && !d.LargeOfferOmniumGranted) {
    d.LargeOfferOmniumGranted = true;
    Award(c->LargeOfferOmnium, "large_drone_mining_offer", false);
    granted = true;
  }
  if (!granted) return;
  DroneMiningSave::ForceSave();
  if (notify) DroneSystem::NotifyOresChanged();
}

std::string DroneOmnium::Glyph() {
  const DroneMiningConfig* c = Config();
  return c ? "<sprite=" + std::to_string(c->OmniumSpriteIndex) + ">" : "";
}

// Reading the record before the ownership flag is granted matters for migration too:
// DroneMiningSave::Get may copy current ownership into the legacy laser marks, and an offer being
// granted now must not be counted there.
HookHandles DroneOmnium::InstallProductGrants() {
  HookHandles held;
  for (const bool large : {false, true})
    held += ProductGrants::InstallGrant(
        large ? kLargeOfferProduct : kOfferProduct,
        [large] {
          const DroneMiningConfig* c = Config();
          if (!c) return false;
          // The record is read before the flag is set, so the omnium below is paid against what is stored.
          DroneMiningSave::Get();
          const bool fresh = large ? PlayerData::GrantLargeDroneMiningOffer() : PlayerData::GrantDroneMiningOffer();
          // The gems come with the first grant only; the omnium is paid once by its own mark, so a
          // grant replayed after a crash between the two still delivers it.
          if (fresh) {
            const std::int32_t gems = large ? c->LargeOfferGems : c->SmallOfferGems;
            if (gems > 0) PlayerData::AwardGems(gems, ProductGrants::kIapSource);
          }
          ReconcileOfferOmnium(true);
          return true;
        },
        [large] { return large ? PlayerData::HasLargeDroneMiningOffer() : PlayerData::HasDroneMiningOffer(); });
  return held;
}

}  // namespace orv::drones
