// orv-planet-art: writes the terraform planet-art file from recipes (procedural, or a picture
// stretched over the disc), or reads one back.
//   orv-planet-art RECIPES.json OUT.tfa   paint every recipe and write the file
//   orv-planet-art --check FILE.tfa       read a file as the game does and list its planets
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/events/terraform/planet_art.h"
#include "game/events/terraform/planet_art_files.h"
#include "tools/planet_art/planet_recipe.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: orv-planet-art RECIPES.json OUT.tfa\n"
               "       orv-planet-art --check FILE.tfa\n");
  return 2;
}

int Check(const std::string& path) {
  std::string problem;
  const orv::terraform::PlanetArtFile file = orv::terraform::PlanetArtFiles::Load(path, &problem);
  if (file.refused) {
    std::fprintf(stderr, "orv-planet-art: %s\n", problem.c_str());
    return 1;
  }
  for (int k = 1; k <= file.art.Count(); ++k) {
    const auto* p = file.art.Get(k);
    std::printf("planet %d: radius %d, %d stations, %d cells\n", k, p->radius, p->stations, p->Cells());
  }
  return 0;
}

int Write(const std::string& recipes_path, const std::string& out_path) {
  std::ifstream in(recipes_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orv-planet-art: cannot open %s\n", recipes_path.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string problem;
  const auto recipes = orv::planetart::ReadRecipes(text, &problem);
  if (!recipes) {
    std::fprintf(stderr, "orv-planet-art: %s: %s\n", recipes_path.c_str(), problem.c_str());
    return 1;
  }
  std::vector<orv::terraform::PlanetArtPlanet> planets;
  planets.reserve(recipes->size());
  const std::filesystem::path base = std::filesystem::path(recipes_path).parent_path();
  for (std::size_t k = 0; k < recipes->size(); ++k) {
    const auto& r = (*recipes)[k];
    if (r.picture.empty()) {
      planets.push_back(orv::planetart::PaintPlanet(r));
    } else {
      const auto picture = orv::planetart::LoadPicture((base / r.picture).string(), &problem);
      if (!picture) {
        std::fprintf(stderr, "orv-planet-art: planet %zu: %s\n", k + 1, problem.c_str());
        return 1;
      }
      planets.push_back(orv::planetart::PaintPicture(r, *picture));
    }
    // A station without cells would show nothing however far it levels.
    std::vector<int> cells(r.stations.size(), 0);
    for (const std::uint8_t s : planets.back().station) ++cells[s];
    for (std::size_t s = 0; s < cells.size(); ++s)
      if (cells[s] == 0) {
        std::fprintf(stderr, "orv-planet-art: planet %zu: station %zu owns no cell\n", k + 1, s + 1);
        return 1;
      }
  }
  const auto bytes = orv::terraform::WritePlanetArt(planets, &problem);
  if (!bytes) {
    std::fprintf(stderr, "orv-planet-art: %s\n", problem.c_str());
    return 1;
  }
  // Written beside and renamed, so a failed run never leaves a torn file for the game to read.
  const std::string partial = out_path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (!out) {
      std::fprintf(stderr, "orv-planet-art: cannot write %s\n", partial.c_str());
      return 1;
    }
  }
  if (std::rename(partial.c_str(), out_path.c_str()) != 0) {
    std::fprintf(stderr, "orv-planet-art: cannot rename %s to %s\n", partial.c_str(), out_path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string first = argv[1];
  if (first == "--check") return Check(argv[2]);
  if (!first.empty() && first[0] == '-') return Usage();
  return Write(first, argv[2]);
}
