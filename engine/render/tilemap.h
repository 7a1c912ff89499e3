#pragma once
// Tile grids: a Grid sets the cell size; Tilemap components on its child objects hold tiles
// (several layers on one grid, each with its own sorting). Tiles live in chunks of
// kChunkSize x kChunkSize cells; a chunk rebuilds its geometry only after one of its cells
// changed.
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer_component.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"

namespace orv {

struct Vec3Int {
  int x = 0, y = 0, z = 0;
  constexpr Vec3Int() = default;
  constexpr Vec3Int(int x_, int y_, int z_ = 0) : x(x_), y(y_), z(z_) {}
  friend constexpr bool operator==(Vec3Int, Vec3Int) = default;
};

// Integer box of cells: [x, x + size_x) etc.
struct BoundsInt {
  Vec3Int position;
  Vec3Int size;
  int xMin() const { return position.x; }
  int yMin() const { return position.y; }
  int xMax() const { return position.x + size.x; }
  int yMax() const { return position.y + size.y; }
  friend bool operator==(const BoundsInt&, const BoundsInt&) = default;
};

enum class TileFlags : std::uint32_t {
  None = 0,
  LockColor = 1,      // the cell shows the tile's colour; SetColor on the map is ignored
  LockTransform = 2,  // reserved: cells carry no transform of their own
  LockAll = 3,
};
constexpr TileFlags operator|(TileFlags a, TileFlags b) {
  return static_cast<TileFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr TileFlags operator&(TileFlags a, TileFlags b) {
  return static_cast<TileFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr TileFlags operator~(TileFlags a) { return static_cast<TileFlags>(~static_cast<std::uint32_t>(a) & 3u); }
constexpr bool HasFlag(TileFlags set, TileFlags f) { return (set & f) == f && f != TileFlags::None; }

// A tile asset: what a cell shows unless the map overrides its colour.
struct Tile {
  SpritePtr sprite;  // null: a plain quad of the cell's size in the tile colour
  Color color = Color::white();
  TileFlags flags = TileFlags::LockColor;
};
using TilePtr = std::shared_ptr<Tile>;

class Grid : public Component {
 public:
  Vec3 cellSize{1, 1, 0};
  Vec3 cellGap{0, 0, 0};

  // Local position of a cell's bottom-left corner (in the grid object's frame).
  Vec3 CellToLocal(Vec3Int cell) const;
  Vec3 CellToWorld(Vec3Int cell) const;
  Vec3Int LocalToCell(Vec3 local) const;
  Vec3Int WorldToCell(Vec3 world) const;
  Vec3 GetCellCenterWorld(Vec3Int cell) const;
};

// Kept for callers that choose per-tile drawing; both modes draw the cached chunk geometry and
// sort as one renderer, which looks the same for the flat layers a 2D grid uses.
enum class TilemapRenderMode { Chunk, Individual };

class Tilemap : public RendererComponent {
 public:
  static constexpr int kChunkSize = 32;

  // The Grid on this object or its nearest ancestor; null when none (cells are then 1 x 1).
  Grid* LayoutGrid() const;

  void SetTile(Vec3Int cell, TilePtr tile);  // null removes; the cell's colour and flags come from the tile
  // Bulk form: cells[i] gets tiles[i]; the spans must have equal length (else nothing happens).
  void SetTiles(std::span<const Vec3Int> cells, std::span<const TilePtr> tiles);
  TilePtr GetTile(Vec3Int cell) const;
  bool HasTile(Vec3Int cell) const;
  // Honoured only where the cell's flags do not lock colour.
  void SetColor(Vec3Int cell, const Color& color);
  Color GetColor(Vec3Int cell) const;  // white for an empty cell
  void SetTileFlags(Vec3Int cell, TileFlags flags);
  void AddTileFlags(Vec3Int cell, TileFlags flags);
  void RemoveTileFlags(Vec3Int cell, TileFlags flags);
  TileFlags GetTileFlags(Vec3Int cell) const;  // None for an empty cell
  void ClearAllTiles();
  // Every tile of a given asset is redrawn (its sprite or colour changed).
  void RefreshAllTiles();
  void RefreshTile(Vec3Int cell);

  int TileCount() const { return tile_count_; }
  // The box of cells that hold tiles; empty (size 0) when there are none.
  BoundsInt CellBounds() const;

  // Tint of the whole map, multiplied with each cell's colour.
  Color color = Color::white();
  TilemapRenderMode mode = TilemapRenderMode::Chunk;

  Vec3 CellToWorld(Vec3Int cell) const;
  Vec3Int WorldToCell(Vec3 world) const;
  Vec3 GetCellCenterWorld(Vec3Int cell) const;

  // Chunk bookkeeping: chunks that exist (hold at least one tile) and those awaiting a rebuild.
  int ChunkCount() const { return static_cast<int>(chunks_.size()); }
  int DirtyChunkCount() const;
  // Geometry rebuilds done so far (each rebuild of one chunk counts one).
  std::uint64_t ChunkRebuilds() const { return rebuilds_; }

  Bounds WorldBounds() const override;
  void Submit(DrawContext& context) override;

 private:
  struct Cell {
    TilePtr tile;
    Color32 color{255, 255, 255, 255};
    TileFlags flags = TileFlags::None;
  };
  struct Chunk {
    std::vector<Cell> cells;  // kChunkSize * kChunkSize, row-major from the chunk's bottom-left
    int count = 0;
    bool dirty = true;
    // Local-space geometry, one mesh per texture, rebuilt when dirty.
    struct Run {
      TexturePtr texture;
      MeshPtr mesh;
    };
    std::vector<Run> runs;
    Bounds local_bounds;
  };
  static std::uint64_t Key(int cx, int cy);
  Cell* Find(Vec3Int cell);
  const Cell* Find(Vec3Int cell) const;
  Cell& Get(Vec3Int cell, Chunk** chunk_out);
  void Rebuild(std::uint64_t key, Chunk& chunk);
  void LayoutOf(Vec3& cell_size, Vec3& gap) const;

  std::unordered_map<std::uint64_t, Chunk> chunks_;
  int tile_count_ = 0;
  std::uint64_t rebuilds_ = 0;
  Color built_color_ = Color::white();
  Vec3 built_cell_size_{1, 1, 0};
  Vec3 built_cell_gap_{0, 0, 0};
  mutable bool bounds_dirty_ = true;
  mutable BoundsInt cell_bounds_{};
};

}  // namespace orv
