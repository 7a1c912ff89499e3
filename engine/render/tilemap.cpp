/*
 * Stores tiles in a sparse map of square chunks and turns each changed chunk into textured quads.
 * Cell access goes through Find or Get, which split a cell position into a chunk key and an index
 * inside that chunk; z plays no part in storage. Edits that alter the picture mark the chunk
 * dirty, and Submit later rebuilds dirty chunks, culls them against the view and draws them. The
 * tile total, each chunk's count and the cached bounds describe the same cells, so code that fills
 * or empties a cell has to update all three.
 */
#include "engine/render/tilemap.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orv {

namespace {
// Rounds toward negative infinity, where plain division rounds toward zero and would put cells -31
// to 31 in one chunk. With b = 32, -1 and -32 give -1, and -33 gives -2. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
Vec3 Pitch(const Vec3& size, const Vec3& gap) { return {size.x + gap.x, size.y + gap.y, size.z + gap.z}; }
int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
}  // namespace

// ---- Grid -----------------------------------------------------------------------------------

Vec3 Grid::CellToLocal(Vec3Int c) const {
  Vec3 p = Pitch(cellSize, cellGap);
  return {c.x * p.x, c.y * p.y, c.z * p.z};
}

Vec3 Grid::CellToWorld(Vec3Int c) const { return transform()->TransformPoint(CellToLocal(c)); }

// Flooring sends a point in the gap to the cell before it: with size 1 and gap 0.5, x = 1.2 gives
// 1.2 / 1.5 = 0.8, so cell 0. An axis with zero pitch, as z has by default, maps to 0 instead of
// dividing by zero.
Vec3Int Grid::LocalToCell(Vec3 l) const {
  Vec3 p = Pitch(cellSize, cellGap);
  return {p.x != 0 ? FloorToInt(l.x / p.x) : 0, p.y != 0 ? FloorToInt(l.y / p.y) : 0,
          p.z != 0 ? FloorToInt(l.z / p.z) : 0};
}

Vec3Int Grid::WorldToCell(Vec3 w) const { return LocalToCell(transform()->InverseTransformPoint(w)); }

Vec3 Grid::GetCellCenterWorld(Vec3Int c) const {
  // Half the cell size, not half the pitch, so the gap does not shift the centre.
  Vec3 l = CellToLocal(c) + Vec3{cellSize.x * 0.5f, cellSize.y * 0.5f, 0};
  return transform()->TransformPoint(l);
}

// ---- Tilemap: cells -------------------------------------------------------------------------

Grid* Tilemap::LayoutGrid() const { return gameObject() ? gameObject()->GetComponentInParent<Grid>(true) : nullptr; }

void Tilemap::LayoutOf(Vec3& size, Vec3& gap) const {
  if (Grid* g = LayoutGrid()) {
    size = g->cellSize;
    gap = g->cellGap;
  } else {
    size = {1, 1, 0};
    gap = {};
  }
}

// Packs the signed chunk coordinates into 32 bits each. Going through uint32 keeps a negative cy
// from sign-extending over the cx half; readers of the key cast each half back to int to recover
// the sign.
std::uint64_t Tilemap::Key(int cx, int cy) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
}

namespace {
// Subtracting the floored chunk origin keeps both offsets in 0 to 31 even for negative cells: (-1,
// 33) gives lx = 31 and ly = 1, so index 1 * 32 + 31 = 63.
int LocalIndex(Vec3Int c) {
  int lx = c.x - FloorDiv(c.x, Tilemap::kChunkSize) * Tilemap::kChunkSize;
  int ly = c.y - FloorDiv(c.y, Tilemap::kChunkSize) * Tilemap::kChunkSize;
  return ly * Tilemap::kChunkSize + lx;
}
}  // namespace

