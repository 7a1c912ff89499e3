/*
 * Draws the mining grid as a texture with one pixel per cell and places the ship and satellite
 * markers over it. The painter keeps the pixels in memory and marks what broken cells changed;
 * LateUpdate collects that into a queue, and the queue goes to the texture just before rendering.
 * The same LateUpdate moves the view and the markers, blending towards following the ship.
 * SetPlanet has to bind a grid before there is anything to paint.
 */
#include "game/hud/minimap_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/ui/kit/clone.h"
#include "engine/ui/rect_transform.h"
#include "game/mining/mining_grid.h"

namespace orv::widgets {

std::vector<Color> DefaultMinimapColors() {
  return {{0, 0.65f, 0.66f, 1},  {0.48f, 0.26f, 0.67f, 1}, {0.7f, 0.34f, 0.1f, 1},   {0.22f, 0.65f, 0.36f, 1},
          {0.29f, 0.49f, 0.68f, 1}, {0.66f, 0.23f, 0.4f, 1}, {0.66f, 0.55f, 0.19f, 1}, {0.55f, 0.61f, 0.65f, 1}};
}

// A configured colour with zero alpha counts as unset. Planets are numbered from 1 and wrap round
// the list: with eight colours planet 9 gives (9 - 1) % 8 = 0, the first one again. Numbers below
// 1 also take the first.
Color ResolveMinimapColor(int planet, const std::optional<Color>& configured, const std::vector<Color>& list,
                          Color fallback) {
  if (configured && configured->a > 0) return *configured;
  if (!list.empty()) {
    if (planet < 1) return list.front();
    return list[static_cast<std::size_t>((planet - 1) % static_cast<int>(list.size()))];
  }
  return fallback;
}

// ---- painter ---------------------------------------------------------------------------------------

void MinimapPainter::Bind(const run::MiningGrid& grid, Color32 fill, Color32 background, std::vector<Color32> regions) {
  // The painter keeps a bare pointer, so the grid must outlive the binding.
  grid_ = &grid;
  size_ = grid.Size();
  fill_ = fill;
  bg_ = background;
  const std::size_t cells = static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_);
  // Region colours are indexed by cell, so a list of any other length is dropped and the single
  // fill colour is used.
  regions_ = regions.size() == cells ? std::move(regions) : std::vector<Color32>{};
  FullRepaint();
}

void MinimapPainter::FullRepaint() {
  if (!grid_) return;
  const std::size_t cells = static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_);
  pixels_.resize(cells);
  const std::vector<double>& hp = grid_->HpArray();
  const bool regions = !regions_.empty();
  for (std::size_t i = 0; i < cells; ++i)
    pixels_[i] = hp[i] > 0 ? (regions ? regions_[i] : fill_) : bg_;
  // Taking the grid's own count here brings the painter back in step; the full upload covers every
  // cell, so the smaller pending changes can be forgotten.
  tracked_solid_ = grid_->SolidCount();
  pending_ = false;
  full_pending_ = true;
  dirty_ = {};
}

void MinimapPainter::CellDestroyed(int x, int y) {
  if (!grid_ || x < 0 || y < 0 || x >= size_ || y >= size_) return;
  pixels_[static_cast<std::size_t>(x + y * size_)] = bg_;
  pending_ = true;
  // Mirrors the grid's solid count, one less per reported cell, so that EndFrame can notice
  // changes that came without a signal.
  --tracked_solid_;
  dirty_.Add({x, y, x, y});
}

void MinimapPainter::Box::Add(const Box& b) {
  if (b.empty()) return;
  // The corners are inclusive, and an empty box is replaced rather than merged, since its corners
  // mean nothing. Adding cell (7, 2) to a box holding only (3, 4) gives 3..7 by 2..4.
  if (empty()) {
    *this = b;
    return;
  }
  x0 = std::min(x0, b.x0);
  y0 = std::min(y0, b.y0);
  x1 = std::max(x1, b.x1);
  y1 = std::max(y1, b.y1);
}

