#pragma once
// The special block demonstration's own little run: a 24 x 24 cell grid holding a disc of plain
// rock around one special block, shot three times by the demonstration's ship until it breaks,
// then a pause and a fresh disc, looped. Plain logic on the run's real grid, driven by the
// caller's clock; views draw the grid and follow its events.
#include <cstdint>
#include <memory>

#include "engine/core/signal.h"
#include "engine/platform/random.h"
#include "game/mining/mining_grid.h"

namespace orv::run {

class SpecialBlockDemoStage {
 public:
  static constexpr int kGridSize = 24;
  static constexpr float kPatchRadius = 3.4f;
  static constexpr float kViewHalfWidthCells = 7.5f;
  static constexpr float kMinHalfHeightCells = 4.1f;
  static constexpr int kRtWidth = 512;
  static constexpr float kPreludeSeconds = 0.7f;
  static constexpr float kShotInterval = 0.5f;
  static constexpr int kShotsToBreak = 3;
  static constexpr double kSpecialHp = 30;
  static constexpr double kNormalHp = 12;
  static constexpr double kShotDamage = 10.01;
  static constexpr int kSpecialCell = 12;

  enum class Phase { Prelude = 0, Firing = 1, Aftermath = 2 };

  // The output size and the view's half height in cells for a view aspect (clamped to [0.5, 4]).
  struct View {
    int width, height;
    float half_height_cells;
  };
  static View ViewFor(float aspect);

  SpecialBlockDemoStage(BlockKind kind, float now);
  SpecialBlockDemoStage(const SpecialBlockDemoStage&) = delete;
  SpecialBlockDemoStage& operator=(const SpecialBlockDemoStage&) = delete;

  // Advances to `now`: fires the shots that are due and moves between the phases.
  void Tick(float now);

  BlockKind kind() const { return kind_; }
  Phase phase() const { return phase_; }
  const MiningGrid& grid() const { return *grid_; }
  MiningGrid& grid() { return *grid_; }
  // Hands the grid to a renderer that draws it; the stage keeps using it, so the new owner must
  // outlive the stage.
  std::unique_ptr<MiningGrid> TakeGrid() { return std::move(owned_); }
  float aftermathSeconds() const { return kind_ == BlockKind::Explosive ? 2.3f : 2.1f; }

  Signal<> Shot;              // one beam shot at the special block
  Signal<> SpecialDestroyed;  // the special block broke
  Signal<> LoopRestarted;     // the disc is whole again

 private:
  void Fill();
  void Fire(float now);

  BlockKind kind_;
  std::unique_ptr<MiningGrid> owned_;
  MiningGrid* grid_;
  SubtractiveRandom rng_{7};
  Phase phase_ = Phase::Prelude;
  float phase_start_ = 0;
  float next_shot_ = 0;
  Connection destroyed_;
};

}  // namespace orv::run
