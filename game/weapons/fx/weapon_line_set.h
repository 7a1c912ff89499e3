#pragma once
// The glow lines one weapon's view draws with, by slot: made on demand under the view's object,
// recoloured and reshaped every frame, the unused tail hidden, all destroyed with the weapon; and
// the impacts a weapon recorded since the view last looked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/line_renderer.h"
#include "game/weapons/attack_visuals.h"

namespace orv::weapons {

class WeaponLineSet {
 public:
  // The line at `slot`, enabled, with `points` points, the colours and the loop flag; a new line
  // is named `prefix` and the slot and made `width` wide. A `smooth` line traces a curve whose
  // points bend by a few degrees each: its joints are mitred, which looks the same there as a
  // rounded joint and costs the ribbon no arc (no trigonometry and 2 vertices instead of 4 a point).
  // Only At colours a set's lines: a slot given the colours it has keeps its gradient unread.
  LineRenderer* At(Transform* parent, const char* prefix, std::size_t slot, const Color& start, const Color& end,
                   float width, int points, bool loop, bool smooth = false);
  // Hides the lines from `slot` on (the ones this frame did not use). Only At shows a line: one
  // its caller switched on again by hand may stay on.
  void HideFrom(std::size_t slot);
  // Asks the cache for the lines the last frame showed, ahead of a frame that reshapes them:
  // each is a cold object of its own, and asked for together their misses overlap instead of
  // each At waiting for one. Changes nothing.
  void Prefetch() const;
  void DestroyAll();
  int Visible() const;

 private:
  struct Slot {
    Ref<LineRenderer> line;
    Color start, end;  // what At gave the line last
  };
  std::vector<Slot> slots_;
  std::size_t shown_to_ = 0;  // every line from this slot on is hidden
};

// Shows the impacts recorded after `seen` and moves `seen` past them.
void ShowNewImpacts(const ImpactMarks& marks, std::uint64_t& seen);

}  // namespace orv::weapons
