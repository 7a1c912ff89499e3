#pragma once
// The planet-art file the game reads at run time: outside input, read once per file and kept,
// refusals too, so a bad file costs one log line and one read, never a retry each time a planet
// is drawn. Planets of a refused file are drawn plain (the generated stand-in).
#include <cstddef>
#include <memory>
#include <string>

#include "game/events/terraform/planet_art.h"

namespace orv::terraform {

// Larger than any art the tool writes (a route of the largest planets is a few megabytes).
inline constexpr std::size_t kPlanetArtMaxFileBytes = 32u << 20;
// The shipped art's place under the asset folder, as the shipped configuration names it.
inline constexpr const char* kShippedPlanetArt = "events/terraform/planets.tfa";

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
  // A read begun by Prepare for that path is taken: waited for while a worker reads it, read
  // here when no worker has taken it up yet. Main thread.
  static std::shared_ptr<const PlanetArtFile> For(const std::string& path);
  // Starts reading the file at path on a worker, unless it is kept or its read is under way, so
  // that a later For(path) takes it without a read (the art is megabytes, read and parsed in
  // milliseconds). True once For(path) would answer without reading or waiting: the file kept,
  // or its read finished. An empty path is ready. Main thread.
  static bool Prepare(const std::string& path);
  // Reads the file now, without the cache or its log line.
  static PlanetArtFile Load(const std::string& path, std::string* problem = nullptr);
  // Drops the remembered file and any read under way (tests, and a new configuration).
  static void Forget();
  // The file a configuration's planet art names, under the asset folder: a relative path inside
  // it, or the shipped art's place when none is named. The configuration is outside input (a
  // remote value may set it): an absolute path, a step up ("..") or a backslash is not followed
  // and the shipped art is read instead. A build run from its checkout has no painted art in the
  // source's asset folder; the shipped art's place then falls back to the build tree's file.
  static std::string Resolve(const std::string& configured, const std::string& asset_dir);
  static std::string ShippedPath(const std::string& asset_dir) { return Resolve("", asset_dir); }
  // The same without the kept answer (tests, and a tool that looks once).
  static std::string ResolveNow(const std::string& configured, const std::string& asset_dir);
  // Where this build painted the shipped art from its recipes (empty when it was built without
  // it); an installed game carries the file at kShippedPlanetArt under its asset folder instead.
  static std::string BuildTreePath();
};

}  // namespace orv::terraform
