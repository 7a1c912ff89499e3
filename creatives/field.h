#pragma once
// The targets of a creative: the cell grid (DestructibleField) and the ring of bricks
// (BrickField), both behind IDestructibleField, through which the shooter, projectiles and weapons
// query and break them. Cells and bricks carry no hit points: whatever a hit reaches breaks at once;
// damage amounts are passed along and not used. Plain data and geometry: each field keeps its
// triangle lists (fill, outline) for the view to upload, rebuilt only in frames in which it changed.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "creatives/config.h"
#include "engine/base/math_types.h"

namespace orv::creatives {

// What a broken cell or brick throws: `count` sparks at a point, drawn by the view.
struct SparkBurst {
  Vec3 at;
  int count = 0;
};
struct SparkLook {
  Color color = Color::white();
  float size = 1;   // multiplier
  float speed = 1;  // multiplier
  int burst = 10;   // sparks a broken cell throws (at least 1)
};

// Triangle lists of one layer: positions, optional per-vertex colours, indices.
struct MeshLists {
  std::vector<Vec3> vertices;
  std::vector<Color> colors;
  std::vector<std::uint32_t> indices;
  void Clear() { vertices.clear(); colors.clear(); indices.clear(); }
};

class IDestructibleField {
 public:
  virtual ~IDestructibleField() = default;
  virtual float UnitWorld() const = 0;
  virtual int TotalDestroyed() const = 0;
  virtual bool IsSolidWorld(Vec3 p) const = 0;
  virtual bool RaycastWorld(Vec3 from, Vec2 dir, float max_dist, Vec3* hit_center) const = 0;
  virtual void CarveWorld(Vec3 center, float radius, float damage) = 0;
  virtual void CarveRayWorld(Vec3 from, Vec2 dir, float max_dist, float radius, float damage) = 0;
  virtual bool NearestSolidWorld(Vec3 from, float max_dist, Vec3* hit_center) const = 0;

  // Per-frame motion and the late-frame rebuild; dt 0 (the pause) freezes the motion.
  virtual void Tick(float dt) = 0;
  virtual void LateTick() = 0;
  virtual void SetHoldAdvance(bool hold) = 0;

  // Sparks of broken cells go to `sink` (kept by the caller; null for none) with this look.
  void SetSparks(const SparkLook* look, std::vector<SparkBurst>* sink);

 protected:
  void EmitSpark(Vec3 at);
  bool has_sparks_ = false;
  int burst_ = 10;
  std::vector<SparkBurst>* sparks_ = nullptr;
};

// Rounds half to even, as every radius in cells is rounded.
int RoundHalfEven(float v);
// v turned anticlockwise by the angle.
Vec2 Turn(Vec2 v, float degrees);

// A turn by a fixed angle, its cosine and sine worked out once: the same results as Turn.
struct FixedTurn {
  float c = 1, s = 0;
  static FixedTurn By(float degrees);
  Vec2 operator()(Vec2 v) const { return {v.x * c - v.y * s, v.x * s + v.y * c}; }
};

// A piece cut off from the grid's anchored body, falling and fading.
struct FallingFragment {
  Vec2 position;
  float rotation = 0;  // degrees
  Vec2 vel;
  float gravity = 0, spin = 0, life = 0, fade = 0, age = 0;
  float alpha = 1;  // factor on both layers' colours
  MeshLists fill;   // relative to the fragment's position, in the field's frame
  MeshLists edge;
  Color edge_color;
  void Init(Vec2 velocity, float gravity, float spin_deg, float life, float fade);
  // False once its life is over (the owner drops it).
  bool Tick(float dt);
};

class DestructibleField final : public IDestructibleField {
 public:
  enum class Tile : std::uint8_t { Empty = 0, Full, TriBL, TriBR, TriTL, TriTR };
  using Inside = std::function<bool(float x, float y)>;

  void Build(int width, int height, float cell_size, Vec2 center_world, Color fill, Color edge);
  void SetFillBands(const std::vector<Rgba>& bands, float band_cells, float band_offset_cells);
  void SetCells(const Inside& inside) { Classify(inside, false); dirty_ = true; }
  void Classify(const Inside& inside, bool respect_carved);
  void SetupClosingRing(float outer_frac, float inner_start_frac, float inner_min_frac, float speed_cells);
  // Falling pieces go to `sink` (kept by the caller).
  void EnableFallingIslands(IslandAnchor anchor, float gravity, float spin, float side_kick, float life,
                            float fade, int min_cells, std::vector<FallingFragment>* sink);

