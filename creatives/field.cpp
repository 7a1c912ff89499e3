/*
 * Implements the two breakable targets of a creative, a grid of cells and a set of closing brick
 * rings, and the builder that picks one from the configuration. Shots reach a field through
 * raycasts and carves given in world space. Each hit removes a cell or brick, counts it, sets a
 * dirty flag and may queue a spark burst. Tick moves the field, and for the grid LateTick then
 * drops pieces cut off from their anchor and remakes the changed mesh chunks once for the frame.
 * Fragments and sparks go into vectors the caller owns, so these must outlive the field.
 */
#include "creatives/field.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/math.h"
#include "engine/platform/random.h"

namespace orv::creatives {

// With the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4. The
// limits come before the cast because converting a double beyond int's range is undefined.
int RoundHalfEven(float v) {
  const double r = std::nearbyint(static_cast<double>(v));
  if (r > 1e9) return 1000000000;
  if (r < -1e9) return -1000000000;
  return static_cast<int>(r);
}

// Keeps the sink pointer but copies only the burst count from the look, so the look may go away
// afterwards. Both pointers are needed or sparks stay off; a burst below 1 falls back to 10.
void IDestructibleField::SetSparks(const SparkLook* look, std::vector<SparkBurst>* sink) {
  has_sparks_ = look != nullptr && sink != nullptr;
  sparks_ = sink;
  burst_ = look && look->burst >= 1 ? look->burst : 10;
}

void IDestructibleField::EmitSpark(Vec3 at) {
  if (has_sparks_) sparks_->push_back({at, burst_});
}

// Works out the sine and cosine on each call; code that turns many vectors by one angle keeps a
// FixedTurn instead.
Vec2 Turn(Vec2 v, float degrees) { return FixedTurn::By(degrees)(v); }

FixedTurn FixedTurn::By(float degrees) {
  const double a = static_cast<double>(degrees) * kDeg2Rad;
  return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

namespace {
Vec3 XY0(Vec2 v, float z = 0) { return {v.x, v.y, z}; }
}  // namespace

// ---- falling fragments ----

void FallingFragment::Init(Vec2 velocity, float g, float spin_deg, float l, float f) {
  vel = velocity;
  gravity = std::max(0.0f, g);
  spin = spin_deg;
  life = std::max(0.1f, l);
  fade = math::Clamp(f, 0.0f, life);
  age = 0;
  alpha = 1;
}

bool FallingFragment::Tick(float dt) {
  if (dt <= 0) return true;
  age += dt;
  // Velocity changes before position, so the new speed already counts in this step.
  vel.y -= dt * gravity;
  position += vel * dt;
  rotation += dt * spin;
  // Alpha falls in a straight line over the last fade seconds: with life 2 and fade 0.5, age 1.75
  // gives 0.25 / 0.5 = 0.5. A fade of 0 skips the division and hides the fragment only once its
  // life is over.
  if (fade >= life - age) alpha = fade <= 0 ? 0.0f : math::Clamp01((life - age) / fade);
  // False tells the owner that the fragment's life is over.
  return age < life;
}

// ---- the cell grid ----

void DestructibleField::Build(int width, int height, float cell_size, Vec2 center_world, Color fill, Color edge) {
  fill_color_ = fill;
  edge_color_ = edge;
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  cell_ = std::max(0.0001f, cell_size);
  tiles_.assign(static_cast<std::size_t>(width_) * height_, Tile::Empty);
  solid_ = destroyed_ = 0;
  // origin_ is the corner of cell (0, 0), not the centre. Half the unrotated size is subtracted,
  // which matches the rotation of 0 set next.
  origin_ = center_world - Vec2(static_cast<float>(width_), static_cast<float>(height_)) * cell_ / 2.0f;
  SetRotation(0);
  // Rounds up, so a last, partly filled column of chunks still gets its own entry.
  chunks_x_ = (width_ + kChunk - 1) / kChunk;
  chunks_.assign(static_cast<std::size_t>(chunks_x_) * ((height_ + kChunk - 1) / kChunk), Chunk{});
  MarkAll();
}

void DestructibleField::MarkAll() {
  for (Chunk& c : chunks_) c.dirty = true;
  dirty_ = true;
}

// Marks the chunks of the cell and of its neighbours one cell away. A neighbour's outline depends
// on this cell, so breaking one on a chunk border must also redraw the chunk next door.
void DestructibleField::MarkCell(int x, int y) {
  const int x0 = std::max(0, x - 1) / kChunk, x1 = std::min(width_ - 1, x + 1) / kChunk;
  const int y0 = std::max(0, y - 1) / kChunk, y1 = std::min(height_ - 1, y + 1) / kChunk;
  for (int cy = y0; cy <= y1; ++cy)
    for (int cx = x0; cx <= x1; ++cx) chunks_[cx + cy * chunks_x_].dirty = true;
  dirty_ = true;
}

void DestructibleField::SetFillBands(const std::vector<Rgba>& bands, float band_cells, float band_offset_cells) {
  bands_ = bands;
  // The lower limit keeps FillColorAt from dividing by zero.
  band_cells_ = std::max(0.5f, band_cells);
  band_offset_ = band_offset_cells;
  MarkAll();
}

// Decides each tile from the shape at its four corners, then recounts solid_ from zero. With
// respect_carved, cells already broken stay Empty whatever the shape says, so a closing ring does
// not heal its holes.
void DestructibleField::Classify(const Inside& inside, bool respect_carved) {
  solid_ = 0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      Tile& t = tiles_[Index(x, y)];
      if (respect_carved && !carved_.empty() && carved_[Index(x, y)]) {
        t = Tile::Empty;
        continue;
      }
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const bool a = inside(fx, fy), b = inside(fx + 1, fy), c = inside(fx, fy + 1), d = inside(fx + 1, fy + 1);
      const int n = a + b + c + d;
      // Two corners inside count as a full cell and fewer than two as empty. Only three leave a
      // triangle, named after the corner opposite the missing one.
      if (n == 4 || n == 2) {
        t = Tile::Full;
      } else if (n < 2) {
        t = Tile::Empty;
      } else if (!d) {
        // With three corners in, the midpoints of the two sides that meet at the missing corner
        // are tested. If either is inside, the shape covers more than half the cell and a full
        // tile fits better than a triangle.
        t = inside(fx + 1, fy + 0.5f) || inside(fx + 0.5f, fy + 1) ? Tile::Full : Tile::TriBL;
      } else if (!c) {
        t = inside(fx, fy + 0.5f) || inside(fx + 0.5f, fy + 1) ? Tile::Full : Tile::TriBR;
      } else if (!b) {
        t = inside(fx + 0.5f, fy) || inside(fx + 1, fy + 0.5f) ? Tile::Full : Tile::TriTL;
      } else {
        t = inside(fx + 0.5f, fy) || inside(fx, fy + 0.5f) ? Tile::Full : Tile::TriTR;
      }
      if (t != Tile::Empty) ++solid_;
    }
  }
  // A lone triangle reads as a notch; it stays one only beside a neighbour of its kind along its slope.
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      Tile& t = tiles_[Index(x, y)];
      if (t == Tile::Empty || t == Tile::Full) continue;
      // TriBL and TriTR share the diagonal from bottom right to top left, so the next cells along
      // it are up-left and down-right. The other two kinds run the opposite way.
      const bool rising = t == Tile::TriBL || t == Tile::TriTR;
      const Tile n1 = rising ? TileAt(x - 1, y + 1) : TileAt(x - 1, y - 1);
      const Tile n2 = rising ? TileAt(x + 1, y - 1) : TileAt(x + 1, y + 1);
      // Changing a triangle to Full leaves solid_ correct, as both count as one solid cell. The
      // change is made in place, so cells visited later see it.
      if (n1 != t && n2 != t) t = Tile::Full;
    }
  }
  MarkAll();
}

