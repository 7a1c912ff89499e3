#pragma once
// The view of the five supernova weapons on the effects toolkit: the black hole's rim, swirl and
// core, the nebula's drifting cloud, the quasar's prism, feed and rays, the starfall's comet
// streaks and the void seekers' wisps with their trails, and of the exotic weapons (the photon
// cascade's lattice beams, the ion cage's outline, lattice and shock, the prism lattice's lines, the gravity claw's frame, chunk, tether and shards, the solar scythe's crescent blades and burn bands), plus the lit cells, glows and chips their effects record. Every line comes from the shared glow material and every lit cell or chip is one particle
// of two shared spark systems, so a frame of effects stays a few draw calls. It sits on the ship's
// view object and mirrors the state the weapons' logic exposes.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "game/weapons/fx/supernova_disc_fx.h"
#include "game/weapons/fx/weapon_line_set.h"
#include "game/weapons/gravity_claw_attack.h"
#include "game/weapons/ion_cage_attack.h"
#include "game/weapons/photon_cascade_attack.h"
#include "game/weapons/prism_lattice_attack.h"
#include "game/weapons/solar_scythe_attack.h"
#include "game/weapons/supernova_attacks.h"

namespace orv::weapons {

class SupernovaWeaponFx : public Component {
 public:
  // Draws this weapon from now on; false for other kinds or a weapon already drawn here.
  bool Add(const std::shared_ptr<Attack>& weapon);
  void Remove(const Attack* weapon);
  int WeaponCount() const { return static_cast<int>(entries_.size()); }
  void Sync();
  void LateUpdate() override { Sync(); }
  int VisibleLines(const Attack* weapon) const;
  // Whether the weapon's shader quad (the black hole's disc, the nebula's wave) is drawn now.
  bool QuadShown(const Attack* weapon) const;
  // Turns the recorded lit cells, glows and chips into particles (once per frame, from any view).
  static void DrainCells();
  // Drops the lit cells, glows and chips of the previous planet.
  static void ClearCells();

 private:
  struct Entry {
    std::weak_ptr<Attack> weapon;
    const Attack* key = nullptr;
    WeaponLineSet lines;
    FxQuad quad;  // the black hole's disc or the nebula's wave
    std::uint64_t seen_marks = 0;
  };
  struct Pen {
    SupernovaWeaponFx& fx;
    Entry& e;
    std::size_t slot = 0;
    LineRenderer* Line(const Color& start, const Color& end, float width, int points, bool loop = false,
                       bool smooth = false);
    void Done();
  };
  void SyncBlackHole(Pen& pen, const BlackHoleAttack& a);
  void SyncNebula(Pen& pen, const NebulaAttack& a);
  void SyncQuasar(Pen& pen, const QuasarAttack& a);
  void SyncStarfall(Pen& pen, const StarfallAttack& a);
  void SyncSeekers(Pen& pen, const VoidSeekersAttack& a);
  void SyncBeams(Pen& pen, const std::vector<ExoticBeam>& beams, float glow_alpha);
  void SyncIonCage(Pen& pen, const IonCageAttack& a);
  void SyncGravityClaw(Pen& pen, const GravityClawAttack& a);
  void SyncSolarScythe(Pen& pen, const SolarScytheAttack& a);
  static void SyncImpacts(Entry& e, const ImpactMarks& marks);
  std::vector<Entry> entries_;
  static inline Ref<ParticleSystem> lit_, chips_;
  static inline Ref<GameObject> root_;
};

}  // namespace orv::weapons
