/*
 * Turns the bucket's members into cells and an ownership grid, then draws the ring, outlines,
 * turrets and beams from them. SetFrame must come first, as it fixes the geometry and sizes the
 * grid; Rebuild then fills cells and grid through Claim, so a new frame needs a new Rebuild before
 * drawing. A member's index in members_ is also its number in the grid. Outlines go through two
 * steps: CollectEdges fills edges_ for one member, and TraceLoop uses them up one loop at a time.
 */
#include "game/events/dyson/scene/dyson_ring_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv::events {
namespace {

Color Toward(const Color& from, const Color& to, float t) { return from + (to - from) * t; }
// Keeps the alpha of `from`, where Toward blends all four channels.
Color TowardRgb(const Color& from, const Color& to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, from.a};
}

// The frame across a seat's radius: R from the star's centre, T across it (clockwise positive).
struct SeatFrame {
  float c, s;
  Vec3 P(float t, float r) const { return {r * c + t * s, r * s - t * c, 0}; }
};

float Frac(float v) { return v - std::floor(v); }

}  // namespace

DysonRingFrame DysonRingFrame::Make(const DysonRingLayout& layout, std::int32_t height, float suction_gap,
                                    Color background) {
  DysonRingFrame f;
  f.layout = layout;
  f.columns = std::max(layout.TotalColumns(), 1);
  f.height = std::clamp(height, 1, kMaxRows);
  // This radius makes a column one world unit wide at the inner edge, matching the one-unit rows:
  // 628 columns give a radius of about 100.
  f.r0 = static_cast<float>(f.columns) / (2 * std::numbers::pi_v<float>);
  f.star_radius = std::max(4.0f, f.r0 - suction_gap);
  f.background = background;
  return f;
}

void DysonRingModel::SetFrame(const DysonRingFrame& frame) {
  frame_ = frame;
  const std::int64_t cells = std::int64_t{frame.columns} * frame.height;
  // The product is 64-bit so that it can't overflow before the limit is checked. Past the limit
  // the grid stays empty and OwnerAt answers -1 throughout, so seams and outlines disappear while
  // the cells themselves are still drawn.
  owner_.assign(cells <= kMaxGridCells ? static_cast<std::size_t>(cells) : 0, -1);
}

// Brings a column difference to the shorter way round, within half a ring either side: with 100
// columns, 70 becomes -30 and -130 also becomes -30.
float DysonRingModel::WrapDelta(float d) const {
  const float n = static_cast<float>(frame_.columns);
  d = std::fmod(d, n);
  if (d > n / 2) d -= n;
  if (d < -n / 2) d += n;
  return d;
}

Color DysonRingModel::OtherColor(const DysonSceneLook& look, std::int32_t seat) {
  if (look.other_cells.empty()) return {1, 0.4f, 0.4f, 1};
  const auto n = static_cast<std::int64_t>(look.other_cells.size());
  // Adding n before the second remainder keeps a negative seat in range. With 5 colours, seats 0,
  // 1 and 2 take entries 3, 0 and 2.
  return look.other_cells[static_cast<std::size_t>(((std::int64_t{seat} * 7 + 3) % n + n) % n)];
}

void DysonRingModel::Rebuild(const DysonRingSource& source, const DysonSceneLook& look) {
  members_.clear();
  cells_.clear();
  labels_.clear();
  std::fill(owner_.begin(), owner_.end(), -1);
  const DysonMemberView own = source.Own();
  for (const DysonMemberView& row : source.Others()) {
    if (row.seat < 0 || row.seat >= frame_.layout.bucket_size) continue;
    if (!own.uid.empty() && row.uid == own.uid) continue;  // the player is drawn from its own state
    const Color colour = OtherColor(look, row.seat);
    Claim(row.seat, row.cells, row.claim_l, row.claim_r, colour, row.rate, false, source);
    labels_.push_back({row.uid, row.name, row.seat, Toward(colour, Color::white(), 0.35f), false});
  }
  // The player must be claimed last, because Claim overwrites the grid. Each label is added beside
  // its claim to keep both lists in the same order.
  if (own.seat >= 0 && own.seat < frame_.layout.bucket_size) {
    Claim(own.seat, own.cells, own.claim_l, own.claim_r, look.my_cell, own.rate, true, source);
    labels_.push_back({own.uid.empty() ? "me" : own.uid, own.name, own.seat, look.my_cell, true});
  }
}

