/*
 * Draws a mining grid as two tile layers, fill and stroke, but only inside a window of cells
 * around the ship, widened to what the camera sees. Binding a grid builds empty layers and listens
 * for damage; after that, each refresh moves the window, redraws the cells the grid marked dirty,
 * then paints the fading hit flashes on top. A cell's colour follows its kind and remaining
 * health. Cells outside the window are not kept up to date, so they are drawn afresh when they
 * enter it.
 */
#include "game/run/views/planet_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/render/tilemap.h"
#include "game/mining/planet_generator.h"
#include "game/run/views/run_look.h"
#include "game/run/views/cell_glint_beat.h"

namespace orv::run {

namespace {
// Blends each channel, alpha included: 0 gives a, 1 gives b. It does not clamp t, so the callers
// do.
Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

// The window is handed out as a function, so a reader gets the current one at each call, and
// nothing once the renderer is gone or before its first window.
PlanetDrawnView PlanetRenderer::DrawnView() {
  PlanetDrawnView v;
  v.DrawnWindow = [self = Ref<PlanetRenderer>(this)]() -> std::optional<CellRect> {
    const PlanetRenderer* r = self.get();
    if (!r || !r->has_window_) return std::nullopt;
    return r->window_;
  };
  v.KindColors = {HitFlashColor, ExplosiveColor, EnergyColor, GoldColor, ExoticColor};
  return v;
}

// Only fills the fields. Cells already on screen keep their old colours until something draws them
// again.
void PlanetRenderer::TakeColors(const PlanetConfig& cfg, std::int32_t galaxy, std::int32_t planet) {
  cfg.GetColorsFor(galaxy, planet, PlanetColor, HitFlashColor);
  ExplosiveColor = cfg.ExplosiveColor;
  EnergyColor = cfg.EnergyColor;
  GoldColor = cfg.GoldColor;
  ExplosiveHitFlash = cfg.ExplosiveHitFlash;
  EnergyHitFlash = cfg.EnergyHitFlash;
  GoldHitFlash = cfg.GoldHitFlash;
  DamageFlashSeconds = cfg.DamageFlashSeconds;
  DamageFlashStrength = cfg.DamageFlashStrength;
}

void PlanetRenderer::Init(std::unique_ptr<MiningGrid> grid, float world_radius, int window_half_radius_cells,
                          Ref<Transform> ship, Tiles tiles) {
  // The connection goes before the assignment below, which destroys a grid owned until now.
  damaged_.Disconnect();
  owned_ = std::move(grid);
  Bind(owned_.get(), world_radius, window_half_radius_cells, ship, std::move(tiles));
}

// The grid is borrowed here: the caller must keep it alive while it is bound. It must not be the
// grid this renderer owns, which is destroyed before binding.
void PlanetRenderer::Attach(MiningGrid* grid, float world_radius, int window_half_radius_cells, Ref<Transform> ship,
                            Tiles tiles) {
  damaged_.Disconnect();
  owned_.reset();
  Bind(grid, world_radius, window_half_radius_cells, ship, std::move(tiles));
}

// Shared by Init and Attach, and usable again on a live renderer: layers, window and flashes start
// over. A null grid detaches.
void PlanetRenderer::Bind(MiningGrid* grid, float world_radius, int window_half_radius_cells, Ref<Transform> ship,
                          Tiles tiles) {
  if (std::find(live_.begin(), live_.end(), this) == live_.end()) live_.push_back(this);
  grid_ = grid;
  ship_ = ship;
  // At least one cell to each side, so the window around the ship spans three cells before
  // clipping to the grid.
  window_half_ = std::max(1, window_half_radius_cells);
  const Vec3 centre = transform()->position();
  frame_ = PlanetFrame(grid_, world_radius, {centre.x, centre.y});
  // Must come before the table is resized: the listed flashes hold cell indices of the old grid,
  // which may not exist in a smaller table.
  ClearFlashes();
  // Every slot is -1 again; a grid of another size needs a table of its own.
  if (grid_) {
    const std::size_t cells = static_cast<std::size_t>(grid_->Size()) * static_cast<std::size_t>(grid_->Size());
    if (flash_slot_.size() != cells) flash_slot_.assign(cells, -1);
  }
  has_window_ = false;
  window_ = {};
  if (!grid_) {
    // Detached: nothing of the old grid stays on screen.
    if (GameObject* old = grid_object_.get()) Destroy(old);
    grid_object_.reset();
    inside_.reset();
    stroke_.reset();
    return;
  }
  // The duration is read at each hit, so setting it to zero stops new flashes without binding
  // again.
  damaged_ = grid_->CellDamaged.Connect(static_cast<const Object*>(this), [this](int x, int y, double damage) {
    if (damage > 0 && DamageFlashSeconds > 0) StartFlash(grid_->Index(x, y));
  });

  const int n = grid_->Size();
  const float c = frame_.CellSize();
  if (GameObject* old = grid_object_.get()) Destroy(old);
  GameObject* go = GameObject::Create("Grid", transform());
  // Cell (0, 0) is a corner, so the layers shift by half the grid to centre it on this object: 100
  // cells of 0.5 give -25 on both axes.
  go->transform()->setLocalPosition({-static_cast<float>(n) * c / 2, -static_cast<float>(n) * c / 2, 0});
  go->AddComponent<orv::Grid>()->cellSize = {c, c, 1};
  grid_object_ = go;
  auto layer = [&](const char* name, int order) {
    auto* r = GameObject::Create(name, go->transform())->AddComponent<CellGridRenderer>();
    r->Resize(n, n);
    r->SetSortingOrder(order);
    // Nothing is in view until MoveWindow sets the first real window.
    r->SetWindow(BoundsInt{{0, 0, 0}, {0, 0, 1}});
    return r;
  };
  CellGridRenderer* inside = layer("InsideTilemap", 0);
  CellGridRenderer* stroke = layer("StrokeTilemap", 1);
  if (ShimmerPeriod > 0 && ShimmerStrength > 0) inside->SetSharedMaterial(SpecialShimmer::Material(ShimmerPeriod, ShimmerStrength));
  // A special kind without a tile of its own borrows the normal one and is then told apart by
  // colour alone.
  SpritePtr normal = tiles.inside ? tiles.inside : RunLook::InsideTile(c);
  inside->DefineTile(kTileOfKind[0], normal);
  inside->DefineTile(kTileOfKind[1], tiles.explosive ? tiles.explosive : normal);
  inside->DefineTile(kTileOfKind[2], tiles.energy ? tiles.energy : normal);
  inside->DefineTile(kTileOfKind[3], tiles.gold ? tiles.gold : normal);
  inside->DefineTile(kTileOfKind[4], tiles.exotic ? tiles.exotic : normal);
  stroke->DefineTile(1, tiles.stroke ? tiles.stroke : RunLook::StrokeTile(c));
  inside_ = inside;
  stroke_ = stroke;
  // Lets the first window take the quick path that draws solid cells and clears none.
  layers_blank_ = true;
}

Color PlanetRenderer::BaseColor(int index, BlockKind kind) const {
  switch (kind) {
    case BlockKind::Explosive: return ExplosiveColor;
    case BlockKind::Energy: return EnergyColor;
    case BlockKind::Gold: return GoldColor;
    case BlockKind::Exotic: return ExoticColor;
    default: return region_base_.empty() ? PlanetColor : region_base_[static_cast<std::size_t>(index)];
  }
}

// The colour a cell nears as its health runs out, and also the colour a hit flash pulls towards.
Color PlanetRenderer::DamagedColor(int index, BlockKind kind) const {
  switch (kind) {
    case BlockKind::Explosive: return ExplosiveHitFlash;
    case BlockKind::Energy: return EnergyHitFlash;
    case BlockKind::Gold: return GoldHitFlash;
    case BlockKind::Exotic: return ExoticHitFlash;
    default: return region_flash_.empty() ? HitFlashColor : region_flash_[static_cast<std::size_t>(index)];
  }
}

// Health picks the point between the two colours. At 0.25 remaining, a channel of 1.0 damaged and
// 0.2 whole comes out as 0.8.
Color PlanetRenderer::CellColor(int x, int y) const {
  if (!grid_ || !grid_->IsSolid(x, y)) return Color::white();
  const int i = grid_->Index(x, y);
  const BlockKind kind = grid_->KindAt(i);
  const float t = std::clamp(grid_->Remaining01(i), 0.0f, 1.0f);
  return Lerp(DamagedColor(i, kind), BaseColor(i, kind), t);
}

// Needs a bound grid and one entry per cell in both arrays. Otherwise both are dropped and normal
// cells share one colour again; passing two empty arrays does that without a warning.
void PlanetRenderer::SetRegionColors(std::vector<Color> base, std::vector<Color> flash) {
  const std::size_t cells = grid_ ? static_cast<std::size_t>(grid_->Size()) * grid_->Size() : 0;
  if (cells > 0 && base.size() == cells && flash.size() == cells) {
    region_base_ = std::move(base);
    region_flash_ = std::move(flash);
  } else {
    if (!base.empty()) log::Warn("PlanetRenderer", "Region colour arrays don't match the grid — ignoring them.");
    region_base_.clear();
    region_flash_.clear();
  }
  // New colours mark nothing dirty in the grid, so the visible cells are redrawn here.
  if (has_window_) {
    for (int y = window_.y; y < window_.y + window_.height; ++y)
      for (int x = window_.x; x < window_.x + window_.width; ++x) DrawCell(x, y);
  }
}

// Changes the colour and leaves the tile, which is all a flash needs.
void PlanetRenderer::DrawColor(int x, int y, const Color& c) {
  if (CellGridRenderer* in = inside_.get()) in->SetColor(x, y, c);
}

void PlanetRenderer::DrawCell(int x, int y) {
  if (!grid_ || !grid_->IsInBounds(x, y)) return;
  CellGridRenderer* in = inside_.get();
  CellGridRenderer* st = stroke_.get();
  if (!in || !st) return;
  // A broken cell has to be cleared from both layers, or its old tile would stay.
  if (!grid_->IsSolid(x, y)) {
    in->ClearCell(x, y);
    st->ClearCell(x, y);
    return;
  }
  const auto kind = static_cast<std::size_t>(grid_->KindAt(grid_->Index(x, y)));
  // A kind beyond the five known ones takes the normal tile, as the colour switches take the
  // normal colour in their default case.
  in->SetCell(x, y, kTileOfKind[kind < 5 ? kind : 0], Color32::FromColor(CellColor(x, y)));
  st->SetCell(x, y, 1, Color32{255, 255, 255, 255});
}

// Never clears a cell, so it is right only on layers that hold nothing yet.
void PlanetRenderer::DrawSolidCells(int x0, int y0, int x1, int y1) {
  CellGridRenderer* in = inside_.get();
  CellGridRenderer* st = stroke_.get();
  if (!in || !st) return;
  // What DrawCell draws, for the thousands of cells of a new planet's window: the solid ones read
  // from the grid's bits, and the colour worked out once for the cells of a kind at one HP share
  // (nearly all of them are whole), which is the same colour unless region colours give normal
  // cells one each.
  struct Memo {
    bool set = false;
    float t = 0;
    Color32 colour{};
  };
  Memo memo[5];
  const bool normal_shared = region_base_.empty();
  const Color32 white{255, 255, 255, 255};
  grid_->ForEachSolidIn(x0, y0, x1, y1, [&](int x, int y) {
    const int i = grid_->Index(x, y);
    const BlockKind kind = grid_->KindAt(i);
    const auto k = static_cast<std::size_t>(kind);
    const float t = std::clamp(grid_->Remaining01(i), 0.0f, 1.0f);
    // One remembered colour per kind, replaced when the health share changes. Normal cells skip it
    // when region colours are set, since two cells at equal health may then differ.
    Memo* m = k < 5 && (kind != BlockKind::Normal || normal_shared) ? &memo[k] : nullptr;
    Color32 c;
    if (m && m->set && m->t == t) {
      c = m->colour;
    } else {
      c = Color32::FromColor(Lerp(DamagedColor(i, kind), BaseColor(i, kind), t));
      if (m) *m = {true, t, c};
    }
    in->SetCell(x, y, kTileOfKind[k < 5 ? k : 0], c);
    st->SetCell(x, y, 1, white);
  });
}

void PlanetRenderer::MoveWindow() {
  Transform* ship = ship_.get();
  if (!ship) return;
  const Vec3 p = ship->position();
  const Vec2 f = frame_.WorldToCell({p.x, p.y});
  // Casting such a value to int could overflow. The old window stays until the position is usable
  // again.
  if (!std::isfinite(f.x) || !std::isfinite(f.y) || std::fabs(f.x) > 1e8f || std::fabs(f.y) > 1e8f) return;
  const int n = grid_->Size();
  const int cx = static_cast<int>(std::floor(f.x)), cy = static_cast<int>(std::floor(f.y));
  // Ranges are half-open and clipped to the grid: with 100 cells, a half width of 10 and the ship
  // in column 3, x runs from 0 up to but not including 14.
  int x0 = std::max(0, cx - window_half_), x1 = std::min(n, cx + window_half_ + 1);
  int y0 = std::max(0, cy - window_half_), y1 = std::min(n, cy + window_half_ + 1);
  // The ship is too far from the planet for its window to touch the grid, so the last window
  // stays.
  if (x1 <= x0 || y1 <= y0) return;
  if (Camera* cam = ViewCamera.get(); cam && cam->enabled()) {
    const Bounds view = cam->ViewBounds();
    const Vec2 a = frame_.WorldToCell({view.Min().x, view.Min().y});
    const Vec2 b = frame_.WorldToCell({view.Max().x, view.Max().y});
    // Clamped before the cast: a view far from the planet must not overflow an int.
    const auto cell = [n](float v) { return static_cast<int>(std::floor(std::clamp(v, -2.0f, n + 2.0f))); };
    if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y)) {
      // One spare cell on each side, plus one because the end is exclusive: a view from 4.3 to 9.6
      // gives 3 to 11, so columns 3 to 10 are drawn.
      const int vx0 = std::max(0, cell(std::min(a.x, b.x)) - 1), vx1 = std::min(n, cell(std::max(a.x, b.x)) + 2);
      const int vy0 = std::max(0, cell(std::min(a.y, b.y)) - 1), vy1 = std::min(n, cell(std::max(a.y, b.y)) + 2);
      if (vx1 > vx0 && vy1 > vy0) {
        x0 = std::min(x0, vx0), x1 = std::max(x1, vx1);
        y0 = std::min(y0, vy0), y1 = std::max(y1, vy1);
      }
    }
  }
  const CellRect next{x0, y0, x1 - x0, y1 - y0};
  if (has_window_ && next == window_) return;
  // Cells outside the window were not tracked while away: those entering are drawn as they are now,
  // row by row (in a row inside the old window, only the spans left and right of it).
  const int ox0 = has_window_ ? std::min(window_.x, window_.x + window_.width) : 0;
  // Without an old window both ends are 0, an empty span, which makes the loop below draw whole
  // rows.
  const int ox1 = has_window_ ? std::max(window_.x, window_.x + window_.width) : 0;
  const int oy0 = has_window_ ? std::min(window_.y, window_.y + window_.height) : 0;
  const int oy1 = has_window_ ? std::max(window_.y, window_.y + window_.height) : 0;
  if (!has_window_ && layers_blank_) {
    // Layers just built hold no cell: only the solid cells need drawing (a small planet fills a
    // tenth of the window).
    DrawSolidCells(x0, y0, x1, y1);
  } else {
    for (int y = y0; y < y1; ++y) {
      if (y < oy0 || y >= oy1 || ox1 <= ox0) {
        for (int x = x0; x < x1; ++x) DrawCell(x, y);
        continue;
      }
      for (int x = x0; x < std::min(x1, ox0); ++x) DrawCell(x, y);
      // Moving from columns 10-29 to 12-31 draws only 30 and 31 in a shared row. DrawCell is
      // needed because these cells may hold tiles from an earlier visit that have since been
      // broken.
      for (int x = std::max(x0, ox1); x < x1; ++x) DrawCell(x, y);
    }
  }
  // A first window has just drawn every cell it holds as it is now: what the grid marked dirty
  // before (all of it, for a new planet) needs no second drawing, and cells outside the window are
  // drawn as they are when they enter it.
  if (!has_window_) grid_->ClearDirty();
  layers_blank_ = false;
  window_ = next;
  has_window_ = true;
  const BoundsInt bounds{{x0, y0, 0}, {next.width, next.height, 1}};
  if (auto* in = inside_.get()) in->SetWindow(bounds);
  if (auto* st = stroke_.get()) st->SetWindow(bounds);
  // The extra ring matches the one-cell growth in DrainDirty: a dirty rectangle just outside the
  // window still gets the border cell beside it redrawn.
  grid_->DirtyClip = CellRect{x0 - 1, y0 - 1, next.width + 2, next.height + 2};
}

