/*
 * Keeps the ship's scene object in step with its flight logic: Awake builds the glow and the hull
 * as child objects, and each Update ticks the logic by the scaled frame time and then copies the
 * resulting pose to the transform.
 */
#include "game/run/views/ship_view.h"

#include "engine/core/time.h"
#include "game/run/views/run_look.h"

namespace orv::run {

void ShipView::Awake() {
  default_hull_ = RunLook::ShipHull();
  auto* marker = GameObject::Create("Marker", transform())->AddComponent<SpriteRenderer>();
  marker->SetSprite(RunLook::ShipMarker());
  marker->SetSortingOrder(9);
  marker_ = marker;
  auto* hull = GameObject::Create("Hull", transform())->AddComponent<SpriteRenderer>();
  hull->SetSprite(default_hull_);
  // One above the glow's 9, so the hull is drawn over it.
  hull->SetSortingOrder(10);
  hull_ = hull;
}

void ShipView::SetState(Vec2 world_pos, Vec2 heading) {
  ship_.SetState(world_pos, heading);
  SyncTransform();
}

void ShipView::AddWeapon(const std::shared_ptr<ShipWeapon>& weapon) {
  if (!weapon) return;
  if (ShipWeaponViews::Attach) ShipWeaponViews::Attach(*this, weapon);
}

void ShipView::SetHullSprite(SpritePtr sprite) {
  // Before Awake has made the hull there is nothing to set, so the call has no effect.
  if (SpriteRenderer* hull = hull_.get()) hull->SetSprite(sprite ? std::move(sprite) : default_hull_);
}

void ShipView::SetHullColor(const Color& color) {
  if (SpriteRenderer* hull = hull_.get()) hull->color = color;
}

void ShipView::SyncTransform() {
  const Vec2 p = ship_.Position();
  transform()->SetPositionAndRotation({p.x, p.y, 0}, ship_.VisualAngleDeg());
}

void ShipView::Step(float dt) {
  ship_.Tick(dt);
  SyncTransform();
}

void ShipView::Update() {
  // The logic itself stands still while the game is paused.
  Step(Time::deltaTime());
}

}  // namespace orv::run
