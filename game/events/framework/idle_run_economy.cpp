/*
 * Runs the loop of an idle event: Tick counts boosts down, advances the generators' shared clock
 * and credits their payouts; credits buy levels, lifetime credits become points through
 * TryPrestige, and points buy upgrades that feed back into output and speed. The numbers live in
 * the state behind St() and the formulas in the ladder, curve and storage blocks, while this class
 * checks, pays and raises the signals. A purchase makes its checks and payment before it writes a
 * level or boost time, so a refusal leaves the run as it was. Signal handlers run inside these
 * calls and may see a change halfway.
 */
#include "game/events/framework/idle_run_economy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/state/notation.h"

namespace orv::events {

// The state is held by reference and must outlive the economy.
IdleRunEconomy::IdleRunEconomy(IdleRunState& state, IdleEconomyHost host, IdleRunParams params)
    : st_(state), host_(std::move(host)), params_(params) {}

std::int64_t IdleRunEconomy::Now() const { return host_.now ? host_.now() : 0; }

void IdleRunEconomy::Track(std::string event,
                           std::vector<std::variant<std::int64_t, double, std::string>> values) const {
  if (!host_.track) return;
  // The run key goes in front because the receiver takes the first value as the event's key and
  // the rest as its values.
  values.insert(values.begin(), St().RunKey());
  host_.track({std::move(event), std::move(values)});
}

// --- The frame ---

void IdleRunEconomy::Tick(float dt) {
  // Written as a negated comparison so that NaN is refused along with zero and negative steps; a
  // NaN or infinite step would otherwise reach the saved clock.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // Boosts go first, so a boost that runs out within this step no longer multiplies the payouts
  // below.
  TickBoosts(dt);
  const IdleRunFields f = St().RunFields();
  paid_.clear();
  const double clock = Ladder().Advance(*f.generator_clock, SpeedMultiplier(), dt, *f.generator_levels,
                                        OutputMultiplier() * BoostMultiplier(), paid_);
  // Saved before the payouts are announced, so a Paid handler that asks for Progress01 reads the
  // new clock.
  St().SetGeneratorClock(clock);
  // Has to come before the loop: what a mode adds here is then credited, recorded and announced
  // like any other payout.
  AdjustPaid(paid_);
  // A Paid handler must not call Tick, which would clear the list this loop is walking.
  for (const CyclePayout& p : paid_) {
    // Goes to the state directly rather than through EarnCredits, so CreditsChanged is raised once
    // per tick and not once per payout.
    St().EarnCredits(p.amount);
    St().AddGeneratorPayout(p.index, p.cycles, p.amount);
    Paid(p.index, p.amount);
  }
  if (!paid_.empty()) CreditsChanged();
}

double IdleRunEconomy::Score() const {
  if (!params_.score_is_prestige) return CreditsThisEvent().Floor().ToDouble();
  // Includes the gain a prestige would pay right now, bundle multiplier and all, so the score
  // rises before the player prestiges.
  return PrestigeCurve::Score(*St().RunFields().prestige_paid, PrestigeGain()).ToDouble();
}

// --- Credits ---

BigDouble IdleRunEconomy::Credits() const { return *St().RunFields().credits; }
BigDouble IdleRunEconomy::CreditsThisEvent() const { return *St().RunFields().credits_total; }

void IdleRunEconomy::EarnCredits(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  St().EarnCredits(amount);
  CreditsChanged();
}

bool IdleRunEconomy::TrySpendCredits(const BigDouble& cost) {
  // A negative cost is refused because subtracting it would add credits. A cost equal to the
  // balance passes and leaves 0.
  if (cost.Sign() < 0 || cost > Credits()) return false;
  St().SetCredits(Credits() - cost);
  CreditsChanged();
  return true;
}

std::string IdleRunEconomy::FormatAmount(const BigDouble& amount, const char* unit) {
  return Methods::NotateInt(amount, 2) + " " + unit;
}

// --- Points ---

BigDouble IdleRunEconomy::Points() const { return *St().RunFields().points; }

void IdleRunEconomy::AddPoints(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  St().SetPoints(Points() + amount);
  PointsChanged();
}

bool IdleRunEconomy::TrySpendPoints(const BigDouble& cost) {
  if (cost.Sign() < 0 || cost > Points()) return false;
  St().SetPoints(Points() - cost);
  PointsChanged();
  return true;
}

std::string IdleRunEconomy::FormatPoints(const BigDouble& amount) { return "<sprite=0>" + Methods::NotateInt(amount, 2); }

// --- Generators ---

std::int32_t IdleRunEconomy::Level(std::int32_t index) const { return St().GeneratorLevel(index); }

std::int32_t IdleRunEconomy::GeneratorsBuilt() const {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < GeneratorCount(); ++i) n += IsBuilt(i) ? 1 : 0;
  return n;
}

