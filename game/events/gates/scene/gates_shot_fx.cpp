/*
 * Shows each instant shot with a pooled effect, adding one only when none is free and the pool has
 * room. Draw marks an effect busy until a time on the caller's clock, while Tick advances the
 * effects themselves, so now and dt must run at the same pace or an effect could be reused while
 * still visible.
 */
#include "game/events/gates/scene/gates_shot_fx.h"

namespace orv::gates {

int GatesShotFx::Pick(std::vector<float>& free_at, float now) {
  for (std::size_t i = 0; i < free_at.size(); ++i)
    if (free_at[i] <= now) return static_cast<int>(i);
  if (free_at.size() < static_cast<std::size_t>(MaxPerPool)) return -1;  // room for one more
  return 0;  // full: the oldest restarts
}

void GatesShotFx::Draw(const GatesShot& shot, float now) {
  if (!shot.Def) return;
  const GatesWeaponDef& d = *shot.Def;
  // Tint, width and duration are fixed when an effect is built, so weapons cannot share a pool.
  Pool& pool = pools_[shot.Def];
  const float width = d.BeamWidth * width_scale_;
  const Vec3 from(shot.From.x, shot.From.y, 0), to(shot.To.x, shot.To.y, 0);
  if (shot.Arc || d.Style == GatesShotStyle::Chain) {
    int i = Pick(pool.bolt_free, now);
    if (i < 0) {
      pool.bolts.push_back(std::make_unique<weapons::PolyBeamFx>(root_, "Bolt", d.Tint, width, d.BeamDuration, 0.0f, true, false));
      // Keeps both lists the same length, as Pick's index is used for both.
      pool.bolt_free.push_back(0);
      i = static_cast<int>(pool.bolts.size()) - 1;
    }
    const Vec3 nodes[2] = {from, to};
    pool.bolts[static_cast<std::size_t>(i)]->Show(nodes);
    pool.bolt_free[static_cast<std::size_t>(i)] = now + d.BeamDuration + 0.02f;
  } else {
    int i = Pick(pool.beam_free, now);
    if (i < 0) {
      pool.beams.push_back(std::make_unique<weapons::BeamFx>(root_, "Beam", d.Tint, width, d.BeamDuration));
      pool.beam_free.push_back(0);
      i = static_cast<int>(pool.beams.size()) - 1;
    }
    pool.beams[static_cast<std::size_t>(i)]->Show(from, to);
    // A 0.1 s beam shown at 2.0 can be reused from 2.12.
    pool.beam_free[static_cast<std::size_t>(i)] = now + d.BeamDuration + 0.02f;
  }
}

void GatesShotFx::Tick(float dt) {
  for (auto& [def, pool] : pools_) {
    for (auto& b : pool.beams) b->Tick(dt);
    for (auto& b : pool.bolts) b->Tick(dt);
  }
}

int GatesShotFx::Effects() const {
  int n = 0;
  for (const auto& [def, pool] : pools_) n += static_cast<int>(pool.beams.size() + pool.bolts.size());
  return n;
}

}  // namespace orv::gates