// Appends one member's run of cells and stamps them with its slot, which is read before the push
// at the end and so equals the new member's index. Cells beyond what the claims hold at this
// height are cut off.
void DysonRingModel::Claim(std::int32_t seat, std::int64_t cells, std::int64_t claim_l, std::int64_t claim_r,
                           Color color, double rate, bool mine, const DysonRingSource& source) {
  const auto slot = static_cast<std::int32_t>(members_.size());
  const auto first = static_cast<std::int32_t>(cells_.size());
  const DysonRingLayout& l = frame_.layout;
  const std::int64_t capacity = l.Capacity(claim_l, claim_r, frame_.height);
  const std::int64_t left_claim = source.ClaimROf(l.LeftGapOf(seat));
  l.FillCells(seat, claim_l, claim_r, std::min(cells, capacity), frame_.height, left_claim, cells_);
  for (std::size_t i = static_cast<std::size_t>(first); i < cells_.size(); ++i) {
    const DysonCell c = cells_[i];
    if (owner_.empty() || c.column < 0 || c.column >= frame_.columns || c.row < 0 || c.row >= frame_.height) continue;
    // Cells of a column lie together: at height 10, column 3, row 4 is entry 34.
    owner_[static_cast<std::size_t>(c.column) * static_cast<std::size_t>(frame_.height) + static_cast<std::size_t>(c.row)] = slot;
  }
  members_.push_back({seat, color, std::isfinite(rate) ? rate : 0, mine, first,
                      static_cast<std::int32_t>(cells_.size()) - first});
}

// Answers -1 both for a free cell and for one off the grid, so callers may ask about neighbours
// without checking bounds.
std::int32_t DysonRingModel::OwnerAt(std::int32_t column, std::int32_t row) const {
  if (owner_.empty() || column < 0 || column >= frame_.columns || row < 0 || row >= frame_.height) return -1;
  return owner_[static_cast<std::size_t>(column) * static_cast<std::size_t>(frame_.height) + static_cast<std::size_t>(row)];
}

bool DysonRingModel::Owned(std::int32_t c, std::int32_t k, std::int32_t m) const { return OwnerAt(c, k) == m; }

bool DysonRingModel::ColumnBuilt(std::int32_t column) const {
  for (std::int32_t k = 0; k < frame_.height; ++k)
    if (OwnerAt(column, k) >= 0) return true;
  return false;
}

DysonMeshSize DysonRingModel::FullRingSize(const DysonRingFrame& frame) {
  // Two guide circles, then four vertices and six indices a sector.
  const auto segments = static_cast<std::size_t>(
      std::clamp(frame.columns, DysonMeshKit::kCircleSegments, DysonMeshKit::kMaxCircleSegments));
  const std::int64_t cells = std::min(std::int64_t{frame.columns} * frame.height, kMaxGridCells);
  const std::int64_t seat = std::int64_t{frame.layout.home_columns + 2 * frame.layout.gap_columns} * frame.height;
  // Each cell counts a shell and two seams. With 100 columns, height 10, a home of 8 and gaps of
  // 2, that is 3000 sectors plus 120 empty slots, or 12480 vertices beside the circles.
  const auto sectors = static_cast<std::size_t>(3 * cells + std::min(seat, cells));
  return {2 * 2 * segments + 4 * sectors, 2 * 6 * segments + 6 * sectors};
}

