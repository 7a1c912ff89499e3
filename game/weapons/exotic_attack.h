#pragma once
// The base of the five weekly exotic weapons (kinds 17 to 21) and the strike rules they share.
// An exotic shot is a long, staged effect whose shape follows the two evolutions the player chose;
// the weapon reads its star and evolutions through ExoticHooks (or takes a fixed build for a
// preview), states how far its shot reaches around the aimed cell, and may fire one shot at a time,
// resting a whole period after each effect. Its effects deal damage only through the kit's `Hit`
// and `Blast`, each damaging step in a damage-attribution scope of the weapon's kind.
#include <cstdint>
#include <vector>

#include "game/weapons/supernova_attacks.h"

namespace orv::weapons {

// A beam of an exotic effect as the view draws it: a soft glow under a thin hot core between two
// world points, its width a multiplier of the kit's widths.
struct ExoticBeam {
  Vec2 From, To;
  float Width = 1;
};

struct ExoticFxKit {
  static constexpr Color Lime{0.616f, 1.0f, 0.341f, 1.0f};
  static constexpr Color Deep{0.2f, 0.95f, 0.45f, 1.0f};
  static constexpr Color Dark{0.05f, 0.34f, 0.15f, 1.0f};
  static constexpr Color Hot{0.93f, 1.0f, 0.86f, 1.0f};

  // A soft glow the view shows as one particle; bounded like the lit cells.
  struct GlowMark {
    Vec2 At;
    Color Tint;
    float Size = 0, Seconds = 0;
  };
  static constexpr std::size_t kGlowCapacity = 1000;

  // How a cell of a drawn planet looks: its current colour and the planet's hit flash. Answered by
  // the planet view for the grids it draws (the live run's and a preview's); false for others.
  static inline Hook<bool(const run::MiningGrid* grid, int x, int y, Color& fill, Color& flash)> CellLook{
      "ExoticFxKit::CellLook"};

  static Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
  // The live run's planet only: a preview grid (detached) never shakes the game camera.
  static bool IsLive(const PlanetFrame& planet);
  static void Shake(const PlanetFrame& planet, float amount);
  static void Glow(Vec2 at, Color colour, float size, float seconds);
  static std::vector<GlowMark>& Glows() { return glows_; }
  // One hit of `damage` on a solid cell, lit first; true when it broke the cell.
  static bool Hit(const PlanetFrame& planet, int x, int y, double damage, Color colour, float seconds);
  // A cosmetic chip thrown from a cell along a world direction.
  static void Ember(const PlanetFrame& planet, int x, int y, Vec2 direction, Color colour, float speed_cells);
  // The full damage on every solid cell of a ragged disc; the same seed strikes the same cells. The
  // closing spark burst goes to `impacts` when given.
  static void Blast(const PlanetFrame& planet, run::Cell centre, float radius_cells, double damage, int seed,
                    ImpactMarks* impacts = nullptr);
  static float DiscCells(float radius_cells) { return 3.1415927f * radius_cells * radius_cells; }
  // The cells a ragged disc of radius r (as `Blast` strikes it) covers on average: a cell at
  // distance d is inside when d <= r (0.85 + 0.3 u) for its hash u, uniform in [0, 1).
  static float RaggedDiscCells(float r);
  static void Clear() { glows_.clear(); }

 private:
  static inline std::vector<GlowMark> glows_;
};

class ExoticAttack : public CycledSupernovaAttack {
 public:
  static constexpr float MaxReachCells = 16.0f;

  std::int32_t ExoticStar() const { return exotic_star_; }
  std::int32_t Evo1() const { return evo1_; }
  std::int32_t Evo2() const { return evo2_; }

  void ApplyStarSpec() override;
  // Fixes the build for a preview; the player's state is not read again.
  void LockBuild(std::int32_t star, std::int32_t evo1, std::int32_t evo2);

  void Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) override;
  bool HasLiveAction() const override { return OneAtATime() && EffectActive(); }
  float CooldownProgress01() const override {
    return OneAtATime() && EffectActive() ? 1.0f : Attack::CooldownProgress01();
  }

  // How far the shot reaches from the aimed cell, in cells: overall, sideways and inward, above the
  // surface and ahead in the flight direction.
  virtual float ReachCells() const = 0;
  virtual Vec2 ReachBox() const { return {ReachCells(), ReachCells()}; }
  virtual float ReachUp() const { return 0; }
  virtual float ReachAhead() const { return 0; }
  virtual bool OneAtATime() const { return false; }

  float Framing(float ship_to_anchor, const PlanetFrame& planet) const {
    return std::min(ReachCells(), MaxReachCells) * planet.CellSize() + ship_to_anchor;
  }
  // +1 or -1: on which side of the inward direction (cell space) the ship heads.
  static int FlightSide(Vec2 heading, Vec2 inward);

 protected:
  // Rebuilds the weapon's geometry from its evolutions.
  virtual void OnBuildChanged() = 0;

 private:
  std::int32_t exotic_star_ = 1, evo1_ = 0, evo2_ = 0;
  bool build_locked_ = false;
};

}  // namespace orv::weapons
