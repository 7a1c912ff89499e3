#pragma once
// Credits the HP that weapons remove from the cell grid, and the blocks they destroy, to the
// weapon kind that is firing. Weapon code wraps every stamping sequence in Begin(kind) ... End();
// scopes nest, so an effect that stamps inside another weapon's shot is credited to itself and
// the outer weapon keeps counting after it. Closed scopes are batched per kind and flushed once
// per frame into the metrics or, inside the event economy, into the solar event's statistics.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/state/records.h"

namespace orv::weapons {

// What strikes the planet besides the ship's weapons; each keeps its damage under its own source.
enum class FleetSource : std::int32_t { Drones = 0, Satellites = 1 };
inline constexpr std::int32_t kFleetSourceCount = 2;
// "drones", "satellites"; the metric keys' suffix.
const char* FleetSourceName(FleetSource source);

class WeaponDamageAttribution {
 public:
  static void Begin(AttackKind kind);
  // A scope credited to a fleet instead of a weapon kind (closed by End like any other).
  static void BeginFleet(FleetSource source);
  static void End();
  static void ReportDamage(double hp);
  static void ReportCellDestroyed();
  static void Flush();

  static bool Active();
  static AttackKind ActiveKind();  // Basic when no scope is open

  static BigDouble Damage(AttackKind kind);
  static BigDouble BestHit(AttackKind kind);
  static double BlocksDestroyed(AttackKind kind);
  // A fleet's lifetime figures (0 inside the event economy, whose statistics are the weapons').
  static BigDouble FleetDamage(FleetSource source);
  static BigDouble FleetBestHit(FleetSource source);
  static double FleetBlocksDestroyed(FleetSource source);

  // Forgets open scopes and the unflushed batch (tests, a process-wide reset).
  static void Reset();

  static Signal<>& Changed();
};

// Opens a scope for the lifetime of the object.
class AttributionScope {
 public:
  explicit AttributionScope(AttackKind kind) { WeaponDamageAttribution::Begin(kind); }
  explicit AttributionScope(FleetSource source) { WeaponDamageAttribution::BeginFleet(source); }
  ~AttributionScope() { WeaponDamageAttribution::End(); }
  AttributionScope(const AttributionScope&) = delete;
  AttributionScope& operator=(const AttributionScope&) = delete;
};

}  // namespace orv::weapons
