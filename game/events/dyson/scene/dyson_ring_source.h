#pragma once
// What the Dyson scene reads of the ring: the bucket's seats and their cells, the player's own seat,
// the star's energy and look. Read-only; the event system answers it in play, fake data in the
// scenario, tests and benchmark. Revision changes whenever anything the ring shows changed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/base/math_types.h"
#include "wire/events/dyson_ring.h"

namespace orv::events {

// One member of the bucket as the ring draws it.
struct DysonMemberView {
  std::string uid;   // the label key; may be empty for the player (then "me")
  std::string name;  // plain text from another player: never read as markup
  std::int32_t seat = -1;
  std::int64_t cells = 0;  // owned cells (clamped to the seat's capacity when drawn)
  std::int64_t claim_l = 0, claim_r = 0;
  double rate = 0;  // energy drained per second
};

// A star's colours (red, green and blue; alpha is set by the scene).
struct DysonStarLook {
  Color body;
  Color glow;
};

class DysonRingSource {
 public:
  virtual ~DysonRingSource() = default;
  // The ring's columns at the current star, and its rows.
  virtual DysonRingLayout Layout() const = 0;
  virtual std::int32_t Height() const = 0;
  virtual std::int32_t CurrentPlanet() const = 0;
  // The current star's energy not yet drained by the bucket, 0..1.
  virtual float EnergyLeft01() const = 0;
  // The bucket's rows without the player's own, in board order.
  virtual std::span<const DysonMemberView> Others() const = 0;
  // The player's own seat, claims, cells and rate (seat -1: no seat yet).
  virtual DysonMemberView Own() const = 0;
  // The right-side claim of a seat as the ring knows it (the player's own, else its row's, else 0).
  virtual std::int64_t ClaimROf(std::int32_t seat) const = 0;
  // The look of a star by number; none falls back to the scene's built-in colours.
  virtual std::optional<DysonStarLook> Star(std::int32_t planet) const = 0;
  virtual std::uint64_t Revision() const = 0;
};

}  // namespace orv::events
