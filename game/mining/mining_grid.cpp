/*
 * Keeps a square grid of breakable cells, with hit points, a maximum and a kind for each, and
 * answers nearest-cell and ray queries on it. Rolled cells enter through LayTaken, which sets the
 * totals, the solid index, the ramp and the dirty area from the hit points. Damage then goes
 * through StampSolid or RampStamp, and a break through Break, which keeps the total, the index and
 * the ramp in step. Code that writes hp_ in bulk must recount afterwards, because the searches
 * skip whatever the index calls empty. Signals are raised in the middle of operations, so
 * listeners may change the grid while a caller is still working.
 */
#include "game/mining/mining_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/random.h"
#include "game/mining/planet_generator.h"

namespace orv::run {

// Half-open on both axes, and a negative size extends the rectangle backwards: x = 5 with width =
// -3 covers columns 2, 3 and 4. A zero width or height contains nothing.
bool CellRect::Contains(int cx, int cy) const {
  const int x0 = std::min(x, x + width), x1 = std::max(x, x + width);
  const int y0 = std::min(y, y + height), y1 = std::max(y, y + height);
  return cx >= x0 && cx < x1 && cy >= y0 && cy < y1;
}

MiningGrid::MiningGrid(int size) : size_(std::max(0, size)) {
  const auto n = static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_);
  hp_.assign(n, 0.0);
  max_hp_.assign(n, 0.0);
  kind_.assign(n, 0);
  dirty_listed_.assign(n, 0);
  // Rounded up so a partial span at the edge gets its own counter: with 16-cell spans a 40-wide
  // grid has 3, the last covering 8 cells.
  spans_ = (size_ + kSpan - 1) / kSpan;
  RebuildSolidIndex();
}

// Cells whose arrays do not match the size leave a valid but empty grid instead of failing. Every
// path ends with arrays of size_ * size_ entries, which the index arithmetic elsewhere relies on.
MiningGrid::MiningGrid(int size, GridCells cells) : size_(std::max(0, size)) {
  const auto n = static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_);
  spans_ = (size_ + kSpan - 1) / kSpan;
  dirty_listed_.assign(n, 0);
  if (cells.Hp.size() != n || cells.Kind.size() != n) {
    hp_.assign(n, 0.0);
    max_hp_.assign(n, 0.0);
    kind_.assign(n, 0);
    RebuildSolidIndex();
    return;
  }
  hp_ = std::move(cells.Hp);
  max_hp_ = hp_;
  kind_ = std::move(cells.Kind);
  LayTaken();
}

// Recomputes from hp_ alone everything the searches use to skip empty ground. It walks the whole
// grid, so it is for bulk changes; single breaks go through DropFromSolidIndex.
void MiningGrid::RebuildSolidIndex() {
  const auto n = static_cast<std::size_t>(size_);
  const auto spans = n * static_cast<std::size_t>(spans_);
  row_solid_.assign(n, 0);
  col_solid_.assign(n, 0);
  row_span_solid_.assign(spans, 0);
  col_span_solid_.assign(spans, 0);
  // The bounds start inverted, so a grid without solid cells keeps x1 < x0, which FindNearestSolid
  // takes as nothing to find.
  solid_x0_ = solid_y0_ = size_;
  solid_x1_ = solid_y1_ = -1;
  solid_words_ = (size_ + 63) / 64;
  solid_bits_.assign(n * static_cast<std::size_t>(solid_words_), 0);
  for (int y = 0; y < size_; ++y) {
    for (int x = 0; x < size_; ++x) {
      if (!(hp_[static_cast<std::size_t>(Index(x, y))] > 0)) continue;
      // Each row starts on a fresh 64-bit word: x = 70 sets bit 6 of its row's second word.
      solid_bits_[static_cast<std::size_t>(y * solid_words_ + x / 64)] |= std::uint64_t{1} << (x % 64);
      ++row_solid_[static_cast<std::size_t>(y)];
      ++col_solid_[static_cast<std::size_t>(x)];
      ++row_span_solid_[static_cast<std::size_t>(y * spans_ + x / kSpan)];
      // Column spans are stored column by column, with the roles of x and y swapped, so one walk
      // in FindNearestSolid can serve rows and columns alike.
      ++col_span_solid_[static_cast<std::size_t>(x * spans_ + y / kSpan)];
      solid_x0_ = std::min(solid_x0_, x);
      solid_x1_ = std::max(solid_x1_, x);
      solid_y0_ = std::min(solid_y0_, y);
      solid_y1_ = std::max(solid_y1_, y);
    }
  }
}