bool IdleRunEconomy::IsUnlocked(std::int32_t index) const { return index >= 0 && index < GeneratorCount(); }

// The saved level's own bound: levels bought past it would be paid and not kept.
std::int32_t IdleRunEconomy::LevelCap(std::int32_t) const { return kIdleRunMaxLevel; }

BigDouble IdleRunEconomy::CostOf(std::int32_t index, std::int32_t levels) const {
  return Ladder().CostOf(index, Level(index), levels);
}

std::int32_t IdleRunEconomy::MaxBuyable(std::int32_t index) const {
  if (!IsUnlocked(index)) return 0;
  const std::int32_t level = Level(index);
  // At level 30 with a cap of 50 at most 20 levels are offered; a level already past its cap gives
  // 0 rather than a negative limit.
  return Ladder().MaxAffordable(index, level, Credits(), std::clamp(LevelCap(index) - level, 0, 1'000'000));
}

bool IdleRunEconomy::TryBuy(std::int32_t index, std::int32_t levels) {
  if (levels <= 0 || !IsUnlocked(index)) return false;
  const std::int32_t level = Level(index);
  // The first test keeps the sum in the second from overflowing: at level 10 a request for
  // 2,147,483,640 levels exceeds the 2,147,483,637 left and is refused before anything is added.
  if (levels > std::numeric_limits<std::int32_t>::max() - level || level + levels > LevelCap(index)) return false;
  // The last step that can refuse. It raises CreditsChanged while the generator still has its old
  // level; GeneratorsChanged follows once the new one is stored.
  if (!TrySpendCredits(CostOf(index, levels))) return false;
  St().SetGeneratorLevel(index, level + levels);
  Track(params_.generator_bought, {std::int64_t{index}, std::int64_t{level + levels}});
  GeneratorsChanged();
  return true;
}

BigDouble IdleRunEconomy::Payout(std::int32_t index) const {
  return Ladder().Payout(index, Level(index), OutputMultiplier() * BoostMultiplier());
}

BigDouble IdleRunEconomy::PerSecond(std::int32_t index) const {
  return Ladder().PerSecond(index, Level(index), OutputMultiplier() * BoostMultiplier(), SpeedMultiplier());
}

BigDouble IdleRunEconomy::IncomePerSecond(bool with_boosts) const {
  const double boost = BoostMultiplier();
  const BigDouble sum =
      Ladder().IncomePerSecond(*St().RunFields().generator_levels, OutputMultiplier() * boost, SpeedMultiplier());
  // Takes the boost back out by division: 500 per second under a x5 boost gives 100. The test
  // against 1 also keeps a multiplier of 0 from becoming a divisor.
  return !with_boosts && boost > 1 ? sum / BigDouble(boost) : sum;
}

BigDouble IdleRunEconomy::IncomeForHours(double hours) const { return AwayStorage::Cap(IncomePerSecond(false), hours); }

float IdleRunEconomy::Progress01(std::int32_t index) const {
  return Ladder().Progress01(index, Level(index), *St().RunFields().generator_clock, SpeedMultiplier());
}

void IdleRunEconomy::ResetToStart() {
  // Only raises a missing level and leaves higher ones alone, so calling it again on a running run
  // costs no progress.
  if (GeneratorCount() > 0 && Level(0) < 1) St().SetGeneratorLevel(0, 1);
  GeneratorsChanged();
}

// --- Upgrades ---

UpgradeLadder IdleRunEconomy::LadderOf(std::int32_t kind) const {
  return UpgradeRule(kind).value_or(UpgradeLadder{0, 1, 1, 0});
}

double IdleRunEconomy::KindStep(std::int32_t kind) const {
  const std::optional<UpgradeLadder> rule = UpgradeRule(kind);
  return rule ? rule->Step : 1;
}