// Adds the layers back to front: guide circles, the player's empty slots, the members' shells,
// then seams. Seams wait for a second pass so that no later member's shell covers them.
void DysonRingModel::DrawRing(DysonMeshKit& kit, const DysonRingSource& source, const DysonSceneLook& look, float shine) {
  kit.Reset();
  const float r0 = frame_.r0;
  const std::int32_t h = frame_.height, n = frame_.columns;
  kit.AddCircle(r0, look.guide_line);
  kit.AddCircle(r0 + static_cast<float>(h), look.guide_line);
  const DysonMemberView own = source.Own();
  if (own.seat >= 0 && own.seat < frame_.layout.bucket_size) {
    room_.clear();
    const DysonRingLayout& l = frame_.layout;
    l.FillCells(own.seat, own.claim_l, own.claim_r, l.Capacity(own.claim_l, own.claim_r, h), h,
                source.ClaimROf(l.LeftGapOf(own.seat)), room_);
    for (const DysonCell& c : room_) {
      const float c0 = static_cast<float>(c.column), k0 = r0 + static_cast<float>(c.row);
      kit.AddSector(c0, c0 + 1, k0, k0 + 1, look.empty_slot, look.empty_slot);
    }
  }
  const float s = std::min(1.0f, kRimLight * shine);
  for (const DysonRingMember& m : members_) {
    Color shell = Toward(frame_.background, m.color, kShellTone);
    shell.a = 1;
    Color lit = TowardRgb(shell, frame_.star_glow, s);
    lit.a = 1 + (frame_.star_glow.a - 1) * s;
    for (std::int32_t i = 0; i < m.cell_count; ++i) {
      const DysonCell c = cells_[static_cast<std::size_t>(m.first_cell + i)];
      const float c0 = static_cast<float>(c.column), k0 = r0 + static_cast<float>(c.row);
      kit.AddSector(c0, c0 + 1, k0, k0 + 1, c.row == 0 ? lit : shell, shell);
    }
  }
  for (std::size_t mi = 0; mi < members_.size(); ++mi) {
    const DysonRingMember& m = members_[mi];
    const auto slot = static_cast<std::int32_t>(mi);
    Color seam = GlowOf(look, m);
    seam.a *= kSeamAlpha;
    for (std::int32_t i = 0; i < m.cell_count; ++i) {
      const DysonCell c = cells_[static_cast<std::size_t>(m.first_cell + i)];
      if (!Owned(c.column, c.row, slot)) continue;
      const float c0 = static_cast<float>(c.column), k0 = r0 + static_cast<float>(c.row);
      // Looking only right and up draws each inner edge once; the remainder joins the last column
      // to column 0.
      if (Owned((c.column + 1) % n, c.row, slot))
        kit.AddSector(c0 + 1 - kSeamWidth / 2, c0 + 1 + kSeamWidth / 2, k0, k0 + 1, seam, seam);
      if (c.row + 1 < h && Owned(c.column, c.row + 1, slot))
        kit.AddSector(c0, c0 + 1, k0 + 1 - kSeamWidth / 2, k0 + 1 + kSeamWidth / 2, seam, seam);
    }
  }
}

// Records the member's outline as directed edges, from start corner to end corner. A side is kept
// only where the neighbour isn't the member's, and a cell's sides all run the same way round it,
// so joined cells form a chain around their outside.
void DysonRingModel::CollectEdges(std::int32_t m) {
  edges_.clear();
  const DysonRingMember& member = members_[static_cast<std::size_t>(m)];
  const std::int32_t n = frame_.columns, h = frame_.height;
  for (std::int32_t i = 0; i < member.cell_count; ++i) {
    const DysonCell cell = cells_[static_cast<std::size_t>(member.first_cell + i)];
    const std::int32_t c = cell.column, k = cell.row;
    if (!Owned(c, k, m)) continue;
    const std::int32_t cp = (c + 1) % n, cm = (c - 1 + n) % n;
    if (k == 0 || !Owned(c, k - 1, m)) edges_[Corner(c, k)] = Corner(cp, k);
    if (!Owned(cp, k, m)) edges_[Corner(cp, k)] = Corner(cp, k + 1);
    if (k + 1 == h || !Owned(c, k + 1, m)) edges_[Corner(cp, k + 1)] = Corner(c, k + 1);
    if (!Owned(cm, k, m)) edges_[Corner(c, k + 1)] = Corner(c, k);
  }
}

// Gives the direction of an edge: 0 for rising column, 1 rising row, 2 falling column, 3 falling
// row. Within a row, a jump of more than one column is the ring's join: with 100 columns, 99 to 0
// is -99, then 1, so still rising.
int DysonRingModel::Step(std::int32_t from, std::int32_t to) const {
  const std::int32_t hp = frame_.height + 1, n = frame_.columns;
  const std::int32_t rf = from % hp, rt = to % hp;
  if (rt > rf) return 1;
  if (rt < rf) return 3;
  std::int32_t dc = to / hp - from / hp;
  if (dc > 1) dc -= n;
  if (dc < -1) dc += n;
  return dc >= 1 ? 0 : 2;
}