void DestructibleField::SetupClosingRing(float outer_frac, float inner_start_frac, float inner_min_frac,
                                         float speed_cells) {
  const float half = static_cast<float>(std::min(width_, height_)) / 2.0f;
  ring_out_ = math::Clamp01(outer_frac > 0 ? outer_frac : 1.0f) * half;
  ring_in_min_ = math::Clamp01(inner_min_frac) * ring_out_;
  ring_in_ = std::max(ring_in_min_, math::Clamp01(inner_start_frac) * ring_out_);
  ring_speed_ = std::max(0.0f, speed_cells);
  ring_mode_ = true;
  // A non-empty carved_ is also what makes DamageCell start recording broken cells.
  carved_.assign(tiles_.size(), 0);
  ring_last_ = std::numeric_limits<float>::max();
  ReclassifyRing();
}

// Runs the whole grid through Classify with the current radii. Squared distances avoid a square
// root for each corner.
void DestructibleField::ReclassifyRing() {
  const float cx = width_ / 2.0f, cy = height_ / 2.0f;
  const float in2 = ring_in_ * ring_in_, out2 = ring_out_ * ring_out_;
  Classify([=](float x, float y) {
    const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d2 >= in2 && d2 <= out2;
  }, true);
  dirty_ = true;
  // Tick compares against this radius to decide when the next pass is due.
  ring_last_ = ring_in_;
}

// Call it after Build, since the work buffers take their size from tiles_. One stack slot per cell
// is enough because a flood marks a cell as it pushes it, so no cell is pushed twice. A null sink
// makes detached pieces vanish without a fragment.
void DestructibleField::EnableFallingIslands(IslandAnchor anchor, float gravity, float spin, float side_kick,
                                             float life, float fade, int min_cells,
                                             std::vector<FallingFragment>* sink) {
  islands_ = true;
  anchor_ = anchor;
  isl_gravity_ = gravity;
  isl_spin_ = spin;
  isl_kick_ = side_kick;
  isl_life_ = life;
  isl_fade_ = fade;
  isl_min_ = std::max(1, min_cells);
  fragments_ = sink;
  reach_.assign(tiles_.size(), 0);
  in_frag_.assign(tiles_.size(), 0);
  stack_.assign(tiles_.size(), 0);
  frag_cells_.clear();
  frag_cells_.reserve(256);
}

// Caches the turn and its inverse for the conversions between world and cells. It leaves origin_
// alone, so by itself it turns the grid about the corner of cell (0, 0).
void DestructibleField::SetRotation(float degrees) {
  rotation_ = degrees;
  turn_ = FixedTurn::By(degrees);
  unturn_ = FixedTurn::By(-degrees);
}

// Gives fractional cell coordinates: the whole part names the cell, the rest is the place within
// it. The origin is taken off before turning back, the reverse of the order in CellCenterWorld.
Vec2 DestructibleField::WorldToCellF(Vec3 world) const {
  const Vec2 local = unturn_(Vec2(world.x, world.y) - origin_);
  return local / cell_;
}
Vec2 DestructibleField::LocalDir(Vec2 dir) const { return unturn_(dir); }
Vec3 DestructibleField::CellCenterWorld(int x, int y) const {
  return XY0(origin_ + turn_(Vec2((x + 0.5f) * cell_, (y + 0.5f) * cell_)));
}
Vec3 DestructibleField::CenterWorld() const {
  return XY0(origin_ + turn_(Vec2(width_ * cell_ / 2, height_ * cell_ / 2)));
}

bool DestructibleField::IsSolidWorld(Vec3 p) const {
  const Vec2 c = WorldToCellF(p);
  // Floor matters left of and below the grid: -0.3 must become -1, outside, where a plain cast
  // would give cell 0.
  return IsSolid(static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)));
}

// One hit breaks a cell whatever the amount. A cell already gone returns false before any counter
// moves, so overlapping carves count it once.
bool DestructibleField::DamageCell(int x, int y, float) {
  if (!IsSolid(x, y)) return false;
  tiles_[Index(x, y)] = Tile::Empty;
  if (!carved_.empty()) carved_[Index(x, y)] = 1;
  --solid_;
  ++destroyed_;
  // Lets LateTick start looking for islands; until something is broken, loose parts of the
  // starting shape stay in place.
  carved_once_ = true;
  MarkCell(x, y);
  EmitSpark(CellCenterWorld(x, y));
  return true;
}