  int Width() const { return width_; }
  int Height() const { return height_; }
  float CellSize() const { return cell_; }
  int SolidCount() const { return solid_; }
  Tile TileAt(int x, int y) const { return InBounds(x, y) ? tiles_[Index(x, y)] : Tile::Empty; }
  bool InBounds(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  bool IsSolid(int x, int y) const { return TileAt(x, y) != Tile::Empty; }
  int Index(int x, int y) const { return x + y * width_; }

  Vec2 WorldToCellF(Vec3 world) const;
  Vec2 LocalDir(Vec2 dir) const;
  Vec3 CellCenterWorld(int x, int y) const;
  Vec2 Origin() const { return origin_; }
  float Rotation() const { return rotation_; }
  Vec3 CenterWorld() const;

  bool DamageCell(int x, int y, float amount);
  void DamageBlock(int cx, int cy, int half_cells, float amount);
  // First solid cell sampled every half cell along dir (the start cell is not tested); false
  // when none within max_cells.
  bool RaycastCell(Vec2 from_cell, Vec2 dir, float max_cells, int* hx, int* hy) const;
  // c itself when solid, else the first solid cell of the square rings around it in scan order.
  bool FindNearestSolid(Vec2 from_cell, int max_radius_cells, int* hx, int* hy) const;

  float UnitWorld() const override { return cell_; }
  int TotalDestroyed() const override { return destroyed_; }
  bool IsSolidWorld(Vec3 p) const override;
  bool RaycastWorld(Vec3 from, Vec2 dir, float max_dist, Vec3* hit_center) const override;
  void CarveWorld(Vec3 center, float radius, float damage) override;
  void CarveRayWorld(Vec3 from, Vec2 dir, float max_dist, float radius, float damage) override;
  bool NearestSolidWorld(Vec3 from, float max_dist, Vec3* hit_center) const override;
  void Tick(float dt) override;
  void LateTick() override;
  void SetHoldAdvance(bool hold) override { hold_ = hold; }

  Vec2 scroll_velocity;
  float rotation_speed = 0;
  float edge_width_frac = 0.14f;
  bool HoldAdvance() const { return hold_; }
  bool RingMode() const { return ring_mode_; }
  float RingInner() const { return ring_in_; }

  // The layers in the field's frame (the view places them at Origin() turned by Rotation()), in
  // square chunks of cells so that a hit rebuilds only the chunks around it.
  static constexpr int kChunk = 16;
  struct Chunk {
    MeshLists fill, edge;
    std::uint64_t version = 0;  // counts its rebuilds
    bool dirty = true;
  };
  const std::vector<Chunk>& Chunks() const { return chunks_; }
  Color FillColor() const { return fill_color_; }
  Color EdgeColor() const { return edge_color_; }
  // Counts rebuilds, so a view uploads only after a change.
  std::uint64_t MeshVersion() const { return mesh_version_; }
  bool Dirty() const { return dirty_; }
  // Rebuilds the chunks that changed.
  void Rebuild();

 private:
  Color FillColorAt(int x, int y) const;
  void AddTri(MeshLists& m, Vec3 a, Vec3 b, Vec3 c, Color col, bool colored);
  void AddEdge(MeshLists& m, Vec3 p0, Vec3 p1, float w);
  template <class Covers>
  void AddCell(MeshLists& fill, MeshLists& edge, int x, int y, Vec2 offset, Covers covers);
  void ReclassifyRing();
  void MarkAll();
  // A cell's change also changes its neighbours' outlines, which may lie in the next chunk.
  void MarkCell(int x, int y);
  void DetachIslands();
  void SeedLargestComponent(int* sp);
  void ClearCells(const std::vector<int>& cells);
  void SpawnFragment(const std::vector<int>& cells);

  int width_ = 1, height_ = 1;
  float cell_ = 1;
  Vec2 origin_;
  float rotation_ = 0;
  // rotation_'s turn and its inverse, set with it (every projectile's ray turns by them each frame).
  FixedTurn turn_, unturn_;
  void SetRotation(float degrees);
  std::vector<Tile> tiles_;
  int solid_ = 0, destroyed_ = 0;
  Color fill_color_, edge_color_;
  std::vector<Rgba> bands_;
  float band_cells_ = 8, band_offset_ = 0;
  bool dirty_ = false, hold_ = false;
  std::vector<Chunk> chunks_;
  int chunks_x_ = 1;
  std::uint64_t mesh_version_ = 0;
  // closing ring
  bool ring_mode_ = false;
  std::vector<std::uint8_t> carved_;
  float ring_out_ = 0, ring_in_ = 0, ring_in_min_ = 0, ring_speed_ = 0, ring_last_ = 0;
  // falling islands
  bool islands_ = false, carved_once_ = false;
  IslandAnchor anchor_ = IslandAnchor::Top;
  float isl_gravity_ = 0, isl_spin_ = 0, isl_kick_ = 0, isl_life_ = 0, isl_fade_ = 0;
  int isl_min_ = 1;
  std::vector<std::uint8_t> reach_, visited_, in_frag_;
  std::vector<int> stack_, frag_cells_;
  std::vector<FallingFragment>* fragments_ = nullptr;
};

class BrickField final : public IDestructibleField {
 public:
  struct Ring {
    float radius = 0;
    int count = 1;
    std::vector<std::uint8_t> alive;
    void Reset(int n);
  };