// Returns null both for a chunk that does not exist and for an empty cell in one that does, so a
// non-null result always has a tile.
Tilemap::Cell* Tilemap::Find(Vec3Int c) {
  auto it = chunks_.find(Key(FloorDiv(c.x, kChunkSize), FloorDiv(c.y, kChunkSize)));
  if (it == chunks_.end()) return nullptr;
  Cell& cell = it->second.cells[LocalIndex(c)];
  return cell.tile ? &cell : nullptr;
}

const Tilemap::Cell* Tilemap::Find(Vec3Int c) const { return const_cast<Tilemap*>(this)->Find(c); }

// Creates the chunk on demand with its full cell array, which Find, CellBounds and Rebuild index
// without checking. The caller must then put a tile in the cell, since a chunk with count 0 is not
// meant to stay in the map.
Tilemap::Cell& Tilemap::Get(Vec3Int c, Chunk** chunk_out) {
  Chunk& chunk = chunks_[Key(FloorDiv(c.x, kChunkSize), FloorDiv(c.y, kChunkSize))];
  if (chunk.cells.empty()) chunk.cells.resize(kChunkSize * kChunkSize);
  *chunk_out = &chunk;
  return chunk.cells[LocalIndex(c)];
}

void Tilemap::SetTile(Vec3Int c, TilePtr tile) {
  if (!tile) {
    auto it = chunks_.find(Key(FloorDiv(c.x, kChunkSize), FloorDiv(c.y, kChunkSize)));
    if (it == chunks_.end()) return;
    Cell& cell = it->second.cells[LocalIndex(c)];
    if (!cell.tile) return;
    // Releases the tile and resets colour and flags, so nothing carries over to the next tile
    // placed here.
    cell = Cell{};
    --tile_count_;
    bounds_dirty_ = true;
    if (--it->second.count == 0)
      chunks_.erase(it);  // an empty chunk draws nothing and is not kept
    else
      it->second.dirty = true;
    return;
  }
  Chunk* chunk = nullptr;
  Cell& cell = Get(c, &chunk);
  // Only filling an empty cell changes the counts and the bounds; replacing one tile with another
  // leaves them as they are.
  if (!cell.tile) {
    ++tile_count_;
    ++chunk->count;
    bounds_dirty_ = true;
  }
  // Colour and flags are read before the move below, which leaves tile null. Any colour set on the
  // cell earlier is overwritten.
  cell.color = Color32::FromColor(tile->color);
  cell.flags = tile->flags;
  cell.tile = std::move(tile);
  chunk->dirty = true;
}

// Applied in order, so if a cell is listed twice the later tile wins.
void Tilemap::SetTiles(std::span<const Vec3Int> cells, std::span<const TilePtr> tiles) {
  if (cells.size() != tiles.size()) return;
  for (std::size_t i = 0; i < cells.size(); ++i) SetTile(cells[i], tiles[i]);
}

TilePtr Tilemap::GetTile(Vec3Int c) const {
  const Cell* cell = Find(c);
  return cell ? cell->tile : nullptr;
}

bool Tilemap::HasTile(Vec3Int c) const { return Find(c) != nullptr; }

void Tilemap::SetColor(Vec3Int c, const Color& color) {
  Cell* cell = Find(c);
  if (!cell || HasFlag(cell->flags, TileFlags::LockColor)) return;
  Color32 q = Color32::FromColor(color);
  // Compared after conversion to Color32, so a change too small to alter the stored colour does
  // not cost a chunk rebuild.
  if (q == cell->color) return;
  cell->color = q;
  // Find succeeded, so the chunk exists and operator[] cannot insert an empty one.
  chunks_[Key(FloorDiv(c.x, kChunkSize), FloorDiv(c.y, kChunkSize))].dirty = true;
}

Color Tilemap::GetColor(Vec3Int c) const {
  const Cell* cell = Find(c);
  return cell ? cell->color.ToColor() : Color::white();
}

