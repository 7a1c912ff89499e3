/*
 * Turns raw credit amounts into paid ones and passes credits and energy on to PlayerData, which
 * holds the balances. A payment runs from Award through the frame's multiplier and
 * ApplyMiningProfit to PlayerData::Award. The static multipliers read their sources afresh on
 * every call. While an event economy is active, its own product replaces the main game's entirely.
 * Both economy objects re-emit PlayerData's change signals as their own until detached.
 */
#include "game/state/economy.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/seams/drone_hooks.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/run_hooks.h"
#include "game/seams/satellite_hooks.h"
#include "game/seams/event_run_hooks.h"
#include "game/state/balance.h"
#include "game/state/player_data.h"
#include "game/state/records.h"

namespace orv {

CreditEconomy::CreditEconomy() {
  // The slot captures `this`, so the connection has to be cut before the object dies; the
  // destructor does that through Detach.
  subscription_ = PlayerData::CreditsChanged.Connect([this](BigDouble balance) { Changed.Emit(balance); });
}

CreditEconomy::~CreditEconomy() { Detach(); }

void CreditEconomy::Detach() { subscription_.Disconnect(); }

BigDouble CreditEconomy::Award(const BigDouble& amount) {
  if (!(amount > BigDouble::Zero())) return BigDouble::Zero();
  const BigDouble paid = ApplyMiningProfit(amount, FrameMultiplier());
  PlayerData::Award(paid);
  return paid;
}

double CreditEconomy::FrameMultiplier() {
  // Outside a frame the frame count can't tell whether a cached value is stale, so the stack is
  // computed anew.
  if (!Engine::inFrame()) return TotalCreditMultiplier();
  const std::int64_t frame = Time::frameCount();
  const bool event_economy = PlayerData::InEventEconomy();
  const std::int32_t galaxy = SectorProgressHooks::Galaxy();
  CachedMultiplier& c = frame_multiplier_;
  if (!c.valid || c.frame != frame || c.event_economy != event_economy || c.galaxy != galaxy) {
    c = {true, frame, event_economy, galaxy, TotalCreditMultiplier()};
  }
  return c.value;
}

BigDouble CreditEconomy::ApplyMiningProfit(const BigDouble& raw) { return ApplyMiningProfit(raw, TotalCreditMultiplier()); }

// The flat bonus is added before multiplying: raw 10, flat 5 and multiplier 2 pay 30. With
// multiplier 0.5 the product is 7.5, and Max lifts it back to the raw 10.
BigDouble CreditEconomy::ApplyMiningProfit(const BigDouble& raw, double multiplier) {
  const double m = multiplier;
  const double flat = PrestigeEffects::CreditFlat();
  if (m <= 1 && flat <= 0) return raw;
  const BigDouble base = flat > 0 ? raw + BigDouble(flat) : raw;
  return BigDouble::Max(raw, base * BigDouble(m));
}

double CreditEconomy::TotalCreditMultiplier() {
  if (PlayerData::InEventEconomy()) return EventCreditMultiplier();
  return GearCreditMultiplier() * static_cast<double>(SkillBuffs::CreditMultiplier()) *
         static_cast<double>(PlayerData::CreditBoostMultiplier()) * PrestigeEffects::CreditMult() *
         Balance::GalaxyIncomeMult(SectorProgressHooks::Galaxy());
}

namespace {
double ItemsPercent() { return InventoryItemStatCalculator::GetTotalMiningProfitBonus(); }
double DronesPercent() { return DroneHooks::GetTotalCreditMultPercent(); }
double SatellitesPercent() { return SatelliteHooks::GetTotalCreditMultPercent(); }
}  // namespace

// Percentages are summed before they become a factor: 20, 30 and 50 give 2, not 1.2 * 1.3 * 1.5.
double CreditEconomy::GearCreditMultiplier() {
  return 1 + (ItemsPercent() + DronesPercent() + SatellitesPercent()) / 100;
}

double CreditEconomy::ItemsCreditMultiplier() { return 1 + ItemsPercent() / 100; }

double CreditEconomy::ItemsAndDronesCreditMultiplier() { return 1 + (ItemsPercent() + DronesPercent()) / 100; }

// A ratio of running totals, so that the items, drones and satellites factors multiply back to the
// gear factor: with 20, 30 and 50 percent, 1.2 * 1.25 * 1.333 = 2.
double CreditEconomy::DronesCreditMultiplier() { return ItemsAndDronesCreditMultiplier() / ItemsCreditMultiplier(); }

double CreditEconomy::SatellitesCreditMultiplier() {
  return GearCreditMultiplier() / ItemsAndDronesCreditMultiplier();
}

double CreditEconomy::EventCreditMultiplier() {
  return EventRunHooks::ShopCreditMultiplier() * EventRunHooks::ShipCreditMult() * EventTimedBoostMultiplier();
}

double CreditEconomy::EventTimedBoostMultiplier() {
  return EventRunHooks::BoostCreditMultiplier() * static_cast<double>(PlayerData::EventAdCreditBoostMultiplier());
}

// Leaves out skill buffs, takes the lifetime boost instead of the current one, and ignores whether
// an event economy is active.
double CreditEconomy::PermanentCreditMultiplier() {
  return GearCreditMultiplier() * static_cast<double>(PlayerData::LifetimeCreditBoostMultiplier()) *
         PrestigeEffects::CreditMult() * Balance::GalaxyIncomeMult(SectorProgressHooks::Galaxy());
}

EnergyEconomy::EnergyEconomy() {
  subscription_ = PlayerData::EnergyChanged.Connect([this](std::int64_t energy) { Changed.Emit(energy); });
}

EnergyEconomy::~EnergyEconomy() { Detach(); }

void EnergyEconomy::Detach() { subscription_.Disconnect(); }

std::int64_t EnergyEconomy::Energy() const { return PlayerData::Energy(); }

void EnergyEconomy::Award(std::int64_t amount) {
  if (amount >= 1) PlayerData::AwardEnergy(amount);
}

bool EnergyEconomy::TrySpend(std::int64_t amount) { return PlayerData::TrySpendEnergy(amount); }

}  // namespace orv
