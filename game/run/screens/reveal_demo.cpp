/*
 * Plays a looping demo of one special block on its own small grid: a pause, shots until the block
 * breaks, an aftermath, then a refill. Tick drives the phases from the caller's clock, and the
 * grid's CellDestroyed signal, raised by a shot's damage, ends the firing.
 */
#include "game/run/screens/reveal_demo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/mining/planet_generator.h"

namespace orv::run {

// The clamp keeps the divisions away from zero: an aspect of 0 is treated as 0.5, one of 10 as 4.
SpecialBlockDemoStage::View SpecialBlockDemoStage::ViewFor(float aspect) {
  const float a = std::clamp(aspect, 0.5f, 4.0f);
  const int height = std::max(64, static_cast<int>(std::nearbyint(kRtWidth / a)));  // halves to even
  return {kRtWidth, height, std::max(kViewHalfWidthCells / a, kMinHalfHeightCells)};
}

SpecialBlockDemoStage::SpecialBlockDemoStage(BlockKind kind, float now)
    : kind_(kind), owned_(std::make_unique<MiningGrid>(kGridSize)), grid_(owned_.get()) {
  // Only the special block counts: cells broken by its explosion do not end the shots.
  destroyed_ = grid_->CellDestroyed.Connect([this](int x, int y, double, BlockKind k) {
    if (x != kSpecialCell || y != kSpecialCell || k != kind_ || phase_ == Phase::Aftermath) return;
    phase_ = Phase::Aftermath;
    // Counted from the shot's due time, not the frame's: a shot due at 1.5 and fired in a frame at
    // 1.8 starts the aftermath at 1.5.
    phase_start_ = next_shot_;
    SpecialDestroyed.Emit();
  });
  Fill();
  phase_start_ = now;
}

void SpecialBlockDemoStage::Fill() {
  std::vector<double> hp(static_cast<std::size_t>(kGridSize * kGridSize), 0.0);
  const float r2 = kPatchRadius * kPatchRadius;
  for (int y = 0; y < kGridSize; ++y)
    for (int x = 0; x < kGridSize; ++x) {
      const float dx = static_cast<float>(x - kSpecialCell), dy = static_cast<float>(y - kSpecialCell);
      if (dx * dx + dy * dy <= r2) hp[static_cast<std::size_t>(x + y * kGridSize)] = kNormalHp;
    }
  hp[static_cast<std::size_t>(kSpecialCell + kSpecialCell * kGridSize)] = kSpecialHp;
  grid_->Generate(&hp, BlockKindRoller(), rng_);
  // Done after Generate, which builds the cells anew.
  grid_->MutateKind(kSpecialCell, kSpecialCell, kind_);
}

void SpecialBlockDemoStage::Fire(float now) {
  Shot.Emit();
  // Must precede the damage, because the destroy handler reads it.
  next_shot_ = now;
  grid_->StampPoint(kSpecialCell, kSpecialCell, kShotDamage);
}

void SpecialBlockDemoStage::Tick(float now) {
  // Loops until `now` so that a long frame still passes every step in order.
  for (int guard = 0; guard < 64; ++guard) {
    switch (phase_) {
      case Phase::Prelude:
        if (now - phase_start_ < kPreludeSeconds) return;
        phase_ = Phase::Firing;
        // Advancing by the fixed length keeps a late frame's excess for the next phase.
        phase_start_ += kPreludeSeconds;
        next_shot_ = phase_start_;
        break;
      case Phase::Firing:
        if (now < next_shot_) return;
        Fire(next_shot_);
        if (phase_ == Phase::Firing) next_shot_ += kShotInterval;
        break;
      case Phase::Aftermath:
        if (now - phase_start_ < aftermathSeconds()) return;
        phase_start_ += aftermathSeconds();
        Fill();
        phase_ = Phase::Prelude;
        LoopRestarted.Emit();
        break;
    }
  }
}

}  // namespace orv::run
