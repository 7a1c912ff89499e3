#pragma once
// The gravity claw (exotic kind 19): each shot locks a square frame onto the rock just ahead of the
// ship, grips the square under it (every solid cell takes one hit; the cells that break form a
// glowing chunk), lifts the chunk on a tether and crushes it in mid-air. The evolutions throw the
// chunk ahead to blast where it lands (slam) or enlarge the square (titan), and scatter shards that
// blast where they land or strike collapse rings around the square. One shot at a time.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/exotic_attack.h"

namespace orv::weapons {

struct GravityClawLevel {
  std::string Description = "A claw of gravity that tears a block of rock out and crushes it.";
};

struct GravityClawTuning {
  std::int32_t HalfSizeCells = 1;
  float LockSeconds = 0.22f;
  float LiftSeconds = 0.5f;
  float LiftCells = 2.5f;
  float CrushSeconds = 0.3f;
  float SlamRadiusCells = 2.5f;
  float SlamSeconds = 0.24f;
  std::int32_t TitanHalfSizeCells = 2;
  std::int32_t ShardCount = 4;
  std::int32_t TitanShardCount = 6;
  float ShardRadiusCells = 1.1f;
  float ShardScatterCells = 4;
  std::int32_t CollapseRings = 1;
  float AreaFillFactor = 0.85f;
  bool operator==(const GravityClawTuning&) const = default;
};
ORV_RECORD(GravityClawTuning, HalfSizeCells, LockSeconds, LiftSeconds, LiftCells, CrushSeconds, SlamRadiusCells,
           SlamSeconds, TitanHalfSizeCells, ShardCount, TitanShardCount, ShardRadiusCells, ShardScatterCells,
           CollapseRings, AreaFillFactor)

// One shot of the claw, timed by its weapon and mirrored by the view. Cell coordinates for cells,
// world coordinates for points.
struct GravityClawFx {
  static constexpr float ShardFlightSeconds = 0.3f, kInset = 0.8f, kFramePadCells = 0.3f, kTetherWidth = 0.16f,
                         kFlashSeconds = 0.22f, kHoldSeconds = 0.12f, kLingerSeconds = 0.4f, kRingLeadSeconds = 0.16f,
                         kRingSeconds = 0.13f, kBlockFill = 0.92f, kChunkStroke = 0.14f, kGripShake = 0.08f,
                         kCrushShake = 0.1f, kSlamShake = 0.15f;
  static constexpr int kMaxShards = 20;
  // Titan half sizes are bounded so a mistuned asset cannot sweep the whole grid in one grip.
  static constexpr int kMaxHalf = 8;

  struct Shard {
    Vec2 From, To;
    run::Cell Cell;
    float LandAt = 0;
    bool Landed = true;
  };

  bool Alive = false, Parked = true;
  const run::MiningGrid* Grid = nullptr;
  run::Cell Center, SlamCell;
  Vec2 Inward{0, 1};             // unit, cell space
  Vec2 Up{0, -1};                // outward, world
  Vec2 Hole, SlamFrom, SlamTo;   // world
  std::int32_t Half = 1, Rings = 0, ShardCount = 0, NextRing = 0, Seed = 0, Blocks = 0;
  bool Slam = false, Gripped = false, Finished = false, ShardsOut = false;
  float CellSize = 0, Rise = 0, GripAt = 0, LiftEndAt = 0, ThrowAt = 0, FinalAt = 0, EndedAt = -1, Age = 0, Scan = 0;
  std::array<Shard, kMaxShards> Shards{};
  std::vector<run::Cell> Taken;  // the cells that broke at the grip: the chunk
  // Per taken cell: its colour in the chunk (the block's own, a little toward lime) and the sides
  // (bits: 1 -x, 2 +x, 4 -y, 8 +y) whose neighbour did not come loose, drawn as edge bars.
  std::vector<Color> TakenColour;
  std::vector<std::uint8_t> TakenEdges;
  Color EdgeColour{1, 1, 1, 1};

  // Drawing state. The frame is a square of side FrameSide (world) at Claw with its fill, flash and
  // fade in [0, 1] and a scan line running across it (Scan's fraction); the chunk is the taken cells around Claw scaled by ChunkScale; the tether runs
  // from the ship to Claw; each shard in flight leaves a trail.
  Vec2 Claw, ShipAt;
  bool FrameShown = false, ChunkShown = false, TetherShown = false;
  float FrameSide = 0, Fill = 0, Flash = 0, Fade = 0, ChunkScale = 1, TetherWidth = 0;
  std::vector<ExoticBeam> Trails;
};

class GravityClawAttack
    : public SupernovaTuned<AttackKind::GravityClaw, GravityClawLevel, GravityClawTuning, ExoticAttack> {
 public:
  std::int32_t Half = 2;
  bool Slam = false;
  std::int32_t Shards = 0;
  std::int32_t Rings = 0;

  float SlamOffsetCells() const { return Tuning.SlamRadiusCells + static_cast<float>(Half) + 1.5f; }
  float Duration() const;

  float ComputeEffectiveTargetsPerSecond() const override;
  float ReachCells() const override;
  Vec2 ReachBox() const override;
  float ReachUp() const override { return Tuning.LiftCells + static_cast<float>(Half); }
  float ReachAhead() const override;
  bool OneAtATime() const override { return true; }
  bool EffectActive() const override { return fx_.Alive; }
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override { impacts_.Tick(dt); }
  const GravityClawFx& Effect() const { return fx_; }
  const ImpactMarks& Impacts() const { return impacts_; }

 protected:
  void OnBuildChanged() override;
  void Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) override;

 private:
  void Spawn(const PlanetFrame& planet, run::Cell anchor, Vec2 inward, const PlayerShip& ship);
  void Grip(const PlanetFrame& planet, const PlayerShip& ship);
  void PickSlamTarget(const PlanetFrame& planet, const PlayerShip& ship);
  void StrikeRing(const PlanetFrame& planet, int r);
  void Finish(const PlanetFrame& planet);
  void MoveShards(const PlanetFrame& planet);
  void Draw();
  GravityClawFx fx_;
  ImpactMarks impacts_;
};

}  // namespace orv::weapons
