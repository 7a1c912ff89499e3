#pragma once
// The planet on screen: a cell grid drawn as two layers of a CellGridRenderer (the fill, tinted
// per cell from its kind and remaining HP, and the dark rims between cells), restricted to a
// square window of cells around the ship. Each late frame it moves the window, redraws only the
// cells the grid marked dirty and fades the hit flashes of damaged cells. It owns the grid (or
// draws one another object owns, through Attach) and the PlanetFrame that ship and weapons aim with.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/cell_grid_renderer.h"
#include "game/run/fx/block_break_fx.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_frame.h"

namespace orv::run {

struct PlanetConfig;

class PlanetRenderer final : public Component {
 public:
  // Tile numbers of the fill layer per block kind; the outline layer uses tile 1.
  static constexpr int kTileOfKind[5] = {1, 2, 3, 4, 5};

  Color PlanetColor{1, 1, 1, 1};
  Color HitFlashColor{1, 0.95f, 0.7f, 1};
  Color ExplosiveColor{1, 0.35f, 0.15f, 1};
  Color EnergyColor{0.3f, 0.85f, 1, 1};
  Color GoldColor{1, 0.85f, 0.2f, 1};
  Color ExoticColor{0.616f, 1, 0.341f, 1};
  Color ExoticHitFlash{0.16f, 0.42f, 0.1f, 1};
  Color ExplosiveHitFlash{0.55f, 0.12f, 0.05f, 1};
  Color EnergyHitFlash{0.06f, 0.28f, 0.5f, 1};
  Color GoldHitFlash{0.5f, 0.32f, 0.05f, 1};
  float DamageFlashSeconds = 0.15f;
  float DamageFlashStrength = 0.5f;
  // The idle shimmer of special cells (see SpecialShimmer), read at Init: seconds between beats
  // (0: none) and how far a beat lifts a cell toward white.
  float ShimmerPeriod = 0.8f;
  float ShimmerStrength = 0.35f;
  // When set, the drawn window also covers what this camera sees: a wide view (landscape, or
  // zoomed out for long-reaching weapons) would otherwise show the planet cut off at the window.
  Ref<Camera> ViewCamera;

  // Tiles: null draws the generated look (RunLook); special kinds without a tile use the normal
  // one. All tiles must share one texture.
  struct Tiles {
    SpritePtr inside, stroke, explosive, energy, gold, exotic;
  };

  // The body's colours, the special kinds' colours and the hit flashes of `planet` in `galaxy` as
  // the planet content gives them (the exotic look and the shimmer stay as they are).
  void TakeColors(const PlanetConfig& cfg, std::int32_t galaxy, std::int32_t planet);

  // Takes the grid (owned from now on), the planet's half width, the window half size in cells
  // and the ship the window follows. A second Init rebinds to a new grid.
  void Init(std::unique_ptr<MiningGrid> grid, float world_radius, int window_half_radius_cells, Ref<Transform> ship,
            Tiles tiles = {});
  // As Init, but draws a grid it does not own: the owner keeps it alive until this renderer is
  // destroyed or attached to another grid (null detaches).
  void Attach(MiningGrid* grid, float world_radius, int window_half_radius_cells, Ref<Transform> ship,
              Tiles tiles = {});

  MiningGrid* Grid() const { return grid_; }
  const PlanetFrame& Frame() const { return frame_; }
  float CellSize() const { return frame_.CellSize(); }
  float WorldRadius() const { return frame_.WorldRadius(); }
  Vec2 WorldToCell(Vec2 world) const { return frame_.WorldToCell(world); }
  Vec2 CellCenterToWorld(int gx, int gy) const { return frame_.CellCenterToWorld(gx, gy); }
  const CellRect& ActiveWindow() const { return window_; }
  bool HasActiveWindow() const { return has_window_; }
  CellGridRenderer* InsideLayer() const { return inside_.get(); }
  CellGridRenderer* StrokeLayer() const { return stroke_.get(); }
  // The drawn window and kind colours for the block break effects' idle pulses and arcs.
  PlanetDrawnView DrawnView();

  // The current colour of a solid cell (base faded toward damaged by the HP lost); white for a
  // cell that is not solid.
  Color CellColor(int x, int y) const;
  // The live renderer drawing `grid` (the run's or a preview's), or null.
  static PlanetRenderer* ForGrid(const MiningGrid* grid);
  // Per-cell colours of normal cells; both must have one entry per grid cell, else both are
  // dropped (with a warning when base was given).
  void SetRegionColors(std::vector<Color> base, std::vector<Color> flash);
  bool HasRegionColors() const { return !region_base_.empty(); }
  std::size_t FlashingCells() const { return flashes_.size(); }

  // The late-frame work, public for drivers that step the planet themselves (benchmarks).
  void Refresh(float dt);
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void MoveWindow();
  void DrainDirty();
  void UpdateFlashes(float dt);
  void DrawCell(int x, int y);
  // DrawCell of every solid cell of [x0, x1) x [y0, y1).
  void DrawSolidCells(int x0, int y0, int x1, int y1);
  void DrawColor(int x, int y, const Color& c);
  Color DamagedColor(int index, BlockKind kind) const;
  Color BaseColor(int index, BlockKind kind) const;

  void Bind(MiningGrid* grid, float world_radius, int window_half_radius_cells, Ref<Transform> ship, Tiles tiles);

  std::unique_ptr<MiningGrid> owned_;
  MiningGrid* grid_ = nullptr;
  PlanetFrame frame_;
  Ref<Transform> ship_;
  Ref<CellGridRenderer> inside_, stroke_;
  Ref<GameObject> grid_object_;
  int window_half_ = 50;
  CellRect window_;
  bool has_window_ = false;
  bool layers_blank_ = false;  // the layers were just built and no cell was drawn into them yet
  // The damaged cells' flashes, in no order, and per grid cell its entry there (-1: none): a hit
  // restarts or appends one without hashing, and the fade walks a packed array.
  struct Flash {
    int index;
    float level;
  };
  void StartFlash(int index);
  void ClearFlashes();
  std::vector<Flash> flashes_;
  std::vector<std::int32_t> flash_slot_;
  std::vector<Color> region_base_, region_flash_;
  Connection damaged_;
  static inline std::vector<PlanetRenderer*> live_;
};

}  // namespace orv::run