// Must run exactly once for a cell that was solid in the index. The counters are decremented
// unchecked, and a second call for the same cell would make rows or spans that still hold solid
// cells look empty. After the last cell goes, the bounds end up inverted again.
void MiningGrid::DropFromSolidIndex(int index) {
  const int x = index % size_, y = index / size_;
  solid_bits_[static_cast<std::size_t>(y * solid_words_ + x / 64)] &= ~(std::uint64_t{1} << (x % 64));
  --row_solid_[static_cast<std::size_t>(y)];
  --col_solid_[static_cast<std::size_t>(x)];
  --row_span_solid_[static_cast<std::size_t>(y * spans_ + x / kSpan)];
  --col_span_solid_[static_cast<std::size_t>(x * spans_ + y / kSpan)];
  // The bounds only shrink, so over a planet's life these walks cost at most the grid's width.
  while (solid_y0_ <= solid_y1_ && row_solid_[static_cast<std::size_t>(solid_y0_)] == 0) ++solid_y0_;
  while (solid_y1_ >= solid_y0_ && row_solid_[static_cast<std::size_t>(solid_y1_)] == 0) --solid_y1_;
  while (solid_x0_ <= solid_x1_ && col_solid_[static_cast<std::size_t>(solid_x0_)] == 0) ++solid_x0_;
  while (solid_x1_ >= solid_x0_ && col_solid_[static_cast<std::size_t>(solid_x1_)] == 0) --solid_x1_;
}

void MiningGrid::ClearDirty() {
  dirty_rect_ = {};
  // Only the flags of listed cells are reset, so the cost follows the number of changes and not
  // the grid. This has to come before the list is emptied, or those cells would stay flagged and
  // never be listed again.
  for (int i : dirty_cells_) dirty_listed_[static_cast<std::size_t>(i)] = 0;
  dirty_cells_.clear();
}

// Builds the cells without touching a grid. A null or too short `hp` counts as zero for the
// entries it lacks.
GridCells GridCells::Roll(int size, const std::vector<double>* hp, const BlockKindRoller& roller,
                          SubtractiveRandom& rng) {
  const auto n = static_cast<std::size_t>(std::max(0, size)) * static_cast<std::size_t>(std::max(0, size));
  GridCells cells;
  cells.Hp.assign(n, 0.0);
  cells.Kind.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const double h = hp && i < hp->size() ? (*hp)[i] : 0.0;
    // The roller is asked only for solid cells, in index order. Asking for empty ones too, or in
    // another order, would give different kinds for the same random state.
    if (!(h > 0)) continue;
    cells.Hp[i] = h;
    cells.Kind[i] = static_cast<std::uint8_t>(roller.Roll(rng));
  }
  return cells;
}

void MiningGrid::Generate(const std::vector<double>* hp, const BlockKindRoller& roller, SubtractiveRandom& rng) {
  // Roll is given this grid's own size, so Take cannot refuse the result here.
  Take(GridCells::Roll(size_, hp, roller, rng));
}

// A size mismatch returns false and leaves the grid as it was. On success the old maximums go too:
// the new hit points become each cell's full amount.
bool MiningGrid::Take(GridCells cells) {
  if (cells.Hp.size() != hp_.size() || cells.Kind.size() != kind_.size()) return false;
  hp_ = std::move(cells.Hp);
  max_hp_ = hp_;
  kind_ = std::move(cells.Kind);
  LayTaken();
  return true;
}