bool IdleRunEconomy::KindMaxed(std::int32_t kind) const { return LadderOf(kind).IsMaxed(KindLevel(kind)); }

BigDouble IdleRunEconomy::KindCost(std::int32_t kind) const {
  const std::optional<UpgradeLadder> rule = UpgradeRule(kind);
  return rule ? rule->Cost(KindLevel(kind)) : BigDouble();
}

// Does not look at the cap; KindBuy does that through KindAffordable, and an override that calls
// this directly has to check it itself.
bool IdleRunEconomy::PayForLevel(std::int32_t kind) {
  // The price is that of the current level, so it must be paid before the level goes up.
  if (!TrySpendPoints(KindCost(kind))) return false;
  const std::int32_t level = KindLevel(kind) + 1;
  St().SetUpgradeLevel(kind, level);
  Track("upgrade_bought", {KindName(kind), std::int64_t{level}});
  UpgradesChanged();
  return true;
}

bool IdleRunEconomy::KindBuy(std::int32_t kind) {
  if (!KindAffordable(kind) || !PayForLevel(kind)) return false;
  // Payouts, cycle times or the generators that may be bought change.
  GeneratorsChanged();
  return true;
}

double IdleRunEconomy::OutputMultiplier() const {
  return LadderOf(params_.output_kind).Multiplier(KindLevel(params_.output_kind));
}

double IdleRunEconomy::SpeedMultiplier() const {
  return LadderOf(params_.speed_kind).Multiplier(KindLevel(params_.speed_kind));
}

double IdleRunEconomy::StorageHours() const {
  // With a base of 2 hours, a step of 0.5 and level 3 this gives 3.5 hours.
  const double hours = Tuning().storage_base_hours + KindStep(params_.storage_kind) * KindLevel(params_.storage_kind);
  return std::max(0.0, hours);
}

// --- Prestige ---

double IdleRunEconomy::PrestigeMultiplier() const {
  const double m = host_.prestige_multiplier ? host_.prestige_multiplier() : 1.0;
  // NaN, infinity and anything below 1 count as 1, so the host's multiplier can raise a prestige's
  // gain but not shrink it.
  return std::isfinite(m) && m >= 1 ? m : 1.0;
}

BigDouble IdleRunEconomy::PrestigeTotal() const {
  const std::optional<PrestigeCurve> curve = Prestige();
  return curve ? curve->Total(CreditsThisEvent()) : BigDouble();
}

BigDouble IdleRunEconomy::PrestigeBaseGain() const {
  const std::optional<PrestigeCurve> curve = Prestige();
  return curve ? curve->BaseGain(CreditsThisEvent(), *St().RunFields().prestige_claimed) : BigDouble();
}

BigDouble IdleRunEconomy::PrestigeGain() const { return PrestigeCurve::Gain(PrestigeBaseGain(), PrestigeMultiplier()); }

bool IdleRunEconomy::TryPrestige() {
  const BigDouble gain = PrestigeGain();
  if (gain < BigDouble(1)) return false;
  // Base and multiplier are read before the reset, because the base is worked out from run fields
  // that the reset may rewrite.
  const BigDouble base = PrestigeBaseGain();
  const double multiplier = PrestigeMultiplier();
  // PointsChanged is raised here, before the reset, so its handlers still see the old credits and
  // generators. Code that needs the finished state should listen to PrestigePerformed.
  AddPoints(gain);
  St().ResetForPrestige(base, gain);
  // Must follow the reset: run earlier, it would find generator 0 still built and do nothing.
  ResetToStart();
  CreditsChanged();
  Track("prestiged", {std::int64_t{*St().RunFields().prestige_count}, gain.ToDouble(), base.ToDouble(), multiplier});
  PrestigePerformed();
  return true;
}

// --- Boosts ---

double IdleRunEconomy::BoostMultiplier() const {
  const IdleRunTuning t = Tuning();
  return St().Boosts().Multiplier(t.boost_x2_multiplier, t.boost_x5_multiplier);
}

float IdleRunEconomy::BoostSecondsLeft(bool x5) const { return St().Boosts().Left(x5); }

std::int32_t IdleRunEconomy::FreeBoosts(bool x5) const {
  const IdleRunFields f = St().RunFields();
  return x5 ? *f.free_boost_x5 : *f.free_boost_x2;
}