// Flags are not part of the geometry, so changing them does not dirty the chunk. Locking colour
// here keeps the cell's present colour until a refresh copies the tile's.
void Tilemap::SetTileFlags(Vec3Int c, TileFlags flags) {
  if (Cell* cell = Find(c)) cell->flags = flags;
}
void Tilemap::AddTileFlags(Vec3Int c, TileFlags flags) {
  if (Cell* cell = Find(c)) cell->flags = cell->flags | flags;
}
void Tilemap::RemoveTileFlags(Vec3Int c, TileFlags flags) {
  if (Cell* cell = Find(c)) cell->flags = cell->flags & ~flags;
}
TileFlags Tilemap::GetTileFlags(Vec3Int c) const {
  const Cell* cell = Find(c);
  return cell ? cell->flags : TileFlags::None;
}

void Tilemap::ClearAllTiles() {
  chunks_.clear();
  tile_count_ = 0;
  bounds_dirty_ = true;
}

void Tilemap::RefreshTile(Vec3Int c) {
  Cell* cell = Find(c);
  if (!cell) return;
  // A locked colour follows the tile asset's current colour.
  if (HasFlag(cell->flags, TileFlags::LockColor)) cell->color = Color32::FromColor(cell->tile->color);
  // Marked even if the colour stayed the same, because the tile's sprite may have changed.
  chunks_[Key(FloorDiv(c.x, kChunkSize), FloorDiv(c.y, kChunkSize))].dirty = true;
}

void Tilemap::RefreshAllTiles() {
  for (auto& [key, chunk] : chunks_) {
    for (Cell& cell : chunk.cells)
      if (cell.tile && HasFlag(cell.flags, TileFlags::LockColor)) cell.color = Color32::FromColor(cell.tile->color);
    chunk.dirty = true;
  }
}

int Tilemap::DirtyChunkCount() const {
  int n = 0;
  for (const auto& [key, chunk] : chunks_) n += chunk.dirty ? 1 : 0;
  return n;
}