// Breaks a square of 2h + 1 cells a side around (cx, cy). With h = 1 at column 0, only columns 0
// and 1 are visited.
void DestructibleField::DamageBlock(int cx, int cy, int h, float amount) {
  // Only the part inside the grid can break.
  const int x0 = std::max(cx - h, 0), x1 = std::min(cx + h, width_ - 1);
  const int y0 = std::max(cy - h, 0), y1 = std::min(cy + h, height_ - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) DamageCell(x, y, amount);
}

void DestructibleField::CarveWorld(Vec3 center, float radius, float damage) {
  const Vec2 c = WorldToCellF(center);
  // The radius becomes a half-width in whole cells, so the hole is a square: radius 1.25 with
  // cells of 0.5 gives 2.5, rounded to 2, a block of 5 by 5. A radius under half a cell still
  // breaks one.
  const int h = std::max(0, RoundHalfEven(radius / cell_));
  DamageBlock(static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)), h, damage);
}

// Cuts a channel through the full distance instead of stopping at the first hit. It samples every
// half cell, so a distance of 3 with cells of 0.5 takes 12 steps. Samples on empty cells do
// nothing, which keeps the beam from widening holes it merely crosses.
void DestructibleField::CarveRayWorld(Vec3 from, Vec2 dir, float max_dist, float radius, float damage) {
  if (dir.sqrMagnitude() < 0.000001f) return;
  Vec2 p = WorldToCellF(from);
  const Vec2 d = LocalDir(dir).normalized();
  const int steps = static_cast<int>(std::ceil(max_dist / cell_ * 2));
  const int h = std::max(0, RoundHalfEven(radius / cell_));
  for (int i = 0; i < steps; ++i) {
    p += d * 0.5f;
    const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
    if (IsSolid(x, y)) DamageBlock(x, y, h, damage);
  }
}

// Walks in half-cell steps and reports the first solid cell. The first sample is half a step out,
// so the starting point itself is not tested, and a corner clipped between two samples can be
// missed. On a miss hx and hy are left unset.
bool DestructibleField::RaycastCell(Vec2 from, Vec2 dir, float max_cells, int* hx, int* hy) const {
  if (dir.sqrMagnitude() < 0.000001f) return false;
  const Vec2 d = dir.normalized() * 0.5f;
  const int n = static_cast<int>(std::ceil(2 * max_cells));
  // A ray whose whole reach lies off the grid (most shots in flight) samples nothing; a cell of
  // margin covers the rounding of the steps below.
  const Vec2 end = from + d * static_cast<float>(n);
  if (std::max(from.x, end.x) < -1 || std::min(from.x, end.x) > width_ + 1 || std::max(from.y, end.y) < -1 ||
      std::min(from.y, end.y) > height_ + 1)
    return false;
  Vec2 p = from;
  // Floor by truncation: the steps stay within a few cells of the grid, far inside int's range.
  auto floor_int = [](float v) {
    const int i = static_cast<int>(v);
    // The cast rounds towards zero, so negative fractions need one less: -0.3 casts to 0 and
    // becomes -1, while -2.0 stays -2.
    return v < static_cast<float>(i) ? i - 1 : i;
  };
  for (int k = 1; k <= n; ++k) {
    p += d;
    const int x = floor_int(p.x), y = floor_int(p.y);
    if (IsSolid(x, y)) {
      *hx = x;
      *hy = y;
      return true;
    }
  }
  return false;
}

// The hit is the centre of the cell, not the point where the ray enters it. On a miss it is set to
// the start, so callers must check the result.
bool DestructibleField::RaycastWorld(Vec3 from, Vec2 dir, float max_dist, Vec3* hit) const {
  int x, y;
  if (RaycastCell(WorldToCellF(from), LocalDir(dir), max_dist / cell_, &x, &y)) {
    *hit = CellCenterWorld(x, y);
    return true;
  }
  *hit = from;
  return false;
}

// Searches square rings outwards from the starting cell, so nearest is counted in rings and not as
// straight distance: a cell 3 across and 3 up is found in ring 3, before one 4 straight across.
bool DestructibleField::FindNearestSolid(Vec2 from, int max_r, int* hx, int* hy) const {
  const int cx = static_cast<int>(std::floor(from.x)), cy = static_cast<int>(std::floor(from.y));
  auto hit = [&](int x, int y) {
    if (!IsSolid(x, y)) return false;
    *hx = x;
    *hy = y;
    return true;
  };
  if (hit(cx, cy)) return true;
  for (int r = 1; r <= max_r; ++r) {
    // Once a ring encloses the whole grid, it and every later one lie outside it.
    if (cx - r < 0 && cx + r >= width_ && cy - r < 0 && cy + r >= height_) break;
    for (int dx = -r; dx <= r; ++dx)
      if (hit(cx + dx, cy - r) || hit(cx + dx, cy + r)) return true;
    // The two rows above already covered the corners, so the columns leave them out.
    for (int dy = -r + 1; dy <= r - 1; ++dy)
      if (hit(cx - r, cy + dy) || hit(cx + r, cy + dy)) return true;
  }
  return false;
}

bool DestructibleField::NearestSolidWorld(Vec3 from, float max_dist, Vec3* hit) const {
  int x, y;
  // The cap keeps the cast to int defined for a huge or infinite distance. As the rings are
  // square, a corner hit can lie beyond max_dist: with 4 rings of cells of size 1, up to 4 across
  // and 4 up.
  const float rings = std::min(std::ceil(max_dist / cell_), 1e8f);
  if (FindNearestSolid(WorldToCellF(from), static_cast<int>(rings), &x, &y)) {
    *hit = CellCenterWorld(x, y);
    return true;
  }
  *hit = from;
  return false;
}