MinimapPainter::Upload MinimapPainter::EndFrame() {
  if (!grid_) return Upload::None;
  // If 100 solid cells were tracked and two breaks were reported, 98 is expected; when the grid
  // says 95, some cells changed unreported and the whole image is rebuilt from the hit points.
  if (tracked_solid_ != grid_->SolidCount()) FullRepaint();
  if (full_pending_) {
    full_pending_ = false;
    return Upload::Full;
  }
  if (!pending_) return Upload::None;
  pending_ = false;
  // The box is handed over through region_, which the next region result overwrites, so the caller
  // reads it right after this call.
  region_ = dirty_;
  dirty_ = {};
  return Upload::Region;
}

// ---- follow ----------------------------------------------------------------------------------------

namespace {
float Toward(float v, float target, float step) {
  if (v < target) return std::min(target, v + step);
  return std::max(target, v - step);
}
}  // namespace

void MinimapFollow::Step(float dt, bool follow_target, bool stretch_target) {
  // The floor of 0.05 s keeps a zero or negative blend time from dividing by zero or running
  // backwards.
  follow01 = Toward(follow01, follow_target ? 1.0f : 0.0f, dt / std::max(0.05f, followBlendSeconds));
  stretch01 = Toward(stretch01, stretch_target ? 1.0f : 0.0f, dt / 0.35f);
}

Vec2 MinimapFollow::Stretched(Vec2 uv, float rim_radius_cells, int grid_size) const {
  if (stretch01 <= 0 || arrivalMapStretch <= 0 || grid_size <= 0) return uv;
  const Vec2 d{uv.x - 0.5f, uv.y - 0.5f};
  const float l = std::sqrt(d.x * d.x + d.y * d.y);
  if (l <= 0.0001f) return uv;
  // Only the distance beyond the rim plus one cell is stretched; the direction from the centre is
  // kept. With grid 100, rim 29, arrivalMapStretch 2 and full blend, a point 0.4 from the centre
  // gets m = 2 * (0.4 - 0.3) = 0.2 and lands at 0.6.
  const float m = stretch01 * arrivalMapStretch * std::max(0.0f, l - (rim_radius_cells + 1) / static_cast<float>(grid_size));
  if (m <= 0) return uv;
  const float k = (l + m) / l;
  return {0.5f + d.x * k, 0.5f + d.y * k};
}

Vec2 SatelliteMapPosition(Vec2 cell, int grid_size) {
  if (grid_size <= 0) return {0.5f, 0.5f};
  Vec2 p{cell.x / static_cast<float>(grid_size) - 0.5f, cell.y / static_cast<float>(grid_size) - 0.5f};
  const float l2 = p.x * p.x + p.y * p.y;
  if (l2 > 0.25f) {
    // Cells outside the circle inscribed in the map are pulled onto its edge. On a grid of 100,
    // cell (150, 50) is (1, 0) from the centre, is scaled by 0.5 and ends at (1, 0.5).
    const float k = 0.5f / std::sqrt(l2);
    p = {p.x * k, p.y * k};
  } else if (l2 < 0.00001f * 0.00001f) {
    p = {0, 0};
  }
  return {p.x + 0.5f, p.y + 0.5f};
}

// ---- view ------------------------------------------------------------------------------------------

void MinimapUI::Awake() {
  if (auto* img = image.get()) img->raycastTarget = false;
  if (auto* m = shipMarker.get()) m->raycastTarget = false;
  // Owned by the map, not by its enabled state: what was queued goes up even if the map is
  // switched off before the frame draws.
  render_listener_ = Engine::beforeRender.Connect(this, [this] { SendQueued(); });
}

