/*
 * Mirrors the fleet into renderers: Sync makes or moves a hull for each ship and copies each
 * weapon's visible lines into reused line renderers. Weapon looks are first marked unseen, marked
 * seen as their weapon turns up, and swept if still unseen. A weapon clears its events at the
 * start of its tick, so Sync has to run between ticks to play them.
 */
#include "game/events/asteroid/scene/asteroid_fleet_view.h"

#include "game/events/asteroid/asteroid_fleet.h"
#include "game/events/asteroid/asteroid_ship.h"
#include "game/events/asteroid/asteroid_weapon.h"
#include "game/events/asteroid/scene/asteroid_look.h"
#include "game/mining/ship_content.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::events {

SpriteRenderer* AsteroidFleetView::HullOf(const AsteroidShip* ship) const {
  auto it = hulls_.find(ship);
  return it == hulls_.end() ? nullptr : it->second.get();
}

int AsteroidFleetView::VisibleLines() const {
  int n = 0;
  for (const auto& [w, look] : weapons_) n += look.lines.Visible();
  return n;
}

void AsteroidFleetView::Sync() {
  if (!fleet_) return;
  for (auto& [w, look] : weapons_) look.seen = false;
  for (AsteroidShip* ship : fleet_->Ships()) {
    Ref<SpriteRenderer>& hull = hulls_[ship];
    if (!hull) {
      auto* sr = GameObject::Create("Hull", transform())->AddComponent<SpriteRenderer>();
      sr->SetSprite(AsteroidLook::Hull(ship->Index()));
      // The rarity's colour over the ship's own, so the hulls tell apart without rarity colours.
      const Color rarity = run::ShipConfig::ResolveHullRarityColor(nullptr, static_cast<std::int32_t>(ship->Def().Rarity));
      const Color own = ship->Def().Color.c;
      // Multiplied channel by channel: (1, 0.5, 0) over (0.5, 0.5, 1) gives (0.5, 0.25, 0).
      sr->color = {rarity.r * own.r, rarity.g * own.g, rarity.b * own.b, 1};
      sr->SetSortingOrder(kHullOrder);
      hull = sr;
    }
    Transform* t = hull->transform();
    const Vec2 p = ship->Position();
    t->setPosition({p.x, p.y, 0});
    t->setRotationZ(ship->DrawnAngle());
    const float s = ship->HullScale();
    t->setLocalScale({s, s, 1});
    for (const auto& w : ship->Weapons()) SyncWeapon(*w);
  }
  // The key of an unseen look may point to a destroyed weapon, so it is not dereferenced. The
  // renderers go first, as erasing drops the look that holds them.
  for (auto it = weapons_.begin(); it != weapons_.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    it->second.lines.DestroyAll();
    it = weapons_.erase(it);
  }
}

void AsteroidFleetView::SyncWeapon(AsteroidWeapon& weapon) {
  WeaponLook& look = weapons_[&weapon];
  look.seen = true;
  // The shown lines take the first slots in order; a slot may serve another line next frame, so
  // its width is set with its shape.
  std::size_t slot = 0;
  const float glow = weapons::RuntimeFx::GlowWidthMultiplier();
  for (const AsteroidFxLine& l : weapon.Lines()) {
    if (!l.visible || l.points.size() < 2) continue;
    LineRenderer* r = look.lines.At(transform(), "AsteroidFx", slot++, l.start, l.end, l.width,
                                    static_cast<int>(l.points.size()), l.closed);
    // A negative end width means an even line: 0.05 with a glow of 2 gives 0.1 at both ends.
    r->SetWidth(l.width * glow, (l.end_width < 0 ? l.width : l.end_width) * glow);
    for (std::size_t k = 0; k < l.points.size(); ++k) r->SetPosition(static_cast<int>(k), {l.points[k].x, l.points[k].y, 0});
  }
  // Slots left from a busier frame are hidden: if five lines were shown and now three are, slots 3
  // and 4 go dark.
  look.lines.HideFrom(slot);
  for (const AsteroidFxEvent& e : weapon.Events()) {
    const Vec3 at{e.at.x, e.at.y, 0};
    // The event's size is divided by the effects' flash size, 0.5 against 0.25 giving 2; the floor
    // keeps a zero from dividing.
    const float size = e.size / std::max(0.01f, weapons::RuntimeFx::ImpactFlashSize());
    if (e.kind == AsteroidFxEvent::Kind::Flash) {
      weapons::ImpactFx::Flash(at, e.color, size);
    } else {
      weapons::ImpactFx::Burst(at, e.color, size, e.count);
    }
    ++played_;
  }
  // Without this a second Sync before the next tick would play them twice.
  weapon.Events().clear();
}

void AsteroidFleetView::Clear() {
  for (auto& [w, look] : weapons_) look.lines.DestroyAll();
  weapons_.clear();
  for (auto& [s, hull] : hulls_)
    if (SpriteRenderer* sr = hull.get()) Destroy(sr->gameObject());
  hulls_.clear();
}

}  // namespace orv::events