// A plain grid scrolls, and hold_ does not stop that; a ring grid closes instead of scrolling.
// Hold stops both the closing and the turning.
void DestructibleField::Tick(float dt) {
  if (dt <= 0) return;
  if (!ring_mode_) {
    if (scroll_velocity.sqrMagnitude() > 1e-8f) origin_ += scroll_velocity * dt;
  } else if (!hold_) {
    if (ring_in_ > ring_in_min_) ring_in_ = std::max(ring_in_min_, ring_in_ - dt * ring_speed_);
    // Classifying tests every cell, so it waits until the hole has shrunk by half a cell. At 2
    // cells a second that is about four passes a second.
    if (ring_last_ - ring_in_ >= 0.5f) ReclassifyRing();
  }
  if (!hold_ && std::fabs(rotation_speed) > 0.0001f) {
    // Turning about the centre: the origin swings round it.
    const Vec3 c = CenterWorld();
    const float step = dt * rotation_speed;
    // The centre was read with the old rotation. Swinging the origin round it before the new angle
    // is set keeps the centre in place; SetRotation alone would swing the whole grid about its
    // corner.
    origin_ = Vec2(c.x, c.y) + Turn(origin_ - Vec2(c.x, c.y), step);
    SetRotation(rotation_ + step);
  }
}

// Islands go first, because detaching clears cells and marks chunks that the rebuild then picks up
// in the same frame. However many cells broke since the last call, each step runs once.
void DestructibleField::LateTick() {
  if (islands_ && carved_once_ && dirty_ && !ring_mode_) DetachIslands();
  if (dirty_) Rebuild();
}

Color DestructibleField::FillColorAt(int, int y) const {
  if (bands_.empty()) return fill_color_;
  const int n = static_cast<int>(bands_.size());
  int band = static_cast<int>(std::floor((y - band_offset_) / band_cells_)) % n;
  // The remainder keeps the sign of a negative row, so it is wrapped: row 0 with offset 3 and
  // bands of 2 cells gives floor(-1.5) = -2, and with three colours -2 + 3 = band 1.
  if (band < 0) band += n;
  return bands_[band];
}

// Each triangle gets its own three vertices, so neighbouring bands keep a hard colour border. The
// index base must be read before the vertices are added.
void DestructibleField::AddTri(MeshLists& m, Vec3 a, Vec3 b, Vec3 c, Color col, bool colored) {
  const auto k = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c});
  if (colored) m.colors.insert(m.colors.end(), {col, col, col});
  m.indices.insert(m.indices.end(), {k, k + 1, k + 2});
}

// Draws a segment as a quad of width w centred on it, so half the line lies on each side of the
// cell border. Very short segments are skipped, as their direction would come from dividing by
// nearly zero.
void DestructibleField::AddEdge(MeshLists& m, Vec3 p0, Vec3 p1, float w) {
  const Vec3 d = p1 - p0;
  const float len = Vec2(d.x, d.y).magnitude();
  if (len < 0.000001f) return;
  const Vec2 u(d.x / len, d.y / len);
  const Vec3 n(-u.y * w / 2, u.x * w / 2, 0);
  const auto k = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {p0 - n, p0 + n, p1 + n, p1 - n});
  m.indices.insert(m.indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
}

namespace {
// Sides: 0 bottom, 1 right, 2 top, 3 left.
bool SideSolid(DestructibleField::Tile t, int side) {
  using T = DestructibleField::Tile;
  switch (t) {
    case T::Full: return true;
    case T::TriBL: return side == 0 || side == 3;
    case T::TriBR: return side == 0 || side == 1;
    case T::TriTL: return side == 2 || side == 3;
    case T::TriTR: return side == 1 || side == 2;
    default: return false;
  }
}
}  // namespace

template <class Covers>
void DestructibleField::AddCell(MeshLists& fill, MeshLists& edge, int x, int y, Vec2 off, Covers covers) {
  using T = Tile;
  const T t = tiles_[Index(x, y)];
  const Color col = FillColorAt(x, y);
  const float s = cell_;
  const float x0 = x * s - off.x, x1 = x0 + s, y0 = y * s - off.y, y1 = y0 + s;
  const Vec3 bl(x0, y0, 0), br(x1, y0, 0), tl(x0, y1, 0), tr(x1, y1, 0);
  switch (t) {
    case T::Full: AddTri(fill, bl, br, tr, col, true); AddTri(fill, bl, tr, tl, col, true); break;
    case T::TriBL: AddTri(fill, bl, br, tl, col, true); break;
    case T::TriBR: AddTri(fill, bl, br, tr, col, true); break;
    case T::TriTL: AddTri(fill, bl, tl, tr, col, true); break;
    case T::TriTR: AddTri(fill, br, tr, tl, col, true); break;
    default: return;
  }
  const float w = s * edge_width_frac;
  // A side is drawn only if the neighbour does not fill the side facing it: this cell's bottom, 0,
  // is checked against the top, 2, of the cell below.
  if (SideSolid(t, 0) && !covers(x, y - 1, 2)) AddEdge(edge, bl, br, w);
  if (SideSolid(t, 1) && !covers(x + 1, y, 3)) AddEdge(edge, br, tr, w);
  if (SideSolid(t, 2) && !covers(x, y + 1, 0)) AddEdge(edge, tr, tl, w);
  if (SideSolid(t, 3) && !covers(x - 1, y, 1)) AddEdge(edge, tl, bl, w);
  // The slope of a triangle lies inside its own cell, where no neighbour can cover it, so it needs
  // no test.
  if (t == T::TriBL || t == T::TriTR) AddEdge(edge, br, tl, w);
  if (t == T::TriBR || t == T::TriTL) AddEdge(edge, bl, tr, w);
}

// Remakes only the dirty chunks and raises their versions, so a reader can tell which meshes
// changed. The covers test looks across chunk borders, which avoids outlines along the seams.
void DestructibleField::Rebuild() {
  dirty_ = false;
  auto covers = [this](int x, int y, int side) { return InBounds(x, y) && SideSolid(tiles_[Index(x, y)], side); };
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    Chunk& c = chunks_[i];
    if (!c.dirty) continue;
    c.dirty = false;
    c.fill.Clear();
    c.edge.Clear();
    const int x0 = static_cast<int>(i % chunks_x_) * kChunk, y0 = static_cast<int>(i / chunks_x_) * kChunk;
    for (int y = y0; y < std::min(y0 + kChunk, height_); ++y)
      for (int x = x0; x < std::min(x0 + kChunk, width_); ++x)
        if (tiles_[Index(x, y)] != Tile::Empty) AddCell(c.fill, c.edge, x, y, Vec2{}, covers);
    ++c.version;
  }
  ++mesh_version_;
}

