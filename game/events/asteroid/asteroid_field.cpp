/*
 * Turns a generated layout into a live cell grid, lays the saved damage over it and tracks how
 * many solid cells each rock has left. Damage enters through Hit or HitEven, with SplashEven
 * feeding the latter; the grid then signals back into OnCellDestroyed, which pays the cell and
 * lowers its rock's count. Capture writes the damage out in the form the constructor reads. Cells
 * are indexed as x + y * Size() throughout.
 */
#include "game/events/asteroid/asteroid_field.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_run.h"
#include "game/mining/planet_generator.h"
#include "game/state/notation.h"

namespace orv::events {

AsteroidField::AsteroidField(AsteroidRun& run, std::int32_t field, Vec2 origin)
    : run_(run), index_(field), origin_(origin) {
  // Stands in when the run has no configuration; static, so the reference stays valid.
  static const AsteroidEventConfig kDefaults{AsteroidEventConfigData{}};
  const AsteroidEventConfig& config = run_.config() ? *run_.config() : kDefaults;
  shape_ = AsteroidFieldGenerator::Generate(config, field, run_.economy.SpecialBlockFreqMult());
  grid_ = std::make_unique<run::MiningGrid>(shape_.GridSize);
  grid_->Detached = true;  // the field reports its own damage to the weapon statistics
  SubtractiveRandom rng(field);
  grid_->Generate(&shape_.Hp, run::BlockKindRoller(0, 0, 0), rng);
  // Counted before the snapshot is applied, so TotalCells is the size of the untouched field, not
  // what remains.
  for (std::int32_t k = 0; k < Size() * Size(); ++k) {
    if (shape_.Hp[k] > 0) ++total_cells_;
    if (shape_.Hp[k] > 0 && shape_.Kinds[k] != BlockKind::Normal) grid_->MutateKind(k % Size(), k / Size(), shape_.Kinds[k]);
  }
  AsteroidState& state = run_.state();
  // Applied after the generated kinds, so that the saved kinds win over them.
  if (state.HasFieldFor(field)) {
    const AsteroidFieldSnapshot& s = state.FieldSnapshot();
    grid_->ApplyOverrides(&s.CellIdx, &s.CellHp, &s.CellKind);
    log::Info("AsteroidEvent", config.FieldName(field) + ": restored " + std::to_string(s.CellIdx.size()) +
                                   " damaged cell(s), " + std::to_string(grid_->SolidCount()) + " solid remaining.");
  }
  log::Info("AsteroidEvent", "Field " + std::to_string(field) + " (" + config.FieldName(field) + "): " +
                                 std::to_string(shape_.Rocks.size()) + " rocks, " + std::to_string(grid_->SolidCount()) +
                                 " solid cells, " + std::to_string(shape_.FieldRect.width) + "x" +
                                 std::to_string(shape_.FieldRect.height) + " area, grid " + std::to_string(shape_.GridSize) +
                                 ", total HP " + Methods::NotateInt(BigDouble(shape_.TotalHp), 2) + ".");
  // Counted after the restore, so cells destroyed in an earlier session are already missing. The
  // handlers are connected later still, so nothing the restore does to the grid can pay a cell
  // again.
  rock_left_.assign(shape_.Rocks.size(), 0);
  for (std::int32_t k = 0; k < Size() * Size(); ++k)
    if (shape_.RockOf[k] >= 0 && grid_->Hp(k) > 0) ++rock_left_[shape_.RockOf[k]];
  destroyed_ = grid_->CellDestroyed.Connect(
      [this](int x, int y, double value, BlockKind kind) { OnCellDestroyed(x, y, value, kind); });
  all_cleared_ = grid_->AllCleared.Connect([this] {
    // Lets Cleared fire at most once in this object's life.
    if (cleared_) return;
    cleared_ = true;
    Cleared();
  });
  grid_->ClearDirty();
}

AsteroidField::~AsteroidField() {
  // Both handlers capture this, so they must be gone before the members are destroyed.
  destroyed_.Disconnect();
  all_cleared_.Disconnect();
}

Vec2 AsteroidField::CellToWorld(std::int32_t x, std::int32_t y) const {
  // With size 64 and the origin at 0, cell 0 has its centre at -31.5 and cell 63 at 31.5.
  const float half = Size() * 0.5f;
  return {origin_.x - half + x + 0.5f, origin_.y - half + y + 0.5f};
}

Vec2 AsteroidField::WorldToCell(Vec2 world) const {
  // The result is fractional, with cell centres at .5: world -31.5 gives 0.5, and the floor is the
  // cell index. CellPointToWorld is the inverse.
  const float half = Size() * 0.5f;
  return {world.x - origin_.x + half, world.y - origin_.y + half};
}

Vec2 AsteroidField::CellPointToWorld(Vec2 cell) const {
  const Vec2 c0 = CellToWorld(0, 0);
  return {c0.x + cell.x - 0.5f, c0.y + cell.y - 0.5f};
}

AsteroidRectF AsteroidField::WorldRect() const {
  const auto& r = Rect();
  const Vec2 corner = CellPointToWorld({static_cast<float>(r.x), static_cast<float>(r.y)});
  return {corner.x, corner.y, static_cast<float>(r.width), static_cast<float>(r.height)};
}

std::int32_t AsteroidField::RockAt(std::int32_t x, std::int32_t y) const {
  // Outside the grid the answer is -1, the same as for empty space. A destroyed cell still reports
  // its rock, which OnCellDestroyed relies on.
  if (x < 0 || y < 0 || x >= Size() || y >= Size()) return -1;
  return shape_.RockOf[x + y * Size()];
}

bool AsteroidField::IsSurface(std::int32_t x, std::int32_t y) const {
  return IsSolid(x, y) && (!IsSolid(x - 1, y) || !IsSolid(x + 1, y) || !IsSolid(x, y - 1) || !IsSolid(x, y + 1));
}

std::int32_t AsteroidField::CurrentChunk() const {
  // The lowest unfinished index wins. The generator numbers rocks along its chain from left to
  // right, with a moon right after the main rock, so work proceeds in that order.
  for (std::size_t r = 0; r < rock_left_.size(); ++r)
    if (rock_left_[r] > 0) return static_cast<std::int32_t>(r);
  return -1;
}

std::int32_t AsteroidField::RockCellsLeft(std::int32_t rock) const {
  return rock >= 0 && rock < RockCount() ? rock_left_[rock] : 0;
}

Vec2 AsteroidField::RockCenterCell(std::int32_t rock) const {
  return rock >= 0 && rock < RockCount() ? shape_.Rocks[rock].Center : Vec2{};
}

float AsteroidField::RockRadius(std::int32_t rock) const {
  return rock >= 0 && rock < RockCount() ? shape_.Rocks[rock].Radius : 0;
}

void AsteroidField::RockCells(std::int32_t rock, std::vector<std::int32_t>& out) const {
  out.clear();
  if (RockCellsLeft(rock) <= 0) return;
  const Vec2 c = RockCenterCell(rock);
  // The stored radius is 1.05 times the outline's, so 1.5 of it reaches beyond the 1.45 radii the
  // generator searched, and no cell of the rock is missed. Radius 10 gives a reach of 16 cells.
  const auto h = static_cast<std::int32_t>(std::ceil(1.5f * RockRadius(rock))) + 1;
  const auto cx = static_cast<std::int32_t>(std::floor(c.x)), cy = static_cast<std::int32_t>(std::floor(c.y));
  for (std::int32_t y = std::max(0, cy - h); y <= std::min(Size() - 1, cy + h); ++y)
    for (std::int32_t x = std::max(0, cx - h); x <= std::min(Size() - 1, cx + h); ++x) {
      const std::int32_t k = x + y * Size();
      if (shape_.RockOf[k] == rock && grid_->Hp(k) > 0) out.push_back(k);
    }
}

bool AsteroidField::Hit(std::int32_t x, std::int32_t y, double damage) {
  // Written as a negated comparison so that NaN is rejected along with zero and negative damage.
  if (!(damage > 0) || !IsSolid(x, y)) return false;
  // Read before the strike lowers the HP. Overkill is not credited: 100 damage on a cell with 30
  // HP reports 30.
  run_.stats.ReportDamage(std::min(grid_->Hp(x + y * Size()), damage));
  return grid_->StampPoint(x, y, damage);
}

std::int32_t AsteroidField::HitEven(const std::vector<std::int32_t>& cells, double budget) {
  std::int32_t n = 0;
  // Only solid cells share the budget: 90 over three of them is 30 each. What a weaker cell cannot
  // absorb is not passed on to the others.
  for (std::int32_t k : cells) n += IsSolid(k) ? 1 : 0;
  if (n == 0 || !(budget > 0)) return 0;
  const double share = budget / n;
  for (std::int32_t k : cells) {
    // Checked again because an earlier strike in this loop may have destroyed the cell, for
    // instance when the list names it twice.
    if (!IsSolid(k)) continue;
    run_.stats.ReportDamage(std::min(grid_->Hp(k), share));
    grid_->StampPoint(k % Size(), k / Size(), share);
  }
  return n;
}

std::int32_t AsteroidField::SplashEven(std::int32_t cx, std::int32_t cy, float radius, double budget) {
  splash_.clear();
  const auto k = static_cast<std::int32_t>(std::ceil(std::max(0.0f, radius)));
  const float r2 = radius * radius;
  // Tests centre distances: radius 1.5 covers the full 3x3 block, since a diagonal neighbour has 2
  // <= 2.25. Radius 0 covers the centre cell alone.
  for (std::int32_t i = -k; i <= k; ++i)
    for (std::int32_t j = -k; j <= k; ++j)
      if (static_cast<float>(i * i + j * j) <= r2 && IsSolid(cx + j, cy + i)) splash_.push_back(cx + j + (cy + i) * Size());
  return HitEven(splash_, budget);
}

void AsteroidField::OnCellDestroyed(std::int32_t x, std::int32_t y, double value, BlockKind kind) {
  run_.stats.ReportCellDestroyed();
  const BigDouble paid = run_.economy.Award(value, kind);
  if (on_cell_destroyed) on_cell_destroyed();
  CellPaid(x, y, paid, kind);
  const std::int32_t rock = RockAt(x, y);
  // Lowered last, so CellPaid listeners still see this cell in the count, while RockCleared
  // listeners see zero and CurrentChunk has already moved on. The check for a positive count keeps
  // it from going negative.
  if (rock >= 0 && rock_left_[rock] > 0 && --rock_left_[rock] == 0) RockCleared(rock);
}

void AsteroidField::Capture() {
  std::vector<std::int32_t> idx;
  std::vector<double> hp;
  std::vector<std::uint8_t> kind;
  grid_->CaptureDamage(idx, hp, kind);
  // Stored with the field's index, so the snapshot is restored only for that same field.
  run_.state().StoreField(index_, std::move(idx), std::move(hp), std::move(kind));
}

}  // namespace orv::events
