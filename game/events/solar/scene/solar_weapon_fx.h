#pragma once
// The view of the five solar weapons on the effects toolkit: the tendrils' curling arms and their
// seed, the comets' heads and tails, the lash's whips, the constellation's lines and stars and the
// crescent's loop, plus the impacts the comet and the crescent record. It sits on the ship's view
// object beside the main weapons' views and mirrors the state the variants expose; every line is
// made on demand under this object and reused.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "game/events/solar/solar_weapons.h"
#include "game/weapons/fx/weapon_line_set.h"

namespace orv::events {

class SolarWeaponFx : public Component {
 public:
  // Whether this view draws `weapon` (one of the five variants).
  static bool Draws(const weapons::Attack* weapon);
  // Draws this weapon from now on; false (nothing kept) for a weapon it does not draw or has.
  bool Add(const std::shared_ptr<weapons::Attack>& weapon);
  int WeaponCount() const { return static_cast<int>(entries_.size()); }

  void Sync();
  void LateUpdate() override { Sync(); }

  // The lines currently shown for a weapon (for tests and reviews).
  int VisibleLines(const weapons::Attack* weapon) const;

 private:
  enum class Shape : std::uint8_t { Tendrils, Comet, Lash, Constellation, Crescent, None };
  static Shape ShapeOf(const weapons::Attack* weapon);
  struct Entry {
    std::weak_ptr<weapons::Attack> weapon;
    const weapons::Attack* key = nullptr;
    Shape shape = Shape::None;
    weapons::WeaponLineSet lines;
    std::uint64_t seen_marks = 0;
  };
  LineRenderer* LineAt(Entry& e, std::size_t slot, const Color& start, const Color& end, float width, int points,
                       bool loop = false);
  void SyncTendrils(Entry& e, const SolarTendrilsAttack& a);
  void SyncComet(Entry& e, const CometDrillAttack& a);
  void SyncLash(Entry& e, const FlareLashAttack& a);
  void SyncConstellation(Entry& e, const ConstellationAttack& a);
  void SyncCrescent(Entry& e, const CrescentBoomerangAttack& a);

  std::vector<Entry> entries_;
};

}  // namespace orv::events
