#pragma once
// The planet of a mining run: a square grid of cells, each with its current HP, the HP it was
// generated with and a block kind. Everything that mines a planet changes it only through this
// class; it raises one event per destroyed cell, one per damaged cell and one when the last solid
// cell goes, and records which cells changed so that the renderer redraws only those.
// Plain data: three flat arrays indexed by x + y * Size, no object per cell, and an index of where
// the solid cells are (counts per row, per column and per 16-cell span of each, and their bounds)
// that lets the nearest-cell search skip empty space: a nearly cleared planet costs it no more
// than a full one.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/math.h"
#include "game/seams/block_kind.h"
#include "game/seams/run_hooks.h"

namespace orv {
class SubtractiveRandom;
}

namespace orv::run {

class BlockKindRoller;

// A cell rectangle; width 0 is empty. Negative extents count from the other corner.
struct CellRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width == 0; }
  bool Contains(int cx, int cy) const;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

struct Cell {
  int x = 0, y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Cell sets passed as the exclusion of the nearest-cell search, keyed by cell index. They hold a
// chain's visited cells, a handful, and are asked about every solid cell the search meets: a
// sorted flat vector answers from a line or two where a hashed set hashes and chases a bucket.
class CellIndexSet {
 public:
  CellIndexSet() = default;
  CellIndexSet(std::initializer_list<int> cells) {
    for (int c : cells) insert(c);
  }
  // False when the cell was in the set already.
  bool insert(int cell) {
    const auto at = std::lower_bound(cells_.begin(), cells_.end(), cell);
    if (at != cells_.end() && *at == cell) return false;
    cells_.insert(at, cell);
    return true;
  }
  bool contains(int cell) const {
    if (cells_.size() > kScanned) return std::binary_search(cells_.begin(), cells_.end(), cell);
    for (int c : cells_)
      if (c == cell) return true;
    return false;
  }
  std::size_t count(int cell) const { return contains(cell) ? 1 : 0; }
  bool empty() const { return cells_.empty(); }
  std::size_t size() const { return cells_.size(); }
  void clear() { cells_.clear(); }

 private:
  // Up to this many a scan costs less than the bisection's unpredictable branches.
  static constexpr std::size_t kScanned = 16;
  std::vector<int> cells_;
};

// A grid's cells made apart from any grid (on any thread): HP per cell (0 = empty) and each
// cell's kind, indexed as the grid's arrays.
struct GridCells {
  std::vector<double> Hp;
  std::vector<std::uint8_t> Kind;
  // A size^2 grid's cells from `hp` (missing and non-positive entries empty), one kind drawn from
  // `rng` for each solid cell in index order.
  static GridCells Roll(int size, const std::vector<double>* hp, const BlockKindRoller& roller, SubtractiveRandom& rng);
};

class MiningGrid {
 public:
  static constexpr int kMaxDirtyCells = 4096;

  explicit MiningGrid(int size);
  // The grid MiningGrid(size) followed by Take(cells) leaves, laid from the cells without the
  // empty grid first (cells of another size leave it empty). Reads nothing but its arguments, so
  // a planet made ahead on a worker is handed over whole, allocated and indexed there.
  MiningGrid(int size, GridCells cells);
  MiningGrid(const MiningGrid&) = delete;
  MiningGrid& operator=(const MiningGrid&) = delete;

  int Size() const { return size_; }
  int Index(int x, int y) const { return x + y * size_; }
  double Hp(int index) const { return hp_[static_cast<std::size_t>(index)]; }
  double MaxHp(int index) const { return max_hp_[static_cast<std::size_t>(index)]; }
  BlockKind KindAt(int index) const { return static_cast<BlockKind>(kind_[static_cast<std::size_t>(index)]); }
  const std::vector<double>& HpArray() const { return hp_; }
  const std::vector<double>& MaxHpArray() const { return max_hp_; }
  const std::vector<std::uint8_t>& KindArray() const { return kind_; }

  int SolidCount() const { return solid_count_; }
  // The solid cells the planet was made with. Saved damage laid over it (ApplyOverrides) leaves
  // it: cells broken before a relaunch still count as broken.
  int GeneratedSolidCount() const { return generated_solid_; }
  double TotalHp() const { return total_hp_; }
  double BreakShare() const { return break_share_; }
  bool RampRunning() const { return !ramp_taken_.empty(); }

  // A grid that is not the real run (a weapon preview) reports no damage attribution.
  bool Detached = false;
  // When its width is above 0, only cells inside it are marked dirty.
  CellRect DirtyClip;
  // What changed since ClearDirty: each changed cell listed once, up to kMaxDirtyCells (weapons
  // hit cells all over the planet in one frame, and the rect around them holds mostly cells that
  // did not change); changes past that, and whole-grid changes, grow DirtyRect instead.
  const CellRect& DirtyRect() const { return dirty_rect_; }
  const std::vector<int>& DirtyCells() const { return dirty_cells_; }
  void ClearDirty();

  void Generate(const std::vector<double>* hp, const BlockKindRoller& roller, SubtractiveRandom& rng);
  // Lays cells made by GridCells::Roll, leaving the grid as Generate with the same arguments
  // would; false (the grid unchanged) when they are not of this grid's size.
  bool Take(GridCells cells);
  // Every cell that lost HP (damaged and broken alike), in index order.
  void CaptureDamage(std::vector<std::int32_t>& idx, std::vector<double>& hp, std::vector<std::uint8_t>& kind) const;
  // Lays saved cells over the generated planet. The saved values are outside input: HP is
  // clamped to [0, MaxHP], non-finite HP entries are dropped and unknown kinds read as normal.
  void ApplyOverrides(const std::vector<std::int32_t>* idx, const std::vector<double>* hp,
                      const std::vector<std::uint8_t>* kind);
  void RecountSolid();
  void SetBreakRamp(double first_share, int blocks);
  float Remaining01(int index) const;

