/*
 * Draws one run's satellite fleet and drives its simulation. Attach creates the logic, the root
 * object and the ring, connects the listeners and asks for the first agents; from then on Step
 * ticks the logic, whose callbacks spawn shells and lances, and afterwards moves the figures to
 * the agents' new places. Figures are matched to agents by index alone, so looks_ has to be remade
 * whenever the agent list changes. Shells are pooled and reused, while lances belong to their
 * figure and go with it.
 */
#include "game/satellites/views/satellite_fleet_view.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_factory.h"
#include "game/mining/ship_content.h"
#include "game/run/views/planet_renderer.h"
#include "game/satellites/satellite_orbit_ring.h"
#include "game/satellites/satellite_system.h"
#include "game/satellites/views/satellite_look.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::satellites {

namespace {
// Lances kept per figure; a fifth shot takes over the first one again.
constexpr int kLancesPerAgent = 4;
constexpr float kRingTime = 0.18f;
// Seconds from the impact until a shell returns to the pool. It stays above kRingTime, or the ring
// would be cut off while still growing.
constexpr float kLinger = 0.9f;
constexpr int kRingPoints = 32;
constexpr float kTau = 6.28318530718f;

Vec3 V3(Vec2 v) { return {v.x, v.y, 0}; }
Color ToColor(const RgbaColor& c) { return {c.r, c.g, c.b, c.a}; }
Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

SatelliteFleetView* SatelliteFleetView::Attach(GameObject* ship_object, run::PlanetRenderer* planet,
                                               std::function<double()> ship_dps, int disk_radius) {
  const SatelliteConfig* config = SatelliteSystem::Config();
  if (!ship_object || !planet || !config) return nullptr;
  auto* view = ship_object->AddComponent<SatelliteFleetView>();
  view->planet_ = planet;
  // The inputs carry the address of the planet's frame and a raw pointer to the view; the view
  // owns the fleet, so the callback's target outlives it. The seed depends on the disk radius
  // only: radius 100 gives 791917, the same on each run of that size.
  view->fleet_ = std::make_unique<SatelliteFleet>(SatelliteFleet::Inputs{
      .config = config,
      .planet = &planet->Frame(),
      .ship_dps = std::move(ship_dps),
      .in_view = [view](Vec2 p) { return view->InView(p); },
      .seed = static_cast<std::uint32_t>(disk_radius * 7919 + 17)});
  // BuildRing asks the fleet for its orbit radius and hangs the ring on root_, so the fleet, its
  // disk size and the root all come before it.
  view->fleet_->SetDiskRadiusCells(disk_radius);
  view->root_ = GameObject::Create("SatelliteFleetRoot");
  view->BuildRing();
  SatelliteFleet& fleet = *view->fleet_;
  // The listeners go in before the first RebuildAgents, so that the change it reports already
  // reaches SyncLooks and the first figures appear.
  fleet.listener.launched = [view](const SatelliteAgent& a) { view->OnLaunched(a); };
  fleet.listener.hit = [view](const SatelliteAgent& a, std::size_t i) { view->OnHit(a, i); };
  fleet.listener.agents_changed = [view] { view->SyncLooks(); };
  fleet.RebuildAgents();
  view->changed_ = SatelliteSystem::Changed.Connect(view, [view] {
    if (view->fleet_) view->fleet_->RebuildAgents();
  });
  Active = view;
  return view;
}

// Disconnects first, so that no change signal reaches a view whose fleet is going. Active is
// cleared only while it still names this view, because the next ship's view may have taken the
// place already.
void SatelliteFleetView::OnDestroy() {
  changed_.Disconnect();
  if (GameObject* root = root_.get()) Destroy(root);
  looks_.clear();
  shells_.clear();
  fleet_.reset();
  if (Active == this) Active = nullptr;
}

bool SatelliteFleetView::RingVisible() const {
  GameObject* ring = ring_.get();
  return ring && ring->activeSelf();
}

int SatelliteFleetView::LiveShells() const {
  return static_cast<int>(std::ranges::count_if(shells_, [](const Shell& s) { return s.live; }));
}

// Builds the ring's mesh once, around its own origin; Step then only moves the object to the
// planet's centre. It starts hidden, and SyncLooks shows it when there are satellites.
void SatelliteFleetView::BuildRing() {
  const SatelliteConfigData& cfg = fleet_ ? SatelliteSystem::Config()->Data() : SatelliteConfigData{};
  const OrbitRingGeometry g = BuildOrbitRing(cfg, fleet_ ? fleet_->OrbitRadiusWorld() : 1.0f);
  auto mesh = Mesh::Create();
  std::vector<Vec3> positions;
  positions.reserve(g.positions.size());
  for (Vec2 p : g.positions) positions.push_back(V3(p));
  std::vector<Color> colors;
  colors.reserve(g.colors.size());
  for (const RgbaColor& c : g.colors) colors.push_back(ToColor(c));
  mesh->SetVertices(positions);
  mesh->SetColors(colors);
  mesh->SetIndices(std::span<const std::uint32_t>(g.indices));
  GameObject* ring = GameObject::Create("SatelliteOrbit", root_->transform());
  ring->AddComponent<MeshRenderer>()->SetMesh(mesh);
  ring->GetComponent<MeshRenderer>()->SetSortingOrder(cfg.OrbitLineSortingOrder);
  if (planet_) ring->transform()->setPosition(V3(planet_->Frame().WorldCenter()));
  ring->SetActive(false);
  ring_ = ring;
}

// Finds the figure by the agent's position in the fleet's array, so the argument must be a
// reference into Agents() and not a copy: the third agent gives index 2. Null when no figure
// exists for that index.
SatelliteFleetView::AgentLook* SatelliteFleetView::LookOf(const SatelliteAgent& a) {
  const auto& agents = fleet_->Agents();
  const auto i = static_cast<std::size_t>(&a - agents.data());
  return i < looks_.size() ? &looks_[i] : nullptr;
}

void SatelliteFleetView::SyncLooks() {
  if (!fleet_ || !root_) return;
  // Figures are cheap: the agents change only when the loadout does, so the looks are remade.
  for (AgentLook& l : looks_)
    if (GameObject* o = l.object.get()) Destroy(o);
  // This also frees the lances each figure owned, and any AgentLook pointer taken earlier is no
  // longer valid.
  looks_.clear();
  const SatelliteConfigData& cfg = SatelliteSystem::Config()->Data();
  for (const SatelliteAgent& a : fleet_->Agents()) {
    AgentLook look;
    look.tint = SatelliteLook::RarityColor(a.Definition->Rarity);
    GameObject* go = GameObject::Create("Satellite_" + a.Definition->Id, root_->transform());
    SatelliteLook::BuildWorld(go->transform(), a.Definition->Weapon, look.tint, cfg.SatelliteSortingOrder);
    // Placed at once, so that a new figure does not wait at the root's origin for the next Step.
    go->transform()->SetPositionAndRotation(V3(a.Position), a.RotationDeg);
    go->transform()->setLocalScale({a.Scale, a.Scale, 1});
    look.object = go;
    looks_.push_back(std::move(look));
  }
  if (GameObject* ring = ring_.get()) ring->SetActive(!looks_.empty());
}

// Fills the figure's pool up to four lances, then hands them out in turn, so a quick cascade can
// keep several beams in sight.
weapons::BeamFx& SatelliteFleetView::NextLance(AgentLook& look) {
  const DrillSettings& d = SatelliteSystem::Config()->Data().Drill;
  if (look.lances.size() < kLancesPerAgent) {
    // The beam's time follows the cascade with a floor: an interval of 0.1 gives 0.15, while 0.02
    // would give 0.03 and is raised to 0.05.
    look.lances.push_back(std::make_unique<weapons::BeamFx>(
        root_->transform(), "SatelliteLance", look.tint, d.BeamWidth * d.LanceWidthScale,
        std::max(d.CascadeInterval * 1.5f, 0.05f)));
    return *look.lances.back();
  }
  weapons::BeamFx& beam = *look.lances[look.next_lance];
  look.next_lance = (look.next_lance + 1) % look.lances.size();
  return beam;
}

// Only bombers draw something at launch: one shell for each lead hit, flying for exactly that
// hit's delay. Without a figure the shell is white.
void SatelliteFleetView::OnLaunched(const SatelliteAgent& a) {
  if (a.Definition->Weapon != SatelliteWeaponType::Bomber) return;
  const AgentLook* look = LookOf(a);
  const Color tint = look ? look->tint : Color::white();
  for (const StrikeHit& h : a.Hits)
    if (h.Lead) SpawnShell(a.Position, h.Cell, h.Delay, tint);
}

void SatelliteFleetView::OnHit(const SatelliteAgent& a, std::size_t index) {
  AgentLook* look = LookOf(a);
  if (!look || !planet_ || a.Definition->Weapon == SatelliteWeaponType::Bomber) return;  // shells show the blast
  const StrikeHit& h = a.Hits[index];
  const Vec3 p = V3(planet_->CellCenterToWorld(h.Cell.x, h.Cell.y));
  const Vec3 muzzle = V3(a.Position);
  NextLance(*look).Show(muzzle, p);
  if (a.Definition->Weapon == SatelliteWeaponType::Nova) {
    weapons::ImpactFx::Flash(p, look->tint, 0.6f);
    weapons::ImpactFx::Flash(muzzle, look->tint, 0.3f);
    return;
  }
  const DrillSettings& d = SatelliteSystem::Config()->Data().Drill;
  // In a drill strike of three hits, index 0 flashes the muzzle, all three raise dust, and index 2
  // gets the final burst in place of the small flash. A single hit gets both muzzle flash and
  // burst.
  if (index == 0) weapons::ImpactFx::Flash(muzzle, look->tint, 0.6f);
  weapons::ImpactFx::Dust(p, look->tint);
  if (index + 1 == a.Hits.size()) weapons::ImpactFx::Burst(p, look->tint, d.FinalBlastSize, 12);
  else weapons::ImpactFx::Flash(p, look->tint, 0.5f);
}

// Takes an idle shell from the pool or builds a new one, then resets its whole state, since a
// reused shell still holds the values of its last flight.
void SatelliteFleetView::SpawnShell(Vec2 from, run::Cell impact, float flight, const Color& tint) {
  const BomberSettings& b = SatelliteSystem::Config()->Data().Bomber;
  auto it = std::ranges::find_if(shells_, [](const Shell& s) { return !s.live && s.object.alive(); });
  if (it == shells_.end()) {
    Shell s;
    GameObject* go = GameObject::Create("SatelliteShell", root_->transform());
    GameObject* ball = GameObject::Create("Ball", go->transform());
    auto* sprite = ball->AddComponent<SpriteRenderer>();
    sprite->SetSprite(SpriteFactory::Glow(32, Color::white(), 1.4f));
    sprite->SetSortingOrder(5);
    const Vec2 own = sprite->GetSprite()->WorldSize();
    // Divides the wanted size by the sprite's own: 0.5 over 0.25 gives scale 2. The floor prevents
    // a division by zero.
    ball->transform()->setLocalScale({b.ShellSize / std::max(1e-4f, own.x), b.ShellSize / std::max(1e-4f, own.y), 1});
    s.object = go;
    s.ball = sprite;
    s.ring = weapons::RuntimeFx::NewLine(go->transform(), "BlastRing", tint, b.BlastScale * 0.09f, kRingPoints);
    if (LineRenderer* r = s.ring.get()) r->SetLoop(true);
    shells_.push_back(std::move(s));
    it = shells_.end() - 1;
  }
  Shell& s = *it;
  const Vec2 c = planet_->Frame().WorldCenter();
  const Vec2 d{from.x - c.x, from.y - c.y};
  const float l = std::sqrt(d.x * d.x + d.y * d.y);
  s.from = from;
  // Unit direction away from the planet's centre, along which the flight bows; straight up when
  // the start lies on the centre itself.
  s.outward = l > 1e-5f ? Vec2{d.x / l, d.y / l} : Vec2{0, 1};
  s.impact = impact;
  // The floor keeps the division by flight in StepShells finite for a hit without delay.
  s.flight = std::max(0.05f, flight);
  s.t01 = 0;
  s.arc = b.ArcHeight;
  // The half cell reaches from the centre of the impact cell to its edge: 2 cells of size 0.1 give
  // a radius of 0.25.
  s.radius = (b.RadiusCells + 0.5f) * planet_->CellSize();
  // Negative means still flying; from 0 on it counts the seconds since the blast.
  s.since_blast = -1;
  s.tint = tint;
  s.blast = Lerp(tint, Color{1, 0.3f, 0.1f, 1}, 0.6f);
  s.live = true;
  s.object->SetActive(true);
  if (SpriteRenderer* ball = s.ball.get()) {
    ball->color = tint;
    // Hidden until StepShells has placed it, or a reused ball would show for a moment at its last
    // impact.
    ball->setEnabled(false);
  }
  if (LineRenderer* r = s.ring.get()) r->setEnabled(false);
}

void SatelliteFleetView::StepShells(float dt) {
  const BomberSettings& b = SatelliteSystem::Config()->Data().Bomber;
  for (Shell& s : shells_) {
    if (!s.live || !s.object.alive()) continue;
    // Worked out anew at each step from the cell, so a shell in flight keeps its target if the
    // planet's frame moves.
    const Vec2 target = planet_->CellCenterToWorld(s.impact.x, s.impact.y);
    if (s.since_blast < 0) {
      s.t01 += dt / s.flight;
      if (s.t01 >= 1) {
        s.since_blast = 0;
        if (SpriteRenderer* ball = s.ball.get()) ball->setEnabled(false);
        // At least four particles: a blast scale of 0.2 rounds to 3 and becomes 4, a scale of 1
        // gives 14.
        weapons::ImpactFx::Burst(V3(target), s.blast, b.BlastScale * 2.2f,
                                 static_cast<int>(std::max(4.0f, std::nearbyint(b.BlastScale * 14))));
        continue;
      }
      const float t = s.t01;
      // A parabola that is zero at both ends and reaches the full arc halfway: with arc 2, t =
      // 0.25 gives 1.5 and t = 0.5 gives 2.
      const float bow = 4 * s.arc * t * (1 - t);
      const Vec2 p{s.from.x + (target.x - s.from.x) * t + s.outward.x * bow,
                   s.from.y + (target.y - s.from.y) * t + s.outward.y * bow};
      if (SpriteRenderer* ball = s.ball.get()) {
        ball->transform()->setPosition(V3(p));
        ball->setEnabled(true);
      }
      continue;
    }
    s.since_blast += dt;
    LineRenderer* ring = s.ring.get();
    const float t = s.since_blast / kRingTime;
    if (ring && t < 1) {
      // The ring grows fast and then slows while it fades: at half time k is 0.5, so it has 75% of
      // its radius and half its opacity.
      const float k = 1 - t;
      const float r = (1 - k * k) * s.radius;
      Color c = s.blast;
      c.a *= k;
      ring->SetColors(c, c);
      for (int j = 0; j < kRingPoints; ++j) {
        const float a = static_cast<float>(j) * kTau / kRingPoints;
        ring->SetPosition(j, {target.x + r * std::cos(a), target.y + r * std::sin(a), 0});
      }
      ring->setEnabled(true);
    } else if (ring) {
      ring->setEnabled(false);
    }
    if (s.since_blast >= kLinger) {
      s.live = false;
      s.object->SetActive(false);
    }
  }
}

// Tests against the camera's rectangle with a margin, so effects just off the edge still count. An
// orthographic size of 5 at aspect 0.5 gives half extents of 7 high and 5.5 wide. Without a camera
// everything is in view.
bool SatelliteFleetView::InView(Vec2 p) const {
  const Camera* cam = Camera::Main();
  if (!cam) return true;
  const Vec3 c = cam->transform()->position();
  const float h = cam->orthographicSize + 2;
  const float w = h * cam->Aspect() + 2;
  return p.x >= c.x - w && p.x < c.x + w && p.y >= c.y - h && p.y < c.y + h;
}

void SatelliteFleetView::Step(float dt) {
  if (!fleet_ || !planet_) return;
  if (dt > 0) {
    // The fleet goes first: shells launched in this tick start moving in the same step, and the
    // figures below take the agents' new positions.
    fleet_->Tick(dt);
    StepShells(dt);
  }
  if (GameObject* ring = ring_.get()) ring->transform()->setPosition(V3(planet_->Frame().WorldCenter()));
  const auto& agents = fleet_->Agents();
  // Bounded by both lists, so an agent without a figure is skipped instead of read past the end.
  for (std::size_t i = 0; i < agents.size() && i < looks_.size(); ++i) {
    GameObject* go = looks_[i].object.get();
    if (!go) continue;
    go->transform()->SetPositionAndRotation(V3(agents[i].Position), agents[i].RotationDeg);
    go->transform()->setLocalScale({agents[i].Scale, agents[i].Scale, 1});
    for (auto& lance : looks_[i].lances) lance->Tick(dt);
  }
}

}  // namespace orv::satellites
