/*
 * Reads a planet-art file from disk into a PlanetArtFile and remembers the last one requested. For
 * checks the single remembered entry, and on a miss runs Load, logs a refusal and stores the
 * result whether good or refused. Load does the size check and hands the bytes to ReadPlanetArt.
 */
#include "game/events/terraform/art/planet_art_files.h"

#include <fstream>
#include <utility>
#include <vector>

#include "engine/platform/log.h"

#ifndef ORV_PLANET_ART_FILE
#define ORV_PLANET_ART_FILE ""
#endif

namespace orv::terraform {

namespace {

struct Remembered {
  std::string path;
  std::shared_ptr<const PlanetArtFile> file;
};

Remembered& Cache() {
  static Remembered r;
  return r;
}

}  // namespace

PlanetArtFile PlanetArtFiles::Load(const std::string& path, std::string* problem) {
  PlanetArtFile out;
  // Moves the result out, so each call must be returned at once and out not touched afterwards.
  auto refuse = [&](std::string why) {
    out.refused = true;
    if (problem) *problem = std::move(why);
    return std::move(out);
  };
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    out.missing = true;
    return refuse("cannot open " + path);
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::size_t>(size) > kPlanetArtMaxFileBytes)
    return refuse(path + " is larger than " + std::to_string(kPlanetArtMaxFileBytes) + " bytes");
  // The size comes from opening at the end, so the stream must be rewound before reading.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return refuse("cannot read " + path);
  PlanetArtRead read = ReadPlanetArt(bytes);
  // Copied before the refusal test so a refused file keeps its reason; failures above leave status
  // at Ok, so test refused instead.
  out.status = read.status;
  if (read.Refused()) return refuse(path + ": " + read.problem);
  out.art = PlanetArt(std::move(read.planets));
  return out;
}

std::shared_ptr<const PlanetArtFile> PlanetArtFiles::For(const std::string& path) {
  if (path.empty()) return nullptr;
  Remembered& r = Cache();
  // A file changed on disk goes unnoticed until Forget or a request for another path. Callers
  // holding the old pointer keep their art alive after replacement.
  if (r.file && r.path == path) return r.file;
  std::string problem;
  auto file = std::make_shared<const PlanetArtFile>(Load(path, &problem));
  if (file->refused) log::Error("TerraformEvent", "Planet art: " + problem + "; the planets are drawn plain.");
  r.file = std::move(file);
  r.path = path;
  return r.file;
}

void PlanetArtFiles::Forget() { Cache() = {}; }

std::string PlanetArtFiles::ShippedPath() { return ORV_PLANET_ART_FILE; }

}  // namespace orv::terraform
