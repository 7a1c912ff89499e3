#pragma once
// The astronomy sky as plain logic. `SkyLayout` stacks the constellations into floors on a design
// width of 480 units (the lowest floor at the bottom, the zenith band on top) and fixes the sky's
// height; `SkyMesh` appends the coloured quads every sky element is drawn with; `SkyDraw` builds the
// whole sky's quads for a layout, a scale, the star states, the selection and a blocked flash;
// `SkyRules` holds the astronomy screen's decisions (the next star of a constellation, the default
// selection, what blocks a star, what a purchase selects next). Layout units: x from the left, y
// from the top, downwards.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "game/satellites/satellite_config.h"

namespace orv::satellites {

struct SkySelection {
  const SkyStar* Star = nullptr;
  bool Zenith = false;
  static SkySelection None() { return {}; }
  static SkySelection ZenithStar() { return {nullptr, true}; }
  static SkySelection Of(const SkyStar* star) { return {star, false}; }
  bool IsNone() const { return !Star && !Zenith; }
  friend bool operator==(const SkySelection&, const SkySelection&) = default;
};

class SkyLayout {
 public:
  static constexpr float Width = 480, BoxOne = 190, BoxTwo = 168, SingleFloor = 170, FloorExtra = 110, TopMargin = 30;
  struct Slot {
    bool Single = false;
    float Cx = 0, Sy = 0, LabelY = 0, Box = 0, X0 = 0, Y0 = 0;
  };

  explicit SkyLayout(const SatelliteConfig& config);
  Vec2 StarPosition(const SkyConstellation* c, const SkyStar& star) const;
  Vec2 LabelPosition(const SkyConstellation* c) const;
  Vec2 ZenithPosition() const { return {zenith_.Cx, zenith_.Sy}; }
  Vec2 ZenithLabelPosition() const { return {zenith_.Cx, zenith_.LabelY - 3.5f}; }
  // A label of `half_size` (layout units) at `at`, slid sideways by the least that keeps it clear
  // of every link between constellations and inside the sky's width, at most MaxLabelSlide so it
  // stays under its own constellation; `at` when nothing is clear.
  static constexpr float MaxLabelSlide = 96;
  Vec2 ClearOfLinks(Vec2 at, Vec2 half_size) const;
  // Whether a label box (with the placement's margin) at `at` touches a link.
  bool HitsLink(Vec2 at, Vec2 half_size) const;
  struct Link {
    Vec2 a, b;
  };
  // The dashed links (keystone to the entry it opens, and to the zenith), in layout units.
  const std::vector<Link>& Links() const { return links_; }
  static bool SegmentHitsBox(Vec2 a, Vec2 b, Vec2 min, Vec2 max);
  float Height() const { return height_; }
  const Slot* SlotOf(const SkyConstellation* c) const;
  static bool IsSingleStarFloor(const std::vector<const SkyConstellation*>& floor);
  static Slot SingleSlot(float top);

