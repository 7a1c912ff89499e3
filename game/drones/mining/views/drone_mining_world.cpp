/*
 * Draws a drone-mining session into a render texture, with sprites and lines placed far from the
 * rest of the scene. Spawn creates the object and Build sets up the renderers, the camera and the
 * controller. After that Update ticks the controller and Sync copies its state onto the renderers,
 * so drawing follows the controller. Blocks, beams and flashes live in pools that grow on demand
 * and hide their spare entries. Build takes one layer bit out of the main camera's mask, and Close
 * or OnDestroy gives it back, with closed_ making that teardown run once.
 */
#include "game/drones/mining/views/drone_mining_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/random.h"
#include "engine/render/layers.h"
#include "engine/render/sprite_factory.h"
#include "game/drones/mining/views/mining_look.h"
#include "game/mining/ship_content.h"
#include "game/run/views/run_look.h"
#include "game/seams/loadout_hooks.h"
#include "game/state/player_data.h"
#include "game/state/records.h"

namespace orv::drones {

namespace {

// Sorting orders as used below: rock tiles 10, collectible tiles 11, ore inlays 12, press
// highlight 13, ship 15. Beams and flashes share 12 with the inlays. Changing kBlockOrder moves
// the first four together but not the ship or the effects.
constexpr int kBlockOrder = 10;
constexpr int kShipOrder = 15;
constexpr int kFxOrder = 12;
constexpr float kBeamPunch = 1.8f;
// The run's hull is drawn for a planet's small cells; here the ship is about a cell long.
constexpr float kShipLook = 2.4f;

Color ToColor(MiningColor c) { return Color{c.R, c.G, c.B, c.A}; }

// Walks the whole subtree, since setLayer is called on one object at a time. A negative layer or a
// null object is skipped, so callers can pass layer_ even when no layer was obtained.
void PutOnLayer(GameObject* go, int layer) {
  if (layer < 0 || !go) return;
  go->setLayer(layer);
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (Transform* child = t->GetChild(i)) PutOnLayer(child->gameObject(), layer);
}

}  // namespace

// The returned pointer is valid until Close or the scene destroys the object. kAnchor is also
// passed to the controller in Build and is the zero point of the scrolling in SyncPlanes, so these
// must stay the same value.
DroneMiningWorld* DroneMiningWorld::Spawn(const DroneMiningConfig& config, DroneMiningServices services,
                                          std::shared_ptr<RenderTexture> output) {
  GameObject* go = GameObject::Create("DroneMiningWorld");
  go->transform()->setPosition(kAnchor);
  auto* world = go->AddComponent<DroneMiningWorld>();
  world->Build(config, std::move(services), std::move(output));
  return world;
}

// The order matters: the callbacks are wrapped before the services move into the controller, the
// controller is initialised before its camera is read, and the layer is applied once the fixed
// children exist. Objects made later by the pools have to set the layer themselves.
void DroneMiningWorld::Build(const DroneMiningConfig& config, DroneMiningServices services,
                             std::shared_ptr<RenderTexture> output) {
  Transform* root = transform();
  // Break bursts and drill blasts are drawn here; the rest of the services are the view's.
  auto broken = services.block_broken;
  // The caller's callback was copied out above because this one takes its place in the services;
  // it still runs, after the flash. The lambda holds `this`, which works because the controller
  // that keeps it is a member of this object.
  services.block_broken = [this, broken](MiningCell cell, const DroneMiningBlock& block, MiningColor color) {
    Flash(controller_.Grid().GridToWorldPosition(cell), ToColor(color));
    if (broken) broken(cell, block, color);
  };
  services.drill_blast = [this](Vec3 at) { Flash(at, Color{1.0f, 0.85f, 0.6f, 1}); };

  GameObject* backdrop = GameObject::Create("Backdrop", root);
  auto* back = backdrop->AddComponent<SpriteRenderer>();
  back->SetSprite(MiningLook::Backdrop());
  back->SetSortingOrder(-10);
  backdrop_ = backdrop->transform();

  BuildPlanes(root);

  GameObject* ship = GameObject::Create("MiningShip", root);
  hull_ = GameObject::Create("Hull", ship->transform())->AddComponent<SpriteRenderer>();
  hull_->SetSprite(run::RunLook::ShipHull());
  hull_->color = HullTint();
  hull_->SetSortingOrder(kShipOrder);

  GameObject* press = GameObject::Create("PressOverlay", root);
  press_ = press->AddComponent<SpriteRenderer>();
  press_->SetSprite(MiningLook::BlockTile());
  press_->color = Color{1, 1, 1, 0.32f};
  press_->SetSortingOrder(kBlockOrder + 3);
  press->SetActive(false);
  ship_ = ship->transform();

  GameObject* cam_go = GameObject::Create("MiningCamera", root);
  auto* cam = cam_go->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color{0, 0, 0, 1};
  cam->depth = -50;
  cam->SetTargetTexture(std::move(output));
  // The picture is square. CellAtViewport and ViewportOf depend on this, as they use the one half
  // height for both axes.
  cam->SetAspect(1.0f);
  camera_ = cam;

  controller_.Init(config, std::move(services), kAnchor, EngineRandomPhase());
  cam->orthographicSize = controller_.Camera().OrthographicHalfHeight();

  // With a negative index no mask is touched: the mining camera keeps its default culling mask and
  // the main camera is not kept off.
  layer_ = RenderLayers::Add(kLayerName);
  if (layer_ >= 0) {
    PutOnLayer(gameObject(), layer_);
    cam->cullingMask = RenderLayers::Bit(layer_);
    if (Camera* main = Camera::Main()) {
      // Remembers whether the main camera showed this layer before the bit is cleared. If it did
      // not, the stored value is 0 and the later OR adds nothing, so the mask ends as it began.
      main_mask_bit_ = main->cullingMask & RenderLayers::Bit(layer_);
      main->cullingMask &= ~RenderLayers::Bit(layer_);
    }
  }
  // Places everything before the first Update. synced_version_ starts at the largest 64-bit value,
  // so this first pass does not mistake a grid at version 0 for one already drawn.
  Sync();
}

float DroneMiningWorld::EngineRandomPhase() { return EngineRandom::Range(0.0f, 6.2831f); }

MiningCell DroneMiningWorld::CellAtViewport(Vec2 uv) const {
  const DroneMiningCamera& cam = controller_.Camera();
  const float h = cam.OrthographicHalfHeight();
  const Vec3 c = cam.Position();
  const Vec3 world{c.x + (uv.x - 0.5f) * 2.0f * h, c.y + (uv.y - 0.5f) * 2.0f * h, 0};
  return controller_.Grid().WorldToGridPosition(world);
}

// The inverse of the mapping in CellAtViewport. A point out of view gives values below 0 or above
// 1, and the floor on the half height prevents a division by zero.
Vec2 DroneMiningWorld::ViewportOf(Vec3 world) const {
  const DroneMiningCamera& cam = controller_.Camera();
  const float h = std::max(cam.OrthographicHalfHeight(), 0.0001f);
  const Vec3 c = cam.Position();
  return {(world.x - c.x) / (2.0f * h) + 0.5f, (world.y - c.y) / (2.0f * h) + 0.5f};
}

// White also covers a missing item registry and an equipped item that the registry does not know.
Color DroneMiningWorld::HullTint() {
  const InventoryItemModel* hull = PlayerData::GetEquippedItem(InventoryItemType::Hull);
  const InventoryItemRegistry* items = InventoryItemRegistry::Instance;
  const InventoryItemDefinition* def = hull && items ? items->Get(hull->ItemId) : nullptr;
  return def ? run::ShipConfig::ResolveHullRarityColor(nullptr, static_cast<std::int32_t>(def->Rarity)) : Color::white();
}

void DroneMiningWorld::BuildPlanes(Transform* root) {
  // Fixed layouts (not random) so every visit shows the same sky behind the shaft.
  struct Seed {
    float x, y, size, depth, alpha;
    bool nebula;
  };
  static constexpr Seed kSeeds[] = {
      {0.08f, 0.12f, 0.10f, 0.15f, 0.55f, false}, {0.27f, 0.81f, 0.07f, 0.15f, 0.45f, false},
      {0.44f, 0.33f, 0.09f, 0.15f, 0.60f, false}, {0.63f, 0.64f, 0.07f, 0.15f, 0.40f, false},
      {0.86f, 0.22f, 0.11f, 0.15f, 0.55f, false}, {0.93f, 0.91f, 0.08f, 0.15f, 0.45f, false},
      {0.15f, 0.52f, 0.08f, 0.15f, 0.50f, false}, {0.71f, 0.04f, 0.09f, 0.15f, 0.50f, false},
      {0.36f, 0.58f, 0.12f, 0.30f, 0.70f, false}, {0.78f, 0.44f, 0.13f, 0.30f, 0.65f, false},
      {0.05f, 0.86f, 0.12f, 0.30f, 0.60f, false}, {0.55f, 0.95f, 0.12f, 0.30f, 0.70f, false},
      {0.22f, 0.30f, 5.5f, 0.45f, 0.16f, true},   {0.80f, 0.75f, 6.5f, 0.45f, 0.12f, true},
  };
  for (const Seed& k : kSeeds) {
    GameObject* go = GameObject::Create(k.nebula ? "BackdropNebula" : "BackdropStar", root);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->SetSprite(MiningLook::Flash());
    r->color = k.nebula ? Color{0.45f, 0.30f, 0.75f, k.alpha} : Color{0.85f, 0.9f, 1.0f, k.alpha};
    // Nebulae sort above the backdrop at -10 and below the stars, so a wide glow does not cover
    // the small points.
    r->SetSortingOrder(k.nebula ? -9 : -8);
    planes_.push_back({Ref<Transform>(go->transform()), {k.x, k.y}, k.depth, k.size});
  }
}

// Sprites follow the camera fully in x and scroll only in y. Positions are computed from the
// camera's distance to kAnchor and not accumulated, so a skipped frame causes no drift.
void DroneMiningWorld::SyncPlanes(Vec3 cam, float half_height) {
  const float span = half_height * 2.0f;
  const Vec2 ws = MiningLook::Flash()->WorldSize();
  const float cell = controller_.Grid().CellSize();
  for (PlaneSprite& p : planes_) {
    Transform* t = p.t.get();
    if (!t) continue;
    // The plane moves up by `depth` of the camera's descent, wrapped over a span a little taller
    // than the view so sprites leave and enter off screen.
    const float wrap = span * 1.3f;
    // With a half height of 5 the wrap is 13. A sprite with base.y 0.5 starts at 6.5; after the
    // camera descends 20 at depth 0.15 it is at 9.5, which is drawn 3 units above the camera's
    // centre.
    float y = std::fmod(p.base.y * wrap - (cam.y - kAnchor.y) * p.depth, wrap);
    // fmod keeps the sign of its first argument, so a camera far above the anchor gives a negative
    // remainder; -1 becomes 12 with a wrap of 13.
    if (y < 0) y += wrap;
    const float s = p.size * cell;
    t->setPosition({cam.x + (p.base.x - 0.5f) * span, cam.y + y - wrap * 0.5f, 0});
    t->setLocalScale({s / std::max(ws.x, 0.0001f), s / std::max(ws.y, 0.0001f), 1});
  }
}

// Pressing an empty cell also hides a highlight left on another block. The cell is stored so that
// SyncBlocks can drop the highlight once its block is gone.
void DroneMiningWorld::ShowPress(MiningCell cell) {
  SpriteRenderer* p = press_.get();
  if (!p || closed_) return;
  if (!controller_.Grid().GetBlock(cell)) {
    HidePress();
    return;
  }
  press_cell_ = cell;
  const Vec3 at = controller_.Grid().GridToWorldPosition(cell);
  // The same size as in SyncBlocks, so the highlight covers its tile exactly; change both
  // together. Without a config the block fills its cell.
  const float block = controller_.Grid().CellSize() * (controller_.Config() ? controller_.Config()->BlockScale : 1.0f);
  const Vec2 size = MiningLook::BlockTile()->WorldSize();
  p->transform()->setPosition({at.x, at.y, 0});
  p->transform()->setLocalScale({block / std::max(size.x, 0.0001f), block / std::max(size.y, 0.0001f), 1});
  p->gameObject()->SetActive(true);
}

void DroneMiningWorld::HidePress() {
  if (SpriteRenderer* p = press_.get()) p->gameObject()->SetActive(false);
}

bool DroneMiningWorld::PressShown() const {
  const SpriteRenderer* p = press_.get();
  return p && p->gameObject()->activeSelf();
}

void DroneMiningWorld::Close(const std::function<void(const DroneMiningController&)>& after_cleanup) {
  if (closed_) return;
  // Set before anything else, so a nested Close from the callback returns at once and the
  // OnDestroy that follows Destroy does not clean up a second time.
  closed_ = true;
  controller_.Cleanup();
  // Runs after Cleanup and before Destroy, while the controller still exists; the reference must
  // not be kept beyond the call.
  if (after_cleanup) after_cleanup(controller_);
  if (Camera* main = Camera::Main()) main->cullingMask |= main_mask_bit_;
  main_mask_bit_ = 0;
  Destroy(gameObject());
}

// Covers destruction that did not go through Close. The controller is still cleaned up and the
// main camera's mask restored, but there is no callback to run.
void DroneMiningWorld::OnDestroy() {
  if (!closed_) {
    closed_ = true;
    controller_.Cleanup();
    if (Camera* main = Camera::Main()) main->cullingMask |= main_mask_bit_;
  }
}

// The tick comes first so that the sprites show this frame's state, including flashes started by
// blocks that broke during it.
void DroneMiningWorld::Update() {
  if (closed_) return;
  controller_.Tick(Time::deltaTime());
  Sync();
}

void DroneMiningWorld::Flash(Vec3 at, Color color) {
  FlashFx* fx = nullptr;
  // Reuses a finished flash whose sprite still exists; the last match wins, and a new one is made
  // only when there is none.
  for (FlashFx& f : flashes_)
    if (f.left <= 0.0f && f.sprite) fx = &f;
  if (!fx) {
    GameObject* go = GameObject::Create("BreakFlash", transform());
    if (layer_ >= 0) go->setLayer(layer_);
    auto* s = go->AddComponent<SpriteRenderer>();
    s->SetSprite(MiningLook::Flash());
    s->SetSortingOrder(kFxOrder);
    flashes_.push_back({Ref<SpriteRenderer>(s), 0.0f});
    // Taken after push_back, which may move the vector's elements and would leave an earlier
    // pointer dangling.
    fx = &flashes_.back();
  }
  // The lifetime in seconds. Sync divides by the same 0.3 to get the fade, so both numbers must
  // change together.
  fx->left = 0.3f;
  SpriteRenderer* s = fx->sprite.get();
  s->gameObject()->SetActive(true);
  s->transform()->setPosition({at.x, at.y, 0});
  // Lifts the colour toward white so that dark ores still flash visibly: a channel of 0 becomes
  // 0.4, 0.5 becomes 0.7 and 1 stays 1.
  s->color = Color{std::min(1.0f, color.r * 0.6f + 0.4f), std::min(1.0f, color.g * 0.6f + 0.4f),
                   std::min(1.0f, color.b * 0.6f + 0.4f), 1};
}

// Rebuilds the picture only when the grid's version changes. Pool entries are not tied to cells:
// the n-th block visited takes the n-th entry, so colour, order and inlay must be set again for
// every block shown.
void DroneMiningWorld::SyncBlocks() {
  const DroneMiningGrid& grid = controller_.Grid();
  if (grid.Version() == synced_version_) return;
  synced_version_ = grid.Version();
  // A pressed block broken meanwhile takes its highlight with it.
  if (PressShown() && !grid.GetBlock(press_cell_)) HidePress();
  const float c = grid.CellSize();
  const float block = c * (controller_.Config() ? controller_.Config()->BlockScale : 1.0f);
  std::size_t used = 0;
  for (const auto& [cell, b] : grid.Blocks()) {
    if (used == blocks_.size()) {
      GameObject* go = GameObject::Create("Block", transform());
      auto* tile = go->AddComponent<SpriteRenderer>();
      tile->SetSprite(MiningLook::BlockTile());
      tile->SetSortingOrder(kBlockOrder);
      auto* inlay = GameObject::Create("Ore", go->transform())->AddComponent<SpriteRenderer>();
      inlay->SetSortingOrder(kBlockOrder + 2);
      PutOnLayer(go, layer_);
      blocks_.push_back({Ref<GameObject>(go), Ref<SpriteRenderer>(tile), Ref<SpriteRenderer>(inlay)});
    }
    BlockSprites& s = blocks_[used++];
    GameObject* go = s.root.get();
    go->SetActive(true);
    const Vec3 p = grid.GridToWorldPosition(cell);
    go->transform()->setPosition({p.x, p.y, 0});
    const Vec2 size = MiningLook::BlockTile()->WorldSize();
    go->transform()->setLocalScale({block / std::max(size.x, 0.0001f), block / std::max(size.y, 0.0001f), 1});
    s.tile->color = MiningLook::RockColor(b.OreType);
    s.tile->SetSortingOrder(kBlockOrder + (b.IsCollectible ? 1 : 0));
    SpriteRenderer* inlay = s.inlay.get();
    inlay->gameObject()->SetActive(b.IsCollectible);
    if (b.IsCollectible) {
      inlay->SetSprite(MiningLook::OreInlay(b.OreType));
      inlay->color = MiningLook::OreColor(b.OreType);
      // Relative to the tile's root, whose scale the inlay inherits, so it shrinks and grows with
      // the block.
      inlay->transform()->setLocalScale({0.62f, 0.62f, 1});
    }
  }
  // Entries left over from a larger grid are hidden and kept for reuse.
  for (std::size_t i = used; i < blocks_.size(); ++i)
    if (GameObject* go = blocks_[i].root.get()) go->SetActive(false);
}

void DroneMiningWorld::Sync() {
  SyncBlocks();
  const DroneMiningShip& ship = controller_.Ship();
  if (Transform* t = ship_.get()) {
    const Vec3 p = ship.Position();
    t->setPosition({p.x, p.y, 0});
    t->setLocalRotationZ(ship.RotationZ());  // the hull's nose points up at rotation 0
    const float s = ship.Scale() * kShipLook;
    t->setLocalScale({s, s, 1});
  }
  const Vec3 cam = controller_.Camera().Position();
  if (Camera* c = camera_.get()) {
    c->transform()->setPosition({cam.x, cam.y, -10});
    c->orthographicSize = controller_.Camera().OrthographicHalfHeight();
  }
  if (Transform* b = backdrop_.get()) {
    b->setPosition({cam.x, cam.y, 0});
    // 2.2 half heights is 1.1 times the view, so the backdrop reaches a little past the picture's
    // edges.
    const float h = controller_.Camera().OrthographicHalfHeight() * 2.2f;
    const Vec2 size = MiningLook::Backdrop()->WorldSize();
    b->setLocalScale({h / std::max(size.x, 0.0001f), h / std::max(size.y, 0.0001f), 1});
  }
  SyncPlanes(cam, controller_.Camera().OrthographicHalfHeight());
  // Beams are animated on the controller's clock, while the flashes further down count real frame
  // time.
  const float now = controller_.GameTime();
  const auto& beams = ship.Beams();
  // The pool grows to the largest number of beams seen. The loop below switches off lines past the
  // current count as well as beams that are not visible.
  while (beams_.size() < beams.size()) {
    GameObject* go = GameObject::Create("MiningBeam" + std::to_string(beams_.size()), transform());
    if (layer_ >= 0) go->setLayer(layer_);
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetSortingOrder(kFxOrder);
    beams_.push_back(Ref<LineRenderer>(line));
  }
  for (std::size_t i = 0; i < beams_.size(); ++i) {
    LineRenderer* line = beams_[i].get();
    if (!line) continue;
    const bool on = i < beams.size() && beams[i].Visible;
    line->setEnabled(on);
    if (!on) continue;
    const DroneMiningBeamFx& b = beams[i];
    line->SetPosition(0, {b.From.x, b.From.y, 0});
    line->SetPosition(1, {b.To.x, b.To.y, 0});
    const float w = b.WidthAt(now, kBeamPunch);
    line->SetWidth(w, w * 0.72f);
    const Color col{b.Color.R, b.Color.G, b.Color.B, b.AlphaAt(now)};
    line->SetColors(col, col);
  }
  const float dt = Time::deltaTime();
  for (FlashFx& f : flashes_) {
    SpriteRenderer* s = f.sprite.get();
    if (!s || f.left <= 0.0f) continue;
    f.left -= dt;
    // Falls from 1 to 0 over the flash's life and drives both size and alpha. With 0.15 s left it
    // is 0.5, giving 1.25 cells at half alpha; the size runs from 1 to 1.5 cells.
    const float k = std::max(f.left, 0.0f) / 0.3f;
    const float size = controller_.Grid().CellSize() * (1.5f - 0.5f * k);
    const Vec2 ws = MiningLook::Flash()->WorldSize();
    s->transform()->setLocalScale({size / std::max(ws.x, 0.0001f), size / std::max(ws.y, 0.0001f), 1});
    s->color.a = k;
    if (f.left <= 0.0f) s->gameObject()->SetActive(false);
  }
}

}  // namespace orv::drones
