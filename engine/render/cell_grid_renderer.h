#pragma once
// A rectangular grid of cells drawn through per-cell data textures: each cell holds a tile number
// (0: nothing drawn) and a colour. The geometry is one static row of quads as wide as the grid,
// drawn once per row of the window (instanced: the row is gl_InstanceID) and only as far as the
// window is wide; the vertex shader reads each cell's tile and colour from the data textures, so
// changing a cell writes its bytes in place and uploads only those bytes on the next draw, and
// moving or resizing the window changes a uniform and the draw's counts. Nothing is rebuilt while
// a frame submits.
//
// Cells sit on the Grid of this object or its nearest ancestor (1 x 1 cells without one), like a
// Tilemap's: cell (x, y) has its bottom-left corner at local (x * pitch.x, y * pitch.y), and a tile
// sits on the cell centre with its sprite's pivot there (a tile without a sprite fills the cell).
// All sprites of one grid must share one texture (an atlas). Several grids on one Grid object
// make layers (for example a fill layer and an outline layer), each with its own sorting. The grid
// draws with a property block of its own (window, data textures, tile table), so values for its
// shader belong on its material.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/renderer_component.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/tilemap.h"

namespace orv {

// Per-cell data as a texture of 1 or 4 bytes per texel. Writes mark single texels; the next
// GpuHandle() uploads only the rows' runs of changed texels (the whole image the first time, after
// a Fill, or when most of it changed).
class CellDataTexture final : public Texture {
 public:
  CellDataTexture(int width, int height, int channels);
  // Every texel `fill` (channels bytes), as a Fill right after construction leaves it.
  CellDataTexture(int width, int height, int channels, const std::uint8_t* fill);
  ~CellDataTexture() override;

  int Channels() const { return channels_; }
  // Returns whether the texel changed. Out-of-range cells are ignored.
  bool Write(int x, int y, const std::uint8_t* bytes);
  const std::uint8_t* Read(int x, int y) const;
  void Fill(const std::uint8_t* bytes);
  // Texels waiting for upload.
  int PendingTexels() const;

  struct UploadStats {
    std::uint64_t bytes = 0;  // texel bytes handed to GL
    std::uint64_t calls = 0;  // glTexImage2D / glTexSubImage2D calls
  };
  const UploadStats& Uploads() const { return uploads_; }

  unsigned GpuHandle() override;
  void ReleaseGpu() override;

  // Uploads the changes of every cell data texture that has any. The renderer calls it before
  // its camera passes, so a pass only binds.
  static void UploadAllPending();

 private:
  void Upload();
  void MarkAll();
  void Enqueue();
  void FillTexels(const std::uint8_t* bytes);

  int channels_;
  std::vector<std::uint8_t> data_;
  std::vector<std::uint8_t> dirty_flag_;  // one per texel
  std::vector<std::uint32_t> dirty_;      // texel indices, unsorted
  bool all_dirty_ = true;
  bool allocated_ = false;
  bool queued_ = false;  // in the list UploadAllPending works through
  UploadStats uploads_;
};

class CellGridRenderer : public RendererComponent {
 public:
  // Tile numbers run from 1 to kMaxTiles - 1; 0 is an empty cell.
  static constexpr int kMaxTiles = 32;

  CellGridRenderer();
  ~CellGridRenderer() override;

  // The grid's shader with a colour step of a variant's own, so a variant's material draws the
  // grid's cells from the uniforms its property block fills. `declarations` (uniforms, functions)
  // precede the vertex stage's main; `colour` is GLSL that may change `vec4 c`, the cell's colour,
  // with `int tile` and `ivec2 cell` in scope. The properties are the grid's followed by `extra`.
  static ShaderDesc CellShaderDesc(std::string name, std::string_view declarations, std::string_view colour,
                                   std::vector<ShaderProperty> extra = {});

  // Makes a grid of width x height cells, all empty and white; the window becomes the whole grid.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // What tile `number` draws: a sprite of the grid's texture, or null for a plain quad that fills
  // the cell in the cell's colour. False (and nothing changes) for a number out of range or a
  // sprite on a texture other than the one the grid's other sprites use.
  bool DefineTile(int number, SpritePtr sprite);
  void UndefineTile(int number);
  // The texture the tiles' sprites share (null while no tile has a sprite).
  const TexturePtr& TileTexture() const { return texture_; }

  // Cells outside the grid are ignored. A tile number without a definition draws nothing.
  void SetCell(int x, int y, int tile, Color32 color);
  void SetTile(int x, int y, int tile);
  void SetColor(int x, int y, Color32 color);
  void SetColor(int x, int y, const Color& color) { SetColor(x, y, Color32::FromColor(color)); }
  void ClearCell(int x, int y) { SetTile(x, y, 0); }
  void Fill(int tile, Color32 color);
  int GetTile(int x, int y) const;        // 0 outside the grid
  Color32 GetColor32(int x, int y) const;  // white outside the grid
  bool InGrid(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // The cells drawn, clipped to the grid; an empty window draws nothing.
  void SetWindow(const BoundsInt& window);
  const BoundsInt& Window() const { return window_; }

  // Tint of the whole grid, multiplied with each cell's colour.
  Color color = Color::white();

  // The Grid on this object or its nearest ancestor; null when none.
  Grid* LayoutGrid() const;

  // Pushes pending cell changes to GL now (a draw does it by itself). Nothing without a context.
  void Upload();
  // Bytes and calls uploaded so far by both data textures.
  CellDataTexture::UploadStats Uploads() const;
  // Cells whose tile or colour awaits upload (a cell may count in both).
  int PendingCells() const;

  Bounds WorldBounds() const override;
  void Submit(DrawContext& context) override;
  const Texture* MainTextureHint() const override;

 private:
  void RefreshBlock(const Vec3& size, const Vec3& gap);

  int width_ = 0, height_ = 0;
  std::shared_ptr<CellDataTexture> tiles_;   // 1 byte per cell: the tile number
  std::shared_ptr<CellDataTexture> colors_;  // RGBA8 per cell
  BoundsInt window_{};
  SpritePtr sprites_[kMaxTiles];
  bool defined_[kMaxTiles] = {};
  TexturePtr texture_;
  std::shared_ptr<Mesh> row_;  // a row of width_ quads, cell x's carrying uv (x, 0)
  MaterialPropertyBlock block_;
  bool block_dirty_ = true;
  Vec3 block_size_{}, block_gap_{};
  Color block_tint_{};
};

}  // namespace orv