// Expects hp_, max_hp_ and kind_ to be filled and equally long. Negative and NaN hit points fail
// the `h > 0` test and become empty cells.
void MiningGrid::LayTaken() {
  int solid = 0;
  double total = 0;
  for (std::size_t i = 0; i < hp_.size(); ++i) {
    const double h = hp_[i];
    if (h > 0) {
      ++solid;
      total += h;
    } else {
      // Made elsewhere: an empty cell is plain and at zero whatever it held.
      hp_[i] = max_hp_[i] = 0;
      kind_[i] = 0;
    }
  }
  solid_count_ = solid;
  total_hp_ = total;
  // Set before SetBreakRamp, which derives the number of broken blocks from it. Equal to
  // solid_count_ here, so a new planet starts with none broken.
  generated_solid_ = solid;
  RebuildSolidIndex();
  SetBreakRamp(1, 0);
  dirty_rect_ = {0, 0, size_, size_};
}

// Writes three parallel lists of the cells below their maximum, broken ones included with 0 hit
// points. Untouched cells and cells empty from the start (maximum 0) are left out. Ramp damage is
// covered as well, since RampStamp keeps hp_ at the maximum minus the damage taken.
void MiningGrid::CaptureDamage(std::vector<std::int32_t>& idx, std::vector<double>& hp,
                               std::vector<std::uint8_t>& kind) const {
  idx.clear();
  hp.clear();
  kind.clear();
  for (std::size_t i = 0; i < hp_.size(); ++i) {
    if (max_hp_[i] > 0 && hp_[i] < max_hp_[i]) {
      idx.push_back(static_cast<std::int32_t>(i));
      hp.push_back(hp_[i]);
      kind.push_back(kind_[i]);
    }
  }
}

// Puts captured damage back onto a grid that already holds its maximums. Lists that are missing or
// differ in length change nothing; a bad index or non-finite value skips only that entry, and a
// later duplicate wins. The ramp's own damage record is not updated here, so SetBreakRamp has to
// come after this call to see the restored damage.
void MiningGrid::ApplyOverrides(const std::vector<std::int32_t>* idx, const std::vector<double>* hp,
                                const std::vector<std::uint8_t>* kind) {
  if (!idx || !hp || !kind || idx->size() != hp->size() || idx->size() != kind->size()) return;
  const auto n = static_cast<std::int64_t>(hp_.size());
  for (std::size_t e = 0; e < idx->size(); ++e) {
    const std::int64_t i = (*idx)[e];
    const double h = (*hp)[e];
    if (i < 0 || i >= n || !std::isfinite(h)) continue;
    const auto c = static_cast<std::size_t>(i);
    // The clamp keeps a cell that was generated empty at zero, as its maximum is 0, and stops a
    // stored value from exceeding the maximum.
    hp_[c] = std::clamp(h, 0.0, max_hp_[c]);
    const std::uint8_t k = (*kind)[e];
    kind_[c] = k <= static_cast<std::uint8_t>(BlockKind::Exotic) ? k : 0;
  }
  // The loop writes hp_ directly, past Break and the solid index, so counts, total and index are
  // rebuilt at once.
  RecountSolid();
  dirty_rect_ = {0, 0, size_, size_};
}

// Leaves generated_solid_ alone, so the gap between it and solid_count_ still tells how many
// blocks are broken.
void MiningGrid::RecountSolid() {
  int solid = 0;
  double total = 0;
  for (double h : hp_) {
    if (h > 0) {
      ++solid;
      total += h;
    }
  }
  solid_count_ = solid;
  total_hp_ = total;
  RebuildSolidIndex();
}

// Makes the first blocks of a planet break after only a share of their hit points, rising to the
// full amount by block number `blocks`. A share outside 0..1 or fewer than two blocks turns the
// ramp off. Blocks already broken count towards it, so it resumes partway on a restored planet.
void MiningGrid::SetBreakRamp(double first_share, int blocks) {
  if (first_share > 0 && first_share < 1 && blocks > 1) {
    ramp_first_share_ = first_share;
    ramp_blocks_ = blocks;
  } else {
    ramp_first_share_ = 1;
    ramp_blocks_ = 0;
  }
  broken_ = std::max(0, generated_solid_ - solid_count_);
  // An allocated ramp_taken_ is the mark of an active ramp that the other methods test, so it is
  // freed when the ramp is already over.
  if (broken_ + 1 < ramp_blocks_) {
    ramp_taken_.assign(hp_.size(), 0.0);
  } else {
    ramp_taken_.clear();
    ramp_taken_.shrink_to_fit();
  }
  // Needs ramp_taken_ allocated first, since an empty one reads as no ramp and would set the share
  // to 1.
  UpdateShare();
  if (!ramp_taken_.empty()) {
    for (std::size_t i = 0; i < hp_.size(); ++i)
      if (hp_[i] > 0) ramp_taken_[i] = max_hp_[i] - hp_[i];
  }
}

