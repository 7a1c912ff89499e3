#pragma once
// The view of the eight weapon kinds beyond the line weapons, on the effects toolkit: the chain
// arc's and the tree's lightning bolts, the scatter burst's pellets, the mortar's shell streak and
// blast rings, the nova's ring and crackle, the rotating star's arms and cutting glow, the saw's
// spoked blades and the shuriken's curled blades, plus the impact flashes and bursts the logic
// records. It sits on the ship's view object and mirrors the state its weapons' logic exposes;
// every line is made on demand under this object and reused.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/line_renderer.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/weapon_line_set.h"

namespace orv::weapons {

class AreaWeaponFx : public Component {
 public:
  // Draws this weapon from now on. False (and nothing kept) for kinds it does not draw, or a
  // weapon already drawn here.
  bool Add(const std::shared_ptr<Attack>& weapon);
  void Remove(const Attack* weapon);
  int WeaponCount() const { return static_cast<int>(entries_.size()); }

  // Mirrors the weapons' state into the lines and shows new impacts. LateUpdate calls it, so
  // what the weapons did in a frame is drawn in that frame.
  void Sync();
  void LateUpdate() override { Sync(); }

  // The lines currently shown for a weapon (for tests and reviews).
  int VisibleLines(const Attack* weapon) const;

 private:
  // The weapon's class among those drawn here, found once when it is added: asking every frame
  // was a chain of dynamic casts over type information the frame otherwise never reads.
  enum class Shape : std::uint8_t { Chain, Scatter, Tree, Mortar, Nova, Star, Saw, Shuriken, None };
  static Shape ShapeOf(const Attack* weapon);
  struct Entry {
    std::weak_ptr<Attack> weapon;
    const Attack* key = nullptr;
    Shape shape = Shape::None;
    WeaponLineSet lines;  // the kind's own lines, by slot
    std::vector<std::unique_ptr<BeamFx>> beams;
    std::vector<std::unique_ptr<PolyBeamFx>> bolts;
    // Per beam or bolt: shown after its last tick. A hidden one stays hidden until this view
    // shows it again, so its tick (two cold objects read to find it hidden) is skipped.
    std::vector<std::uint8_t> beams_on, bolts_on;
    std::vector<std::uint32_t> seen_shots;
    std::uint64_t seen_marks = 0;
  };
  LineRenderer* LineAt(Entry& e, std::size_t slot, const Color& colour, float width, int points, bool loop = false,
                       bool smooth = false);
  void HideFrom(Entry& e, std::size_t slot);
  void SyncChain(Entry& e, const ChainArcAttack& a);
  void SyncScatter(Entry& e, const ScatterBurstAttack& a);
  void SyncTree(Entry& e, const TreeLightningAttack& a);
  void SyncMortar(Entry& e, const MortarAttack& a);
  void SyncNova(Entry& e, const ShockwaveNovaAttack& a);
  void SyncStar(Entry& e, const RotatingAoeAttack& a);
  void SyncSaw(Entry& e, const OrbitingSawAttack& a);
  void SyncShuriken(Entry& e, const ShurikenAttack& a);
  void SyncImpacts(Entry& e, const ImpactMarks& marks);
  // The bolt's or beam's tick while it may be shown; `on` keeps what it was after it.
  static void TickBolt(PolyBeamFx& bolt, std::uint8_t& on);
  static void TickBeam(BeamFx& beam, std::uint8_t& on);

  std::vector<Entry> entries_;
};

}  // namespace orv::weapons