  // Stamps do nothing unless damage is a number above zero. Inline up to the cell's HP: a ring or
  // an arm sweeping the rock meets many empty cells, and those cost no call.
  bool StampPoint(int x, int y, double damage, double* hp_awarded = nullptr) {
    if (hp_awarded) *hp_awarded = 0;
    // NaN would leave the cell unbreakable and negative damage would heal it.
    if (!(damage > 0) || !IsInBounds(x, y) || !(hp_[static_cast<std::size_t>(Index(x, y))] > 0)) return false;
    return StampSolid(x, y, damage, hp_awarded);
  }
  // Stamps the cells of a disc that lie inside the grid.
  int StampCircle(int cx, int cy, int radius, double damage, double* hp_awarded = nullptr);
  bool ForceDestroy(int x, int y);
  int RemoveSmallIslands(int min_group_size, double* hp_awarded = nullptr);
  void MutateKind(int x, int y, BlockKind kind);

  BlockKind GetKind(int x, int y) const;
  bool IsInBounds(int x, int y) const { return x >= 0 && y >= 0 && x < size_ && y < size_; }
  bool IsSolid(int x, int y) const { return IsInBounds(x, y) && hp_[static_cast<std::size_t>(Index(x, y))] > 0; }

  // Calls f(x, y) for each solid cell of [x0, x1) x [y0, y1), clipped to the grid, row by row and
  // left to right (the order of a plain scan), from one bit a cell: a scan of a neighbourhood
  // reads a line a row instead of eight a row of HP. An f that returns bool stops it with false.
  template <class F>
  void ForEachSolidIn(int x0, int y0, int x1, int y1, F&& f) const;

  // maxRing < 0 searches the whole grid.
  std::optional<Cell> FindNearestSolid(Vec2 from_cell, int max_ring, const CellIndexSet* exclude = nullptr) const;
  std::optional<Cell> Raycast(Vec2 origin, Vec2 dir, float max_dist) const;

  Signal<int, int, double, BlockKind> CellDestroyed;  // x, y, hpAwarded, kind
  Signal<int, int, double> CellDamaged;               // x, y, damage
  Signal<> AllCleared;

  // Where removed HP is reported for damage attribution; the weapons install it when they open
  // their first scope (reports outside a scope are dropped anyway).
  static inline void (*DamageSink)(double hp) = nullptr;

 private:
  // Settles cells just moved into hp_ and kind_ (max_hp_ their copy) as Take leaves them.
  void LayTaken();
  double Break(int index);
  // The index of solid cells: rebuilt from the HP array, and kept by Break (the only way a cell
  // stops being solid; none becomes solid outside Generate and ApplyOverrides).
  void RebuildSolidIndex();
  void DropFromSolidIndex(int index);
  void Destroy(int x, int y, double* hp_awarded);
  // StampPoint on a solid cell inside the grid, with damage above zero.
  bool StampSolid(int x, int y, double damage, double* hp_awarded);
  bool RampStamp(int x, int y, double damage, double* hp_awarded);
  void MarkDirty(int x, int y);
  void Report(double hp) const {
    if (!Detached && DamageSink) DamageSink(hp);
  }
  void UpdateShare();

  int size_ = 0;
  std::vector<double> hp_;
  std::vector<double> max_hp_;
  std::vector<std::uint8_t> kind_;
  CellRect dirty_rect_;
  std::vector<int> dirty_cells_;
  std::vector<std::uint8_t> dirty_listed_;  // per cell: in dirty_cells_
  int solid_count_ = 0;
  double total_hp_ = 0;
  double break_share_ = 1;
  double ramp_first_share_ = 1;
  int ramp_blocks_ = 0;
  int generated_solid_ = 0;
  int broken_ = 0;
  std::vector<double> ramp_taken_;  // empty when no ramp runs
  static constexpr int kSpan = 16;
  int spans_ = 0;                       // spans per row (and per column)
  std::vector<int> row_solid_, col_solid_;
  std::vector<std::uint8_t> row_span_solid_;  // [y * spans_ + x / kSpan]
  std::vector<std::uint8_t> col_span_solid_;  // [x * spans_ + y / kSpan]
  int solid_x0_ = 0, solid_x1_ = -1, solid_y0_ = 0, solid_y1_ = -1;  // inclusive bounds; empty when x1 < x0
  // Bit x % 64 of word y * solid_words_ + x / 64 is set while the cell is solid.
  int solid_words_ = 0;
  std::vector<std::uint64_t> solid_bits_;
  std::vector<int> island_labels_, island_queue_, island_group_sizes_;
};

template <class F>
void MiningGrid::ForEachSolidIn(int x0, int y0, int x1, int y1, F&& f) const {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, size_);
  y1 = std::min(y1, size_);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    const std::uint64_t* row = solid_bits_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(solid_words_);
    for (int w = x0 >> 6, last = (x1 - 1) >> 6; w <= last; ++w) {
      const int base = w << 6;
      std::uint64_t bits = row[w];
      if (base < x0) bits &= ~std::uint64_t{0} << (x0 - base);
      if (x1 - base < 64) bits &= (std::uint64_t{1} << (x1 - base)) - 1;
      while (bits != 0) {
        const int x = base + std::countr_zero(bits);
        bits &= bits - 1;
        if constexpr (std::is_same_v<std::invoke_result_t<F&, int, int>, bool>) {
          if (!f(x, y)) return;
        } else {
          f(x, y);
        }
      }
    }
  }
}

}  // namespace orv::run