// Geometric rise from the first share to 1. With a first share of 0.25 over 5 blocks, the share is
// 0.25 with none broken, 0.5 with two broken and 1 from the fourth on, when the ramp's memory is
// released.
void MiningGrid::UpdateShare() {
  if (!ramp_taken_.empty() && broken_ + 1 < ramp_blocks_) {
    const double e = static_cast<double>(ramp_blocks_ - broken_ - 1) / static_cast<double>(ramp_blocks_ - 1);
    break_share_ = std::pow(ramp_first_share_, e);
  } else {
    break_share_ = 1;
    ramp_taken_.clear();
    ramp_taken_.shrink_to_fit();
  }
}

// Fraction of the cell left before it breaks, 1 for a bad index or a cell that never was solid.
// With a maximum of 100, a share of 0.25 and 10 taken, the ramp gives 0.6, where plain hit points
// would give 0.9. The value can rise without healing when another break raises the share.
float MiningGrid::Remaining01(int index) const {
  const auto i = static_cast<std::size_t>(index);
  if (i >= hp_.size() || max_hp_[i] <= 0) return 1.0f;
  if (ramp_taken_.empty()) return static_cast<float>(hp_[i] / max_hp_[i]);
  return static_cast<float>(std::max(0.0, 1.0 - ramp_taken_[i] / (max_hp_[i] * break_share_)));
}

// Empties the cell and returns what it is worth, but leaves solid_count_, dirty marks and signals
// to the caller. In a ramp the worth is the reduced amount: maximum 100, share 0.25 and 10 taken
// return 25 and report 15, while total_hp_ drops by the full 90 still stored.
double MiningGrid::Break(int index) {
  const auto i = static_cast<std::size_t>(index);
  const double had = hp_[i];
  double value = max_hp_[i];
  double reported = had;
  const bool ramp = !ramp_taken_.empty();
  if (ramp) {
    value = max_hp_[i] * break_share_;
    reported = std::max(0.0, value - ramp_taken_[i]);
  }
  hp_[i] = 0;
  total_hp_ -= had;
  // Skipped for a cell already empty, which the index no longer counts.
  if (had > 0) DropFromSolidIndex(index);
  Report(reported);
  if (ramp) {
    // Comes after the value is worked out, so a block is priced at the share it was broken under
    // and the next one at the raised share.
    ++broken_;
    UpdateShare();
  }
  return value;
}

// The award is written before any signal. CellDestroyed listeners find the cell already empty but
// solid_count_ still including it; AllCleared follows only once the count has reached zero.
void MiningGrid::Destroy(int x, int y, double* hp_awarded) {
  const int i = Index(x, y);
  const BlockKind kind = KindAt(i);
  const double value = Break(i);
  MarkDirty(x, y);
  if (hp_awarded) *hp_awarded = value;
  CellDestroyed.Emit(x, y, value, kind);
  if (solid_count_ > 0) {
    --solid_count_;
    if (solid_count_ == 0) AllCleared.Emit();
  }
}

// The cell must be in bounds and solid; nothing is checked here. Damage equal to the remaining hit
// points breaks it. Returns true on a break, and only then writes hp_awarded.
bool MiningGrid::StampSolid(int x, int y, double damage, double* hp_awarded) {
  const auto c = static_cast<std::size_t>(Index(x, y));
  if (!ramp_taken_.empty()) return RampStamp(x, y, damage, hp_awarded);
  if (hp_[c] - damage <= 0) {
    Destroy(x, y, hp_awarded);
    return true;
  }
  hp_[c] -= damage;
  total_hp_ -= damage;
  Report(damage);
  MarkDirty(x, y);
  CellDamaged.Emit(x, y, damage);
  return false;
}

