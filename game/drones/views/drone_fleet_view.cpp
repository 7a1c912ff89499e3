/*
 * Keeps one scene object per drone agent in step with the fleet's logic and draws that agent's
 * shots. Attach builds the fleet and hooks its spawn and remove callbacks to the view, which fills
 * and empties a map keyed by agent address. Each Step advances the fleet first, then the shot
 * effects, then copies every agent's pose to its object. The fleet owns the agents and the view
 * owns their shot sinks, so an agent's Fx is a borrowed pointer that must be cleared before its
 * sink dies.
 */
#include "game/drones/views/drone_fleet_view.h"

#include <algorithm>

#include "engine/core/time.h"
#include "game/drones/drone_system.h"
#include "game/drones/views/drone_look.h"
#include "game/run/views/planet_renderer.h"
#include "game/run/views/ship_view.h"
#include "game/state/player_data.h"
#include "game/weapons/attack.h"
#include "game/weapons/fx/beam_fx.h"

namespace orv::drones {

namespace {
constexpr int kPlanetBeamSortingOrder = 4;
Vec3 V3(Vec2 v) { return {v.x, v.y, 0}; }

// Sums the owned attacks' permanent DPS. Non-finite and non-positive values are skipped, since a
// single NaN would spoil the whole sum: 10, NaN and 5 give 15.
double ShipDps() {
  double sum = 0;
  for (const AttackState& s : PlayerData::GetOwnedAttacksOrdered()) {
    const double dps = weapons::Attack::PermanentEffectiveDps(s.Kind, s.UnlockStep, s.Level);
    if (std::isfinite(dps) && dps > 0) sum += dps;
  }
  return sum;
}
}  // namespace

// The shot visuals of one drone: pooled straight beams, one jagged bolt, the shared impacts.
class DroneShotFx final : public DroneShotSink {
 public:
  DroneShotFx(Transform* drone, Color colour) : drone_(drone), colour_(colour) {}

  Vec2 Muzzle() const override {
    const Vec3 p = drone_ ? drone_->position() : Vec3{};
    return {p.x, p.y};
  }
  void Bolt(Vec2 to, float width, float duration) override {
    // Built on the first shot with that call's width and duration; later shots reuse the same
    // bolt.
    if (!bolt_) bolt_ = std::make_unique<weapons::PolyBeamFx>(drone_.get(), "DroneBolt", colour_, width, duration, 0, true, true);
    const Vec3 nodes[2] = {V3(Muzzle()), V3(to)};
    bolt_->Show(nodes);
  }
  void Beam(Vec2 from, Vec2 to, float width, float duration) override {
    // A pooled beam is reused only when hidden and of exactly the same width and duration. Two
    // overlapping equal shots therefore need two beams, and a third after either has faded adds
    // none.
    for (Pooled& p : beams_)
      if (p.width == width && p.duration == duration && !p.beam->Visible()) {
        p.beam->Show(V3(from), V3(to));
        return;
      }
    auto beam = std::make_unique<weapons::BeamFx>(drone_.get(), "DroneShotBeam" + std::to_string(beams_.size()), colour_, width,
                                         duration);
    if (LineRenderer* line = beam->Line()) line->SetSortingOrder(kPlanetBeamSortingOrder);
    beam->Show(V3(from), V3(to));
    beams_.push_back({width, duration, std::move(beam)});
  }
  void Flash(Vec2 at, float size) override { weapons::ImpactFx::Flash(V3(at), colour_, size); }
  void Dust(Vec2 at) override { weapons::ImpactFx::Dust(V3(at), colour_); }
  void Burst(Vec2 at, float size, int sparks) override { weapons::ImpactFx::Burst(V3(at), colour_, size, sparks); }

  void Tick(float dt) {
    if (bolt_) bolt_->Tick(dt);
    for (Pooled& p : beams_) p.beam->Tick(dt);
  }

