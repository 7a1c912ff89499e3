#pragma once
// The planet-art file the game reads at run time: outside input, read once per file and kept,
// refusals too, so a bad file costs one log line and one read, never a retry each time a planet
// is drawn. Planets of a refused file are drawn plain (the generated stand-in).
#include <cstddef>
#include <memory>
#include <string>

#include "game/events/terraform/art/planet_art.h"

namespace orv::terraform {

// Larger than any art the tool writes (a route of the largest planets is a few megabytes).
inline constexpr std::size_t kPlanetArtMaxFileBytes = 32u << 20;

struct PlanetArtFile {
  PlanetArt art;            // no planets when the file was refused or is missing
  PlanetArtStatus status = PlanetArtStatus::Ok;
  bool missing = false;     // the file could not be opened
  bool refused = false;     // missing, too large, or a refused read
};

class PlanetArtFiles {
 public:
  // The art of the file at path, read on the first request for that path and kept; asking for
  // another path reads that one and forgets the first. None for an empty path (no art
  // configured). A missing, oversized or unreadable file logs one line and gives an empty art.
  static std::shared_ptr<const PlanetArtFile> For(const std::string& path);
  // Reads the file now, without the cache or its log line.
  static PlanetArtFile Load(const std::string& path, std::string* problem = nullptr);
  // Drops the remembered file (tests, and a new configuration).
  static void Forget();
  // Where the build put the shipped art (made from its recipes by the authoring tool).
  static std::string ShippedPath();
};

}  // namespace orv::terraform
