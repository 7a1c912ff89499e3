/*
 * Fills a ring source with made-up members drawn from one seeded generator. The constructor sizes
 * the ring, draws the gap claims of the whole bucket, then walks the seats for cells, rate and
 * name, putting the player in own_ and the others in others_. Since the draws form a single
 * sequence, adding or moving one changes the members drawn after it.
 */
#include "game/events/dyson/scene/dyson_scene_demo.h"

#include <algorithm>
#include <string>

namespace orv::events {
namespace {

// A small fixed generator, so the demo is the same on every run.
struct Lcg {
  std::uint32_t s;
  std::uint32_t Next() {
    s = s * 1664525u + 1013904223u;
    // The low bits of a generator like this repeat after short periods, so only the upper 24 are
    // used.
    return s >> 8;
  }
  // n must be above 0; the result lies in 0..n-1.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

std::string NameOf(Lcg& g) {
  static const char* const first[] = {"Nova", "Kestrel", "Orin", "Vega", "Talon", "Lyra", "Quill", "Sable",
                                      "Rhea", "Juno", "Pax",  "Ixia", "Corvo", "Mira", "Zed",  "Halo"};
  static const char* const second[] = {"", "X", "99", "Prime", "_7", "Dust", "Rift", "Void", "42", ""};
  return std::string(first[g.Below(16)]) + second[g.Below(10)];
}

}  // namespace

DysonRingDemo::DysonRingDemo(Options options) : options_(options) {
  layout_ = DysonRingLayout::At(DysonRingParams{}, options.seats, options.planet);
  height_ = DysonRing::HeightOf(DysonPlanetsParams{}, options.planet);
  Lcg g{options.seed};
  const std::int64_t home = std::int64_t{layout_.home_columns} * height_;
  const std::int64_t gap = std::int64_t{layout_.gap_columns} * height_;
  // Claims first, so that two neighbours never claim more of one gap than it holds.
  std::vector<std::int64_t> claim_l(static_cast<std::size_t>(layout_.bucket_size), 0),
      claim_r(static_cast<std::size_t>(layout_.bucket_size), 0);
  for (std::int32_t s = 0; s < layout_.bucket_size; ++s) {
    if (g.Below(3) == 0) claim_r[static_cast<std::size_t>(s)] = g.Below(static_cast<int>(gap / 2) + 1);
    // Two seats share each gap: with 100 seats, seat 99 pairs with seat 0. A gap of 9 cells lets
    // each side draw 0 to 4, so at most 8 together.
    const std::int32_t right_seat = (s + 1) % layout_.bucket_size;
    if (g.Below(3) == 0) claim_l[static_cast<std::size_t>(right_seat)] = g.Below(static_cast<int>(gap / 2) + 1);
  }
  for (std::int32_t s = 0; s < layout_.bucket_size; ++s) {
    const auto i = static_cast<std::size_t>(s);
    DysonMemberView m;
    m.seat = s;
    m.claim_l = claim_l[i];
    m.claim_r = claim_r[i];
    // From a fresh seat of a few cells to a full one with its claims.
    const int shape = g.Below(10);
    const std::int64_t capacity = home + m.claim_l + m.claim_r;
    // Shapes 0 and 1 hold 2 to 7 cells, 2 to 6 hold half to all of home (20 to 40 of 40), and 7 to
    // 9 are full.
    m.cells = shape < 2 ? 2 + g.Below(6) : shape < 7 ? home / 2 + g.Below(static_cast<int>(home / 2) + 1) : capacity;
    m.rate = shape == 0 ? 0 : 40.0 * (1 + g.Below(400));
    m.name = NameOf(g);
    m.uid = "u" + std::to_string(s);
    // Replaced after the draws, so the choice of own seat does not alter the other members.
    if (s == options.own_seat) {
      m.name = "You";
      m.uid = "me-uid";
      m.claim_l = std::min<std::int64_t>(m.claim_l, 2);
      m.claim_r = std::max<std::int64_t>(m.claim_r, 3);
      m.cells = home + m.claim_r;
      m.rate = 2400;
      own_ = m;
    } else {
      others_.push_back(std::move(m));
    }
  }
}

std::int64_t DysonRingDemo::ClaimROf(std::int32_t seat) const {
  if (seat == own_.seat) return own_.claim_r;
  for (const DysonMemberView& m : others_)
    if (m.seat == seat) return m.claim_r;
  return 0;
}

void DysonRingDemo::SetCells(std::int32_t seat, std::int64_t cells) {
  if (seat == own_.seat) own_.cells = cells;
  for (DysonMemberView& m : others_)
    if (m.seat == seat) m.cells = cells;
  // Rises even if no member has that seat.
  ++revision_;
}

}  // namespace orv::events
