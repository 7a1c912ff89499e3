/*
 * Applies the satellite rules to one saved record and one shared configuration, and keeps the
 * derived numbers cached in a single process-wide state. Ownership is never stored: bought star
 * keys complete constellations, complete constellations own satellites, and owned satellites in
 * open slots feed the damage and credit sums. A successful purchase or equip follows one path:
 * check, change the record, save, then RaiseChanged, which refreshes the ship multiplier before it
 * notifies listeners. SetConfig has to come before EnsureInit for the first unlock check to do
 * anything, since without a configuration the rules mostly answer locked, null or zero.
 */
#include "game/satellites/satellite_system.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "engine/platform/log.h"
#include "game/analytics/analytics_events.h"
#include "game/mining/sector_progress.h"
#include "game/seams/product_grants.h"
#include "game/satellites/satellite_observatory.h"
#include "game/seams/game_events.h"
#include "game/seams/satellite_hooks.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/local_save.h"
#include "game/state/player_data.h"

namespace orv::satellites {

namespace {
constexpr const char* kCurrencyName = "satellite";

// Everything here except the configuration, the subscriptions and the init flag is derived from
// the save and the configuration, and can be rebuilt at any time.
struct State {
  std::shared_ptr<const SatelliteConfig> config;
  bool initialized = false;
  std::vector<Connection> connections;
  // The save generation that unlocked_stars was built from; a different number means the record
  // was swapped and the set is stale.
  int cache_generation = -1;
  std::unordered_set<std::string> unlocked_stars;
  // Guards the four star sums below. It is set by a star or zenith purchase, a new configuration
  // or a new save generation, but not by RaiseChanged.
  bool totals_dirty = true;
  double star_satellite_damage = 0, star_ship_damage = 0, star_observatory = 0, star_credits = 0;
  bool credit_dirty = true;
  double credit_percent = 0;
  // Scratch storage for RankOwned, refilled on each call; it holds pointers into the current
  // configuration.
  std::vector<const SatelliteDefinition*> ranked;
};
State& S() {
  static State s;
  return s;
}

// Gives the live record and first brings the caches in line with it. Code that reads
// unlocked_stars or a dirty flag has to come through here beforehand, or it may answer from a save
// that has since been replaced.
SatelliteData& Record() {
  State& s = S();
  SatelliteData& d = SatelliteSave::Get();
  if (s.cache_generation != SatelliteSave::Generation()) {
    s.unlocked_stars.clear();
    for (const auto& k : d.UnlockedStars)
      if (!k.empty()) s.unlocked_stars.insert(k);
    s.cache_generation = SatelliteSave::Generation();
    s.totals_dirty = true;
    s.credit_dirty = true;
  }
  return d;
}

// An unset function answers no instead of throwing std::bad_function_call.
bool Ask(const std::function<bool()>& f) { return f && f(); }
}  // namespace

// Drops this system's hold on the previous configuration, so raw star and satellite pointers taken
// from it last only while someone else still shares it. Marks the caches stale but raises no
// signal.
void SatelliteSystem::SetConfig(std::shared_ptr<const SatelliteConfig> config) {
  S().config = std::move(config);
  S().totals_dirty = S().credit_dirty = true;
}
const SatelliteConfig* SatelliteSystem::Config() { return S().config.get(); }
SatelliteData& SatelliteSystem::Data() { return Record(); }

// The show_everything answer opens the feature without writing Unlocked, so the record stays as it
// was once that answer turns to no.
bool SatelliteSystem::IsUnlocked() { return Config() && (Record().Unlocked || Ask(Installed.show_everything)); }

void SatelliteSystem::EnsureInit() {
  State& s = S();
  if (s.initialized) return;
  s.initialized = true;
  s.connections.push_back(run::SectorProgress::GalaxyChanged().Connect([] { RefreshUnlock(); }));
  // A replaced save can change every number even when the unlock itself does not move, so the
  // change is raised here regardless of what RefreshUnlock found.
  s.connections.push_back(LocalSave::Replaced.Connect([] {
    RefreshUnlock();
    RaiseChanged();
  }));
  RefreshUnlock();
}

// The connections live inside the state, so they are disconnected before it is overwritten. The
// configuration and the installed services go too, and EnsureInit can then subscribe again.
void SatelliteSystem::Reset() {
  State& s = S();
  for (auto& c : s.connections) c.Disconnect();
  s = State{};
  Installed = {};
}

// Latches the unlock: once Unlocked is set, nothing here clears it, even if the galaxy test later
// says no. Saves and raises only when something changed, so calling it repeatedly is cheap.
void SatelliteSystem::RefreshUnlock() {
  const SatelliteConfig* c = Config();
  if (!c) return;
  SatelliteData& d = Record();
  bool changed = false;
  // An installed answer replaces the sector progress test entirely; the two are not combined.
  const auto galaxy_unlocked = Installed.galaxy_unlocked
                                   ? Installed.galaxy_unlocked.function()
                                   : std::function<bool(std::int32_t)>([](std::int32_t g) {
                                       return run::SectorProgress::IsGalaxyUnlocked(g);
                                     });
  if (!d.Unlocked && galaxy_unlocked(c->Data().UnlockGalaxy)) {
    d.Unlocked = true;
    changed = true;
    AnalyticsEvents::SatellitesUnlocked(run::SectorProgress::HighestUnlockedGalaxy());
  }
  // Asks IsUnlocked rather than the saved flag, so the observatory also starts when only
  // show_everything opens the feature. It runs after the unlock above so that both land in the
  // same save.
  if (IsUnlocked() && SatelliteObservatory::StartIfNeeded(d)) changed = true;
  if (changed) {
    SatelliteSave::ForceSave();
    RaiseChanged();
  }
}

// The order matters: the credit cache is marked stale and the ship multiplier recomputed before
// either signal goes out, so listeners read current numbers. Star sums are not marked here; code
// that adds a star sets totals_dirty itself.
void SatelliteSystem::RaiseChanged() {
  S().credit_dirty = true;
  SatelliteStatsRules::Recompute();
  SatelliteHooks::Changed.Emit();
  Changed.Emit();
}

// ---- currency ------------------------------------------------------------------------------------

std::int64_t SatelliteSystem::Currency() { return Record().Currency; }

namespace {
// Adds without a flush; the caller saves. Saturates: the balance is held within 64 bits.
bool AddCurrency(std::int64_t amount, const std::string& source) {
  if (amount <= 0) return false;
  SatelliteData& d = Record();
  // Compares against max - amount because adding first could overflow. With a balance of max - 5
  // and an amount of 10, max - 5 exceeds max - 10, so the balance becomes max.
  d.Currency = d.Currency > std::numeric_limits<std::int64_t>::max() - amount ? std::numeric_limits<std::int64_t>::max()
                                                                              : d.Currency + amount;
  GameEvents::EarnVirtualCurrency(kCurrencyName, amount, source, d.Currency);
  return true;
}
}  // namespace

void SatelliteSystem::AwardCurrency(std::int64_t amount, const std::string& source) {
  if (!AddCurrency(amount, source)) return;
  SatelliteSave::ForceSave();
  RaiseChanged();
}

// Only takes the amount and reports it; saving and raising the change are left to the caller,
// which does both together with what was bought. A negative amount is refused because subtracting
// it would add currency, and zero succeeds without an event.
bool SatelliteSystem::TrySpendCurrency(std::int64_t amount, const std::string& sink) {
  SatelliteData& d = Record();
  if (amount < 0 || d.Currency < amount) return false;
  d.Currency -= amount;
  if (amount > 0) GameEvents::SpendVirtualCurrency(kCurrencyName, amount, sink, d.Currency);
  return true;
}

// Only the satellite currency is hidden while the feature is locked; other reward types are always
// visible as far as this rule goes.
bool SatelliteSystem::IsRewardVisible(const std::string& type) { return type != "SatelliteCurrency" || IsUnlocked(); }

void SatelliteSystem::GrantReward(std::int32_t amount, const std::string& source) {
  if (IsUnlocked()) AwardCurrency(amount, source);
}

bool SatelliteSystem::GrantOffer(bool large) {
  if (large ? PlayerData::HasLargeSatelliteOffer() : PlayerData::HasSatelliteOffer()) return false;
  bool granted = false;
  // Uses AddCurrency and Save rather than AwardCurrency, which would force its own save and raise
  // the change in the middle of the batch.
  PlayerData::Batch([&] {
    granted = large ? PlayerData::GrantLargeSatelliteOffer() : PlayerData::GrantSatelliteOffer();
    const SatelliteConfig* c = Config();
    if (!granted || !c) return;
    const SatelliteOfferDef& def = large ? c->Data().LargeSatelliteOffer : c->Data().SatelliteOffer;
    if (AddCurrency(def.Currency, "iap_purchase")) SatelliteSave::Save();  // flushed with the batch
    if (def.Gems > 0) PlayerData::AwardGems(def.Gems, "iap_purchase");
  });
  // Raised after the batch has ended, so listeners see the flag and the contents together.
  if (granted) RaiseChanged();
  return granted;
}

HookHandles SatelliteSystem::InstallProductGrants() {
  HookHandles held;
  for (const bool large : {false, true})
    held += ProductGrants::InstallGrant(
        large ? kLargeOfferProduct : kOfferProduct,
        [large] {
          if (!Config()) return false;
          // Owned already: nothing more to pay, and the purchase is done.
          GrantOffer(large);
          return true;
        },
        [large] { return large ? PlayerData::HasLargeSatelliteOffer() : PlayerData::HasSatelliteOffer(); });
  for (const char* id : kPackProducts)
    held += ProductGrants::InstallGrant(id, [product = std::string(id)] { return GrantPack(product); });
  return held;
}

// The amounts are matched to kPackProducts by position, so reordering that array changes what each
// product pays. The built-in amounts are the defaults of a freshly constructed
// SatelliteConfigData.
std::int32_t SatelliteSystem::PackCurrency(const std::string& product_id) {
  static const SatelliteConfigData kBuiltIn;
  const SatelliteConfig* c = Config();
  const SatelliteConfigData& d = c ? c->Data() : kBuiltIn;
  if (product_id == kPackProducts[0]) return d.SmallPackCurrency;
  if (product_id == kPackProducts[1]) return d.MediumPackCurrency;
  if (product_id == kPackProducts[2]) return d.LargePackCurrency;
  return 0;
}

bool SatelliteSystem::GrantPack(const std::string& product_id) {
  if (std::ranges::find(kPackProducts, product_id) == std::end(kPackProducts)) return false;
  // One flush for the currency, with the caller's (the purchase's grant note) when inside its batch.
  PlayerData::Batch([&] {
    if (!AddCurrency(PackCurrency(product_id), "iap_purchase")) return;
    SatelliteSave::Save();
    PlayerData::Save();
  });
  RaiseChanged();
  return true;
}

// ---- sky -----------------------------------------------------------------------------------------

bool SatelliteSystem::IsStarUnlocked(const SkyStar* star) {
  // Called for its side effect: it rebuilds the star set if the save was replaced.
  Record();
  return star && S().unlocked_stars.contains(star->Key);
}

// The keystone alone decides; side stars may still be unbought. A constellation without a keystone
// is never complete, because a null star reads as not unlocked.
bool SatelliteSystem::IsComplete(const SkyConstellation* c) {
  const SatelliteConfig* cfg = Config();
  return cfg && c && IsStarUnlocked(cfg->KeystoneOf(c));
}

// Every constellation listed in OpenedBy must be complete. An empty list passes, which is how a
// constellation can be open from the start.
bool SatelliteSystem::IsOpen(const SkyConstellation* c) {
  const SatelliteConfig* cfg = Config();
  if (!cfg || !c) return false;
  return std::ranges::all_of(c->OpenedBy, [&](const std::string& id) { return IsComplete(cfg->GetConstellation(id)); });
}

// A star is Open when its constellation is open and all stars leading to it are bought. With two
// incoming stars and one bought it stays Locked; with no incoming stars it opens along with its
// constellation.
SkyStarState SatelliteSystem::GetState(const SkyStar* star) {
  const SatelliteConfig* cfg = Config();
  if (!cfg || !star) return SkyStarState::Locked;
  if (IsStarUnlocked(star)) return SkyStarState::Unlocked;
  if (!IsOpen(cfg->ConstellationOf(star))) return SkyStarState::Locked;
  const auto& in = cfg->IncomingOf(star);
  return std::ranges::all_of(in, [](const SkyStar* s) { return IsStarUnlocked(s); }) ? SkyStarState::Open
                                                                                      : SkyStarState::Locked;
}

// Everything but side stars counts, so the keystone is included.
int SatelliteSystem::MainStarsUnlocked(const SkyConstellation* c) {
  if (!c) return 0;
  return static_cast<int>(std::ranges::count_if(
      c->Stars, [](const SkyStar& s) { return s.Kind != SkyStarKind::Side && IsStarUnlocked(&s); }));
}

bool SatelliteSystem::TryUnlockStar(const SkyStar* star, const SkyConstellation** completed) {
  if (completed) *completed = nullptr;
  const SatelliteConfig* cfg = Config();
  if (!star || !cfg || !IsUnlocked() || GetState(star) != SkyStarState::Open) return false;
  // Payment is the last check, so a refusal leaves the record untouched. A star cannot be paid for
  // twice, because once bought its state is Unlocked, not Open.
  if (!TrySpendCurrency(star->Cost, "satellite_star")) return false;
  SatelliteData& d = Record();
  d.UnlockedStars.push_back(star->Key);
  // The cached set is rebuilt only on a new save generation, so the key is added by hand beside
  // the saved list; otherwise IsComplete below would still see the star as unbought.
  S().unlocked_stars.insert(star->Key);
  S().totals_dirty = true;
  if (star->Kind == SkyStarKind::Keystone) {
    const SkyConstellation* c = cfg->ConstellationOf(star);
    if (completed) *completed = c;
    if (c && !c->SatelliteId.empty()) {
      // The first constellation in the configuration is the starter. Its satellite goes straight
      // into a free slot and gets no new badge; without a free slot, or for any other
      // constellation, the id joins NewIds once.
      const bool starter = !cfg->Data().Constellations.empty() && &cfg->Data().Constellations.front() == c;
      const int free = starter ? FirstFreeSlot() : -1;
      if (free >= 0) {
        d.SetEquippedId(free, c->SatelliteId);
      } else if (std::ranges::find(d.NewIds, c->SatelliteId) == d.NewIds.end()) {
        d.NewIds.push_back(c->SatelliteId);
      }
    }
  }
  SatelliteSave::ForceSave();
  RaiseChanged();
  const SkyConstellation* of = cfg->ConstellationOf(star);
  AnalyticsEvents::SatelliteStarUnlocked(star->Key, star->Cost, static_cast<std::int32_t>(d.UnlockedStars.size()),
                                         of && IsComplete(of));
  // Emitted last, when the purchase is saved and the general change has been raised, so a listener
  // already finds the satellite owned.
  if (star->Kind == SkyStarKind::Keystone && of) ConstellationCompleted.Emit(of);
  return true;
}

// ---- zenith --------------------------------------------------------------------------------------

bool SatelliteSystem::IsZenithOpen() {
  const SatelliteConfig* cfg = Config();
  return cfg && IsComplete(cfg->GetConstellation(cfg->Data().Zenith.OpensAfter));
}

std::int32_t SatelliteSystem::ZenithCount() { return Record().ZenithCount; }

// The price is FirstCost times CostGrowth to the power of the count, rounded to the nearest step.
// With a first cost of 100, growth 1.5, step 50 and two bought: 225 / 50 + 0.5 = 5, times 50 gives
// 250. Growth below 1 counts as 1, so the price does not fall as more are bought.
std::int64_t SatelliteSystem::ZenithCost() {
  const SatelliteConfig* cfg = Config();
  if (!cfg) return 0;
  const SkyZenith& z = cfg->Data().Zenith;
  const double growth = std::max(1.0, z.CostGrowth);
  const double step = std::max(1, z.RoundCostTo);
  const double cost = std::floor(std::pow(growth, std::max(0, ZenithCount())) * z.FirstCost / step + 0.5) * step;
  // Saturates before the conversion: a double past the 64-bit range has no defined conversion.
  constexpr double kMax = 9.0e18;
  if (!std::isfinite(cost) || cost >= kMax) return static_cast<std::int64_t>(kMax);
  return cost <= 0 ? 0 : static_cast<std::int64_t>(cost);
}

bool SatelliteSystem::TryBuyZenith() {
  // The count is checked against its 32-bit limit before anything is spent, since the increment
  // below would overflow there.
  if (!IsUnlocked() || !IsZenithOpen() || ZenithCount() >= std::numeric_limits<std::int32_t>::max()) return false;
  // Read once before the count goes up; asking again afterwards would give the price of the next
  // one.
  const std::int64_t cost = ZenithCost();
  if (!TrySpendCurrency(cost, "satellite_zenith")) return false;
  Record().ZenithCount += 1;
  S().totals_dirty = true;
  SatelliteSave::ForceSave();
  RaiseChanged();
  AnalyticsEvents::SatelliteZenithBought(Record().ZenithCount, cost);
  return true;
}

// ---- bonuses -------------------------------------------------------------------------------------

void SatelliteSystem::EnsureTotals() {
  // Comes before the dirty test because a replaced save sets the flag in here.
  Record();
  State& s = S();
  if (!s.totals_dirty) return;
  s.totals_dirty = false;
  // Summed once, in double, over every bought star.
  double sums[5] = {0, 0, 0, 0, 0};
  if (const SatelliteConfig* cfg = Config()) {
    for (const auto& c : cfg->Data().Constellations)
      for (const auto& star : c.Stars) {
        const auto e = static_cast<std::size_t>(star.Effect);
        // Effects 1 to 4 index the sums for satellite damage, ship damage, observatory and
        // credits, in that order. Others are skipped; a negative value turns into a huge index and
        // fails the upper bound.
        if (e >= 1 && e <= 4 && s.unlocked_stars.contains(star.Key)) sums[e] += static_cast<double>(star.Value);
      }
  }
  s.star_satellite_damage = sums[1];
  s.star_ship_damage = sums[2];
  s.star_observatory = sums[3];
  s.star_credits = sums[4];
}

// The zenith part is computed on each read, and only the star part is cached. With a zenith value
// of 5, three bought and 20 from stars, the result is 35.
double SatelliteSystem::SatelliteDamagePercent() {
  EnsureTotals();
  const SatelliteConfig* cfg = Config();
  const double zenith = cfg ? static_cast<double>(cfg->Data().Zenith.Value) * ZenithCount() : 0.0;
  return zenith + S().star_satellite_damage;
}
double SatelliteSystem::StarShipDamagePercent() {
  EnsureTotals();
  return S().star_ship_damage;
}
double SatelliteSystem::ObservatoryStarBonusPercent() {
  EnsureTotals();
  return S().star_observatory;
}
double SatelliteSystem::SatelliteCreditsPercent() {
  EnsureTotals();
  return S().star_credits;
}

// Adds the raw flavour values, which star bonuses do not scale. Locked or empty slots and
// satellites that are not owned yield no definition and add nothing. There is no unlock check
// here; ShipDamagePercent makes its own.
double SatelliteSystem::SumEquippedFlavour(SatelliteFlavour flavour) {
  double sum = 0;
  for (int slot = 0; slot < UnlockedSlotCount(); ++slot)
    if (const auto* s = GetEquippedDefinition(slot); s && s->Flavour == flavour) sum += s->FlavourValuePercent;
  return sum;
}

double SatelliteSystem::ShipDamagePercent() {
  if (!IsUnlocked()) return 0;
  return StarShipDamagePercent() + SumEquippedFlavour(SatelliteFlavour::ShipDamage);
}

// The bonus scales the satellite's own share instead of adding to it: a share of 10 with a 35
// percent bonus gives 13.5, not 45.
double SatelliteSystem::GetDamagePercent(const SatelliteDefinition* s) {
  return s ? s->DamageSharePercent * (1 + SatelliteDamagePercent() / 100) : 0.0;
}
double SatelliteSystem::GetCreditMultPercent(const SatelliteDefinition* s) {
  return s ? s->CreditMultPercent * (1 + SatelliteCreditsPercent() / 100) : 0.0;
}
double SatelliteSystem::GetSatelliteDps(const SatelliteDefinition* s, double ship_dps) {
  // The supernova fleet factor is the last factor, so the shown DPS is the dealt one.
  return GetDamagePercent(s) * ship_dps / 100 * static_cast<double>(SupernovaEffectHooks::FleetDamageMult());
}
// Empty slots pass a null definition, which counts as zero damage.
double SatelliteSystem::GetEquippedSatellitesDps(double ship_dps) {
  if (!IsUnlocked()) return 0;
  double sum = 0;
  for (int slot = 0; slot < UnlockedSlotCount(); ++slot) sum += GetSatelliteDps(GetEquippedDefinition(slot), ship_dps);
  return sum;
}

// Cached until RaiseChanged, SetConfig or a new save generation marks it stale, so any change to
// slots, stars or equipment has to raise the change or this keeps giving the old sum.
double SatelliteSystem::GetTotalCreditMultPercent() {
  Record();
  State& s = S();
  if (!s.credit_dirty) return s.credit_percent;
  s.credit_dirty = false;
  s.credit_percent = 0;
  // The locked answer is cached as zero too; RefreshUnlock raises the change on unlocking, and the
  // next read sums again.
  if (!IsUnlocked()) return 0;
  double sum = 0;
  for (int slot = 0; slot < UnlockedSlotCount(); ++slot) sum += GetCreditMultPercent(GetEquippedDefinition(slot));
  s.credit_percent = sum;
  return sum;
}

// ---- ownership and slots -------------------------------------------------------------------------

bool SatelliteSystem::IsOwned(const SatelliteDefinition* s) {
  const SatelliteConfig* cfg = Config();
  return cfg && s && IsComplete(cfg->GetConstellation(s->ConstellationId));
}
bool SatelliteSystem::IsOwned(const std::string& id) {
  const SatelliteConfig* cfg = Config();
  return cfg && IsOwned(cfg->GetSatellite(id));
}
bool SatelliteSystem::HasAnyOwned() {
  const SatelliteConfig* cfg = Config();
  return cfg && std::ranges::any_of(cfg->Data().Satellites, [](const SatelliteDefinition& s) { return IsOwned(&s); });
}
bool SatelliteSystem::IsFirstSatelliteOwned() {
  const SatelliteConfig* cfg = Config();
  return cfg && !cfg->Data().Constellations.empty() && IsComplete(&cfg->Data().Constellations.front());
}
int SatelliteSystem::SlotCount() {
  const SatelliteConfig* cfg = Config();
  return cfg ? cfg->SlotCount() : 3;
}
// Clamps on reading and leaves the stored number alone: a saved 0 reads as 1, and a saved 9 with
// five slots reads as 5. SlotCount has to be at least 1, because std::clamp needs its bounds in
// order.
int SatelliteSystem::UnlockedSlotCount() { return std::clamp(Record().UnlockedSlots, 1, SlotCount()); }
// Slots open in order from zero, so the open count is also the index of the next one: with 2 of 3
// open the answer is slot 2, with 3 of 3 it is -1.
int SatelliteSystem::NextLockedSlot() { return UnlockedSlotCount() < SlotCount() ? UnlockedSlotCount() : -1; }
int SatelliteSystem::GetSlotGemCost(int slot) {
  const SatelliteConfig* cfg = Config();
  return cfg ? cfg->GetSlotGemCost(slot) : 0;
}

bool SatelliteSystem::TryUnlockNextSlot() {
  const int s = NextLockedSlot();
  if (s < 0) return false;
  const int price = GetSlotGemCost(s);
  // A slot without a positive price is not for sale, rather than free.
  if (price <= 0) return false;
  bool ok = false;
  // One batch: the gems and the slot reach the store in the one flush at its end, so a kill between
  // them can neither take the gems without the slot nor give the slot for nothing.
  PlayerData::Batch([&] {
    if (!PlayerData::TrySpendGems(price, "satellite_slot")) return;
    Record().UnlockedSlots = s + 1;
    SatelliteSave::Save();
    PlayerData::Save();
    ok = true;
  });
  if (!ok) return false;
  RaiseChanged();
  AnalyticsEvents::SatelliteSlotUnlocked(s + 1);
  return true;
}

// Looks at definitions, not ids, so an open slot whose saved id is unknown or no longer owned
// counts as free and may be overwritten.
int SatelliteSystem::FirstFreeSlot() {
  for (int slot = 0; slot < UnlockedSlotCount(); ++slot)
    if (!GetEquippedDefinition(slot)) return slot;
  return -1;
}

// ---- equipment -----------------------------------------------------------------------------------

const std::string& SatelliteSystem::GetEquippedId(int slot) { return Record().GetEquippedId(slot); }

// The gate for everything that sums or shows equipment: a result is always an owned satellite in
// an open slot. The saved id can outlast its satellite's ownership, so it is checked again on each
// call.
const SatelliteDefinition* SatelliteSystem::GetEquippedDefinition(int slot) {
  const SatelliteConfig* cfg = Config();
  if (!cfg || !IsSlotUnlocked(slot)) return nullptr;
  const std::string& id = GetEquippedId(slot);
  if (id.empty()) return nullptr;
  const SatelliteDefinition* s = cfg->GetSatellite(id);
  return IsOwned(s) ? s : nullptr;
}

int SatelliteSystem::EquippedSlotOf(const std::string& id) {
  // Without this an empty id would match the first empty slot.
  if (id.empty()) return -1;
  for (int slot = 0; slot < UnlockedSlotCount(); ++slot)
    if (GetEquippedId(slot) == id) return slot;
  return -1;
}

bool SatelliteSystem::EquipAt(const std::string& id, int slot, const std::string& source) {
  if (!IsOwned(id) || !IsSlotUnlocked(slot)) return false;
  SatelliteData& d = Record();
  if (d.GetEquippedId(slot) == id) return true;
  // Clears the old slot first, so equipping a worn satellite elsewhere moves it and the id does
  // not sit in two open slots. Whatever was in the target slot is replaced, not swapped back.
  if (const int from = EquippedSlotOf(id); from >= 0) d.SetEquippedId(from, "");
  d.SetEquippedId(slot, id);
  std::erase(d.NewIds, id);
  SatelliteSave::Save();
  RaiseChanged();
  if (const SatelliteDefinition* def = Config()->GetSatellite(id))
    AnalyticsEvents::SatelliteEquipped(id, static_cast<std::int32_t>(def->Rarity), slot, source);
  return true;
}

// Takes the first free slot, or else replaces the satellite with the lowest damage share. The
// strict comparison keeps the lower slot on a tie: shares of 8, 5 and 5 give slot 1.
bool SatelliteSystem::Equip(const std::string& id) {
  if (!IsOwned(id) || IsEquipped(id)) return false;
  int target = FirstFreeSlot();
  if (target < 0) {
    float lowest = std::numeric_limits<float>::infinity();
    for (int slot = 0; slot < UnlockedSlotCount(); ++slot) {
      const auto* s = GetEquippedDefinition(slot);
      if (s && s->DamageSharePercent < lowest) {
        lowest = s->DamageSharePercent;
        target = slot;
      }
    }
  }
  return target >= 0 && EquipAt(id, target, "manual");
}

bool SatelliteSystem::Unequip(const std::string& id) {
  const int slot = EquippedSlotOf(id);
  if (slot < 0) return false;
  Record().SetEquippedId(slot, "");
  SatelliteSave::Save();
  RaiseChanged();
  return true;
}

int SatelliteSystem::FlavourRank(SatelliteFlavour f) {
  switch (f) {
    case SatelliteFlavour::ShipDamage: return 0;
    case SatelliteFlavour::Credits: return 1;
    default: return 2;
  }
}

// Ranks by rarity, then damage share, then flavour. The reference is to shared storage that the
// next call clears, so copy the list to keep it across other calls into this class.
const std::vector<const SatelliteDefinition*>& SatelliteSystem::RankOwned() {
  auto& ranked = S().ranked;
  ranked.clear();
  const SatelliteConfig* cfg = Config();
  if (!cfg) return ranked;
  for (const auto& s : cfg->Data().Satellites)
    if (IsOwned(&s)) ranked.push_back(&s);
  // List order is the last key: the pointers into the list compare in list order.
  std::ranges::sort(ranked, [](const SatelliteDefinition* a, const SatelliteDefinition* b) {
    if (a->Rarity != b->Rarity) return a->Rarity > b->Rarity;
    if (a->DamageSharePercent != b->DamageSharePercent) return a->DamageSharePercent > b->DamageSharePercent;
    if (FlavourRank(a->Flavour) != FlavourRank(b->Flavour)) return FlavourRank(a->Flavour) < FlavourRank(b->Flavour);
    return a < b;
  });
  return ranked;
}

const SatelliteDefinition* SatelliteSystem::BestUnequipped() {
  for (const auto* s : RankOwned())
    if (!IsEquipped(s->Id)) return s;
  return nullptr;
}

// Fills the open slots with the best owned satellites while leaving those already worn where they
// are. With three slots holding D, A and nothing, and a ranking of A, B, C, D, A stays in slot 1,
// B replaces D in slot 0 and C takes slot 2.
bool SatelliteSystem::QuickEquip() {
  const std::vector<const SatelliteDefinition*> ranked = RankOwned();
  if (ranked.empty()) return false;
  const int n = UnlockedSlotCount();
  // Only the top k are candidates; with fewer satellites than slots, the rest of the plan stays
  // null and those slots end up empty.
  const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), ranked.size());
  std::vector<const SatelliteDefinition*> plan(static_cast<std::size_t>(n), nullptr);
  std::vector<bool> taken(k, false);
  for (int slot = 0; slot < n; ++slot) {
    const auto* here = GetEquippedDefinition(slot);
    if (!here) continue;
    for (std::size_t i = 0; i < k; ++i)
      if (!taken[i] && ranked[i] == here) {
        plan[static_cast<std::size_t>(slot)] = here;
        taken[i] = true;
        break;
      }
  }
  std::size_t next = 0;
  for (auto& p : plan) {
    if (p) continue;
    while (next < k && taken[next]) ++next;
    if (next >= k) break;
    p = ranked[next];
    taken[next] = true;
  }
  SatelliteData& d = Record();
  auto id_of = [](const SatelliteDefinition* s) { return s ? s->Id : std::string(); };
  bool same = true;
  // Compares saved ids rather than definitions, so a leftover id in a slot planned as empty counts
  // as a difference and gets cleared.
  for (int slot = 0; slot < n; ++slot) same = same && d.GetEquippedId(slot) == id_of(plan[static_cast<std::size_t>(slot)]);
  if (same) return false;
  std::vector<int> changed;
  for (int slot = 0; slot < n; ++slot) {
    const std::string id = id_of(plan[static_cast<std::size_t>(slot)]);
    if (!id.empty() && id != d.GetEquippedId(slot)) {
      std::erase(d.NewIds, id);
      changed.push_back(slot);
    }
    d.SetEquippedId(slot, id);
  }
  SatelliteSave::Save();
  RaiseChanged();
  for (const int slot : changed) {
    const SatelliteDefinition* s = plan[static_cast<std::size_t>(slot)];
    AnalyticsEvents::SatelliteEquipped(s->Id, static_cast<std::int32_t>(s->Rarity), slot, "auto_best");
  }
  return true;
}

