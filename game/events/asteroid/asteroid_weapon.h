#pragma once
// The base of the ten asteroid weapons: it turns the economy's damage per second into shots (the
// cooldown runs at the fleet's attack speed, at most four shots a tick), fixes one shot's strike
// budget, opens the weapon's statistics scope around everything that can deal damage, and gives
// the kinds cell geometry, a ray toward a cell and the delivery of unspent damage. A kind never
// touches the grid: it hits through the field. Its looks are plain data (lines, flashes, spark
// bursts) that the weapon views draw with the engine's renderers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "game/events/asteroid/asteroid_config.h"

namespace orv::events {

class AsteroidField;
class AsteroidShip;

// One line of a weapon's looks, in world points.
struct AsteroidFxLine {
  std::string name;
  Color start, end;
  float width = 0.05f;       // at the first point
  float end_width = -1;      // at the last point, the width between running linearly; below 0: `width`
  bool closed = false;
  bool visible = false;
  std::vector<Vec2> points;
};

// A flash or a spark burst raised by the last tick; the view plays them after the fleet's update.
struct AsteroidFxEvent {
  enum class Kind : std::uint8_t { Flash, Sparks } kind = Kind::Flash;
  Vec2 at, velocity;
  Color color;
  float size = 0.5f;
  std::int32_t count = 1;
};

class AsteroidWeapon {
 public:
  static constexpr int kMaxShotsPerTick = 4;

  virtual ~AsteroidWeapon() = default;
  AsteroidWeapon(const AsteroidWeapon&) = delete;
  AsteroidWeapon& operator=(const AsteroidWeapon&) = delete;

  // The kind named by the definition (a cutter beam for any other value), its cooldown started at
  // a random point of its interval (the engine's shared generator).
  static std::unique_ptr<AsteroidWeapon> Create(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship);

  void Tick(float dt);
  double Dps() const;
  float CooldownProgress01() const;
  virtual void OnFieldChanged() {}

  std::int32_t Position() const { return position_; }
  const AsteroidWeaponDef& Def() const { return def_; }
  AsteroidShip& Ship() const { return ship_; }
  const std::vector<AsteroidFxLine>& Lines() const { return lines_; }
  std::vector<AsteroidFxEvent>& Events() { return events_; }
  float Cooldown() const { return cooldown_; }
  void SetCooldown(float c) { cooldown_ = c; }

  // For the kinds.
  AsteroidField* Field() const;
  Vec2 Muzzle() const;
  Vec2 MuzzleCell() const;
  Vec2 CellCenter(std::int32_t index) const;
  double StrikeBudget() const;
  std::int32_t RaycastToward(Vec2 from_cell, Vec2 to_cell, float reach) const;
  void DeliverRemainder(Vec2 cell, double damage);
  Color Tint() const { return def_.Color.c; }
  static Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
  static Vec2 Rotate(Vec2 v, float radians);
  // A line of the looks, hidden until shown; the index stays valid for the weapon's life.
  std::size_t NewLine(const std::string& name, Color color, float width, std::size_t points, bool closed = false);
  AsteroidFxLine& Line(std::size_t i) { return lines_[i]; }
  void SetAlpha(std::size_t line, Color c, float a) { lines_[line].start = lines_[line].end = WithAlpha(c, a); }
  void Flash(Vec2 at, Color color, float size) { events_.push_back({AsteroidFxEvent::Kind::Flash, at, {}, color, size, 1}); }
  void Sparks(Vec2 at, Vec2 velocity, Color color, std::int32_t count) {
    events_.push_back({AsteroidFxEvent::Kind::Sparks, at, velocity, color, 0.12f, count});
  }
  // The line as a closed circle (or ellipse) of its points around a world point.
  void SetCircle(std::size_t line, Vec2 centre, float rx, float ry = -1, float phase = 0);
  // A world point of a cell-space point.
  Vec2 World(Vec2 cell) const;
  // dir turned toward `to` by at most max_deg degrees (the signed angle, counter-clockwise
  // positive), normalised; unchanged when either is degenerate.
  static Vec2 TurnToward(Vec2 dir, Vec2 to, float max_deg);
  // A uniform point in the unit disc (the engine's shared generator).
  static Vec2 InsideUnitCircle();
  // Cell coordinates of a cell-space point.
  static void CellOf(Vec2 p, std::int32_t& x, std::int32_t& y);

 protected:
  AsteroidWeapon(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship);
  virtual void Build() = 0;
  virtual void Fire() = 0;
  virtual void Animate(float) {}

 private:
  AsteroidWeaponDef def_;
  std::int32_t position_;
  AsteroidShip& ship_;
  float cooldown_ = 0;
  std::vector<AsteroidFxLine> lines_;
  std::vector<AsteroidFxEvent> events_;
};

}  // namespace orv::events