// Compares the damage taken so far with the reduced threshold. With a maximum of 100, a share of
// 0.25 and 20 taken, 4 more leaves the cell standing at 76 hit points, while 5 more breaks it.
bool MiningGrid::RampStamp(int x, int y, double damage, double* hp_awarded) {
  const auto c = static_cast<std::size_t>(Index(x, y));
  const double t = ramp_taken_[c] + damage;
  if (t >= max_hp_[c] * break_share_) {
    Destroy(x, y, hp_awarded);
    return true;
  }
  ramp_taken_[c] = t;
  const double old_hp = hp_[c];
  // The share stays below 1 during a ramp, so a surviving cell keeps positive hit points and
  // remains solid for the searches.
  hp_[c] = max_hp_[c] - t;
  total_hp_ -= old_hp - hp_[c];
  Report(damage);
  MarkDirty(x, y);
  CellDamaged.Emit(x, y, damage);
  return false;
}

// Hits every cell whose offset lies within the radius, edge included: radius 0 is one cell, radius
// 1 a plus of five. Returns the number broken and sums their worth. Zero, negative or NaN damage
// does nothing.
int MiningGrid::StampCircle(int cx, int cy, int radius, double damage, double* hp_awarded) {
  if (hp_awarded) *hp_awarded = 0;
  if (radius < 0 || !(damage > 0)) return 0;
  const std::int64_t r = radius;
  const std::int64_t r2 = r * r;
  // Clip the offsets to the grid first, so a huge radius costs no more than the grid.
  const std::int64_t dy0 = std::max<std::int64_t>(-r, -static_cast<std::int64_t>(cy));
  // 64-bit, so neither the clipping nor the squared radius overflows an int. A centre outside the
  // grid is allowed; if the circle misses the grid the range is empty.
  const std::int64_t dy1 = std::min<std::int64_t>(r, static_cast<std::int64_t>(size_) - 1 - cy);
  const std::int64_t dx0 = std::max<std::int64_t>(-r, -static_cast<std::int64_t>(cx));
  const std::int64_t dx1 = std::min<std::int64_t>(r, static_cast<std::int64_t>(size_) - 1 - cx);
  int broken = 0;
  double sum = 0;
  for (std::int64_t dy = dy0; dy <= dy1; ++dy) {
    for (std::int64_t dx = dx0; dx <= dx1; ++dx) {
      if (dx * dx + dy * dy > r2) continue;
      double v = 0;
      if (StampPoint(static_cast<int>(cx + dx), static_cast<int>(cy + dy), damage, &v)) {
        ++broken;
        sum += v;
      }
    }
  }
  if (hp_awarded) *hp_awarded = sum;
  return broken;
}

// Breaks the cell whatever its hit points, with the same signals as a weapon hit; the worth
// reaches only the CellDestroyed listeners.
bool MiningGrid::ForceDestroy(int x, int y) {
  if (!IsSolid(x, y)) return false;
  Destroy(x, y, nullptr);
  return true;
}