// Scans every cell of every chunk, but only on the first call after a cell was filled or emptied;
// other calls return the cached box.
BoundsInt Tilemap::CellBounds() const {
  if (!bounds_dirty_) return cell_bounds_;
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  for (const auto& [key, chunk] : chunks_) {
    int cx = static_cast<int>(static_cast<std::uint32_t>(key >> 32));
    int cy = static_cast<int>(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
    for (int i = 0; i < kChunkSize * kChunkSize; ++i) {
      if (!chunk.cells[i].tile) continue;
      int x = cx * kChunkSize + i % kChunkSize, y = cy * kChunkSize + i / kChunkSize;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  // x0 stays above x1 only if no tile was found. The maxima are inclusive, hence the + 1: tiles
  // from x = -1 to x = 3 give position -1 and size 5.
  cell_bounds_ = x0 > x1 ? BoundsInt{} : BoundsInt{{x0, y0, 0}, {x1 - x0 + 1, y1 - y0 + 1, 1}};
  bounds_dirty_ = false;
  return cell_bounds_;
}

// The grid supplies only size and gap; the position goes through this object's own transform, so
// moving a tilemap under its grid moves its cells too.
Vec3 Tilemap::CellToWorld(Vec3Int c) const {
  Vec3 size, gap;
  LayoutOf(size, gap);
  Vec3 p = Pitch(size, gap);
  return transform()->TransformPoint({c.x * p.x, c.y * p.y, c.z * p.z});
}

Vec3Int Tilemap::WorldToCell(Vec3 w) const {
  Vec3 size, gap;
  LayoutOf(size, gap);
  Vec3 p = Pitch(size, gap);
  Vec3 l = transform()->InverseTransformPoint(w);
  return {p.x != 0 ? FloorToInt(l.x / p.x) : 0, p.y != 0 ? FloorToInt(l.y / p.y) : 0, 0};
}

Vec3 Tilemap::GetCellCenterWorld(Vec3Int c) const {
  Vec3 size, gap;
  LayoutOf(size, gap);
  Vec3 p = Pitch(size, gap);
  return transform()->TransformPoint({c.x * p.x + size.x * 0.5f, c.y * p.y + size.y * 0.5f, c.z * p.z});
}

// ---- Tilemap: drawing -----------------------------------------------------------------------

void Tilemap::Rebuild(std::uint64_t key, Chunk& chunk) {
  ++rebuilds_;
  int cx = static_cast<int>(static_cast<std::uint32_t>(key >> 32));
  int cy = static_cast<int>(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
  Vec3 size = built_cell_size_, gap = built_cell_gap_;
  Vec3 pitch = Pitch(size, gap);
  Color tint = built_color_;

  struct Build {
    TexturePtr texture;
    std::vector<Vec3> pos;
    std::vector<Color32> col;
    std::vector<Vec2> uv;
  };
  std::vector<Build> builds;
  // The returned reference holds only until the next call, as adding a texture may reallocate
  // builds. Grouping by texture means quads draw in the order textures first appear in the chunk,
  // and by cell only within one texture.
  auto build_for = [&](const TexturePtr& tex) -> Build& {
    for (Build& b : builds)
      if (b.texture == tex) return b;
    builds.push_back({tex, {}, {}, {}});
    return builds.back();
  };

  bool any = false;
  Vec3 mn, mx;
  for (int i = 0; i < kChunkSize * kChunkSize; ++i) {
    const Cell& cell = chunk.cells[i];
    if (!cell.tile) continue;
    int x = cx * kChunkSize + i % kChunkSize, y = cy * kChunkSize + i / kChunkSize;
    // Tiles sit on the cell's centre (the sprite's pivot there); no sprite fills the cell.
    Vec3 centre{x * pitch.x + size.x * 0.5f, y * pitch.y + size.y * 0.5f, 0};
    float x0, y0, x1, y1;
    Vec2 uv0{0, 0}, uv1{1, 1};
    TexturePtr tex = Texture2D::White();
    if (const SpritePtr& sp = cell.tile->sprite) {
      Bounds lb = sp->LocalBounds();
      x0 = centre.x + lb.Min().x;
      y0 = centre.y + lb.Min().y;
      x1 = centre.x + lb.Max().x;
      y1 = centre.y + lb.Max().y;
      uv0 = sp->UvMin();
      uv1 = sp->UvMax();
      tex = sp->GetTexture();
    } else {
      x0 = centre.x - size.x * 0.5f;
      y0 = centre.y - size.y * 0.5f;
      x1 = x0 + size.x;
      y1 = y0 + size.y;
    }
    // The map tint is baked into the vertex colours, which is why Submit dirties every chunk when
    // it changes.
    Color c = cell.color.ToColor() * tint;
    Color32 q = Color32::FromColor(c);
    Build& b = build_for(tex);
    // Corners run bottom-left, top-left, top-right, bottom-right. The UVs below and the index
    // pattern rely on this order.
    b.pos.insert(b.pos.end(), {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}});
    b.col.insert(b.col.end(), {q, q, q, q});
    b.uv.insert(b.uv.end(), {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}});
    // The first quad seeds the box, so a starting value away from the tiles cannot stretch it.
    if (!any) {
      mn = {x0, y0, 0};
      mx = {x1, y1, 0};
      any = true;
    }
    mn = {std::min(mn.x, x0), std::min(mn.y, y0), 0};
    mx = {std::max(mx.x, x1), std::max(mx.y, y1), 0};
  }

  // Reuse the chunk's meshes where the texture matches, so buffers are refilled, not recreated.
  std::vector<Chunk::Run> runs;
  for (Build& b : builds) {
    MeshPtr mesh;
    for (Chunk::Run& r : chunk.runs)
      if (r.texture == b.texture && r.mesh) {
        // Moving the mesh out empties the old run. Meshes whose texture is no longer used stay
        // behind and go when chunk.runs is replaced.
        mesh = std::move(r.mesh);
        break;
      }
    if (!mesh) {
      mesh = Mesh::Create();
      mesh->name = "TilemapChunk";
      mesh->MarkDynamic();
    }
    std::size_t quads = b.pos.size() / 4;
    std::vector<std::uint32_t> idx(quads * 6);
    for (std::size_t q = 0; q < quads; ++q) {
      std::uint32_t v = static_cast<std::uint32_t>(q * 4);
      std::uint32_t* p = idx.data() + q * 6;
      // Two triangles share the diagonal between corners 0 and 2: the second quad starts at v = 4
      // and gets 4, 5, 6, 6, 7, 4.
      p[0] = v, p[1] = v + 1, p[2] = v + 2, p[3] = v + 2, p[4] = v + 3, p[5] = v;
    }
    mesh->SetVertices(b.pos);
    mesh->SetColors(std::span<const Color32>(b.col));
    mesh->SetUVs(0, b.uv);
    mesh->SetIndices(std::span<const std::uint32_t>(idx), MeshTopology::Triangles, true);
    runs.push_back({b.texture, std::move(mesh)});
  }
  chunk.runs = std::move(runs);
  chunk.local_bounds = any ? Bounds::FromMinMax(mn, mx) : Bounds{};
  chunk.dirty = false;
}

// Works from the cells, not the built meshes, so it is right before the first Submit. Existing
// chunks hold at least one tile, so past the first check the cell box is not empty.
Bounds Tilemap::WorldBounds() const {
  if (chunks_.empty()) return {};
  Vec3 size, gap;
  LayoutOf(size, gap);
  Vec3 p = Pitch(size, gap);
  BoundsInt cb = CellBounds();
  // Sprites may overhang their cells: widen by one cell on every side.
  Vec3 mn{(cb.xMin() - 1) * p.x, (cb.yMin() - 1) * p.y, 0};
  Vec3 mx{(cb.xMax() + 1) * p.x, (cb.yMax() + 1) * p.y, 0};
  Bounds local = Bounds::FromMinMax(mn, mx);
  return local.Transformed(transform()->localToWorldMatrix());
}

void Tilemap::Submit(DrawContext& context) {
  Vec3 size, gap;
  LayoutOf(size, gap);
  // Size, gap and tint are all baked into the vertices, so a change in any of them makes every
  // chunk's geometry stale.
  if (!(size == built_cell_size_) || !(gap == built_cell_gap_) || !(color == built_color_)) {
    built_cell_size_ = size;
    built_cell_gap_ = gap;
    built_color_ = color;
    for (auto& [key, chunk] : chunks_) chunk.dirty = true;
  }
  const Matrix4x4& m = transform()->localToWorldMatrix();
  Bounds view = context.ViewBounds();
  DrawState state = BaseDrawState();
  // Chunks draw in a fixed order (by key) so frames are reproducible.
  std::vector<std::pair<std::uint64_t, Chunk*>> order;
  order.reserve(chunks_.size());
  for (auto& [key, chunk] : chunks_) order.emplace_back(key, &chunk);
  // Rows from low to high y, then x within a row, compared as signed values. Sorting the raw keys
  // would put chunk -1 after chunk 0, since its bits read as 0xFFFFFFFF.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    int ay = static_cast<int>(static_cast<std::uint32_t>(a.first & 0xFFFFFFFFu));
    int by = static_cast<int>(static_cast<std::uint32_t>(b.first & 0xFFFFFFFFu));
    if (ay != by) return ay < by;
    return static_cast<int>(static_cast<std::uint32_t>(a.first >> 32)) <
           static_cast<int>(static_cast<std::uint32_t>(b.first >> 32));
  });
  for (auto& [key, chunk] : order) {
    // Must come before the cull test, which reads the local_bounds that Rebuild sets. Dirty chunks
    // outside the view are therefore rebuilt as well.
    if (chunk->dirty) Rebuild(key, *chunk);
    if (!chunk->local_bounds.Transformed(m).Intersects2D(view)) continue;
    for (Chunk::Run& run : chunk->runs) {
      state.texture = run.texture.get();
      context.DrawMesh(state, *run.mesh, m);
    }
  }
}

}  // namespace orv
