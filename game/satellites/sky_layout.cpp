/*
 * Places the constellations on a fixed-width sky, builds the quads that draw them and decides
 * which star is selected or blocked. SkyLayout works out its slots and links once, in the
 * constructor, and keys the slots by the addresses of the config's constellations, so those must
 * stay in place while the layout is used. SkyDraw's Build and HitTest convert the same layout
 * positions through ToLocal and agree only when given the same origin and scale. Star states reach
 * the drawing and the rules through SkyStates, which SystemStates answers from SatelliteSystem.
 */
#include "game/satellites/sky_layout.h"

#include <algorithm>
#include <cmath>

#include "game/satellites/satellite_system.h"

namespace orv::satellites {

// ---- layout -------------------------------------------------------------------------------------

bool SkyLayout::IsSingleStarFloor(const std::vector<const SkyConstellation*>& floor) {
  return floor.size() == 1 && floor.front()->Stars.size() == 1;
}

SkyLayout::Slot SkyLayout::SingleSlot(float top) { return Slot{true, 240, top + 70, top + 112, 0, 0, 0}; }

SkyLayout::SkyLayout(const SatelliteConfig& config) {
  // The map sorts by floor number, so both loops below run from the lowest floor up, and unused
  // numbers take no space.
  std::map<std::int32_t, std::vector<const SkyConstellation*>> floors;
  for (const SkyConstellation& c : config.Data().Constellations) floors[c.Floor].push_back(&c);
  auto floor_height = [](const std::vector<const SkyConstellation*>& f) {
    if (IsSingleStarFloor(f)) return SingleFloor;
    return f.size() == 1 ? BoxOne + FloorExtra : BoxTwo + FloorExtra;
  };
  // The total must be known before placing anything, because y runs downwards and floors are
  // stacked from the bottom. A single-star floor under a floor of two gives 30 + 170 + 170 + 278 =
  // 648; their tops are then 478 and 200, and the zenith band starts at 30, just below the margin.
  height_ = TopMargin + SingleFloor;
  for (const auto& [n, f] : floors) height_ += floor_height(f);
  float y = height_;
  for (const auto& [n, f] : floors) {
    y -= floor_height(f);
    if (IsSingleStarFloor(f)) {
      slots_[f.front()] = SingleSlot(y);
      continue;
    }
    const float box = f.size() == 1 ? BoxOne : BoxTwo;
    for (const SkyConstellation* c : f) {
      float cx = 240;
      // A floor of several constellations places them by Position, not by list order; anything but
      // Left or Right goes to the middle. With a box of 168, the left one spans 38 to 206 and the
      // right one 274 to 442.
      if (f.size() > 1) cx = c->Position == SkyPosition::Left ? 122.0f : c->Position == SkyPosition::Right ? 358.0f : 240.0f;
      // There are 34 units above the box and 34 between it and the label line; the remaining 42 of
      // FloorExtra lie below that line.
      slots_[c] = Slot{false, cx, 0, y + 34 + box + 34, box, cx - box / 2, y + 34};
    }
  }
  zenith_ = SingleSlot(y - SingleFloor);
  // The links as the sky draws them (SkyDraw::Build).
  for (const SkyConstellation& c : config.Data().Constellations) {
    // Links are built only after every slot is filled, since StarPosition gives (0, 0) for a
    // constellation without one. An opener that is unknown or has no keystone adds no link.
    const SkyStar* entry = SkyRules::EntryOf(&c);
    if (!entry) continue;
    for (const std::string& id : c.OpenedBy) {
      const SkyConstellation* d = config.GetConstellation(id);
      if (const SkyStar* k = d ? config.KeystoneOf(d) : nullptr) links_.push_back({StarPosition(d, *k), StarPosition(&c, *entry)});
    }
  }
  const SkyConstellation* opener = config.GetConstellation(config.Data().Zenith.OpensAfter);
  if (const SkyStar* k = opener ? config.KeystoneOf(opener) : nullptr) links_.push_back({StarPosition(opener, *k), ZenithPosition()});
}

bool SkyLayout::SegmentHitsBox(Vec2 a, Vec2 b, Vec2 min, Vec2 max) {
  // Liang-Barsky: clip the segment's parameter range against each slab of the box.
  float t0 = 0, t1 = 1;
  const float d[2] = {b.x - a.x, b.y - a.y};
  // Box edges are taken relative to a, so dividing them by d gives the fraction of the way from a
  // to b.
  const float lo[2] = {min.x - a.x, min.y - a.y}, hi[2] = {max.x - a.x, max.y - a.y};
  for (int i = 0; i < 2; ++i) {
    // A segment almost parallel to this slab cannot be divided by d; it lies either inside the
    // slab for its whole length or outside it.
    if (std::fabs(d[i]) < 1e-6f) {
      if (lo[i] > 0 || hi[i] < 0) return false;
      continue;
    }
    float ta = lo[i] / d[i], tb = hi[i] / d[i];
    if (ta > tb) std::swap(ta, tb);
    // Keeps the part of the segment inside every slab so far. From (0, 0) to (10, 10) against a
    // box from (4, 0) to (6, 3), x leaves 0.4 to 0.6 and y leaves 0 to 0.3, so nothing remains.
    // Merely touching an edge counts as a hit.
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

namespace {
constexpr float kLabelMargin = 6;
}

bool SkyLayout::HitsLink(Vec2 at, Vec2 half_size) const {
  // The margin is applied in full sideways but halved vertically, so a label may sit closer to a
  // link above or below it.
  const Vec2 h{half_size.x + kLabelMargin, half_size.y + kLabelMargin * 0.5f};
  for (const Link& l : links_)
    if (SegmentHitsBox(l.a, l.b, {at.x - h.x, at.y - h.y}, {at.x + h.x, at.y + h.y})) return true;
  return false;
}

Vec2 SkyLayout::ClearOfLinks(Vec2 at, Vec2 half_size) const {
  constexpr float kStep = 8;
  auto clear = [&](float x) {
    // The width check uses the bare label size; only the link check adds the margin.
    return x - half_size.x >= 0 && x + half_size.x <= Width && !HitsLink({x, at.y}, half_size);
  };
  // Nearest first; at equal distance the side away from the sky's middle, so labels spread out.
  const float away = at.x < Width / 2 ? -1.0f : 1.0f;
  // Tries offsets 0, 8, 16 and so on up to and including 96. If none is clear, the original
  // position is returned even though it may touch a link.
  for (float off = 0; off <= MaxLabelSlide; off += kStep)
    for (float x : {at.x + away * off, at.x - away * off})
      if (clear(x)) return {x, at.y};
  return at;
}

const SkyLayout::Slot* SkyLayout::SlotOf(const SkyConstellation* c) const {
  auto it = slots_.find(c);
  return it == slots_.end() ? nullptr : &it->second;
}

Vec2 SkyLayout::StarPosition(const SkyConstellation* c, const SkyStar& star) const {
  const Slot* s = SlotOf(c);
  if (!s) return {};
  // A star alone on its floor ignores its own X and Y and sits at the slot's fixed point.
  if (s->Single) return {s->Cx, s->Sy};
  // Star Y grows upwards while layout y grows downwards, hence the flip: with Y0 234 and a box of
  // 168, a star Y of 0.25 lands at 360.
  return {s->X0 + star.X * s->Box, s->Y0 + (1 - star.Y) * s->Box};
}

Vec2 SkyLayout::LabelPosition(const SkyConstellation* c) const {
  const Slot* s = SlotOf(c);
  return s ? Vec2{s->Cx, s->LabelY - 3.5f} : Vec2{};
}

// ---- mesh ---------------------------------------------------------------------------------------

Color SkyStyle::Rgb(std::uint32_t packed) {
  // Expects red in the high byte of the low 24 bits and ignores anything above them: 0x67EBEB
  // gives a red of 103 / 255, about 0.4.
  return Color{static_cast<float>((packed >> 16) & 0xFF) / 255.0f, static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
               static_cast<float>(packed & 0xFF) / 255.0f, 1.0f};
}

void SkyMesh::Quad(SkyMeshData& m, Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color32 col) {
  // Must be read before the vertices are appended. With 8 vertices present, the new triangles are
  // 8, 9, 10 and 8, 10, 11, so the corners have to be given in order around the shape.
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (Vec2 p : {a, b, c, d}) m.vertices.push_back({p, col});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

void SkyMesh::Rect(SkyMeshData& m, float x0, float y0, float x1, float y1, Color32 col) {
  Quad(m, {x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, col);
}

void SkyMesh::Square(SkyMeshData& m, Vec2 c, float size, Color32 col) {
  const float h = size / 2;
  Rect(m, c.x - h, c.y - h, c.x + h, c.y + h, col);
}

void SkyMesh::Ring(SkyMeshData& m, Vec2 c, float size, float stroke, Color32 col) {
  // The stroke straddles the outline: size 13 with stroke 2 reaches 7.5 from the centre outside
  // and 5.5 inside. A stroke as wide as the size leaves no hole and becomes a filled square.
  const float h = size / 2 + stroke / 2, i = size / 2 - stroke / 2;
  if (i <= 0) {
    Square(m, c, 2 * h, col);
    return;
  }
  Rect(m, c.x - h, c.y + i, c.x + h, c.y + h, col);
  Rect(m, c.x - h, c.y - h, c.x + h, c.y - i, col);
  // The side strips stop at the top and bottom ones, so no corner is covered twice, which would
  // show with a translucent colour.
  Rect(m, c.x - h, c.y - i, c.x - i, c.y + i, col);
  Rect(m, c.x + i, c.y - i, c.x + h, c.y + i, col);
}

void SkyMesh::Line(SkyMeshData& m, Vec2 a, Vec2 b, float width, Color32 col) {
  const Vec2 d = b - a;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // A segment this short has no usable direction, and dividing by its length could give invalid
  // points.
  if (len < 0.0001f) return;
  const Vec2 n = Vec2{-d.y, d.x} / len * (width / 2);
  Quad(m, a - n, a + n, b + n, b - n, col);
}

void SkyMesh::DashedLine(SkyMeshData& m, Vec2 a, Vec2 b, float width, float dash, float gap, Color32 col) {
  const Vec2 d = b - a;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len < 0.0001f) return;
  // Besides drawing a solid line, this keeps the loop below from running forever when dash and gap
  // are both zero.
  if (dash <= 0 || gap <= 0) {
    Line(m, a, b, width, col);
    return;
  }
  const Vec2 u = d / len;
  // The last dash is cut at the end point: a length of 15 with dash 6 and gap 6 gives 0 to 6 and
  // 12 to 15.
  for (float t = 0; t < len; t += dash + gap) Line(m, a + u * t, a + u * std::min(t + dash, len), width, col);
}

namespace {

Color32 Tinted(Color c, Color tint) { return Color32::FromColor(c * tint); }

Color BlockedColor(Color c, const SkyStyle& style, float pulse) {
  const float k = std::clamp(pulse, 0.0f, 1.0f);
  return c + (style.Blocked - c) * k;
}

void DrawStar(SkyMeshData& m, Vec2 p, float size, bool keystone, int state, bool selected, float s,
              const SkyStyle& st, Color tint) {
  // Padding counts twice because size is a full side: 13 with padding 8 gives a ring of side 29.
  if (selected) SkyMesh::Ring(m, p, s * (size + 2 * st.SelectionPadding), s * st.SelectionStroke, Tinted(st.Selection, tint));
  if (state == static_cast<int>(SkyStarState::Unlocked)) {
    // Adding one stroke makes the filled square exactly as large as the outer edge of the ring
    // drawn in the other states, so a star keeps its size when unlocked.
    SkyMesh::Square(m, p, s * (size + st.StarStroke), Tinted(keystone ? st.Keystone : st.StarUnlocked, tint));
    return;
  }
  SkyMesh::Square(m, p, s * size, Tinted(st.StarFill, tint));
  const bool open = state == static_cast<int>(SkyStarState::Open);
  const Color ring = open ? (keystone ? st.Keystone : st.StarOpen) : (keystone ? st.KeystoneLocked : st.StarLocked);
  SkyMesh::Ring(m, p, s * size, s * st.StarStroke, Tinted(ring, tint));
}

float StarSide(const SkyStar& star, const SkyStyle& st) {
  return star.Kind == SkyStarKind::Keystone ? st.KeystoneSize : star.Kind == SkyStarKind::Side ? st.SideStarSize : st.StarSize;
}

}  // namespace

// Quads are appended back to front: wires, then lines, then stars, then the zenith, so stars cover
// the line ends. The mesh is not cleared here, so a caller rebuilding the sky must clear it first.
void SkyDraw::Build(SkyMeshData& m, const SatelliteConfig& config, const SkyLayout& layout, Vec2 origin, float s,
                    const SkyStates& states, SkySelection selected, const SkyBlocked& blocked, const SkyStyle& st,
                    Color tint) {
  auto pos = [&](const SkyConstellation* c, const SkyStar& star) { return ToLocal(origin, s, layout.StarPosition(c, star)); };
  auto wire = [&](Vec2 a, Vec2 b, bool on, bool is_blocked) {
    const Color base = on ? st.WireOn : st.WireOff;
    const float w = s * st.WireWidth * (is_blocked ? 1 + st.BlockedWidthBoost * blocked.pulse : 1.0f);
    SkyMesh::DashedLine(m, a, b, w, s * st.WireDash, s * st.WireGap,
                        Tinted(is_blocked ? BlockedColor(base, st, blocked.pulse) : base, tint));
  };
  const auto& all = config.Data().Constellations;
  for (const SkyConstellation& c : all) {
    const SkyStar* entry = SkyRules::EntryOf(&c);
    if (!entry) continue;
    for (const std::string& id : c.OpenedBy) {
      const SkyConstellation* d = config.GetConstellation(id);
      const SkyStar* k = d ? config.KeystoneOf(d) : nullptr;
      if (!k) continue;
      // Both ends must match for a wire to flash, since one constellation may open several others
      // and only the wire into the blocked one is meant.
      wire(pos(d, *k), pos(&c, *entry), states.Complete(d), blocked.wires_to == &c && blocked.wires_from.count(d));
    }
  }
  const SkyConstellation* opener = config.GetConstellation(config.Data().Zenith.OpensAfter);
  if (const SkyStar* k = opener ? config.KeystoneOf(opener) : nullptr)
    wire(pos(opener, *k), ToLocal(origin, s, layout.ZenithPosition()), states.Complete(opener), blocked.zenith_wire);
  for (const SkyConstellation& c : all) {
    for (const SkyLine& line : c.Lines) {
      const SkyStar* from = SkyRules::Find(&c, line.From);
      const SkyStar* to = SkyRules::Find(&c, line.To);
      if (!from || !to) continue;
      const bool on = states.State(from) == static_cast<int>(SkyStarState::Unlocked) &&
                      states.State(to) == static_cast<int>(SkyStarState::Unlocked);
      // Matched by address, so the flagged lines must come from this same config.
      const bool is_blocked = blocked.lines.count(&line) != 0;
      const Color base = on ? st.LineOn : st.LineOff;
      const Color32 col = Tinted(is_blocked ? BlockedColor(base, st, blocked.pulse) : base, tint);
      const float boost = is_blocked ? 1 + st.BlockedWidthBoost * blocked.pulse : 1.0f;
      // Only the far end decides the style: a line leading to a Side star is dashed and thinner.
      if (to->Kind == SkyStarKind::Side)
        SkyMesh::DashedLine(m, pos(&c, *from), pos(&c, *to), s * st.SideLineWidth * boost, s * st.SideDash, s * st.SideGap, col);
      else
        SkyMesh::Line(m, pos(&c, *from), pos(&c, *to), s * st.LineWidth * boost, col);
    }
  }
  for (const SkyConstellation& c : all)
    for (const SkyStar& star : c.Stars)
      DrawStar(m, pos(&c, star), StarSide(star, st), star.Kind == SkyStarKind::Keystone, states.State(&star),
               selected.Star == &star, s, st, tint);
  // A zenith count of at least 1 wins over being open, so the zenith stays drawn as unlocked even
  // while it can be bought again.
  const int zenith_state = states.ZenithCount() >= 1 ? static_cast<int>(SkyStarState::Unlocked)
                           : states.ZenithOpen()     ? static_cast<int>(SkyStarState::Open)
                                                     : static_cast<int>(SkyStarState::Locked);
  DrawStar(m, ToLocal(origin, s, layout.ZenithPosition()), st.ZenithSize, true, zenith_state, selected.Zenith, s, st, tint);
}

SkySelection SkyDraw::HitTest(const SatelliteConfig& config, const SkyLayout& layout, Vec2 origin, float s, Vec2 local,
                              const SkyStyle& st) {
  // The search starts from the squared radius, scaled with the sky: 18 at scale 2 reaches 36 local
  // units. The comparison is strict, so a point exactly on the radius misses and equal distances
  // keep the earlier star.
  float best = (st.HitRadius * s) * (st.HitRadius * s);
  SkySelection choice;
  auto dist2 = [&](Vec2 p) {
    const Vec2 d = p - local;
    return d.x * d.x + d.y * d.y;
  };
  for (const SkyConstellation& c : config.Data().Constellations)
    for (const SkyStar& star : c.Stars) {
      const float d = dist2(ToLocal(origin, s, layout.StarPosition(&c, star)));
      if (d < best) {
        best = d;
        choice = SkySelection::Of(&star);
      }
    }
  if (dist2(ToLocal(origin, s, layout.ZenithPosition())) < best) choice = SkySelection::ZenithStar();
  return choice;
}

// ---- rules --------------------------------------------------------------------------------------

const SkyStar* SkyRules::EntryOf(const SkyConstellation* c) {
  if (!c) return nullptr;
  for (const SkyStar& s : c->Stars)
    if (s.Kind == SkyStarKind::Entry) return &s;
  // With no Entry star the keystone takes its place, so such a constellation still gets its links;
  // of several keystones the last is used.
  const SkyStar* keystone = nullptr;
  for (const SkyStar& s : c->Stars)
    if (s.Kind == SkyStarKind::Keystone) keystone = &s;
  return keystone;
}

const SkyStar* SkyRules::Find(const SkyConstellation* c, const std::string& id) {
  if (!c) return nullptr;
  for (const SkyStar& s : c->Stars)
    if (s.Id == id) return &s;
  return nullptr;
}

const SkyStar* SkyRules::NextIn(const SkyConstellation* c, const SkyStates& states) {
  if (!c) return nullptr;
  const SkyStar* best = nullptr;
  for (const SkyStar& s : c->Stars) {
    if (states.State(&s) != static_cast<int>(SkyStarState::Open)) continue;
    if (!best) {
      best = &s;
      continue;
    }
    const bool side = s.Kind == SkyStarKind::Side, best_side = best->Kind == SkyStarKind::Side;
    // Kind outranks cost: an open Side star costing 1 still loses to another open star costing 50.
    // Cost is compared only within the same group.
    if (side != best_side) {
      if (best_side) best = &s;
    } else if (s.Cost < best->Cost) {
      best = &s;
    }
  }
  return best;
}

SkySelection SkyRules::DefaultSelection(const SatelliteConfig& config, const SkyStates& states) {
  const auto& all = config.Data().Constellations;
  if (all.empty()) return SkySelection::None();
  // NextIn returns a Side star only when its constellation has no other open star. Skipping those
  // here means a Side star is chosen only if the whole sky offers nothing else; within each pass,
  // config order decides.
  for (const SkyConstellation& c : all)
    if (const SkyStar* s = NextIn(&c, states); s && s->Kind != SkyStarKind::Side) return SkySelection::Of(s);
  for (const SkyConstellation& c : all)
    if (const SkyStar* s = NextIn(&c, states)) return SkySelection::Of(s);
  if (states.ZenithOpen()) return SkySelection::ZenithStar();
  // With nothing open at all, the first constellation's keystone is selected if it has one.
  const SkyStar* k = config.KeystoneOf(&all.front());
  return k ? SkySelection::Of(k) : SkySelection::None();
}

bool SkyRules::FlagBlocked(const SatelliteConfig& config, const SkyStates& states, SkySelection selection,
                           SkyBlocked& out) {
  // Clears the pulse as well, so a caller must set the pulse after this call.
  out = {};
  if (selection.Zenith) {
    const SkyConstellation* d = config.GetConstellation(config.Data().Zenith.OpensAfter);
    out.zenith_wire = d && !states.Complete(d);
    return out.Any();
  }
  if (!selection.Star) return false;
  const SkyConstellation* c = config.ConstellationOf(selection.Star);
  if (!c || states.State(selection.Star) == static_cast<int>(SkyStarState::Unlocked)) return false;
  for (const SkyLine& line : c->Lines) {
    // Only lines leading into the star can block it; lines going out of it are ignored.
    if (line.To != selection.Star->Id) continue;
    const SkyStar* from = Find(c, line.From);
    if (!from || states.State(from) != static_cast<int>(SkyStarState::Unlocked)) out.lines.insert(&line);
  }
  // Incomplete openers are flagged for whichever star of the constellation is selected, not just
  // for its entry.
  for (const std::string& id : c->OpenedBy)
    if (const SkyConstellation* d = config.GetConstellation(id); d && !states.Complete(d)) out.wires_from.insert(d);
  if (!out.wires_from.empty()) out.wires_to = c;
  return out.Any();
}

// The states must already include the purchase; otherwise the star just bought could still count
// as open and be selected again. An open star in the same constellation comes before the zenith.
SkySelection SkyRules::AfterPurchase(const SatelliteConfig& config, const SkyStates& states, const SkyStar* star,
                                     const SkyConstellation* completed) {
  const SkyConstellation* c = config.ConstellationOf(star);
  if (const SkyStar* next = NextIn(c, states)) return SkySelection::Of(next);
  if (completed && completed->Id == config.Data().Zenith.OpensAfter) return SkySelection::ZenithStar();
  return SkySelection::None();
}

namespace {
struct SystemStates final : SkyStates {
  int State(const SkyStar* star) const override { return static_cast<int>(SatelliteSystem::GetState(star)); }
  bool Complete(const SkyConstellation* c) const override { return SatelliteSystem::IsComplete(c); }
  int ZenithCount() const override { return SatelliteSystem::ZenithCount(); }
  bool ZenithOpen() const override { return SatelliteSystem::IsZenithOpen(); }
};
}  // namespace

// The shared object holds no data and asks SatelliteSystem on each call, so the reference can be
// kept and its answers stay current.
const SkyStates& SystemSkyStates() {
  static const SystemStates states;
  return states;
}

}  // namespace orv::satellites