 private:
  struct Pooled {
    float width, duration;
    std::unique_ptr<weapons::BeamFx> beam;
  };
  Ref<Transform> drone_;
  Color colour_;
  std::unique_ptr<weapons::PolyBeamFx> bolt_;
  std::vector<Pooled> beams_;
};

DroneFleetView* DroneFleetView::Attach(run::ShipView* ship, run::PlanetRenderer* planet, const DroneConfig* config) {
  if (!ship || !planet || !config) return nullptr;
  GameObject* root = GameObject::Create("DroneFleetRoot");
  auto* view = root->AddComponent<DroneFleetView>();
  view->ship_ = ship;
  view->planet_ = planet;
  Ref<run::ShipView> ship_ref(ship);
  // The getters hold a Ref, so once the ship has gone they yield a zero position and speed.
  FleetShip source{[ship_ref] { return ship_ref ? ship_ref->Logic().Position() : Vec2{}; },
                   [ship_ref] {
                     return ship_ref ? ship_ref->Logic().EffectiveMoveSpeed() * ship_ref->Logic().TravelBoostMultiplier()
                                     : 0.0f;
                   },
                   [] { return ShipDps(); }};
  view->fleet_ = std::make_unique<DroneFleet>(config, &planet->Frame(), std::move(source));
  // Both hooks are set before the first rebuild, so the agents it spawns get their objects too.
  view->fleet_->on_spawn = [view](DroneAgent& a) { view->Spawn(a); };
  view->fleet_->on_remove = [view](DroneAgent& a) { view->Remove(a); };
  view->now_ = Time::time();
  view->fleet_->RebuildAgents(view->now_);
  view->changed_ = DroneSystem::Changed().Connect([view] {
    // The fleet reads the planet's grid when it spawns: never once the planet has gone.
    if (view->fleet_ && view->ship_ && view->planet_) view->fleet_->RebuildAgents(view->now_);
  });
  // Places the drones at once; Spawn leaves them at zero scale until a sync.
  view->Sync();
  return view;
}

void DroneFleetView::Spawn(DroneAgent& agent) {
  DroneObject o;
  GameObject* go = GameObject::Create("Drone_" + agent.Definition->Id, transform());
  const Color colour = DroneLook::RarityColor(agent.Definition->Rarity);
  auto* glow = GameObject::Create("Glow", go->transform())->AddComponent<SpriteRenderer>();
  glow->SetSprite(DroneLook::Glow());
  glow->color = colour.WithAlpha(0.45f);
  glow->SetSortingOrder(fleet_->Config()->DroneSortingOrder - 1);
  // Relative to the drone: at an agent scale of 0.5 the glow is drawn at 0.8.
  glow->transform()->setLocalScale({1.6f, 1.6f, 1});
  auto* body = go->AddComponent<SpriteRenderer>();
  body->SetSprite(DroneLook::Sprite(agent.Definition->Weapon));
  body->color = colour;
  body->SetSortingOrder(fleet_->Config()->DroneSortingOrder);
  go->transform()->setPosition(V3(agent.Position));
  go->transform()->setLocalScale({0, 0, 1});
  o.object = go;
  o.body = body;
  o.fx = std::make_unique<DroneShotFx>(go->transform(), colour);
  // Stays valid after the move below, which hands over ownership without relocating the sink.
  agent.Fx = o.fx.get();
  objects_[&agent] = std::move(o);
}

void DroneFleetView::Remove(DroneAgent& agent) {
  auto it = objects_.find(&agent);
  if (it == objects_.end()) return;
  // Cleared before the erase, which frees the sink it points to.
  agent.Fx = nullptr;
  if (GameObject* go = it->second.object.get()) Destroy(go);
  objects_.erase(it);
}

void DroneFleetView::Sync() {
  for (const auto& a : fleet_->Agents()) {
    auto it = objects_.find(a.get());
    if (it == objects_.end()) continue;
    if (GameObject* go = it->second.object.get()) {
      Transform* t = go->transform();
      t->SetPositionAndRotation(V3(a->Position), a->AngleDeg);
      t->setLocalScale({a->Scale, a->Scale, 1});
    }
  }
}

void DroneFleetView::Step(float dt) {
  if (!ship_ || !planet_) {
    Destroy(gameObject());
    return;
  }
  // Written as a negation so that a NaN step is rejected as well as zero and negative ones.
  if (!(dt > 0)) return;  // paused: the drones and their strikes wait
  // Seeded from the engine time in Attach, then advanced only here, so paused time never counts
  // for the fleet.
  now_ += dt;
  fleet_->Tick(dt, now_);
  for (auto& [agent, o] : objects_)
    if (o.fx) o.fx->Tick(dt);
  Sync();
}

void DroneFleetView::OnDestroy() {
  // Disconnected first so that no change signal can rebuild the fleet during teardown.
  changed_ = ScopedConnection();
  if (fleet_) {
    fleet_->on_spawn = nullptr;
    fleet_->on_remove = nullptr;
  }
  // The map's keys point at agents the fleet owns, so this must run before the fleet is reset.
  for (auto& [agent, o] : objects_) agent->Fx = nullptr;
  objects_.clear();
  fleet_.reset();
}

}  // namespace orv::drones