// Floods the solid cells from the anchor side, then treats each solid group left unmarked as an
// island. Cells connect through their sides only, so a piece hanging by a corner comes loose.
void DestructibleField::DetachIslands() {
  std::fill(reach_.begin(), reach_.end(), 0);
  int sp = 0;
  auto push = [&](std::vector<std::uint8_t>& mark, int x, int y) {
    // Marking on push, not on pop, keeps each cell on the stack at most once and so within its
    // fixed size.
    if (!InBounds(x, y) || tiles_[Index(x, y)] == Tile::Empty || mark[Index(x, y)]) return;
    mark[Index(x, y)] = 1;
    stack_[sp++] = Index(x, y);
  };
  switch (anchor_) {
    case IslandAnchor::Top: for (int x = 0; x < width_; ++x) push(reach_, x, height_ - 1); break;
    case IslandAnchor::Bottom: for (int x = 0; x < width_; ++x) push(reach_, x, 0); break;
    case IslandAnchor::Left: for (int y = 0; y < height_; ++y) push(reach_, 0, y); break;
    case IslandAnchor::Right: for (int y = 0; y < height_; ++y) push(reach_, width_ - 1, y); break;
    default: SeedLargestComponent(&sp); break;
  }
  auto flood = [&](std::vector<std::uint8_t>& mark, std::vector<int>* collect) {
    while (sp > 0) {
      const int i = stack_[--sp];
      if (collect) collect->push_back(i);
      const int x = i % width_, y = i / width_;
      push(mark, x + 1, y);
      push(mark, x - 1, y);
      push(mark, x, y + 1);
      push(mark, x, y - 1);
    }
  };
  flood(reach_, nullptr);
  for (int i = 0; i < static_cast<int>(tiles_.size()); ++i) {
    if (tiles_[i] == Tile::Empty || reach_[i]) continue;
    frag_cells_.clear();
    // Islands share the reached marks, so the outer scan does not start again on a cell that was
    // already collected.
    reach_[i] = 1;
    stack_[sp++] = i;
    flood(reach_, &frag_cells_);
    // With a minimum of 4, a group of 3 cells just disappears and a group of 4 falls as a
    // fragment.
    if (static_cast<int>(frag_cells_.size()) < isl_min_) ClearCells(frag_cells_);
    else SpawnFragment(frag_cells_);
  }
}

// Used when no side is the anchor: the biggest connected group stays and the rest falls. It counts
// with its own marks, because reach_ has to be clear for the flood that follows, and passes on a
// single seed cell. Equal sizes go to the group found first; an empty grid seeds nothing.
void DestructibleField::SeedLargestComponent(int* sp_out) {
  visited_.assign(tiles_.size(), 0);
  int best_first = -1, best_count = 0;
  for (int i = 0; i < static_cast<int>(tiles_.size()); ++i) {
    if (tiles_[i] == Tile::Empty || visited_[i]) continue;
    int sp = 0, count = 0;
    visited_[i] = 1;
    stack_[sp++] = i;
    while (sp > 0) {
      const int c = stack_[--sp];
      ++count;
      const int x = c % width_, y = c / width_;
      const int nx[4] = {x + 1, x - 1, x, x}, ny[4] = {y, y, y + 1, y - 1};
      for (int k = 0; k < 4; ++k) {
        if (!InBounds(nx[k], ny[k])) continue;
        const int n = Index(nx[k], ny[k]);
        if (tiles_[n] == Tile::Empty || visited_[n]) continue;
        visited_[n] = 1;
        stack_[sp++] = n;
      }
    }
    if (count > best_count) {
      best_count = count;
      best_first = i;
    }
  }
  *sp_out = 0;
  if (best_first >= 0) {
    reach_[best_first] = 1;
    stack_[(*sp_out)++] = best_first;
  }
}

// Lowers solid_ but not raises destroyed_, and emits no sparks: cells lost with an island are not
// counted as shot.
void DestructibleField::ClearCells(const std::vector<int>& cells) {
  for (int i : cells) {
    if (tiles_[i] == Tile::Empty) continue;
    tiles_[i] = Tile::Empty;
    --solid_;
    MarkCell(i % width_, i / width_);
  }
  dirty_ = true;
}

// Moves a group of cells into a fragment of its own. Its mesh must be built before ClearCells,
// since AddCell reads the tiles. The list must not be empty, as the centre is an average over it.
void DestructibleField::SpawnFragment(const std::vector<int>& cells) {
  Vec2 c;
  for (int i : cells) c += Vec2((i % width_ + 0.5f) * cell_, (i / width_ + 0.5f) * cell_);
  c /= static_cast<float>(cells.size());
  for (int i : cells) in_frag_[i] = 1;
  FallingFragment f;
  auto covers = [this](int x, int y, int side) {
    return InBounds(x, y) && in_frag_[Index(x, y)] && SideSolid(tiles_[Index(x, y)], side);
  };
  for (int i : cells) AddCell(f.fill, f.edge, i % width_, i / width_, c, covers);
  // Only the cells used are reset, which leaves the buffer zeroed for the next island without a
  // pass over the whole grid.
  for (int i : cells) in_frag_[i] = 0;
  // The mesh is relative to the centre of the piece, so placing that centre in the world keeps the
  // piece where it was and makes it spin about its middle.
  f.position = origin_ + turn_(c);
  f.rotation = rotation_;
  f.edge_color = edge_color_;
  ClearCells(cells);
  // Pieces centred in the right half of the grid are kicked right, the others left, on top of the
  // scroll speed.
  const Vec2 v(scroll_velocity.x + (c.x > width_ * cell_ / 2 ? isl_kick_ : -isl_kick_), scroll_velocity.y);
  f.Init(v, isl_gravity_, EngineRandom::Range(-isl_spin_, isl_spin_), isl_life_, isl_fade_);
  if (fragments_) fragments_->push_back(std::move(f));
}

