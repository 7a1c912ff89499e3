/*
 * Converts planet art between TFA1 bytes and per-planet cell arrays. A planet is a disc in a
 * square grid, and its cells are numbered row by row from row 0, left to right.
 * PlanetArtPlanet::Blank assigns that numbering, and ReadPlanetArt and WritePlanetArt both store
 * cells in the same order, so changing the disc test or the numbering changes what existing files
 * mean. Reading checks sizes before allocating; writing checks each planet before adding its
 * bytes.
 */
#include "game/events/terraform/planet_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/codec.h"

namespace orv::terraform {

// The radius is widened by half a cell, which fills out the corners of small discs: at radius 1 a
// corner gives 1 + 1 = 2, within 1.5 squared = 2.25, so all nine cells belong. Squares outside the
// grid fail too, since an offset of radius + 1 already exceeds the limit.
bool InPlanetDisc(int radius, int row, int column) {
  const int dy = radius - row;
  const int dx = column - radius;
  const float half = static_cast<float>(radius) + 0.5f;
  return static_cast<float>(dy * dy + dx * dx) <= half * half;
}

namespace {

// The largest column offset of row offset dy that lies in the disc, found from the square root and
// settled by the exact test; -1 when the row holds no cell.
int RowHalfWidth(int radius, int dy) {
  // Truncation and rounding can leave the estimate a cell off, so the two loops step it down, then
  // up, until it agrees with InPlanetDisc.
  int dx = static_cast<int>(std::sqrt(std::max(0.0, (radius + 0.5) * (radius + 0.5) - dy * dy)));
  while (dx >= 0 && !InPlanetDisc(radius, radius - dy, radius + dx)) --dx;
  while (dx + 1 <= radius && InPlanetDisc(radius, radius - dy, radius + dx + 1)) ++dx;
  return dx;
}

}  // namespace

int PlanetDiscCells(int radius) {
  if (radius < 0 || radius > kPlanetArtMaxRadius) return 0;
  int cells = 0;
  // Each row is symmetric about the centre column, hence twice the half width plus one. Radius 2
  // gives 3 + 5 + 5 + 5 + 3 = 21 cells.
  for (int dy = -radius; dy <= radius; ++dy) cells += 2 * RowHalfWidth(radius, dy) + 1;
  return cells;
}

int PlanetArtPlanet::At(int row, int column) const {
  const int side = Side();
  if (row < 0 || column < 0 || row >= side || column >= side) return -1;
  const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(side) + static_cast<std::size_t>(column);
  // The size test also covers a planet whose lookup was never filled, which answers -1 like any
  // square off the disc.
  return at < lookup.size() ? lookup[at] : -1;
}

PlanetArtPlanet PlanetArtPlanet::Blank(int radius, int stations) {
  PlanetArtPlanet p;
  // Out-of-range arguments are clamped, not refused, so the result may have a smaller radius than
  // asked for.
  p.radius = std::clamp(radius, 0, kPlanetArtMaxRadius);
  p.stations = std::clamp(stations, 0, 255);
  const int side = p.Side();
  p.lookup.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), -1);
  std::int32_t next = 0;
  // Squares off the disc keep -1. At radius 2, row 0 gives columns 1 to 3 the indices 0 to 2, and
  // row 1 continues with 3 to 7. The final next is the cell count that sizes the four parallel
  // arrays.
  for (int j = 0; j < side; ++j) {
    const int half = RowHalfWidth(p.radius, p.radius - j);
    std::int32_t* row = p.lookup.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(side);
    for (int i = p.radius - half; i <= p.radius + half; ++i) row[i] = next++;
  }
  const auto cells = static_cast<std::size_t>(next);
  p.station.assign(cells, 0);
  p.order.assign(cells, 0);
  p.alive.assign(cells, Color32(0, 0, 0, 255));
  p.dead.assign(cells, Color32(0, 0, 0, 255));
  return p;
}

namespace {

PlanetArtRead Refuse(PlanetArtStatus status, std::string problem) {
  PlanetArtRead r;
  r.status = status;
  r.problem = std::move(problem);
  return r;
}

}  // namespace

