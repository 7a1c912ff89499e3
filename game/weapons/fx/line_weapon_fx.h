#pragma once
// The view of the line weapons: draws the laser's and the drill lance's shots with BeamFx. It
// sits on the ship's view object, watches the beams its weapons' logic times, and shows a glow
// beam with impact feedback for every new shot: one BeamFx per parallel shot index, made on
// demand under this object ("BasicAttackBeam0", "DrillLanceBeam0") and reused for every shot.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/line_attacks.h"

namespace orv::weapons {

class LineWeaponFx : public Component {
 public:
  // Draws this weapon's shots from now on. False (and nothing kept) for kinds that are not
  // line weapons, or a weapon already drawn here.
  bool Add(const std::shared_ptr<Attack>& weapon);
  // Stops drawing the weapon and removes its beams.
  void Remove(const Attack* weapon);
  int WeaponCount() const { return static_cast<int>(entries_.size()); }

  // Shows the shots fired since the last call and advances every beam. LateUpdate calls it, so
  // the shots of a frame are drawn in that frame whatever ticked the weapons in Update.
  void Sync();
  void LateUpdate() override { Sync(); }

  // The beams of a weapon (empty when it is not drawn here).
  const std::vector<std::unique_ptr<BeamFx>>& BeamsOf(const Attack* weapon) const;

 private:
  struct Entry {
    std::weak_ptr<Attack> weapon;
    const Attack* key = nullptr;
    // The weapon's shot list, found once: it lives as long as the weapon, which is checked first.
    const std::vector<BeamShot>* shots = nullptr;
    std::vector<std::unique_ptr<BeamFx>> beams;
    std::vector<BeamShot> seen;
  };
  BeamFx& BeamAt(Entry& e, int index);
  std::vector<Entry> entries_;
};

}  // namespace orv::weapons