// ---- the ring of bricks ----

void BrickField::Ring::Reset(int n) {
  count = std::max(1, n);
  alive.assign(static_cast<std::size_t>(count), 1);
}

// Lays out full rings from the inner radius to the outer one. The limits keep step_ at 0.05 or
// more, so the loop ends, and the outer radius at least 1 beyond the inner.
void BrickField::Setup(Vec2 center, float size_radius, float outer_radius, float band_thickness, float band_gap,
                       float brick_arc, float seam_frac, float close_speed, Color fill, Color edge) {
  thickness_ = std::max(0.05f, band_thickness);
  step_ = thickness_ + std::max(0.0f, band_gap);
  ref_r_ = std::max(0.3f, size_radius);
  outer_r_ = std::max(ref_r_ + 1, outer_radius);
  center_ = center;
  speed_ = std::max(0.0f, close_speed);
  seam_w_ = thickness_ * math::Clamp(seam_frac, 0.02f, 0.4f);
  // Every ring gets this same count, so bricks grow longer outwards. With radius 3 and an arc of
  // 1, 18.85 rounds to 19 bricks.
  sectors_ = std::max(6, RoundHalfEven(ref_r_ * 2 * kPi / std::max(0.05f, brick_arc)));
  fill_color_ = fill;
  edge_color_ = edge;
  rings_.clear();
  // The small margin keeps the last ring when adding up steps overshoots slightly: from 1 to 2 in
  // steps of 0.5 there should be three rings.
  for (float r = ref_r_; r <= outer_r_ + 0.001f; r += step_) {
    Ring ring;
    ring.radius = r;
    ring.Reset(sectors_);
    rings_.push_back(std::move(ring));
  }
  dirty_ = true;
}

int BrickField::SectorOf(const Ring& r, float angle) const {
  const float two_pi = 2 * kPi;
  angle = std::fmod(angle, two_pi);
  if (angle < 0) angle += two_pi;
  const int s = static_cast<int>(angle / (two_pi / r.count));
  // Wrapping puts an angle of -0.1 at about 6.18, which is brick 7 of 8. The clamp catches an
  // angle that rounds up to a full turn and would index one past the end.
  return std::clamp(s, 0, r.count - 1);
}

// The first ring whose band holds the radius decides; a radius in a gap is not solid.
bool BrickField::SolidAtPolar(float radius, float angle) const {
  if (radius < 0) return false;
  for (const Ring& r : rings_)
    if (r.radius <= radius && radius <= r.radius + thickness_) return r.alive[SectorOf(r, angle)] != 0;
  return false;
}

// Finds the living brick under a point, ignoring z. Both outputs are -1 unless it returns true, so
// a dead brick looks the same as a gap.
bool BrickField::TryBrick(Vec3 p, int* ring, int* sector) const {
  *ring = *sector = -1;
  const Vec2 off = Vec2(p.x, p.y) - center_;
  const float d = off.magnitude();
  for (int i = 0; i < static_cast<int>(rings_.size()); ++i) {
    const Ring& r = rings_[i];
    if (r.radius <= d && d <= r.radius + thickness_) {
      float a = static_cast<float>(std::atan2(static_cast<double>(off.y), static_cast<double>(off.x)));
      if (a < 0) a += 2 * kPi;
      const int s = SectorOf(r, a);
      if (!r.alive[s]) return false;
      *ring = i;
      *sector = s;
      return true;
    }
  }
  return false;
}

Vec3 BrickField::BrickCenter(int ring, int sector) const {
  const Ring& r = rings_[ring];
  const double a = (sector + 0.5) * 2 * kPi / r.count;
  const float rad = r.radius + thickness_ / 2;
  return {center_.x + rad * static_cast<float>(std::cos(a)), center_.y + rad * static_cast<float>(std::sin(a)), 0};
}

// A second kill of the same brick returns early, so it is counted and sparks once.
void BrickField::Kill(int ring, int sector) {
  auto& alive = rings_[ring].alive[sector];
  if (!alive) return;
  alive = 0;
  ++destroyed_;
  dirty_ = true;
  EmitSpark(BrickCenter(ring, sector));
}

// Steps along the ray and hands each living brick it lands on to the callback, which returns true
// to stop. A thickness of 0.5 gives steps of 0.25, so 12 samples over a distance of 3. The start
// itself is not sampled.
template <class AtBrick>
bool BrickField::March(Vec3 from, Vec2 dir, float max_dist, AtBrick at_brick) const {
  if (dir.sqrMagnitude() < 0.000001f) return false;
  const Vec2 d = dir.normalized();
  const float step = std::max(0.05f, thickness_ / 2);
  const int n = static_cast<int>(std::ceil(max_dist / step));
  Vec3 p = from;
  for (int k = 1; k <= n; ++k) {
    p += Vec3(d.x * step, d.y * step, 0);
    int r, s;
    if (TryBrick(p, &r, &s) && at_brick(r, s)) return true;
  }
  return false;
}

bool BrickField::RaycastWorld(Vec3 from, Vec2 dir, float max_dist, Vec3* hit) const {
  *hit = from;
  return March(from, dir, max_dist, [&](int r, int s) {
    *hit = BrickCenter(r, s);
    return true;
  });
}

// The brick under the point breaks even if its centre lies outside the radius; the others break
// only when their centre is within it. A radius near zero stops after the first.
void BrickField::CarveWorld(Vec3 center, float radius, float) {
  int r, s;
  if (TryBrick(center, &r, &s)) Kill(r, s);
  if (radius <= 0.001f) return;
  const float r2 = radius * radius;
  for (int i = 0; i < static_cast<int>(rings_.size()); ++i)
    for (int k = 0; k < rings_[i].count; ++k) {
      if (!rings_[i].alive[k]) continue;
      const Vec3 c = BrickCenter(i, k);
      if (Vec2(c.x - center.x, c.y - center.y).sqrMagnitude() <= r2) Kill(i, k);
    }
}

