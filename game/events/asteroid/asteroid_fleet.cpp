/*
 * Keeps one ship object for each ship the economy says is owned, and moves weapon objects between
 * them whenever ownership or assignment changes. Sync does that reconciling and needs a field, so
 * SetField has to come before any ship exists. Each frame Update turns an angle around the current
 * rock, derives the anchor cell from it and then updates the ships in slot order. Hold freezes the
 * orbit and parks the ships; Release realigns the orbit to wherever they are by then. Slots follow
 * the order in which ships were added, while economy calls use ship numbers, so the two indices
 * must not be mixed.
 */
#include "game/events/asteroid/asteroid_fleet.h"

#include <algorithm>
#include <cmath>

#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_run.h"
#include "game/events/asteroid/asteroid_ship.h"
#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {
namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kRad2Deg = 57.29577951308232f;

}  // namespace

AsteroidFleet::AsteroidFleet(AsteroidRun& run, run::PlayerShip tuning) : run_(run) {
  run::ApplyShipTuning(tuning, tuning_);
  by_number_.assign(std::max(0, run_.economy.ShipCount()), nullptr);
  mounted_on_.assign(std::max(0, run_.economy.WeaponCount()), -1);
  // Both handlers capture this, which is why the destructor disconnects them. Until a field is
  // set, Sync returns at once and these signals change nothing.
  fleet_changed_ = run_.FleetChanged.Connect([this] { Sync(); });
  weapon_unlocked_ = run_.WeaponUnlocked.Connect([this](std::int32_t) { Sync(); });
}

AsteroidFleet::~AsteroidFleet() {
  fleet_changed_.Disconnect();
  weapon_unlocked_.Disconnect();
}

// Works in cells, then converts to world. With a rock of radius 5 and a standoff of 6, slot 0
// enters 5 + 6 + 8 = 19 cells left of the rock's centre. A negative current chunk falls back to
// rock 0.
Vec2 AsteroidFleet::EntryPoint(std::int32_t slot) const {
  if (!field_) return {};
  const std::int32_t rock = std::max(field_->CurrentChunk(), 0);
  const Vec2 c = field_->RockCenterCell(rock);
  const float r = field_->RockRadius(rock);
  const float standoff = run_.config() ? (*run_.config())->ShipStandoff : 6.0f;
  Vec2 o;
  if (slot > 0) o = slot % 2 == 1 ? Vec2{-2.4f, 1.8f} : Vec2{-2.4f, -1.8f};
  return field_->CellPointToWorld({c.x - (r + standoff + 8) + o.x, c.y + o.y});
}

void AsteroidFleet::SetField(AsteroidField* field) {
  field_ = field;
  // Cleared before Sync so that ships created there start at their entry point and not beside an
  // anchor left over from the previous field.
  chunk_ = -1;
  Sync();
  for (std::size_t slot = 0; slot < ships_.size(); ++slot)
    ships_[slot]->SetField(field_, EntryPoint(static_cast<std::int32_t>(slot)));
  if (!field_) return;
  chunk_ = field_->CurrentChunk();
  AlignOrbit();
  UpdateAnchor(0);
}

void AsteroidFleet::Sync() {
  if (!field_) return;
  const std::int32_t count = run_.economy.ShipCount();
  if (static_cast<std::int32_t>(by_number_.size()) < count) by_number_.resize(count, nullptr);
  for (std::int32_t s = 0; s < count; ++s) {
    // A ship number that already has an object is skipped, so repeated calls create no duplicates.
    // Nothing here removes a ship.
    if (by_number_[s] || !run_.economy.IsShipOwned(s)) continue;
    const auto slot = static_cast<std::int32_t>(ships_.size());
    const float standoff = kGroupRadius * 2.5f;
    // The first ship, or any ship added while no rock is current, starts at the entry. Later ones
    // appear 3 * 2.5 = 7.5 cells outward from the anchor along its normal.
    const Vec2 at = slot == 0 || chunk_ < 0 ? EntryPoint(slot)
                                            : field_->CellPointToWorld(anchor_cell_ + anchor_normal_ * standoff);
    owned_.push_back(std::make_unique<AsteroidShip>(*this, run_, s, tuning_, at, now_));
    AsteroidShip* ship = owned_.back().get();
    ship->SetField(field_, at);
    by_number_[s] = ship;
    ships_.push_back(ship);
  }
  // Weapons come after ships because mounting looks the target up through ShipAt, which must
  // already know a ship bought in the same change.
  const std::int32_t weapons = run_.economy.WeaponCount();
  if (static_cast<std::int32_t>(mounted_on_.size()) < weapons) mounted_on_.resize(weapons, -1);
  const auto& defs = (*run_.config())->Weapons;
  for (std::int32_t w = 0; w < weapons; ++w) {
    const bool owned = run_.economy.IsWeaponOwned(w);
    if (defs[w].OnEveryShip) {
      for (AsteroidShip* ship : ships_) {
        if (owned && !ship->HasWeapon(w))
          ship->Mount(AsteroidWeapon::Create(defs[w], w, *ship));
        else if (!owned && ship->HasWeapon(w))
          ship->Unmount(w);
      }
      continue;
    }
    const std::int32_t target = owned ? run_.economy.WeaponShip(w) : -1;
    // An unchanged assignment keeps its existing weapon object, along with any state that object
    // holds.
    if (target == mounted_on_[w]) continue;
    if (AsteroidShip* old = ShipAt(mounted_on_[w])) old->Unmount(w);
    // Stays -1 when the target ship has no object yet, so a later Sync tries the mount again.
    mounted_on_[w] = -1;
    if (AsteroidShip* ship = ShipAt(target)) {
      ship->Mount(AsteroidWeapon::Create(defs[w], w, *ship));
      mounted_on_[w] = target;
    }
  }
}