// Breaks every group of solid cells, joined by their sides and not by corners, that is smaller
// than the minimum: with 4, a group of 3 goes and a group of 4 stays. All groups are measured
// before the first is broken, so the removal cannot alter the sizes it judges by.
int MiningGrid::RemoveSmallIslands(int min_group_size, double* hp_awarded) {
  if (hp_awarded) *hp_awarded = 0;
  if (min_group_size <= 1 || size_ == 0) return 0;
  const std::size_t n = hp_.size();
  if (island_labels_.size() != n) {
    island_labels_.assign(n, 0);
    island_queue_.assign(n, 0);
    // Labels start at 1, with 0 meaning unvisited, hence one entry more than there are cells. Old
    // sizes need no clearing, as each label's size is written before it is read.
    island_group_sizes_.assign(n + 1, 0);
  } else {
    std::fill(island_labels_.begin(), island_labels_.end(), 0);
  }
  int next_label = 0;
  for (std::size_t start = 0; start < n; ++start) {
    if (!(hp_[start] > 0) || island_labels_[start] != 0) continue;
    const int label = ++next_label;
    int head = 0, tail = 0;
    island_queue_[static_cast<std::size_t>(tail++)] = static_cast<int>(start);
    island_labels_[start] = label;
    int count = 0;
    while (head < tail) {
      const int i = island_queue_[static_cast<std::size_t>(head++)];
      ++count;
      const int x = i % size_, y = i / size_;
      auto visit = [&](int j) {
        const auto cj = static_cast<std::size_t>(j);
        if (hp_[cj] > 0 && island_labels_[cj] == 0) {
          // Labelled when queued, not when taken out, so a cell enters the queue once and the
          // queue never outgrows the grid.
          island_labels_[cj] = label;
          island_queue_[static_cast<std::size_t>(tail++)] = j;
        }
      };
      // The edge tests stop a step left or right from wrapping into the neighbouring row.
      if (x > 0) visit(i - 1);
      if (x < size_ - 1) visit(i + 1);
      if (y > 0) visit(i - size_);
      if (y < size_ - 1) visit(i + size_);
    }
    island_group_sizes_[static_cast<std::size_t>(label)] = count;
  }
  int removed = 0;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int label = island_labels_[i];
    if (label == 0 || island_group_sizes_[static_cast<std::size_t>(label)] >= min_group_size) continue;
    if (!(hp_[i] > 0)) continue;  // a listener may have broken it meanwhile
    const int x = static_cast<int>(i) % size_, y = static_cast<int>(i) / size_;
    const BlockKind kind = KindAt(static_cast<int>(i));
    const double value = Break(static_cast<int>(i));
    MarkDirty(x, y);
    CellDestroyed.Emit(x, y, value, kind);
    sum += value;
    ++removed;
  }
  if (removed > 0) {
    // The count drops once for the batch; the last cell of the planet raises AllCleared exactly once.
    const int before = solid_count_;
    // Listeners that broke further cells have already lowered the count themselves, so only this
    // batch is subtracted.
    solid_count_ = std::max(0, before - removed);
    if (before > 0 && solid_count_ == 0) AllCleared.Emit();
  }
  if (hp_awarded) *hp_awarded = sum;
  return removed;
}

// Changes the kind and keeps the hit points. Empty cells and an unchanged kind are ignored, so
// they cause no needless dirty mark.
void MiningGrid::MutateKind(int x, int y, BlockKind kind) {
  if (!IsSolid(x, y)) return;
  const auto c = static_cast<std::size_t>(Index(x, y));
  if (kind_[c] == static_cast<std::uint8_t>(kind)) return;
  kind_[c] = static_cast<std::uint8_t>(kind);
  MarkDirty(x, y);
}

BlockKind MiningGrid::GetKind(int x, int y) const {
  return IsInBounds(x, y) ? KindAt(Index(x, y)) : BlockKind::Normal;
}

// Changes are recorded cell by cell until the list is full, then as one growing rectangle, so a
// reader needs both. Cells outside a set DirtyClip are not recorded at all.
void MiningGrid::MarkDirty(int x, int y) {
  if (DirtyClip.width > 0 && !DirtyClip.Contains(x, y)) return;
  const int i = Index(x, y);
  std::uint8_t& listed = dirty_listed_[static_cast<std::size_t>(i)];
  if (listed) return;
  if (dirty_cells_.size() < static_cast<std::size_t>(kMaxDirtyCells)) {
    listed = 1;
    dirty_cells_.push_back(i);
    return;
  }
  if (dirty_rect_.Empty()) {
    dirty_rect_ = {x, y, 1, 1};
    return;
  }
  const int x0 = std::min(dirty_rect_.x, x), y0 = std::min(dirty_rect_.y, y);
  const int x1 = std::max(dirty_rect_.x + dirty_rect_.width, x + 1);
  const int y1 = std::max(dirty_rect_.y + dirty_rect_.height, y + 1);
  // Smallest rectangle holding both: {4, 4, 1, 1} joined with cell (7, 2) becomes {4, 2, 4, 3}.
  dirty_rect_ = {x0, y0, x1 - x0, y1 - y0};
}