// Compares only the damage shares of the top-ranked satellites with those worn: 10 + 8 against 10
// + 5 leaves 3, so yes. The small threshold keeps rounding in the sums from reading as an
// improvement.
bool SatelliteSystem::CanImproveLoadout() {
  if (!IsUnlocked()) return false;
  const int n = UnlockedSlotCount();
  const auto& ranked = RankOwned();
  double best = 0, current = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(static_cast<std::size_t>(n), ranked.size()); ++i)
    best += ranked[i]->DamageSharePercent;
  for (int slot = 0; slot < n; ++slot)
    if (const auto* s = GetEquippedDefinition(slot)) current += s->DamageSharePercent;
  return best - current > 0.0001;
}

// ---- badges and view state -----------------------------------------------------------------------

bool SatelliteSystem::IsNew(const std::string& id) {
  return !id.empty() && std::ranges::find(Record().NewIds, id) != Record().NewIds.end();
}

void SatelliteSystem::MarkSeen(const std::string& id) {
  // Stops repeated views from saving and raising a change each time.
  if (!IsNew(id)) return;
  std::erase(Record().NewIds, id);
  SatelliteSave::Save();
  RaiseChanged();
}

bool SatelliteSystem::SatellitesTabOpened() { return Record().TabOpened; }

// View state only: it is saved without raising the change, as no bonus depends on it. The same
// goes for the scroll position.
void SatelliteSystem::MarkSatellitesTabOpened() {
  if (Record().TabOpened) return;
  Record().TabOpened = true;
  SatelliteSave::Save();
}

float SatelliteSystem::SkyScroll() { return Record().SkyScroll; }

void SatelliteSystem::SetSkyScroll(float value) {
  // Measured against the last stored value, so small steps still add up until one is stored: from
  // 0.5000, a move to 0.5003 is dropped and one to 0.5010 is kept. NaN and infinity never reach
  // the save.
  if (!std::isfinite(value) || std::fabs(value - Record().SkyScroll) < 0.0005f) return;
  Record().SkyScroll = value;
  SatelliteSave::Save();
}

bool SatelliteSystem::ShouldNotifyObservatory() { return IsUnlocked() && SatelliteObservatory::IsFull(); }

// Turns the percent into a factor, so 25 becomes 1.25. In the event economy the factor is 1, and
// since the value is stored rather than asked for, entering or leaving that economy takes effect
// only at the next call.
void SatelliteStatsRules::Recompute() {
  SatelliteStats::DamageMultiplier =
      PlayerData::InEventEconomy() ? 1.0f : static_cast<float>(1 + SatelliteSystem::ShipDamagePercent() / 100);
}

}  // namespace orv::satellites
