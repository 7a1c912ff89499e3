#pragma once
// The photon cascade (exotic kind 17): a beam from the muzzle to the nearest solid block (the apex)
// opens a triangular lattice of beams into the planet, row after row; every node splits into two
// beams toward the two nearest nodes of the next row, and a block is struck when a growing beam
// passes over it. The first evolution gives a finer or a deeper lattice, the second a finisher:
// a purge bar sweeping the triangle, or a blast at every node, row by row. One shot at a time.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "game/weapons/exotic_attack.h"

namespace orv::weapons {

struct PhotonCascadeLevel {
  std::string Description = "A lattice of light that splits through the rock.";
};

struct PhotonCascadeTuning {
  std::int32_t Rows = 3;
  float StepCells = 2.2f;
  float SplitDegrees = 32;
  float LineHalfWidthCells = 0.5f;
  float StepSeconds = 0.07f;
  float HoldSeconds = 0.14f;
  std::int32_t FineRows = 5;
  float FineStepCells = 1.35f;
  std::int32_t DeepRows = 5;
  float PurgeSeconds = 0.22f;
  float NodeBlastCells = 1.4f;
  float NodeStepSeconds = 0.05f;
  float AreaFillFactor = 0.85f;
  bool operator==(const PhotonCascadeTuning&) const = default;
};
ORV_RECORD(PhotonCascadeTuning, Rows, StepCells, SplitDegrees, LineHalfWidthCells, StepSeconds, HoldSeconds, FineRows,
           FineStepCells, DeepRows, PurgeSeconds, NodeBlastCells, NodeStepSeconds, AreaFillFactor)

// One shot of the cascade: the struck cells with their times (gathered once, consumed through
// cursors) and the beams of the current frame for the view.
struct PhotonCascadeFx {
  static constexpr int kMaxRows = 8;
  static constexpr std::size_t kCutCapacity = 128;
  static constexpr float kSourceShare = 0.8f, kNodeGlowCells = 1.1f, kRetractSeconds = 0.12f, kEmberShare = 0.25f,
                         kKick = 0.05f;
  struct Cut {
    int X = 0, Y = 0;
    float At = 0;
  };
  using Beam = ExoticBeam;

  bool Alive = false, Parked = true;
  const run::MiningGrid* Grid = nullptr;
  Vec2 Apex, Left, Right;  // cell space
  std::int32_t Rows = 3;
  float Step = 2.2f, StepSeconds = 0.07f, Hold = 0.14f, PurgeSeconds = 0.22f, NodeStepSeconds = 0.05f,
        NodeBlast = 1.4f, CellSize = 0;
  bool Purge = false, NodeBurst = false, Kicked = false;
  float Age = 0, EndedAt = -1, GrownAt = 0, FinisherAt = 0, DoneAt = 0;
  std::size_t CutCursor = 0, SweepCursor = 0;
  std::int32_t NodeRowsFired = 0, NodeRowsLit = 0, Seed = 0;
  std::vector<Cut> Cuts, Sweep;
  std::unordered_set<int> Claimed;
  // Drawing state: the beams of this frame (the source beam first when the ship is known).
  std::vector<Beam> Beams;

  Vec2 Node(int i, int j) const { return Apex + (Left * static_cast<float>(i) + Right * static_cast<float>(j)) * Step; }
};

class PhotonCascadeAttack
    : public SupernovaTuned<AttackKind::PhotonCascade, PhotonCascadeLevel, PhotonCascadeTuning, ExoticAttack> {
 public:
  std::int32_t BuildRows = 3;
  float Step = 3;
  bool Purge = false;
  bool NodeBurst = false;
  // The cells one shot strikes inside solid rock (beam cuts, sweep and the node blasts' expected
  // cells), worked out from the build's own lattice so the rate model matches what a shot deals.
  float ShotCells = 1;

  float Extent() const { return Step * static_cast<float>(BuildRows); }
  std::int32_t Segments() const { return BuildRows * (BuildRows + 1); }
  std::int32_t Nodes() const { return (BuildRows + 1) * (BuildRows + 2) / 2; }
  float Duration() const;

  float ComputeEffectiveTargetsPerSecond() const override;
  float ReachCells() const override { return Extent() + (NodeBurst ? Tuning.NodeBlastCells : 0); }
  Vec2 ReachBox() const override;
  bool OneAtATime() const override { return true; }
  bool EffectActive() const override { return fx_.Alive; }
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override { impacts_.Tick(dt); }
  const PhotonCascadeFx& Effect() const { return fx_; }
  const ImpactMarks& Impacts() const { return impacts_; }

 protected:
  void OnBuildChanged() override;
  void Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) override;

 private:
  // Fills the shot's cut and sweep lists from `solid`(x, y), cells keyed by `index`(x, y).
  template <typename Solid, typename Index>
  static void Gather(PhotonCascadeFx& f, float half_width, Solid&& solid, Index&& index);
  // Lays a shot's geometry from this build around `apex` (cell space) along `inward`.
  void Shape(PhotonCascadeFx& f, Vec2 apex, Vec2 inward) const;
  void Strike(const PlanetFrame& planet, int x, int y, double damage);
  void FireNodeRow(const PlanetFrame& planet, int k, double damage);
  void Draw(const PlanetFrame& planet, const PlayerShip* ship);
  PhotonCascadeFx fx_;
  ImpactMarks impacts_;
};

}  // namespace orv::weapons