// Nearness is measured from the exact position to cell centres, not in rings. Cells in `exclude`,
// held by index, are passed over; a negative max_ring means no limit of the caller's own.
std::optional<Cell> MiningGrid::FindNearestSolid(Vec2 from, int max_ring, const CellIndexSet* exclude) const {
  // A cleared planet is asked by every weapon every frame until the next one is built.
  if (solid_count_ <= 0 || solid_x1_ < solid_x0_) return std::nullopt;
  if (!std::isfinite(from.x) || !std::isfinite(from.y)) return std::nullopt;
  float best = std::numeric_limits<float>::max();
  std::optional<Cell> best_cell;
  // Far outside the grid the start cell would not fit an int; such a start finds nothing.
  const float fx = std::floor(from.x), fy = std::floor(from.y);
  if (std::fabs(fx) > 1e9f || std::fabs(fy) > 1e9f) return std::nullopt;
  const int sx = static_cast<int>(fx), sy = static_cast<int>(fy);
  // Unbounded means as many rings as the grid is wide (a start farther out than that finds
  // nothing). Cells are examined ring by ring, each ring top and bottom row together, then its
  // sides, and the first of equally near cells wins; only rings that meet the bounds of the solid
  // cells are walked, and of each ring only its parts inside those bounds, skipping every row,
  // column or 16-cell span that holds no solid cell. What is skipped holds nothing the walk could
  // pick, so it picks what a walk of every cell picks.
  const long long x0 = sx, y0 = sy, last = size_ - 1;
  const long long bx0 = solid_x0_, bx1 = solid_x1_, by0 = solid_y0_, by1 = solid_y1_;
  // First ring that touches the solid bounds, 0 from inside them, and `reach` is the last. From
  // (4, 6) with bounds x 10..20 and y 5..8, only rings 6 to 16 matter.
  const long long near = std::max({0LL, bx0 - x0, x0 - bx1, by0 - y0, y0 - by1});
  const long long reach = std::max({std::llabs(x0 - bx0), std::llabs(x0 - bx1), std::llabs(y0 - by0), std::llabs(y0 - by1)});
  const long long grid_reach = std::max({std::llabs(x0), std::llabs(x0 - last), std::llabs(y0), std::llabs(y0 - last)});
  const long long rings = std::min({static_cast<long long>(max_ring < 0 ? size_ : max_ring), reach, grid_reach});
  auto examine = [&](long long x, long long y) {
    const int i = Index(static_cast<int>(x), static_cast<int>(y));
    if (!(hp_[static_cast<std::size_t>(i)] > 0)) return;
    if (exclude && exclude->contains(i)) return;
    const float dx = static_cast<float>(x) + 0.5f - from.x;
    const float dy = static_cast<float>(y) + 0.5f - from.y;
    const float d2 = dx * dx + dy * dy;
    // Strictly less, so the first of equally near cells stays; the order of the walk is therefore
    // part of the result.
    if (d2 < best) {
      best = d2;
      best_cell = Cell{static_cast<int>(x), static_cast<int>(y)};
    }
  };
  // Two parallel lines of a ring (rows a and b, or columns a and b) from lo to hi along them,
  // cell by cell in step; `line_solid` and `span_solid` count a line's solid cells and its spans'.
  auto walk_pair = [&](long long a, long long b, bool has_a, bool has_b, long long lo, long long hi,
                       const std::vector<int>& line_solid, const std::vector<std::uint8_t>& span_solid,
                       auto&& at) {
    has_a = has_a && line_solid[static_cast<std::size_t>(a)] > 0;
    has_b = has_b && line_solid[static_cast<std::size_t>(b)] > 0;
    if (!has_a && !has_b) return;
    const std::size_t base_a = static_cast<std::size_t>(a) * static_cast<std::size_t>(spans_);
    const std::size_t base_b = static_cast<std::size_t>(b) * static_cast<std::size_t>(spans_);
    for (long long v = lo; v <= hi;) {
      const long long span = v / kSpan;
      // Steps to the end of the current span, so 5..40 is handled as 5..15, 16..31 and 32..40.
      const long long span_end = std::min(hi, span * kSpan + kSpan - 1);
      const bool in_a = has_a && span_solid[base_a + static_cast<std::size_t>(span)] > 0;
      const bool in_b = has_b && span_solid[base_b + static_cast<std::size_t>(span)] > 0;
      if (in_a || in_b) {
        for (long long w = v; w <= span_end; ++w) {
          // Both lines advance together, which keeps the tie order; finishing one line before the
          // other could choose a different cell.
          if (in_a) at(a, w);
          if (in_b) at(b, w);
        }
      }
      v = span_end + 1;
    }
  };
  auto in_rows = [&](long long y) { return y >= by0 && y <= by1; };
  auto in_cols = [&](long long x) { return x >= bx0 && x <= bx1; };
  if (near == 0) examine(x0, y0);
  for (long long r = std::max(1LL, near); r <= rings; ++r) {
    const float inner = static_cast<float>(r - 1);
    // Cells in ring r have their centres more than r - 1 away, so nothing farther out can win.
    // With a best squared distance of 2.5, ring 2 is still walked and ring 3 is not.
    if (inner * inner > best) break;
    // The ring's rows span x0-r..x0+r, its columns y0-r+1..y0+r-1; in the order top, bottom, sides.
    const long long row_lo = std::max(x0 - r, bx0), row_hi = std::min(x0 + r, bx1);
    // Leaves out the corners, which the top and bottom rows have already covered.
    const long long col_lo = std::max(y0 - r + 1, by0), col_hi = std::min(y0 + r - 1, by1);
    const long long top = y0 + r, bottom = y0 - r;
    const bool has_top = in_rows(top), has_bottom = in_rows(bottom);
    if ((has_top || has_bottom) && row_lo <= row_hi)
      walk_pair(has_top ? top : bottom, has_bottom ? bottom : top, has_top, has_bottom, row_lo, row_hi, row_solid_,
                row_span_solid_, [&](long long y, long long x) { examine(x, y); });
    const long long left = x0 - r, right = x0 + r;
    const bool has_left = in_cols(left), has_right = in_cols(right);
    if ((has_left || has_right) && col_lo <= col_hi)
      walk_pair(has_left ? left : right, has_right ? right : left, has_left, has_right, col_lo, col_hi, col_solid_,
                col_span_solid_, [&](long long x, long long y) { examine(x, y); });
  }
  return best_cell;
}