bool DysonRingModel::IsTurn(std::size_t i) const {
  const std::size_t n = loop_.size();
  const std::int32_t prev = loop_[(i + n - 1) % n], cur = loop_[i], next = loop_[(i + 1) % n];
  return Step(prev, cur) != Step(cur, next);
}

// Follows edges_ from any corner until it returns there, removing each edge it walks, then leaves
// points and running lengths in the kit. False means the chain didn't close or was too short; its
// edges are gone even so, which lets the loop in DrawOutlines end.
bool DysonRingModel::TraceLoop(DysonMeshKit& kit) {
  loop_.clear();
  if (edges_.empty()) return false;
  const std::int32_t start = edges_.begin()->first;
  std::int32_t c = start;
  bool closed = false;
  for (auto it = edges_.find(c); it != edges_.end(); it = edges_.find(c)) {
    const std::int32_t to = it->second;
    edges_.erase(it);
    loop_.push_back(c);
    if (to == start) {
      closed = true;
      break;
    }
    c = to;
  }
  if (!closed || loop_.size() < 4) return false;
  const std::size_t count = loop_.size();
  std::size_t i0 = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (IsTurn(i)) {
      i0 = i;
      break;
    }
  kit.points().clear();
  kit.along().clear();
  const std::int32_t hp = frame_.height + 1;
  float v = 0;
  bool prev_turn = false;
  for (std::size_t j = 0; j <= count; ++j) {
    const std::size_t idx = (i0 + j) % count;
    const bool turn = IsTurn(idx);
    // Half a unit is added for each end of an edge that isn't a turn. A block two cells wide and
    // one high gives 0.5, 1, 1.5, 1.5, 2, 2.5 and a closing 2.5: seven values for six points, as
    // the last pass revisits the start without adding a point.
    v = j == 0 ? 0.5f : v + (prev_turn ? 0 : 0.5f) + (turn ? 0 : 0.5f);
    kit.along().push_back(v);
    if (j < count) {
      const std::int32_t corner = loop_[idx];
      kit.points().push_back(DysonPolar(kit.AngleOfColumn(static_cast<float>(corner / hp)),
                                        frame_.r0 + static_cast<float>(corner % hp)));
    }
    prev_turn = turn;
  }
  return true;
}

void DysonRingModel::DrawOutlines(DysonMeshKit& kit, const DysonSceneLook& look) {
  kit.Reset();
  loop_alongs_.clear();
  for (std::size_t mi = 0; mi < members_.size(); ++mi) {
    if (members_[mi].cell_count <= 0) continue;
    CollectEdges(static_cast<std::int32_t>(mi));
    const Color colour = GlowOf(look, members_[mi]);
    while (!edges_.empty()) {
      if (!TraceLoop(kit)) continue;
      kit.AddGlowLoop(kOutlineInset, colour);
      loop_alongs_.push_back(kit.along());
    }
  }
}

