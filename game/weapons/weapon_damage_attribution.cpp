/*
 * Collects HP and destroyed blocks on a stack of open scopes and credits each closed scope to one
 * slot of a batch. Begin or BeginFleet pushes a scope, the reports add to the innermost one, and
 * End pops it and moves its totals into the pending arrays. Flush writes the batch to the metrics
 * or the event statistics and then emits Changed. The read methods flush first, so their figures
 * include work that was still pending.
 */
#include "game/weapons/weapon_damage_attribution.h"

#include <algorithm>

#include "game/mining/mining_grid.h"
#include "game/seams/event_run_hooks.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"

namespace orv::weapons {

namespace {
// The highest kind value plus one, so a kind's value is directly its index whether or not the
// values are contiguous.
constexpr std::size_t kKinds = static_cast<std::size_t>(kMaxAttackKindValue) + 1;
// Fleet sources follow the weapon kinds in the batch arrays.
constexpr std::size_t kSlots = kKinds + static_cast<std::size_t>(kFleetSourceCount);

struct Scope {
  AttackKind kind;
  // kSlots, one past the last slot, marks a scope that End drops without credit.
  std::size_t slot = kSlots;
  double hp = 0;
  std::int32_t blocks = 0;
};

struct State {
  std::vector<Scope> open;  // innermost last
  // Empty until the first End with something to credit, then kSlots long and indexed by
  // Scope::slot.
  std::vector<double> pending_hp, pending_best;
  std::vector<std::int32_t> pending_blocks;
  bool pending_any = false;
  // The economy the whole batch belongs to; End flushes before adding a scope from the other one,
  // so a batch never mixes them.
  bool pending_in_event = false;
};
State& S() {
  static State s;
  return s;
}
// The per-weapon statistics a flush adds into, resolved once: by name it was three hashed lookups
// per weapon kind and frame under fire.
struct WeaponMetricHandles {
  std::vector<MetricHandle> damage, best, blocks;
  WeaponMetricHandles() {
    for (std::size_t k = 0; k < kKinds; ++k) {
      const auto kind = static_cast<AttackKind>(k);
      damage.emplace_back(MetricKeys::WeaponLifetimeDamage(kind));
      best.emplace_back(MetricKeys::WeaponBestHit(kind));
      blocks.emplace_back(MetricKeys::WeaponBlocksDestroyed(kind));
    }
  }
};
// Built by the first flush that has weapon work outside the event, then kept: Reset leaves the
// handles alone.
const WeaponMetricHandles& Handles() {
  static const WeaponMetricHandles h;
  return h;
}
std::size_t IndexOf(AttackKind k) {
  const auto v = static_cast<std::int32_t>(k);
  return v >= 0 && static_cast<std::size_t>(v) < kKinds ? static_cast<std::size_t>(v) : kKinds;
}
}  // namespace

Signal<>& WeaponDamageAttribution::Changed() {
  static Signal<> s;
  return s;
}

const char* FleetSourceName(FleetSource source) {
  return source == FleetSource::Satellites ? "satellites" : "drones";
}

void WeaponDamageAttribution::Begin(AttackKind kind) {
  // The sink stays installed after End; ReportDamage ignores what arrives while no scope is open.
  run::MiningGrid::DamageSink = &WeaponDamageAttribution::ReportDamage;
  S().open.push_back(Scope{kind, IndexOf(kind)});
}

void WeaponDamageAttribution::BeginFleet(FleetSource source) {
  run::MiningGrid::DamageSink = &WeaponDamageAttribution::ReportDamage;
  const auto v = static_cast<std::int32_t>(source);
  // A source out of range still opens a scope, which needs its End, but it credits nothing.
  const std::size_t slot = v >= 0 && v < kFleetSourceCount ? kKinds + static_cast<std::size_t>(v) : kSlots;
  // Basic is a placeholder that ActiveKind returns during a fleet scope; the credit follows the
  // slot alone.
  S().open.push_back(Scope{AttackKind::Basic, slot});
}

void WeaponDamageAttribution::End() {
  State& s = S();
  if (s.open.empty()) return;
  const Scope scope = s.open.back();
  s.open.pop_back();
  // A scope that did nothing leaves pending_any as it was, so it causes no flush and no Changed.
  if (scope.hp <= 0 && scope.blocks < 1) return;
  const std::size_t k = scope.slot;
  if (k >= kSlots) return;
  const bool in_event = PlayerData::InEventEconomy();
  if (s.pending_any && in_event != s.pending_in_event) Flush();
  if (s.pending_hp.empty()) {
    s.pending_hp.assign(kSlots, 0.0);
    s.pending_best.assign(kSlots, 0.0);
    s.pending_blocks.assign(kSlots, 0);
  }
  s.pending_hp[k] += scope.hp;
  // A hit is a whole scope, not one report: scopes of 30 and 50 HP leave pending_hp at 80 and
  // pending_best at 50.
  s.pending_best[k] = std::max(s.pending_best[k], scope.hp);
  s.pending_blocks[k] += scope.blocks;
  s.pending_in_event = in_event;
  s.pending_any = true;
}

void WeaponDamageAttribution::ReportDamage(double hp) {
  State& s = S();
  if (!s.open.empty()) s.open.back().hp += hp;
}

void WeaponDamageAttribution::ReportCellDestroyed() {
  State& s = S();
  if (!s.open.empty()) s.open.back().blocks += 1;
}

bool WeaponDamageAttribution::Active() { return !S().open.empty(); }
AttackKind WeaponDamageAttribution::ActiveKind() { return S().open.empty() ? AttackKind::Basic : S().open.back().kind; }

void WeaponDamageAttribution::Flush() {
  State& s = S();
  if (!s.pending_any) return;
  // Cleared before the signal, so a Changed listener that calls Damage, and through it Flush,
  // returns at once instead of emitting again.
  s.pending_any = false;
  for (std::size_t k = 0; k < s.pending_hp.size(); ++k) {
    if (s.pending_hp[k] <= 0 && s.pending_blocks[k] < 1) continue;
    if (k >= kKinds) {
      // The event's statistics are per weapon; a fleet's damage there is not kept.
      if (!s.pending_in_event) {
        const std::string name = FleetSourceName(static_cast<FleetSource>(k - kKinds));
        if (s.pending_hp[k] > 0) {
          Metrics::AddBig("fleet_lifetime_damage_" + name, BigDouble(s.pending_hp[k]));
          Metrics::ObserveBig("fleet_best_hit_" + name, BigDouble(s.pending_best[k]));
        }
        if (s.pending_blocks[k] > 0) Metrics::Add("fleet_blocks_destroyed_" + name, s.pending_blocks[k]);
      }
    } else if (s.pending_in_event) {
      EventRunHooks::AddWeaponStats(static_cast<std::int32_t>(k), s.pending_hp[k], s.pending_best[k],
                                      s.pending_blocks[k]);
    } else {
      const WeaponMetricHandles& h = Handles();
      if (s.pending_hp[k] > 0) {
        Metrics::AddBig(h.damage[k], BigDouble(s.pending_hp[k]));
        Metrics::ObserveBig(h.best[k], BigDouble(s.pending_best[k]));
      }
      if (s.pending_blocks[k] > 0) Metrics::Add(h.blocks[k], s.pending_blocks[k]);
    }
    // Fleet work dropped inside the event is zeroed here too, so it cannot leak into a later
    // batch.
    s.pending_hp[k] = 0;
    s.pending_best[k] = 0;
    s.pending_blocks[k] = 0;
  }
  Changed().Emit();
}

// Reading can emit Changed through the flush; what an open scope has gathered is not counted until
// its End.
BigDouble WeaponDamageAttribution::Damage(AttackKind kind) {
  Flush();
  return PlayerData::InEventEconomy() ? BigDouble::Zero() : Metrics::GetBig(MetricKeys::WeaponLifetimeDamage(kind));
}

BigDouble WeaponDamageAttribution::BestHit(AttackKind kind) {
  Flush();
  return PlayerData::InEventEconomy() ? BigDouble::Zero() : Metrics::GetBig(MetricKeys::WeaponBestHit(kind));
}

double WeaponDamageAttribution::BlocksDestroyed(AttackKind kind) {
  Flush();
  return PlayerData::InEventEconomy() ? 0.0 : Metrics::Get(MetricKeys::WeaponBlocksDestroyed(kind));
}

BigDouble WeaponDamageAttribution::FleetDamage(FleetSource source) {
  Flush();
  return PlayerData::InEventEconomy() ? BigDouble::Zero()
                                      : Metrics::GetBig(std::string("fleet_lifetime_damage_") + FleetSourceName(source));
}

BigDouble WeaponDamageAttribution::FleetBestHit(FleetSource source) {
  Flush();
  return PlayerData::InEventEconomy() ? BigDouble::Zero()
                                      : Metrics::GetBig(std::string("fleet_best_hit_") + FleetSourceName(source));
}

double WeaponDamageAttribution::FleetBlocksDestroyed(FleetSource source) {
  Flush();
  return PlayerData::InEventEconomy() ? 0.0 : Metrics::Get(std::string("fleet_blocks_destroyed_") + FleetSourceName(source));
}

// An End arriving later for a forgotten scope finds the stack empty and does nothing, unless a
// newer scope is open.
void WeaponDamageAttribution::Reset() { S() = State{}; }

}  // namespace orv::weapons