void PlanetRenderer::DrainDirty() {
  const CellRect& rect = grid_->DirtyRect();
  if (!rect.Empty()) {
    if (!has_window_) return;  // kept until a window exists
    // Grown by one cell on each side, then cut to the window: dirty columns 20-22 redraw 19-23.
    const int x0 = std::max(window_.x, std::min(rect.x, rect.x + rect.width) - 1);
    const int x1 = std::min(window_.x + window_.width, std::max(rect.x, rect.x + rect.width) + 1);
    const int y0 = std::max(window_.y, std::min(rect.y, rect.y + rect.height) - 1);
    const int y1 = std::min(window_.y + window_.height, std::max(rect.y, rect.y + rect.height) + 1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) DrawCell(x, y);
  } else if (grid_->DirtyCells().empty() || !has_window_) {
    return;
  }
  const int n = grid_->Size();
  // Indices run row by row: 205 in a grid 100 wide is x 5, y 2. Cells outside the window can be
  // dropped, as they are drawn when they enter it.
  for (int i : grid_->DirtyCells()) {
    const int x = i % n, y = i / n;
    if (window_.Contains(x, y)) DrawCell(x, y);
  }
  grid_->ClearDirty();
}

// The slot table maps a cell to its place in the flash list, or -1. A second hit relights the
// existing entry, so a cell is never listed twice.
void PlanetRenderer::StartFlash(int index) {
  std::int32_t& slot = flash_slot_[static_cast<std::size_t>(index)];
  if (slot >= 0) {
    flashes_[static_cast<std::size_t>(slot)].level = 1.0f;
    return;
  }
  slot = static_cast<std::int32_t>(flashes_.size());
  flashes_.push_back({index, 1.0f});
}