std::int32_t IdleRunEconomy::BoostDuration(bool x5) const {
  const IdleRunTuning t = Tuning();
  return x5 ? t.boost_x5_seconds : t.boost_x2_seconds;
}

std::int32_t IdleRunEconomy::BoostGemCost(bool x5) const {
  const IdleRunTuning t = Tuning();
  return x5 ? t.boost_x5_cost : t.boost_x2_cost;
}

bool IdleRunEconomy::CanUseBoostNow() const { return host_.boosts_usable && host_.boosts_usable(); }

bool IdleRunEconomy::CanAffordBoost(bool x5) const {
  if (FreeBoosts(x5) > 0) return true;
  if (params_.boosts_paid_in_points) return CanAffordPoints(BigDouble(static_cast<double>(BoostGemCost(x5))));
  return (host_.gems ? host_.gems() : 0) >= BoostGemCost(x5);
}

bool IdleRunEconomy::TryUseBoost(bool x5) {
  if (!CanUseBoostNow()) return false;
  // Looks at the same boost only, so x2 may still be started while x5 runs.
  if (!params_.boosts_stack && BoostActive(x5)) return false;
  std::int64_t spent = 0;
  // A free boost is used up before anything is charged, and is tracked with 0 spent.
  if (FreeBoosts(x5) < 1) {
    // In a mode that pays boosts in points, the configured gem cost is read as a price in points.
    const std::int64_t cost = BoostGemCost(x5);
    if (params_.boosts_paid_in_points) {
      if (!TrySpendPoints(BigDouble(static_cast<double>(cost)))) return false;
    } else {
      const std::string sink = std::string(params_.sink_prefix) + (x5 ? "_boost_x5" : "_boost_x2");
      if (!host_.spend_gems || !host_.spend_gems(cost, sink)) return false;
    }
    spent = cost;
  } else {
    // The arguments are changes to the x2 and x5 counts, in that order.
    St().AddFreeBoosts(x5 ? 0 : -1, x5 ? -1 : 0);
  }
  St().AddBoostSeconds(x5, static_cast<float>(BoostDuration(x5)));
  Track("booster_used", {std::string(x5 ? "boost_x5" : "boost_x2"), spent});
  BoostsChanged();
  GeneratorsChanged();
  return true;
}

// Tick already calls this, so calling both for the same frame would count the time twice.
void IdleRunEconomy::TickBoosts(float dt) {
  if (!(dt > 0) || !St().Boosts().AnyActive()) return;
  if (St().TickBoosts(dt)) {
    BoostsChanged();
    GeneratorsChanged();
  }
}

// --- Away storage ---

BigDouble IdleRunEconomy::StorageCap() const { return AwayStorage::Cap(*St().RunFields().storage_rate, StorageHours()); }

// The cap rests on the rate saved in the run, not on the current income: 10 credits per second
// over 2 storage hours hold 72,000.
BigDouble IdleRunEconomy::Stored() const { return AwayStorage::StoredAt(St().Storage(), Now(), StorageCap()); }

bool IdleRunEconomy::StorageFull() const { return AwayStorage::IsFull(St().Storage(), Now(), StorageCap()); }

void IdleRunEconomy::BeginAway() {
  AwayStore s = St().Storage();
  // Passes the unboosted income, so a boost running at departure does not multiply the whole
  // absence. The store is a copy and is written back only when the call reports success.
  if (!storage_.BeginAway(s, Now(), StorageHours(), IncomePerSecond(false))) return;
  St().SetStorage(s);
  StorageChanged();
}

void IdleRunEconomy::EndAway() {
  AwayStore s = St().Storage();
  if (!storage_.EndAway(s, Now(), StorageHours())) return;
  St().SetStorage(s);
  StorageChanged();
}

BigDouble IdleRunEconomy::CollectStorage() {
  AwayStore s = St().Storage();
  const BigDouble amount = storage_.Collect(s, Now(), StorageHours());
  if (amount.Sign() <= 0) return {};
  // The emptied store is saved before the credits are paid, so a CreditsChanged handler that reads
  // or collects the storage does not find the same amount again.
  St().SetStorage(s);
  EarnCredits(amount);
  Track("storage_collected", {amount.ToDouble()});
  StorageChanged();
  return amount;
}

}  // namespace orv::events
