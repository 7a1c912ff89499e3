#pragma once
// Explosive blocks. A broken explosive block detonates: the square rings of cells around it are
// destroyed one ring at a time through the grid, so they pay, burst and count like any break.
// BlockExplosionRunner keeps the schedule (it is the grid's first listener); ExplosiveBlastFx is
// the pooled picture of one blast: a jittered expanding ring, lightning arcs and sparks.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_frame.h"

namespace orv::run {

class BlockExplosionRunner final : public Component {
 public:
  struct PendingRing {
    int SrcX = 0, SrcY = 0;
    int Ring = 0;
    float FireAt = 0;
  };

  int RadiusCells = 2;
  float DelayPerRing = 0.05f;
  Signal<int, int> Detonated;

  // A radius below 1 leaves the runner deaf: explosive blocks then break like any other.
  void Init(MiningGrid* grid, int radius_cells, float delay_per_ring);
  void Detach();
  // The base radius, enlarged (never shrunk) by the skills' special-block multiplier.
  int AmpedRadiusCells() const;
  const std::vector<PendingRing>& Pending() const { return pending_; }

  // Fires every ring due at `now` (scaled game seconds). Update runs it on the effects' clock.
  void Step(float now);
  void Update() override;
  void OnDestroy() override { Detach(); }

 private:
  void OnCellDestroyed(int x, int y, BlockKind kind);
  void DestroyRing(int x, int y, int r);

  MiningGrid* grid_ = nullptr;
  Connection subscription_;
  bool detonating_ = false;
  std::vector<PendingRing> pending_;
};

class ExplosiveBlastFx final : public Component {
 public:
  static constexpr int kRingSegments = 40;
  static constexpr int kArcCount = 5;
  static constexpr float kArcLife = 0.22f;

  // Plays one blast at cell (x, y) of `frame`, from the shared pool.
  static ExplosiveBlastFx* Spawn(const PlanetFrame* frame, int x, int y, int radius_cells, float delay_per_ring,
                                 const Color& colour);
  // Live and parked instances (tests and benchmarks).
  static int PooledCount();
  static void DropPool();

  float MaxRadius() const { return max_radius_; }
  float RingTime() const { return ring_time_; }
  float Life() const { return life_; }
  bool Playing() const { return playing_; }
  LineRenderer* Ring() const { return ring_; }

  void Step(float dt, float now);
  void Update() override;

 private:
  struct Arc {
    LineRenderer* Line = nullptr;
    float StartAt = 0;
    std::int32_t Seed = 0;
    float Angle = 0;
    bool Sparked = false;
  };
  void Build();
  void RebindSharedMaterials();
  void Play();
  void Despawn();
  void ReseedRing(std::int32_t seed);

  Vec3 center_{};
  float max_radius_ = 1, ring_time_ = 0.18f, life_ = 0.53f;
  Color color_{1, 0.35f, 0.15f, 1};
  LineRenderer* ring_ = nullptr;
  // The ring's jitter draws for its current seed, kept from one re-roll to the next.
  std::array<float, kRingSegments> ring_jitter_{};
  float ring_reroll_at_ = 0;
  Arc arcs_[kArcCount];
  std::vector<Vec3> arc_buf_;
  ParticleSystem* sparks_ = nullptr;
  float elapsed_ = 0;
  float scale_ = 1;
  bool playing_ = false;
};

}  // namespace orv::run
