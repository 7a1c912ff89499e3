#pragma once
// The base of a weapon kind with authored tuning. A kind declares two plain structs beside its
// class: its level spec (one step per star) and its tuning (geometry, timing, look), the latter an
// `ORV_RECORD`. The weapon holds the tuning as one member and its configuration embeds the same
// struct, so a field is declared once and the whole struct is handed over in one assignment; a new
// field can never be left behind by a hand-written copy.
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/math_json.h"
#include "engine/platform/json_record.h"
#include "game/weapons/attack.h"

namespace orv::weapons {

// How a beam or bolt is shown: its colour, its width in world units and how long one shot stays.
struct BeamLook {
  Color Tint;
  float Width = 0.05f;
  float Duration = 0.1f;
  bool operator==(const BeamLook&) const = default;
};
ORV_RECORD(BeamLook, Tint, Width, Duration)

template <AttackKind K, typename LevelT, typename TuningT>
class TunedAttack : public Attack {
 public:
  static constexpr AttackKind kKind = K;
  using LevelType = LevelT;
  using TuningType = TuningT;

  TunedAttack() {
    Kind = K;
    Name = NameOf(K);
  }

  TuningT Tuning;
  std::vector<LevelT> LevelSpecs;
};

}  // namespace orv::weapons