void AsteroidFleet::Hold(Vec2 world) {
  holding_ = true;
  hold_cell_ = field_ ? field_->WorldToCell(world) : world;
  for (AsteroidShip* s : ships_) {
    if (field_) s->SetPosition(field_->CellPointToWorld(HoldSlot(*s)));
    s->ResetMotion();
  }
}

void AsteroidFleet::Release() {
  holding_ = false;
  if (!field_) return;
  chunk_ = field_->CurrentChunk();
  AlignOrbit();
  UpdateAnchor(0);
}

Vec2 AsteroidFleet::HoldSlot(const AsteroidShip& ship) const {
  // Slot 0 sits at the hold point and the others pair up behind it: slots 1 and 2 give k = 1, at
  // (-3, 2.4) and (-3, -2.4), and slot 3 gives k = 2, at (-6, 4.8).
  const std::int32_t a = SlotOf(ship);
  if (a == 0) return hold_cell_;
  const float k = static_cast<float>((a + 1) / 2);
  return {hold_cell_.x - 3 * k, hold_cell_.y + (a % 2 == 1 ? 2.4f : -2.4f) * k};
}

Vec2 AsteroidFleet::Centroid() const {
  if (ships_.empty()) return field_ ? EntryPoint(0) : Vec2{};
  Vec2 sum;
  for (const AsteroidShip* s : ships_) sum += s->Position();
  return sum / static_cast<float>(ships_.size());
}

AsteroidShip* AsteroidFleet::ShipAt(std::int32_t ship) const {
  return ship >= 0 && ship < static_cast<std::int32_t>(by_number_.size()) ? by_number_[ship] : nullptr;
}

std::int32_t AsteroidFleet::SlotOf(const AsteroidShip& ship) const {
  for (std::size_t i = 0; i < ships_.size(); ++i)
    if (ships_[i] == &ship) return static_cast<std::int32_t>(i);
  return 0;
}

// Prefers the named ship, then falls back to the first ship in slot order that carries the weapon.
// Returns null when none does.
AsteroidWeapon* AsteroidFleet::FindWeapon(std::int32_t weapon, std::int32_t ship) const {
  if (AsteroidShip* s = ShipAt(ship))
    if (AsteroidWeapon* w = s->FindWeapon(weapon)) return w;
  for (const AsteroidShip* s : ships_)
    if (AsteroidWeapon* w = s->FindWeapon(weapon)) return w;
  return nullptr;
}

bool AsteroidFleet::AnyShipFiring() const {
  return std::any_of(ships_.begin(), ships_.end(), [](const AsteroidShip* s) { return s->CanFire(); });
}

// Takes the orbit angle from where the ships are now, so a new rock or a release does not swing
// the anchor to an unrelated side. Ships sitting on the rock's centre give no direction, so the
// left side (pi) is used. Setting face_ to -1 makes the next UpdateAnchor snap to the surface
// instead of sliding.
void AsteroidFleet::AlignOrbit() {
  if (chunk_ < 0 || !field_) return;
  const Vec2 d = field_->WorldToCell(Centroid()) - field_->RockCenterCell(chunk_);
  phase_ = d.sqrMagnitude() > 0.0001f ? std::atan2(d.y, d.x) : 3.1415927f;
  face_ = -1;
}