 private:
  std::map<const SkyConstellation*, Slot> slots_;
  Slot zenith_;
  float height_ = 0;
  std::vector<Link> links_;
};

// One vertex of the sky's mesh: a point in the graphic's local space and an 8-bit colour.
struct SkyVertex {
  Vec2 p;
  Color32 c;
};
struct SkyMeshData {
  std::vector<SkyVertex> vertices;
  std::vector<std::uint32_t> indices;
  void Clear() { vertices.clear(); indices.clear(); }
};

struct SkyMesh {
  static void Quad(SkyMeshData& m, Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color32 col);
  static void Rect(SkyMeshData& m, float x0, float y0, float x1, float y1, Color32 col);
  static void Square(SkyMeshData& m, Vec2 centre, float size, Color32 col);
  static void Ring(SkyMeshData& m, Vec2 centre, float size, float stroke, Color32 col);
  static void Line(SkyMeshData& m, Vec2 a, Vec2 b, float width, Color32 col);
  static void DashedLine(SkyMeshData& m, Vec2 a, Vec2 b, float width, float dash, float gap, Color32 col);
};

// The sky's look: sizes in layout units, colours in 0..255 (the graphic's defaults).
struct SkyStyle {
  float StarSize = 13, KeystoneSize = 19, SideStarSize = 10, ZenithSize = 22, StarStroke = 2;
  float SelectionPadding = 8, SelectionStroke = 1, LineWidth = 2, SideLineWidth = 1.5f, SideDash = 3, SideGap = 4;
  float WireWidth = 2, WireDash = 6, WireGap = 6, HitRadius = 18;
  Color LineOn = Rgb(0x67EBEB), LineOff = Rgb(0x383838), WireOn = Rgb(0x2F6F6F), WireOff = Rgb(0x333333);
  Color StarFill = Rgb(0x111111), StarLocked = Rgb(0x383838), StarOpen = Rgb(0x67EBEB), StarUnlocked = Rgb(0xF5F5F5);
  Color KeystoneLocked = Rgb(0x4A4560), Keystone = Rgb(0xB39DFF), Selection = Rgb(0x67EBEB), Blocked = Rgb(0xF06A6A);
  float BlockedWidthBoost = 0.5f;
  static Color Rgb(std::uint32_t packed);
};

// What the flash of a blocked star marks.
struct SkyBlocked {
  std::set<const SkyLine*> lines;
  std::set<const SkyConstellation*> wires_from;
  const SkyConstellation* wires_to = nullptr;
  bool zenith_wire = false;
  float pulse = 0;  // 0..1
  bool Any() const { return !lines.empty() || !wires_from.empty() || zenith_wire; }
};

// The sky's star states and completion, as the satellite system answers them.
struct SkyStates {
  virtual ~SkyStates() = default;
  virtual int State(const SkyStar* star) const = 0;  // SkyStarState
  virtual bool Complete(const SkyConstellation* c) const = 0;
  virtual int ZenithCount() const = 0;
  virtual bool ZenithOpen() const = 0;
};
// The installed satellite system's answers.
const SkyStates& SystemSkyStates();

struct SkyDraw {
  // Appends the whole sky. `origin` is the local point of layout (0, 0) (the graphic's top-left),
  // `scale` the graphic's width / 480; local y grows upwards.
  static void Build(SkyMeshData& mesh, const SatelliteConfig& config, const SkyLayout& layout, Vec2 origin, float scale,
                    const SkyStates& states, SkySelection selected, const SkyBlocked& blocked, const SkyStyle& style = {},
                    Color tint = Color::white());
  static Vec2 ToLocal(Vec2 origin, float scale, Vec2 layout_point) {
    return {origin.x + layout_point.x * scale, origin.y - layout_point.y * scale};
  }
  // The star (or zenith) nearest a local point within the hit radius; None when nothing is hit.
  static SkySelection HitTest(const SatelliteConfig& config, const SkyLayout& layout, Vec2 origin, float scale,
                              Vec2 local, const SkyStyle& style = {});
};

struct SkyRules {
  static const SkyStar* EntryOf(const SkyConstellation* c);
  static const SkyStar* Find(const SkyConstellation* c, const std::string& id);
  // The cheapest open non-Side star (the earliest of equal cost), else the cheapest open Side star.
  static const SkyStar* NextIn(const SkyConstellation* c, const SkyStates& states);
  static SkySelection DefaultSelection(const SatelliteConfig& config, const SkyStates& states);
  // What blocks the selection; false when nothing does.
  static bool FlagBlocked(const SatelliteConfig& config, const SkyStates& states, SkySelection selection,
                          SkyBlocked& out);
  // The selection after buying `star` (completed: the constellation the purchase completed).
  static SkySelection AfterPurchase(const SatelliteConfig& config, const SkyStates& states, const SkyStar* star,
                                    const SkyConstellation* completed);
};

}  // namespace orv::satellites