void BrickField::CarveRayWorld(Vec3 from, Vec2 dir, float max_dist, float, float) {
  // One brick per sample, through the whole distance.
  March(from, dir, max_dist, [this](int r, int s) {
    Kill(r, s);
    // False keeps the march going. Later samples in the same brick find it dead and pass on.
    return false;
  });
}

// Compares brick centres, so a brick whose near face is in reach but whose centre is beyond
// max_dist is not found. The best distance starts at that limit and shrinks with each find.
bool BrickField::NearestSolidWorld(Vec3 from, float max_dist, Vec3* hit) const {
  *hit = from;
  float best = max_dist * max_dist;
  bool found = false;
  for (int i = 0; i < static_cast<int>(rings_.size()); ++i)
    for (int k = 0; k < rings_[i].count; ++k) {
      if (!rings_[i].alive[k]) continue;
      const Vec3 c = BrickCenter(i, k);
      const float d2 = Vec2(c.x - from.x, c.y - from.y).sqrMagnitude();
      if (d2 <= best) {
        *hit = c;
        best = d2;
        found = true;
      }
    }
  return found;
}

// All rings shrink together, and one that has nearly closed returns outside the others with all
// its bricks restored, so the field does not run out. The count of destroyed bricks is left as it
// is.
void BrickField::Tick(float dt) {
  if (dt <= 0 || rings_.empty() || hold_) return;
  float m = 0;
  for (Ring& r : rings_) {
    r.radius -= dt * speed_;
    m = std::max(m, r.radius);
  }
  for (Ring& r : rings_) {
    if (r.radius >= 0.3f * thickness_) continue;
    // Taking a full step from the running maximum keeps the spacing even when several rings return
    // in one tick. With the outermost at 6 and a step of 0.6, they go to 6.6 and 7.2.
    m += step_;
    r.radius = m;
    r.Reset(sectors_);
  }
  dirty_ = true;
}

// Builds a curved strip from k + 1 pairs of inner and outer points joined by k quads. Both the
// brick fill and its curved outlines use it.
void BrickField::AddSector(MeshLists& m, float ri, float ro, float a0, float a1, int k) {
  if (k < 0) return;
  const auto s0 = static_cast<std::uint32_t>(m.vertices.size());
  for (int i = 0; i <= k; ++i) {
    const double a = a0 + (a1 - a0) * math::Clamp01(k > 0 ? static_cast<float>(i) / k : 0.0f);
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    m.vertices.push_back({center_.x + c * ri, center_.y + s * ri, 0});
    m.vertices.push_back({center_.x + c * ro, center_.y + s * ro, 0});
  }
  for (int i = 0; i < k; ++i) {
    const std::uint32_t s = s0 + 2 * static_cast<std::uint32_t>(i);
    m.indices.insert(m.indices.end(), {s, s + 1, s + 3, s, s + 3, s + 2});
  }
}

void BrickField::AddRadial(MeshLists& m, float ri, float ro, float a, float h) {
  // Turns the half-width into an angle at the middle radius, so the line has its proper width
  // there and is slightly narrower inside and wider outside. The lower limit avoids dividing by
  // almost zero near the centre.
  const float da = h / std::max(0.05f, (ri + ro) / 2);
  const auto s = static_cast<std::uint32_t>(m.vertices.size());
  for (float an : {a - da, a + da}) {
    const float c = static_cast<float>(std::cos(static_cast<double>(an)));
    const float sn = static_cast<float>(std::sin(static_cast<double>(an)));
    m.vertices.push_back({center_.x + c * ri, center_.y + sn * ri, 0});
    m.vertices.push_back({center_.x + c * ro, center_.y + sn * ro, 0});
  }
  m.indices.insert(m.indices.end(), {s, s + 1, s + 3, s, s + 3, s + 2});
}

void BrickField::Rebuild() {
  dirty_ = false;
  fill_.Clear();
  edge_.Clear();
  const float e = seam_w_ / 2;
  for (const Ring& r : rings_) {
    if (r.radius < 0) continue;
    const float ri = r.radius, ro = ri + thickness_, a = 2 * kPi / r.count;
    // Cuts the arc into pieces no longer than this angle so that it looks round: with 19 bricks
    // the arc is about 0.33, which gives 4 pieces.
    const int segs = std::max(1, static_cast<int>(std::ceil(a / 0.10471976f)));
    for (int i = 0; i < r.count; ++i) {
      if (!r.alive[i]) continue;
      const float a0 = a * i, a1 = a * (i + 1);
      AddSector(fill_, ri, ro, a0, a1, segs);
      // Side lines are drawn only next to a dead brick. Adding the count before the remainder
      // keeps the index of brick 0's left neighbour from going negative.
      if (!r.alive[(i - 1 + r.count) % r.count]) AddRadial(edge_, ri, ro, a0, e);
      if (!r.alive[(i + 1) % r.count]) AddRadial(edge_, ri, ro, a1, e);
      // Probes half a thickness beyond the face. With a narrow gap the probe lands in the next
      // ring and a living brick there hides the line; with a gap wider than that it lands in the
      // gap and the line is drawn.
      if (!SolidAtPolar(ri - thickness_ / 2, a0 + a / 2)) AddSector(edge_, ri - e, ri + e, a0, a1, segs);
      if (!SolidAtPolar(ro + thickness_ / 2, a0 + a / 2)) AddSector(edge_, ro - e, ro + e, a0, a1, segs);
    }
  }
  ++mesh_version_;
}

// ---- shapes and the builder ----