// Returns the first solid cell along the line, the starting cell included. The direction is
// normalised, so max_dist is in cells; a near-zero or NaN direction finds nothing.
std::optional<Cell> MiningGrid::Raycast(Vec2 origin, Vec2 dir, float max_dist) const {
  const float len2 = dir.x * dir.x + dir.y * dir.y;
  if (!(len2 >= 1e-8f)) return std::nullopt;
  const float len = static_cast<float>(std::sqrt(static_cast<double>(len2)));
  dir = len > 1e-5f ? Vec2{dir.x / len, dir.y / len} : Vec2{};
  if (!(max_dist > 0)) return std::nullopt;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return std::nullopt;
  const float fx = std::floor(origin.x), fy = std::floor(origin.y);
  if (std::fabs(fx) > 1e9f || std::fabs(fy) > 1e9f) return std::nullopt;
  int cx = static_cast<int>(fx), cy = static_cast<int>(fy);
  const int step_x = dir.x < 0 ? -1 : 1, step_y = dir.y < 0 ? -1 : 1;
  const float inf = math::kInfinity;
  const float delta_x = dir.x != 0 ? 1.0f / std::fabs(dir.x) : inf;
  const float delta_y = dir.y != 0 ? 1.0f / std::fabs(dir.y) : inf;
  // Distance along the ray to the first column border: from x = 2.25 with dir.x = 0.5 it is 0.75 *
  // 2 = 1.5. An axis the ray does not move along gets infinity and is never stepped.
  float max_x = dir.x > 0 ? (fx + 1 - origin.x) * delta_x : dir.x < 0 ? (origin.x - fx) * delta_x : inf;
  float max_y = dir.y > 0 ? (fy + 1 - origin.y) * delta_y : dir.y < 0 ? (origin.y - fy) * delta_y : inf;
  // Ends the walk for a ray that misses everything, even with an unlimited max_dist.
  const int limit = 3 * size_;
  for (int visited = 0; visited < limit; ++visited) {
    if (IsSolid(cx, cy)) return Cell{cx, cy};
    if (max_x < max_y) {
      // A border at exactly max_dist is not crossed, so a cell that begins there is out of range.
      if (!(max_x < max_dist)) return std::nullopt;
      cx += step_x;
      max_x += delta_x;
    } else {
      if (!(max_y < max_dist)) return std::nullopt;
      cy += step_y;
      max_y += delta_y;
    }
  }
  return std::nullopt;
}

}  // namespace orv::run