  void Setup(Vec2 center, float size_radius, float outer_radius, float band_thickness, float band_gap,
             float brick_arc, float seam_frac, float close_speed, Color fill, Color edge);

  float UnitWorld() const override { return thickness_; }
  int TotalDestroyed() const override { return destroyed_; }
  bool IsSolidWorld(Vec3 p) const override { int r, s; return TryBrick(p, &r, &s); }
  bool RaycastWorld(Vec3 from, Vec2 dir, float max_dist, Vec3* hit_center) const override;
  void CarveWorld(Vec3 center, float radius, float damage) override;
  void CarveRayWorld(Vec3 from, Vec2 dir, float max_dist, float radius, float damage) override;
  bool NearestSolidWorld(Vec3 from, float max_dist, Vec3* hit_center) const override;
  void Tick(float dt) override;
  void LateTick() override { if (dirty_) Rebuild(); }
  void SetHoldAdvance(bool hold) override { hold_ = hold; }

  const std::vector<Ring>& Rings() const { return rings_; }
  int Sectors() const { return sectors_; }
  float SeamWidth() const { return seam_w_; }
  bool TryBrick(Vec3 p, int* ring, int* sector) const;
  Vec3 BrickCenter(int ring, int sector) const;
  bool SolidAtPolar(float radius, float angle) const;
  void Kill(int ring, int sector);

  const MeshLists& FillMesh() const { return fill_; }
  const MeshLists& EdgeMesh() const { return edge_; }
  Color FillColor() const { return fill_color_; }
  Color EdgeColor() const { return edge_color_; }
  std::uint64_t MeshVersion() const { return mesh_version_; }
  void Rebuild();

 private:
  int SectorOf(const Ring& r, float angle) const;
  // Samples every half band along the ray and hands each live brick met to at_brick, until it
  // returns true (then true).
  template <class AtBrick>
  bool March(Vec3 from, Vec2 dir, float max_dist, AtBrick at_brick) const;
  void AddSector(MeshLists& m, float ri, float ro, float a0, float a1, int k);
  void AddRadial(MeshLists& m, float ri, float ro, float a, float h);

  Vec2 center_;
  float ref_r_ = 0, outer_r_ = 0, thickness_ = 0.05f, step_ = 0.05f, speed_ = 0, seam_w_ = 0;
  int sectors_ = 6, destroyed_ = 0;
  Color fill_color_, edge_color_;
  std::vector<Ring> rings_;
  bool dirty_ = false, hold_ = false;
  MeshLists fill_, edge_;
  std::uint64_t mesh_version_ = 0;
};

enum class FieldShapeKind : std::int32_t { Rect = 0, Terrain, Disk, Oval, Ring, Chevron, Triangle };

// Shape predicates over the grid's lattice (corner points 0..w, 0..h, y upwards).
struct FieldShape {
  static DestructibleField::Inside Make(FieldShapeKind kind, int w, int h, float thickness_frac,
                                        float terrain_floor_frac, float terrain_amplitude_frac,
                                        float terrain_roughness, bool terrain_solid_above, float chevron_period,
                                        float chevron_overlap, float chevron_half_width, int seed);
};

struct BuiltField {
  std::unique_ptr<IDestructibleField> field;
  DestructibleField* grid = nullptr;  // the same field when it is a cell grid
  BrickField* bricks = nullptr;
};

struct CreativeFieldBuilder {
  static FieldShapeKind MapShape(FieldStyle style);
  // The field of the creative's Field record in its theme; sparks and falling pieces go to the
  // given lists.
  static BuiltField Build(const CreativeConfig& config, const SparkLook* sparks, std::vector<SparkBurst>* spark_sink,
                          std::vector<FallingFragment>* fragment_sink);
};

}  // namespace orv::creatives
