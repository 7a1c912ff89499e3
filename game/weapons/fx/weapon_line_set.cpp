#include "game/weapons/fx/weapon_line_set.h"

#include <algorithm>

#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::weapons {

LineRenderer* WeaponLineSet::At(Transform* parent, const char* prefix, std::size_t slot, const Color& start,
                                const Color& end, float width, int points, bool loop, bool smooth) {
  if (lines_.size() <= slot) lines_.resize(slot + 1);
  LineRenderer* line = lines_[slot].get();
  if (!line) {
    line = RuntimeFx::NewLine(parent, prefix + std::to_string(slot), start, width, points);
    lines_[slot] = line;
  }
  // A slot serves different parts from frame to frame, so its shape is set every time.
  line->SetLoop(loop);
  line->style.numCornerVertices = smooth ? 0 : RuntimeFx::kRoundCornerVertices;
  if (line->PositionCount() != points) line->SetPositionCount(points);
  RuntimeFx::SetLineColors(line, start, end);
  line->setEnabled(true);
  shown_to_ = std::max(shown_to_, slot + 1);
  return line;
}

void WeaponLineSet::HideFrom(std::size_t slot) {
  // The lines past shown_to_ were hidden by an earlier call: most frames use as many slots as
  // the last, and the tail is not visited (each line is a cold object of its own).
  for (std::size_t i = slot, end = std::min(shown_to_, lines_.size()); i < end; ++i)
    if (LineRenderer* line = lines_[i].get()) line->setEnabled(false);
  shown_to_ = std::min(shown_to_, slot);
}

void WeaponLineSet::DestroyAll() {
  for (auto& l : lines_)
    if (LineRenderer* line = l.get()) Destroy(line->gameObject());
  lines_.clear();
  shown_to_ = 0;
}

int WeaponLineSet::Visible() const {
  int n = 0;
  for (const auto& l : lines_)
    if (const LineRenderer* line = l.get(); line && line->enabled()) ++n;
  return n;
}

void ShowNewImpacts(const ImpactMarks& marks, std::uint64_t& seen) {
  for (const ImpactMark& m : marks.All()) {
    if (m.Serial <= seen) continue;
    const Vec3 at{m.At.x, m.At.y, 0.f};
    if (m.Look == ImpactMark::Style::Burst) ImpactFx::Burst(at, m.Tint, m.Scale, m.Sparks);
    else ImpactFx::Flash(at, m.Tint, m.Scale);
  }
  seen = marks.Made();
}

}  // namespace orv::weapons
