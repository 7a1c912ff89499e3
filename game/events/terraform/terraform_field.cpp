/*
 * Turns station levels into living planet cells by destroying the barren blocks of a mining grid.
 * Build opens cells the saved levels have already earned and only then listens to the grid, so
 * restored progress is neither queued for painting nor announced. After that, Step raises each
 * station's shown count towards its target. The grid's destroy signal feeds the alive count and
 * the painted queue that TakePainted empties.
 */
#include "game/events/terraform/terraform_field.h"

#include <algorithm>
#include <utility>

#include "engine/platform/random.h"
#include "game/mining/planet_generator.h"

namespace orv::terraform {

namespace {

int At(std::span<const int> values, std::size_t i, int missing) { return i < values.size() ? values[i] : missing; }

}  // namespace

// Integer division rounds down: 10 cells at level 3 of 4 give 30 / 4 = 7. Levels at or above the
// cap return before the multiplication, which keeps the product within 64 bits.
int TerraformField::BlocksAt(int share, int cap, std::int64_t level) {
  if (share <= 0) return 0;
  const std::int64_t c = std::max(1, cap);
  if (level >= c) return share;
  if (level <= 0) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(level * share / c, 0, share));
}

TerraformField::TerraformField(int number, TerraformLayout layout) : number_(number), layout_(std::move(layout)) {}

std::unique_ptr<TerraformField> TerraformField::Build(int number, TerraformLayout layout, std::span<const int> caps,
                                                      std::span<const int> levels) {
  // The constructor is private, so make_unique could not reach it.
  std::unique_ptr<TerraformField> f(new TerraformField(number, std::move(layout)));
  const TerraformLayout& l = f->layout_;
  const int size = l.Size();
  const auto n = static_cast<std::size_t>(l.Stations());
  std::vector<double> hp(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0.0);
  for (std::size_t i = 0; i < hp.size(); ++i) hp[i] = l.IsPlanet(static_cast<int>(i)) ? 1.0 : 0.0;
  f->caps_.resize(n);
  f->shown_.resize(n);
  for (std::size_t s = 0; s < n; ++s) {
    f->caps_[s] = std::max(1, At(caps, s, 1));
    const auto& order = l.Order(static_cast<int>(s));
    f->shown_[s] = BlocksAt(static_cast<int>(order.size()), f->caps_[s], At(levels, s, 0));
    // Zero hit points make a cell count as alive, so the cells already earned start without a
    // block.
    for (int k = 0; k < f->shown_[s]; ++k) hp[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = 0.0;
    f->alive_count_ += f->shown_[s];
  }
  // Plain blocks only, from a generator seeded with the planet, as the main game fills a grid.
  f->grid_ = std::make_unique<run::MiningGrid>(size);
  SubtractiveRandom rng(number);
  f->grid_->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  f->frame_ = run::PlanetFrame(f->grid_.get(), static_cast<float>(size) * 0.5f);
  // The handler keeps this raw address; it stays valid when the unique_ptr is moved, because the
  // field itself stays put on the heap.
  TerraformField* self = f.get();
  // The grid outlives no field: it is the field's own.
  f->grid_->CellDestroyed.Connect(self, [self](int x, int y, double, BlockKind) {
    self->painted_.push_back(x + y * self->layout_.Size());
    ++self->alive_count_;
  });
  return f;
}

void TerraformField::Step(int current_planet, std::span<const int> levels) {
  // The levels belong to the current planet, so applying them to another planet's field would wake
  // the wrong cells.
  if (current_planet != number_) return;
  for (std::size_t s = 0; s < shown_.size(); ++s) {
    const auto& order = layout_.Order(static_cast<int>(s));
    const int target = BlocksAt(static_cast<int>(order.size()), caps_[s], At(levels, s, 0));
    while (shown_[s] < target) {
      const int cell = order[static_cast<std::size_t>(shown_[s])];
      // Counted before the signal goes out, so a BlockLanded listener that asks for
      // NewestBlockWorld gets this cell. It also ends the loop when ForceDestroy returns false.
      ++shown_[s];
      const int size = layout_.Size();
      if (grid_->ForceDestroy(cell % size, cell / size)) BlockLanded.Emit(static_cast<int>(s), CellToWorld(cell));
    }
  }
}

float TerraformField::AliveFraction() const {
  const int total = TotalCells();
  return total > 0 ? static_cast<float>(alive_count_) / static_cast<float>(total) : 0.0f;
}

int TerraformField::Shown(int station) const {
  if (station < 0 || static_cast<std::size_t>(station) >= shown_.size()) return 0;
  return shown_[static_cast<std::size_t>(station)];
}

Vec2 TerraformField::CellToWorld(int cell) const {
  const int size = layout_.Size();
  return frame_.CellCenterToWorld(cell % size, cell / size);
}

Vec2 TerraformField::NewestBlockWorld(int station) const {
  const int shown = Shown(station);
  if (shown <= 0) return WorldCenter();
  return CellToWorld(layout_.Order(station)[static_cast<std::size_t>(shown - 1)]);
}

std::optional<Vec2> TerraformField::RandomAliveCell(int station) const {
  const int shown = Shown(station);
  if (shown <= 0) return std::nullopt;
  return CellToWorld(layout_.Order(station)[static_cast<std::size_t>(EngineRandom::Range(0, shown))]);
}

// The exchange leaves the queue empty, so each woken cell is handed out once.
std::vector<int> TerraformField::TakePainted() { return std::exchange(painted_, {}); }

}  // namespace orv::terraform
