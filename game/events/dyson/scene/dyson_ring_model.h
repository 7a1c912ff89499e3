#pragma once
// The ring as drawn: the bucket's members in draw order (the others in board order, the player
// last), their cells as consecutive runs, the ownership grid (a later member wins a shared cell),
// and the drawings made from them: the ring's cells, seams and guide circles, each member's glowing
// outline, the turrets and the suction beams. Plain logic over the mesh kit; no engine objects.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/events/dyson/scene/dyson_mesh_kit.h"
#include "game/events/dyson/scene/dyson_ring_source.h"
#include "game/events/dyson/scene/dyson_scene_look.h"

namespace orv::events {

struct DysonRingMember {
  std::int32_t seat = -1;
  Color color;
  double rate = 0;
  bool mine = false;
  std::int32_t first_cell = 0, cell_count = 0;
};

// A label the ring wants over a seat: key, text and colour.
struct DysonLabelWish {
  std::string key;
  std::string name;
  std::int32_t seat = -1;
  Color color;
  bool mine = false;
};

// The ring's geometry as the scene fixes it at a world build.
struct DysonRingFrame {
  DysonRingLayout layout;
  std::int32_t columns = 1;  // N
  std::int32_t height = 1;   // H
  float r0 = 1;              // inner radius, N / 2 pi
  float star_radius = 4;     // max(4, r0 - suction gap)
  Color background;
  Color star_glow{1, 0.55f, 0.2f, 1};
  // Rows drawn at most: heights beyond are a configuration far out of play.
  static constexpr std::int32_t kMaxRows = 256;
  static DysonRingFrame Make(const DysonRingLayout& layout, std::int32_t height, float suction_gap, Color background);
};

struct DysonMeshSize {
  std::size_t vertices = 0, indices = 0;
};

class DysonRingModel {
 public:
  // Turret and beam geometry (world units).
  static constexpr float kMountTuck = 0.35f, kMountWidth = 1.3f, kMountHeight = 0.45f, kBarrelWidth = 0.42f,
                         kBarrelLength = 1.45f, kNozzleWidth = 0.85f, kNozzleHeight = 0.24f, kBeamWidth = 0.7f,
                         kBeamCoreWidth = 0.16f;
  static constexpr float kShellTone = 0.16f, kRimLight = 0.3f, kSeamWidth = 0.05f, kSeamAlpha = 0.16f,
                         kOutlineInset = 0.1f;
  // Rings with more cells than this are not filled (a configuration far beyond play).
  static constexpr std::int64_t kMaxGridCells = 1 << 22;

  // A new grid for the frame (a world build).
  void SetFrame(const DysonRingFrame& frame);
  const DysonRingFrame& Frame() const { return frame_; }

  // Members, cells and grid from the source; the labels wanted, in the same order.
  void Rebuild(const DysonRingSource& source, const DysonSceneLook& look);
  void Claim(std::int32_t seat, std::int64_t cells, std::int64_t claim_l, std::int64_t claim_r, Color color,
             double rate, bool mine, const DysonRingSource& source);

  // What DrawRing makes of the frame's ring full: every cell owned, with both its seams, and a
  // whole seat of the player's empty slots (cells two seats' claims share aside).
  static DysonMeshSize FullRingSize(const DysonRingFrame& frame);

  // `shine` is the star's, 1/3..1: it lights the inner row.
  void DrawRing(DysonMeshKit& kit, const DysonRingSource& source, const DysonSceneLook& look, float shine);
  void DrawOutlines(DysonMeshKit& kit, const DysonSceneLook& look);
  void DrawTurrets(DysonMeshKit& kit, const DysonSceneLook& look) const;
  // `view_column` and `range` skip off-screen beams while zoomed in (zoom_t < 0.5).
  void DrawBeams(DysonMeshKit& kit, const DysonSceneLook& look, float zoom_t, float view_column, float range,
                 float time) const;

  // True when any of the column's cells has an owner.
  bool ColumnBuilt(std::int32_t column) const;
  std::int32_t OwnerAt(std::int32_t column, std::int32_t row) const;

  static Color OtherColor(const DysonSceneLook& look, std::int32_t seat);
  Color GlowOf(const DysonSceneLook& look, const DysonRingMember& m) const { return m.mine ? look.my_glow : look.other_glow; }
  float WrapDelta(float d) const;

  const std::vector<DysonRingMember>& Members() const { return members_; }
  const std::vector<DysonCell>& Cells() const { return cells_; }
  const std::vector<DysonLabelWish>& Labels() const { return labels_; }
  // Loops traced by the last DrawOutlines (corners per loop), for tests.
  const std::vector<std::vector<float>>& LoopAlongs() const { return loop_alongs_; }

 private:
  bool Owned(std::int32_t c, std::int32_t k, std::int32_t m) const;
  void CollectEdges(std::int32_t m);
  bool TraceLoop(DysonMeshKit& kit);
  bool IsTurn(std::size_t i) const;
  int Step(std::int32_t from, std::int32_t to) const;
  std::int32_t Corner(std::int32_t column, std::int32_t row) const { return row + column * (frame_.height + 1); }

  DysonRingFrame frame_;
  std::vector<DysonRingMember> members_;
  std::vector<DysonCell> cells_;
  std::vector<std::int32_t> owner_;
  std::vector<DysonCell> room_;
  std::vector<DysonLabelWish> labels_;
  std::unordered_map<std::int32_t, std::int32_t> edges_;
  std::vector<std::int32_t> loop_;
  std::vector<std::vector<float>> loop_alongs_;
};

}  // namespace orv::events
