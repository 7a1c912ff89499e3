#pragma once
// The planet's minimap: one pixel per grid cell, solid cells in the planet's colour and broken
// ones in the background colour, a ship marker and smaller satellite markers. MinimapPainter
// keeps the pixels and decides what to upload (a broken cell writes one pixel; the upload waits
// for the end of the frame and sends only the rectangle that changed); MinimapFollow is the slide
// to the ship and the stretch of the descent; MinimapUI is the HUD's view of both.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/game_object.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_view.h"

namespace orv::run {
class MiningGrid;
}

namespace orv::widgets {

using ui::Canvas;
using ui::CanvasGroup;
using ui::RectTransform;
using ui::RenderMode;
using ui::ScrollView;

// Colours of solid cells per planet number (entry 1 first); a configured colour wins.
std::vector<Color> DefaultMinimapColors();
Color ResolveMinimapColor(int planet, const std::optional<Color>& configured, const std::vector<Color>& list,
                          Color fallback);

class MinimapPainter {
 public:
  enum class Upload { None, Region, Full };

  // Repaints for a new planet: solid cells take their region colour when `regions` holds one per
  // cell, else `fill`; broken cells `background`.
  void Bind(const run::MiningGrid& grid, Color32 fill, Color32 background, std::vector<Color32> regions = {});
  void Unbind() { grid_ = nullptr; }
  void FullRepaint();
  void CellDestroyed(int x, int y);
  // Late in the frame: repaints when the grid's solid count disagrees (cells changed without an
  // event), else reports the changed rectangle once. The caller uploads what it is told; a Region
  // hands the rectangle over (region()) and the next one starts empty.
  Upload EndFrame();

  int size() const { return size_; }
  const std::vector<Color32>& pixels() const { return pixels_; }
  // A rectangle of pixels, corners inclusive.
  struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
    void Add(const Box& b);
    bool operator==(const Box&) const = default;
  };
  // Written since the last EndFrame that reported Region.
  const Box& dirty() const { return dirty_; }
  // Handed over by the last EndFrame that reported Region.
  const Box& region() const { return region_; }
  int trackedSolidCount() const { return tracked_solid_; }
  bool pendingApply() const { return pending_; }

 private:
  const run::MiningGrid* grid_ = nullptr;
  int size_ = 0;
  Color32 fill_{}, bg_{};
  std::vector<Color32> regions_;
  std::vector<Color32> pixels_;
  int tracked_solid_ = 0;
  bool pending_ = false;
  bool full_pending_ = false;
  Box dirty_;
  Box region_;
};

// The slide to the ship (0 the whole planet, 1 centred on it) and the descent's outward stretch.
struct MinimapFollow {
  float follow01 = 0;
  float stretch01 = 0;
  float followBlendSeconds = 0.7f;
  float arrivalMapStretch = 2;

  void Step(float dt, bool follow_target, bool stretch_target);
  // The ship's map position (u, v in 0..1 of the grid), stretched beyond the rim of
  // `rim_radius_cells` during the descent.
  Vec2 Stretched(Vec2 uv, float rim_radius_cells, int grid_size) const;
  // The offset of the image's texture rectangle.
  Vec2 UvOffset(Vec2 uv) const { return {(uv.x - 0.5f) * follow01, (uv.y - 0.5f) * follow01}; }
};

// A satellite's place on the map (0..1), pulled onto the rim when it orbits outside it.
Vec2 SatelliteMapPosition(Vec2 cell, int grid_size);

// What the map reads of the run; the run driver fills it when it builds a planet.
struct MinimapSource {
  int planet = 1;                            // the sector's planet number
  std::optional<Color> configured_color;     // the planet configuration's minimap colour
  std::vector<Color> region_colors;          // per-cell colours of a planet drawn by region, or empty
  float rim_radius_cells = 0;                // the planet's rim, for the descent's stretch
  std::function<std::optional<Vec2>()> ship_cell;         // the ship in cell coordinates
  std::function<bool()> final_descent;                    // the ship is making its last descent
  std::function<std::optional<Color>()> ship_hull_color;  // the hull's current colour
  std::function<int()> satellite_count;
  std::function<Vec2(int)> satellite_cell;
};

class MinimapUI final : public Component {
 public:
  // Template parts: the raw image that shows the texture and the ship marker (satellite markers
  // are copies of it).
  Ref<ui::RawImage> image;
  Ref<ui::Image> shipMarker;

  std::vector<Color> filledColors = DefaultMinimapColors();
  Color filledColor{0.55f, 0.7f, 1, 1};
  Color bgColor{0, 0, 0, 0};
  Color shipColor{1, 0.85f, 0.2f, 1};
  Color satelliteColor{0.7019608f, 0.6156863f, 1, 1};
  float satelliteMarkerScale = 0.75f;
  float regionMinimapTone = 0.66f;
  MinimapFollow follow;

  // A new planet: repaint fully and listen to its grid. The grid must outlive the binding; the
  // run driver calls SetPlanet(nullptr, {}) before it drops a grid.
  void SetPlanet(run::MiningGrid* grid, MinimapSource source);
  // The planet was cleared (or an event's stop completed): the map slides to the ship.
  void OnPlanetCompleted() { departed_ = true; }

  const Texture2DPtr& texture() const { return tex_; }
  const MinimapPainter& painter() const { return painter_; }
  bool departed() const { return departed_; }
  int activeSatelliteMarkers() const;
  // Texture uploads sent, and the full repaints among them (tests and benchmarks).
  int uploads() const { return uploads_; }
  int fullRepaints() const { return full_repaints_; }

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // LateUpdate decides what goes up; the copy into the texture and its GL upload wait for the
  // start of the render phase, where GL work belongs, before the first camera draws.
  void Queue(MinimapPainter::Upload what);
  void SendQueued();
  void UpdateMapView();
  void UpdateSatellites(Rect area, Vec2 marker_size);

  MinimapPainter painter_;
  MinimapSource source_;
  run::MiningGrid* grid_ = nullptr;
  Connection cell_listener_;
  Connection render_listener_;
  MinimapPainter::Upload queued_ = MinimapPainter::Upload::None;
  MinimapPainter::Box queued_box_;
  Texture2DPtr tex_;
  std::vector<Ref<ui::Image>> satellites_;
  std::vector<Color32> block_;
  bool departed_ = false;
  int uploads_ = 0, full_repaints_ = 0;
};

}  // namespace orv::widgets