DestructibleField::Inside FieldShape::Make(FieldShapeKind kind, int w, int h, float thickness_frac,
                                           float floor_frac, float amp_frac, float roughness, bool solid_above,
                                           float chevron_period, float chevron_overlap, float chevron_half_width,
                                           int seed) {
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float cx = fw / 2, cy = fh / 2;
  switch (kind) {
    case FieldShapeKind::Rect:
      return [=](float x, float y) { return x >= 0 && x <= fw && y >= 0 && y <= fh; };
    case FieldShapeKind::Terrain: {
      const float floor = math::Clamp01(floor_frac) * fh, amp = math::Clamp01(amp_frac) * fh;
      // Shifts the noise so seeds give different ground. Only the last three digits count: 7 and
      // 1007 give the same terrain.
      const float off = static_cast<float>(seed % 1000) * 0.123f;
      return [=](float x, float y) {
        const float surface = floor + math::PerlinNoise(off + roughness * x, off * 0.7f) * amp;
        return solid_above ? y > surface : y < surface;
      };
    }
    case FieldShapeKind::Disk: {
      const float r = std::min(cx, cy);
      return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
    }
    case FieldShapeKind::Oval: {
      const float rx = std::max(1.0f, cx), ry = std::max(1.0f, cy);
      return [=](float x, float y) {
        const float u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1;
      };
    }
    case FieldShapeKind::Ring: {
      // The thickness is a share of the outer radius: 0.25 of 40 leaves a hole of radius 30.
      const float out = std::min(cx, cy), in = (1 - math::Clamp01(thickness_frac)) * out;
      return [=](float x, float y) {
        const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d2 >= in * in && d2 <= out * out;
      };
    }
    case FieldShapeKind::Chevron: {
      const float period = std::max(1.0f, chevron_period);
      // Each chevron starts as a point at a multiple of the period and widens upwards. Period 10
      // with overlap 4 gives height 14, and a half-width of 7 gives a slope of 0.5.
      const float height = period + math::Clamp(chevron_overlap, 0.0f, period - 1);
      const float slope = std::max(0.01f, chevron_half_width) / height;
      const int steps = static_cast<int>(std::ceil(height / period)) + 1;
      return [=](float x, float y) {
        const int i = static_cast<int>(std::floor(y / period));
        if (i < 0) return false;
        // Overlapping chevrons mean that one started lower may still cover the point. With those
        // numbers, at y = 12 the one from 10 reaches 1 to each side, but the one from 0 reaches 6.
        for (int k = i; k >= std::max(0, i - steps); --k) {
          const float a = y - period * k;
          if (a >= 0 && a <= height && std::fabs(x - cx) <= a * slope) return true;
        }
        return false;
      };
    }
    case FieldShapeKind::Triangle: {
      const float height = static_cast<float>(std::max(2, std::min(h, w / 2)));
      // A centre on a whole column makes the 45-degree sides pass through cell corners, so they
      // become triangle tiles.
      const float cxi = static_cast<float>(RoundHalfEven(cx));
      return [=](float x, float y) { return y >= 0 && y <= height && std::fabs(x - cxi) <= height - y; };
    }
  }
  return [](float, float) { return true; };
}

// BrickRing and ClosingRing are handled in Build before this is asked; any style not listed
// becomes terrain.
FieldShapeKind CreativeFieldBuilder::MapShape(FieldStyle style) {
  switch (style) {
    case FieldStyle::Disk: return FieldShapeKind::Disk;
    case FieldStyle::Ring: return FieldShapeKind::Ring;
    case FieldStyle::Chevron: return FieldShapeKind::Chevron;
    case FieldStyle::Triangle: return FieldShapeKind::Triangle;
    case FieldStyle::Square: return FieldShapeKind::Rect;
    default: return FieldShapeKind::Terrain;
  }
}

// Makes the field for the configured style and returns it with a raw pointer to its concrete type.
// The field owns the object, so that pointer is valid only as long as the field is.
BuiltField CreativeFieldBuilder::Build(const CreativeConfig& config, const SparkLook* sparks,
                                       std::vector<SparkBurst>* spark_sink, std::vector<FallingFragment>* fragments) {
  const FieldSettings& f = config.Field;
  const CreativeTheme& t = config.Theme;
  BuiltField out;
  if (f.Style == FieldStyle::BrickRing) {
    auto b = std::make_unique<BrickField>();
    b->SetSparks(sparks, spark_sink);
    b->Setup(f.CenterOffset, f.BrickInnerRadius, f.BrickOuterRadius, f.BrickBandThickness, f.BrickBandGap,
             f.BrickArc, f.BrickSeamFrac, f.BrickCloseSpeed, t.FieldFill, t.FieldEdge);
    out.bricks = b.get();
    out.field = std::move(b);
    return out;
  }
  auto g = std::make_unique<DestructibleField>();
  g->SetSparks(sparks, spark_sink);
  g->Build(f.Width, f.Height, f.CellSize, f.CenterOffset, t.FieldFill, t.FieldEdge);
  // Ground that fills upwards counts its bands from the floor height: a floor of 0.25 on 40 rows
  // starts them at row 10.
  const float offset = f.Style == FieldStyle::Terrain && f.TerrainSolidAbove ? f.TerrainFloorFrac * f.Height : 0.0f;
  g->SetFillBands(t.FillBands, f.FillBandCells, offset);
  if (f.Style == FieldStyle::ClosingRing) {
    // Both branches need the grid already sized by Build. Islands are set up only for fixed
    // shapes; LateTick does not detach them in ring mode.
    g->SetupClosingRing(f.CloseRingOuterFrac, f.CloseRingStartFrac, f.CloseRingMinFrac, f.CloseRingSpeedCells);
  } else {
    g->SetCells(FieldShape::Make(MapShape(f.Style), f.Width, f.Height, f.ThicknessFrac, f.TerrainFloorFrac,
                                 f.TerrainAmplitudeFrac, f.TerrainRoughness, f.TerrainSolidAbove,
                                 f.ChevronPeriodCells, f.ChevronOverlapCells, f.ChevronHalfWidthCells, f.Seed));
    if (f.FallingIslands)
      g->EnableFallingIslands(f.IslandAnchor, f.IslandGravity, f.IslandSpin, f.IslandSideKick, f.IslandLifetime,
                              f.IslandFade, f.IslandMinCells, fragments);
  }
  g->scroll_velocity = f.ScrollSpeed;
  g->rotation_speed = f.RotationSpeed;
  // The raw pointer has to be taken before the move, which leaves g empty.
  out.grid = g.get();
  out.field = std::move(g);
  return out;
}

}  // namespace orv::creatives