void MinimapUI::SetPlanet(run::MiningGrid* grid, MinimapSource source) {
  // The old grid's signal is cut first, so its breaks can't be painted into the new planet's
  // image.
  cell_listener_.Disconnect();
  queued_ = MinimapPainter::Upload::None;
  queued_box_ = {};
  grid_ = grid;
  source_ = std::move(source);
  departed_ = false;
  if (auto* m = shipMarker.get()) m->setColor(shipColor);
  if (!grid) {
    painter_.Unbind();
    return;
  }
  const Color fill = ResolveMinimapColor(source_.planet, source_.configured_color, filledColors, filledColor);
  std::vector<Color32> regions;
  const std::size_t cells = static_cast<std::size_t>(grid->Size()) * static_cast<std::size_t>(grid->Size());
  if (source_.region_colors.size() == cells) {
    regions.reserve(cells);
    for (const Color& c : source_.region_colors)
      regions.push_back(Color32::FromColor({c.r * regionMinimapTone, c.g * regionMinimapTone, c.b * regionMinimapTone, 1}));
  }
  // A grid of the same size reuses the texture; its old content is overwritten by the full upload
  // below.
  if (!tex_ || tex_->Width() != grid->Size()) {
    tex_ = Texture2D::Create(grid->Size(), grid->Size());
    tex_->SetFilterMode(FilterMode::Point);
    tex_->SetWrapMode(WrapMode::Clamp);
    tex_->name = "MinimapGrid";
    if (auto* img = image.get()) img->setTexture(tex_);
  }
  painter_.Bind(*grid, Color32::FromColor(fill), Color32::FromColor(bgColor), std::move(regions));
  // A new planet is painted at once (a full image, once per planet), whatever was queued.
  Queue(painter_.EndFrame());
  SendQueued();
  // Connected after Bind, when the painter's pixels and count already match this grid.
  cell_listener_ = grid->CellDestroyed.Connect(this, [this](int x, int y, double, BlockKind) { painter_.CellDestroyed(x, y); });
}

void MinimapUI::Queue(MinimapPainter::Upload what) {
  using U = MinimapPainter::Upload;
  // A full upload absorbs queued regions, and regions merge into one box, so several LateUpdates
  // before a render still cost one upload. The pixels are read at sending time and are therefore
  // the latest.
  if (what == U::Full) {
    queued_ = U::Full;
    queued_box_ = {};
  } else if (what == U::Region && queued_ != U::Full) {
    queued_ = U::Region;
    queued_box_.Add(painter_.region());
  }
}

void MinimapUI::SendQueued() {
  using U = MinimapPainter::Upload;
  const U what = queued_;
  const MinimapPainter::Box d = queued_box_;
  // The queue is emptied before the checks, so work that no longer fits the texture is dropped
  // instead of retried.
  queued_ = U::None;
  queued_box_ = {};
  const int n = painter_.size();
  if (!tex_ || what == U::None || tex_->Width() != n || tex_->Height() != n) return;
  const auto& px = painter_.pixels();
  if (what == U::Full) {
    tex_->SetPixels32(px);
    tex_->Apply(false);
    ++full_repaints_;
  } else {
    if (d.empty() || d.x0 < 0 || d.y0 < 0 || d.x1 >= n || d.y1 >= n) return;
    // Only the rectangle the broken cells touched goes to the texture and on to GL.
    const int w = d.x1 - d.x0 + 1, h = d.y1 - d.y0 + 1;
    // Rows are packed without gaps. For columns 3..7 and rows 2..4 of a 100-wide image, w is 5 and
    // h is 3: 15 pixels, the first row copied from index 2 * 100 + 3 = 203.
    block_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
      std::copy_n(px.begin() + (d.y0 + y) * n + d.x0, w, block_.begin() + static_cast<std::ptrdiff_t>(y) * w);
    tex_->SetPixels32(d.x0, d.y0, w, h, block_);
    tex_->Apply(TextureRegion{d.x0, d.y0, w, h});
  }
  ++uploads_;
}

void MinimapUI::LateUpdate() {
  if (grid_) Queue(painter_.EndFrame());
  UpdateMapView();
}

int MinimapUI::activeSatelliteMarkers() const {
  int n = 0;
  for (const auto& s : satellites_)
    if (s && s->gameObject()->activeSelf()) ++n;
  return n;
}