// Marches inward in half-cell steps and returns the distance of the first solid cell belonging to
// this rock; a radius of 4 starts at 6.8. Cells of other rocks on the ray are ignored. Returns 0
// if the ray meets nothing, which leaves the anchor one standoff from the centre.
float AsteroidFleet::FaceDistance(std::int32_t rock, Vec2 centre, Vec2 dir) const {
  for (float r = 1.45f * field_->RockRadius(rock) + 1; r > 0; r -= 0.5f) {
    const Vec2 p = centre + dir * r;
    const auto x = static_cast<std::int32_t>(std::floor(p.x)), y = static_cast<std::int32_t>(std::floor(p.y));
    if (field_->IsSolid(x, y) && field_->RockAt(x, y) == rock) return r;
  }
  return 0;
}

void AsteroidFleet::UpdateAnchor(float dt) {
  if (chunk_ < 0 || !field_) return;
  const Vec2 dir{std::cos(phase_), std::sin(phase_)};
  const Vec2 centre = field_->RockCenterCell(chunk_);
  const float f = FaceDistance(chunk_, centre, dir);
  // Mining changes the surface in jumps, so the face distance slides at kFaceSlide cells per
  // second: a 0.05 s frame moves it by at most 0.2. A dt of 0 snaps it.
  if (dt > 0 && face_ >= 0) {
    const float step = dt * kFaceSlide;
    face_ = std::fabs(f - face_) <= step ? f : face_ + (f > face_ ? step : -step);
  } else {
    face_ = f;
  }
  const float standoff = run_.config() ? (*run_.config())->ShipStandoff : 6.0f;
  anchor_normal_ = dir;
  anchor_cell_ = centre + dir * (face_ + standoff);
}

float AsteroidFleet::NearestBlockAngle() {
  field_->RockCells(chunk_, cells_);
  // With no cells left, the current angle is returned so the hunt stays put.
  if (cells_.empty()) return phase_ * kRad2Deg;
  const Vec2 from = field_->WorldToCell(Centroid());
  std::int32_t best = cells_[0];
  float best_d = 1e30f;
  for (std::int32_t k : cells_) {
    // A cell index is x + y * size, and the half added gives the cell's middle: at size 64, index
    // 130 is (2.5, 2.5).
    const Vec2 c{k % field_->Size() + 0.5f, k / field_->Size() + 0.5f};
    const float d = (c - from).sqrMagnitude();
    if (d < best_d) best = k, best_d = d;
  }
  const Vec2 c = Vec2{best % field_->Size() + 0.5f, best / field_->Size() + 0.5f} - field_->RockCenterCell(chunk_);
  return std::atan2(c.y, c.x) * kRad2Deg;
}

void AsteroidFleet::Update(float dt) {
  now_ += dt;
  if (!field_) return;
  if (!holding_) {
    if (field_->CurrentChunk() != chunk_) {
      chunk_ = field_->CurrentChunk();
      AlignOrbit();
    }
    if (chunk_ >= 0) {
      const bool working = AnyShipFiring();
      const float standoff = run_.config() ? (*run_.config())->ShipStandoff : 6.0f;
      const float creep = run_.config() ? (*run_.config())->OrbitCreep : 0.2f;
      const float radius = std::max(field_->RockRadius(chunk_) + standoff, 3.0f);
      const float v = (run_.config() ? (*run_.config())->ShipSpeed : 1.35f) * run_.economy.FlightSpeedMult();
      if (working) {
        // Linear speed divided by radius gives radians per second. A speed of 1.35, creep of 0.2
        // and radius of 10 turn the orbit by 0.027 rad/s.
        phase_ += v * creep / radius * dt;
        // A zero timer makes the first frame without a firing ship pick a target at once.
        hunt_timer_ = 0;
      } else {
        hunt_timer_ -= dt;
        if (hunt_timer_ <= 0) {
          hunt_timer_ = kHuntRetargetSeconds;
          hunt_angle_ = NearestBlockAngle();
        }
        // Folds the difference into half a turn either way so the orbit takes the shorter side:
        // from 6.2 to 0.1 the raw -6.1 becomes about +0.18.
        float delta = std::fmod(hunt_angle_ / kRad2Deg - phase_, kTwoPi);
        if (delta > kTwoPi / 2) delta -= kTwoPi;
        if (delta < -kTwoPi / 2) delta += kTwoPi;
        const float step = v * kHuntSpeed / radius * dt;
        phase_ = std::fabs(delta) <= step ? hunt_angle_ / kRad2Deg : phase_ + (delta > 0 ? step : -step);
      }
      phase_ = std::fmod(phase_, kTwoPi);
      if (phase_ < 0) phase_ += kTwoPi;
      UpdateAnchor(dt);
    }
  }
  // Runs even while holding or with no current rock, and after the anchor has moved for this
  // frame.
  for (AsteroidShip* s : ships_) s->Update(dt, now_);
}

}  // namespace orv::events