void PlanetRenderer::ClearFlashes() {
  // Resets only the slots in use, which spares a walk over the whole table.
  for (const Flash& f : flashes_) flash_slot_[static_cast<std::size_t>(f.index)] = -1;
  flashes_.clear();
}

void PlanetRenderer::UpdateFlashes(float dt) {
  if (flashes_.empty()) return;
  const int n = grid_->Size();
  const float strength = std::clamp(DamageFlashStrength, 0.0f, 1.0f);
  // With 0.2 seconds and a dt of 0.05 a flash loses a quarter per call. The floor of 0.02 keeps a
  // zero duration from dividing by zero.
  const float fade = dt / std::max(DamageFlashSeconds, 0.02f);
  // Each flash draws its own cell only, so the order they are walked in leaves the same pixels;
  // the ones still lit are packed to the front as the walk goes.
  std::size_t kept = 0;
  for (std::size_t k = 0; k < flashes_.size(); ++k) {
    // A copy, because packing may overwrite this entry. Kept never passes k, so entries still to
    // be read stay intact.
    const Flash f = flashes_[k];
    const int i = f.index;
    const int x = i % n, y = i / n;
    bool lit = false;
    // A flash on a broken cell or one outside the window ends at once, with nothing to repaint.
    if (grid_->IsSolid(x, y) && has_window_ && window_.Contains(x, y)) {
      const float level = f.level - fade;
      const Color current = CellColor(x, y);
      if (level <= 0) {
        // The last step puts back the plain health colour, or a faint tint would remain.
        DrawColor(x, y, current);
      } else {
        // Level 0.5 at strength 0.8 moves the colour 0.4 of the way to the damaged one.
        DrawColor(x, y, Lerp(current, DamagedColor(i, grid_->KindAt(i)), std::clamp(level * strength, 0.0f, 1.0f)));
        flashes_[kept] = {i, level};
        // The entry may have moved forward, so its slot must follow or the next hit would relight
        // another cell's flash.
        flash_slot_[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(kept);
        ++kept;
        lit = true;
      }
    }
    if (!lit) flash_slot_[static_cast<std::size_t>(i)] = -1;
  }
  flashes_.resize(kept);
}

// The order matters: flashes come last because drawing a cell writes its plain colour over them.
// Without a ship nothing is drawn and the grid's dirty marks wait.
void PlanetRenderer::Refresh(float dt) {
  if (!grid_ || !ship_) return;
  MoveWindow();
  DrainDirty();
  UpdateFlashes(dt);
}

void PlanetRenderer::LateUpdate() { Refresh(Time::deltaTime()); }

// The damage callback and the live list both hold this object by raw pointer, so both must let go
// of it here.
void PlanetRenderer::OnDestroy() {
  damaged_.Disconnect();
  std::erase(live_, this);
}

PlanetRenderer* PlanetRenderer::ForGrid(const MiningGrid* grid) {
  // A detached renderer stays listed with a null grid, so without this check a null argument would
  // find it.
  if (!grid) return nullptr;
  for (PlanetRenderer* r : live_)
    if (r->grid_ == grid) return r;
  return nullptr;
}

}  // namespace orv::run