void DysonRingModel::DrawTurrets(DysonMeshKit& kit, const DysonSceneLook& look) const {
  kit.Reset();
  const float r0 = frame_.r0;
  for (const DysonRingMember& m : members_) {
    const float theta = kit.AngleOfColumn(frame_.layout.SeatAnchor(m.seat));
    const SeatFrame f{std::cos(theta), std::sin(theta)};
    const Color glow = GlowOf(look, m);
    Color mount = Toward(frame_.background, m.color, 0.32f);
    mount.a = 1;
    const Color32 mount8 = DysonColor8(mount);
    const float hw = kMountWidth / 2, sk = hw * 0.6f, bw = kBarrelWidth / 2, nw = kNozzleWidth / 2;
    // The turret points inward from the ring: mount, barrel and nozzle end 0.45, 1.45 and 1.69
    // units inside r0.
    const float rb = r0 - kMountHeight, re = r0 - kBarrelLength, rn = re - kNozzleHeight;
    kit.AddPatch(mount8, f.P(-hw, r0 + kMountTuck), f.P(hw, r0 + kMountTuck), f.P(hw, r0), f.P(-hw, r0));
    kit.AddPatch(mount8, f.P(-hw, r0), f.P(hw, r0), f.P(sk, rb), f.P(-sk, rb));
    const Color barrel{glow.r * 0.85f, glow.g * 0.85f, glow.b * 0.85f, glow.a + (1 - glow.a) * 0.15f};
    kit.AddPatch(DysonColor8(barrel), f.P(-bw, rb), f.P(bw, rb), f.P(bw, re), f.P(-bw, re));
    kit.AddPatch(DysonColor8(Toward(glow, Color::white(), 0.5f)), f.P(-nw, re), f.P(nw, re), f.P(nw * 0.8f, rn),
                 f.P(-nw * 0.8f, rn));
    kit.AddBlob(f.P(0, rn), 0.35f * kNozzleWidth, kNozzleHeight, theta, DysonColor8(glow), 8);
  }
}

void DysonRingModel::DrawBeams(DysonMeshKit& kit, const DysonSceneLook& look, float zoom_t, float view_column,
                               float range, float time) const {
  kit.Reset();
  const float rb = frame_.star_radius - 0.2f;
  // Must match the nozzle tip in DrawTurrets, or the beam would detach from the turret.
  const float rt = frame_.r0 - kBarrelLength - kNozzleHeight;
  const float len = std::max(rt - rb, 0.5f);
  const int bubbles = look.bubbles_per_beam;
  for (const DysonRingMember& m : members_) {
    if (!(m.rate > 0)) continue;
    const float anchor = frame_.layout.SeatAnchor(m.seat);
    if (zoom_t < 0.5f && std::abs(WrapDelta(anchor - view_column)) > range) continue;
    const float theta = kit.AngleOfColumn(anchor);
    const SeatFrame f{std::cos(theta), std::sin(theta)};
    const float seat = static_cast<float>(m.seat);
    const float p = 0.8f + 0.2f * std::sin(5 * time + seat);
    const float bw = kBeamWidth / 2, cw = kBeamCoreWidth / 2;
    kit.AddPatch(DysonColor8({m.color.r, m.color.g, m.color.b, 0.28f * p}), f.P(-bw, rb), f.P(bw, rb),
                 f.P(bw * 0.75f, rt), f.P(-bw * 0.75f, rt));
    Color core = TowardRgb(m.color, Color::white(), 0.6f);
    core.a = 0.9f;
    kit.AddPatch(DysonColor8(core), f.P(-cw, rb), f.P(cw, rb), f.P(cw, rt), f.P(-cw, rt));
    core.a = 0.7f;
    kit.AddBlob(DysonPolar(theta, frame_.star_radius), 0.55f * p, 0.25f, theta, DysonColor8(core), 8);
    if (zoom_t >= 0.35f || bubbles < 1) continue;
    // The logarithm keeps large rates from racing: a rate of 999 gives 2.15 units per unit of
    // time.
    const float speed = 0.35f * static_cast<float>(std::log10(m.rate + 1)) + 1.1f;
    for (int i = 0; i < bubbles; ++i) {
      const float fi = static_cast<float>(i);
      // Runs from 0 at the star to 1 at the nozzle and starts over; dividing by len keeps the
      // speed in world units whatever the beam's length, and the seat shifts the pattern between
      // beams.
      const float u = Frac((fi + 0.37f * seat) / static_cast<float>(bubbles) + speed * time / len);
      const float r = 0.07f + 0.08f * u;
      // Fades at both ends so that the restart isn't seen: u = 0.1 gives 0.6 and an alpha of 138,
      // with full strength from 1/6 to 5/6.
      const float a = 230 * std::clamp(std::min(6 * u, 6 * (1 - u)), 0.0f, 1.0f);
      kit.AddBlob(f.P(0.12f * std::sin(1.7f * fi + 3.1f * time + seat), rb + len * u), r, r, theta,
                  Color32{255, 255, 255, static_cast<std::uint8_t>(a)}, 6);
    }
  }
}

}  // namespace orv::events