void MinimapUI::UpdateMapView() {
  ui::RawImage* img = image.get();
  if (!img) return;
  const std::optional<Vec2> ship = source_.ship_cell ? source_.ship_cell() : std::nullopt;
  const bool descent = source_.final_descent && source_.final_descent();
  // Departure keeps the follow blend on even without a ship, but turns the stretch off; the final
  // descent needs a ship to follow.
  follow.Step(Time::deltaTime(), departed_ || (ship && descent), descent && !departed_);
  const int n = grid_ ? grid_->Size() : 0;
  Vec2 uv{0.5f, 0.5f};
  if (ship && n > 0) uv = {ship->x / static_cast<float>(n), ship->y / static_cast<float>(n)};
  if (n > 0) uv = follow.Stretched(uv, source_.rim_radius_cells, n);
  const Vec2 off = follow.UvOffset(uv);
  img->setUvRect({off.x, off.y, 1, 1});

  const Rect area = img->rectTransform()->rect();
  Vec2 marker_size{0, 0};
  if (ui::Image* marker = shipMarker.get()) {
    // Shown while there is a ship to mark (the template starts hidden).
    if (marker->gameObject()->activeSelf() != ship.has_value()) marker->gameObject()->SetActive(ship.has_value());
    const std::optional<Color> hull = source_.ship_hull_color ? source_.ship_hull_color() : std::nullopt;
    marker->setColor(hull ? *hull : shipColor);
    // Subtracting the view offset keeps the marker over its spot on the shifted map, and the clamp
    // holds it at the edge. With xMin -100, width 200 and a difference of 0.75, mx is 50.
    const float mx = area.xMin() + std::clamp(uv.x - off.x, 0.0f, 1.0f) * area.width;
    const float my = area.yMin() + std::clamp(uv.y - off.y, 0.0f, 1.0f) * area.height;
    marker->rectTransform()->setAnchoredPosition({mx, my});
    marker_size = marker->rectTransform()->sizeDelta();
  }
  UpdateSatellites(area, marker_size);
}

void MinimapUI::UpdateSatellites(Rect area, Vec2 marker_size) {
  int count = 0;
  // Satellite positions below ignore the view offset, so the markers are hidden as soon as
  // following begins to shift the map.
  if (source_.satellite_count && grid_ && follow.follow01 <= 0) count = std::max(0, source_.satellite_count());
  ui::Image* marker = shipMarker.get();
  // Markers are a pool that grows to the highest count needed; without a ship marker there is no
  // template to copy and none are added.
  while (marker && static_cast<int>(satellites_.size()) < count) {
    Transform* parent = marker->transform()->parent();
    GameObject* copy = ui::kit::CloneTree(marker->gameObject(), parent);
    if (!copy) break;
    copy->setName("SatelliteMarker");
    const Vec3 s = marker->transform()->localScale();
    copy->transform()->setLocalScale({s.x * satelliteMarkerScale, s.y * satelliteMarkerScale, s.z});
    // Beneath the ship marker: just before it among its siblings.
    copy->transform()->SetSiblingIndex(marker->transform()->GetSiblingIndex());
    auto* img = copy->GetComponent<ui::Image>();
    if (img) {
      img->setColor(satelliteColor);
      img->raycastTarget = false;
    }
    satellites_.emplace_back(img);
  }
  const int n = grid_ ? grid_->Size() : 0;
  for (int i = 0; i < static_cast<int>(satellites_.size()); ++i) {
    ui::Image* s = satellites_[static_cast<std::size_t>(i)].get();
    if (!s) continue;
    // Surplus markers are switched off and kept for reuse, and a fresh copy gets its active state
    // here, whatever the ship marker's was.
    const bool on = i < count;
    if (s->gameObject()->activeSelf() != on) s->gameObject()->SetActive(on);
    if (!on || !source_.satellite_cell) continue;
    const Vec2 p = SatelliteMapPosition(source_.satellite_cell(i), n);
    s->rectTransform()->setAnchoredPosition({area.xMin() + area.width * p.x, area.yMin() + area.height * p.y});
  }
  (void)marker_size;
}

void MinimapUI::OnDestroy() {
  // Both listeners call into this map, and the render one stays connected while the map is
  // disabled, so they are cut here.
  cell_listener_.Disconnect();
  render_listener_.Disconnect();
  tex_.reset();
}

}  // namespace orv::widgets
