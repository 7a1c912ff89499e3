#include "game/weapons/fx/weapon_line_set.h"

#include <algorithm>

#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::weapons {

LineRenderer* WeaponLineSet::At(Transform* parent, const char* prefix, std::size_t slot, const Color& start,
                                const Color& end, float width, int points, bool loop, bool smooth) {
  if (slots_.size() <= slot) slots_.resize(slot + 1);
  Slot& s = slots_[slot];
  LineRenderer* line = s.line.get();
  if (!line) {
    line = RuntimeFx::NewLine(parent, prefix + std::to_string(slot), start, width, points);
    s.line = line;
    s.start = s.end = start;
  }
  // A slot serves different parts from frame to frame, so its shape is set every time.
  line->SetLoop(loop);
  line->style.numCornerVertices = smooth ? 0 : RuntimeFx::kRoundCornerVertices;
  if (line->PositionCount() != points) line->SetPositionCount(points);
  // The gradient's keys live apart from the line: most frames give a slot its colours again.
  if (!(s.start == start) || !(s.end == end)) {
    RuntimeFx::SetLineColors(line, start, end);
    s.start = start;
    s.end = end;
  }
  line->setEnabled(true);
  shown_to_ = std::max(shown_to_, slot + 1);
  return line;
}

void WeaponLineSet::Prefetch() const {
  for (std::size_t i = 0, end = std::min(shown_to_, slots_.size()); i < end; ++i) {
    const LineRenderer* line = slots_[i].line.get();
    if (!line) continue;
    // The component's flags (At reads them), then the path's style and points.
    const LinePath* path = line;
    const char* from = reinterpret_cast<const char*>(line);
    for (const char* p = from; p < reinterpret_cast<const char*>(path); p += 64) __builtin_prefetch(p);
    path->Prefetch();
  }
}

void WeaponLineSet::HideFrom(std::size_t slot) {
  // The lines past shown_to_ were hidden by an earlier call: most frames use as many slots as
  // the last, and the tail is not visited (each line is a cold object of its own).
  for (std::size_t i = slot, end = std::min(shown_to_, slots_.size()); i < end; ++i)
    if (LineRenderer* line = slots_[i].line.get()) line->setEnabled(false);
  shown_to_ = std::min(shown_to_, slot);
}

void WeaponLineSet::DestroyAll() {
  for (Slot& s : slots_)
    if (LineRenderer* line = s.line.get()) Destroy(line->gameObject());
  slots_.clear();
  shown_to_ = 0;
}

int WeaponLineSet::Visible() const {
  int n = 0;
  for (const Slot& s : slots_)
    if (const LineRenderer* line = s.line.get(); line && line->enabled()) ++n;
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
