#pragma once
// The terraform planets' art file "TFA1": per planet a disc of square cells, each with the station
// that owns it, its order in that station's awakening and its colours alive and dead. One format,
// read by the game and written by the authoring tool, so both share the disc and the record layout.
//
// File: "TFA1", planet count (i32), then the planet records back to back. A planet record is its
// radius R (u8), its station count (u8) and one 9-byte cell record per disc cell in disc order:
// station (u8), order (u16), alive RGB, dead RGB. All integers little-endian; bytes after the last
// planet are ignored. The cell count follows from R alone, so the file carries no lengths.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/math_types.h"

namespace orv::terraform {

inline constexpr char kPlanetArtMagic[4] = {'T', 'F', 'A', '1'};
inline constexpr std::size_t kPlanetArtHeaderBytes = 8;
inline constexpr std::size_t kPlanetArtCellBytes = 9;
inline constexpr std::size_t kPlanetArtPlanetHeaderBytes = 2;
inline constexpr int kPlanetArtMaxRadius = 255;
// More planets than any route holds; a count above it is a corrupt file, refused before anything
// is allocated for it.
inline constexpr int kPlanetArtMaxPlanets = 1024;

// Whether square cell (row j, column i) of radius r's bounding square lies in the disc. The limit
// (r + 0.5)^2 is taken in single precision, as the art was painted.
bool InPlanetDisc(int radius, int row, int column);
// The number of disc cells of radius r (0 to 255); 0 outside that range.
int PlanetDiscCells(int radius);

// One authored planet.
struct PlanetArtPlanet {
  int radius = 0;    // R, 0 to 255
  int stations = 0;  // the station count the art was painted for, 0 to 255
  // One entry per disc cell, in disc order (row-major over the disc cells only, row 0 at the top).
  std::vector<std::uint8_t> station;
  std::vector<std::uint16_t> order;  // within a station, lower values come alive first
  std::vector<Color32> alive;        // alpha 255
  std::vector<Color32> dead;         // alpha 255
  // Side x Side entries, row-major: the disc position of each square cell, -1 outside the disc.
  std::vector<std::int32_t> lookup;

  int Side() const { return 2 * radius + 1; }
  int Cells() const { return static_cast<int>(station.size()); }
  // The disc position of square cell (row, column), -1 outside the disc or the square.
  int At(int row, int column) const;

  // A planet of the given radius with its lookup built and every cell on station 0, order 0,
  // black alive and dead; the radius is clamped to [0, 255].
  static PlanetArtPlanet Blank(int radius, int stations);
};

// How a read went. Only NotTfa1, TooManyPlanets and Truncated are refusals; NoPlanets (a count
// below 1) is an empty art that needs no message.
enum class PlanetArtStatus { Ok, NoPlanets, NotTfa1, TooManyPlanets, Truncated };

struct PlanetArtRead {
  PlanetArtStatus status = PlanetArtStatus::Ok;
  // For a refusal: what was wrong, for the one log line that tells it.
  std::string problem;
  // The planets, in file order; empty for a refusal (no partial art).
  std::vector<PlanetArtPlanet> planets;
  // The bytes the planet records took, header included (0 for a refusal).
  std::size_t consumed = 0;

  bool Refused() const {
    return status == PlanetArtStatus::NotTfa1 || status == PlanetArtStatus::TooManyPlanets ||
           status == PlanetArtStatus::Truncated;
  }
};

// Reads a whole file. Never throws; every length is checked against the bytes left.
PlanetArtRead ReadPlanetArt(std::span<const std::uint8_t> bytes);

// The file for these planets; none (with the reason in *problem) when a planet's radius or station
// count is out of range, its cell arrays do not match its disc, or there are too many planets.
// Alpha is not stored.
std::optional<std::vector<std::uint8_t>> WritePlanetArt(std::span<const PlanetArtPlanet> planets,
                                                        std::string* problem = nullptr);

// The planets of one art file, addressed by 1-based number.
class PlanetArt {
 public:
  PlanetArt() = default;
  explicit PlanetArt(std::vector<PlanetArtPlanet> planets) : planets_(std::move(planets)) {}

  // Planet 1 is the first record; none for 0 or less or beyond the count.
  const PlanetArtPlanet* Get(int number) const;
  int Count() const { return static_cast<int>(planets_.size()); }
  const std::vector<PlanetArtPlanet>& Planets() const { return planets_; }

 private:
  std::vector<PlanetArtPlanet> planets_;
};

}  // namespace orv::terraform