PlanetArtRead ReadPlanetArt(std::span<const std::uint8_t> bytes) {
  BinaryReader in(bytes);
  const auto magic = in.Raw(sizeof kPlanetArtMagic);
  // The ok test must come first: after a short read there may be no bytes to compare.
  if (!in.ok() || std::memcmp(magic.data(), kPlanetArtMagic, sizeof kPlanetArtMagic) != 0)
    return Refuse(PlanetArtStatus::NotTfa1, "not a TFA1 file");
  const std::int32_t count = in.I32();
  if (!in.ok()) return Refuse(PlanetArtStatus::Truncated, "the file ends inside its header");
  PlanetArtRead out;
  // Zero and negative counts end here with their own status and no problem text, before the count
  // is cast to an unsigned size.
  if (count < 1) {
    out.status = PlanetArtStatus::NoPlanets;
    out.consumed = kPlanetArtHeaderBytes;
    return out;
  }
  if (count > kPlanetArtMaxPlanets)
    return Refuse(PlanetArtStatus::TooManyPlanets,
                  "it announces " + std::to_string(count) + " planets, more than " +
                      std::to_string(kPlanetArtMaxPlanets));
  // The smallest planet record is 11 bytes: a count the bytes cannot hold is refused before any
  // planet is allocated.
  const std::size_t smallest = kPlanetArtPlanetHeaderBytes + kPlanetArtCellBytes;
  // Dividing the remaining bytes avoids a product that could overflow. With 30 bytes left, 30 / 11
  // = 2, so a count of 3 is refused.
  if (in.remaining() / smallest < static_cast<std::size_t>(count))
    return Refuse(PlanetArtStatus::Truncated, "it announces " + std::to_string(count) + " planets in " +
                                                  std::to_string(bytes.size()) + " bytes");
  out.planets.reserve(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) {
    const int radius = in.U8();
    const int stations = in.U8();
    const std::size_t cells = static_cast<std::size_t>(PlanetDiscCells(radius));
    // Tested before Blank, so a large radius with too few bytes behind it allocates nothing; it
    // also guarantees that the raw read below has all its cells.
    if (!in.ok() || in.remaining() / kPlanetArtCellBytes < cells)
      return Refuse(PlanetArtStatus::Truncated, "the file ends inside planet " + std::to_string(k + 1) + " of " +
                                                    std::to_string(count));
    PlanetArtPlanet p = PlanetArtPlanet::Blank(radius, stations);
    const auto raw = in.Raw(cells * kPlanetArtCellBytes);
    for (std::size_t c = 0; c < cells; ++c) {
      const std::uint8_t* cell = raw.data() + c * kPlanetArtCellBytes;
      p.station[c] = cell[0];
      // The order is stored low byte first: bytes 0x34, 0x12 give 0x1234.
      p.order[c] = static_cast<std::uint16_t>(cell[1] | (cell[2] << 8));
      p.alive[c] = Color32(cell[3], cell[4], cell[5], 255);
      p.dead[c] = Color32(cell[6], cell[7], cell[8], 255);
    }
    out.planets.push_back(std::move(p));
  }
  // Bytes after the last planet are not an error; consumed tells the caller where the art ended.
  out.consumed = in.position();
  return out;
}

// Returns nothing on the first bad planet, so no partial file escapes. An empty list is written as
// a bare header, which ReadPlanetArt reports as NoPlanets.
std::optional<std::vector<std::uint8_t>> WritePlanetArt(std::span<const PlanetArtPlanet> planets,
                                                        std::string* problem) {
  auto fail = [&](std::string why) -> std::optional<std::vector<std::uint8_t>> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  if (planets.size() > static_cast<std::size_t>(kPlanetArtMaxPlanets))
    return fail(std::to_string(planets.size()) + " planets, more than " + std::to_string(kPlanetArtMaxPlanets));
  BinaryWriter out;
  out.Raw(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(kPlanetArtMagic), sizeof kPlanetArtMagic));
  out.I32(static_cast<std::int32_t>(planets.size()));
  for (std::size_t k = 0; k < planets.size(); ++k) {
    const PlanetArtPlanet& p = planets[k];
    const std::string which = "planet " + std::to_string(k + 1);
    if (p.radius < 0 || p.radius > kPlanetArtMaxRadius)
      return fail(which + ": radius " + std::to_string(p.radius) + " is outside 0 to 255");
    if (p.stations < 0 || p.stations > 255)
      return fail(which + ": station count " + std::to_string(p.stations) + " is outside 0 to 255");
    const auto cells = static_cast<std::size_t>(PlanetDiscCells(p.radius));
    // The loop below indexes all four arrays by the same cell number, so each must match the disc
    // exactly. The lookup is neither checked nor written, since reading rebuilds it from the
    // radius.
    if (p.station.size() != cells || p.order.size() != cells || p.alive.size() != cells || p.dead.size() != cells)
      return fail(which + ": its cells do not match a disc of radius " + std::to_string(p.radius) + " (" +
                  std::to_string(cells) + " cells)");
    out.U8(static_cast<std::uint8_t>(p.radius));
    out.U8(static_cast<std::uint8_t>(p.stations));
    for (std::size_t c = 0; c < cells; ++c) {
      // Alpha is dropped here, and reading sets it to 255.
      const std::uint8_t cell[kPlanetArtCellBytes] = {
          p.station[c], static_cast<std::uint8_t>(p.order[c] & 0xFF), static_cast<std::uint8_t>(p.order[c] >> 8),
          p.alive[c].r, p.alive[c].g, p.alive[c].b, p.dead[c].r, p.dead[c].g, p.dead[c].b};
      out.Raw(std::span<const std::uint8_t>(cell, kPlanetArtCellBytes));
    }
  }
  return out.Take();
}

const PlanetArtPlanet* PlanetArt::Get(int number) const {
  // Planet numbers start at 1, so number 1 is element 0.
  if (number < 1 || number > Count()) return nullptr;
  return &planets_[static_cast<std::size_t>(number - 1)];
}

}  // namespace orv::terraform
