#pragma once
// The pictures a creative names for its ship's two body layers, its skin and its gates: PNG or
// JPEG files inside the creative's own folder. A name is outside input: CheckImagePath refuses
// one that could reach outside the folder (ReadCreative applies it to every picture field), and
// LoadCreativeImage checks again where the file really lies (a link may point out), bounds its
// bytes and its pixels, and decodes it.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creatives/config.h"
#include "engine/base/math_types.h"

namespace orv::creatives {

inline constexpr std::size_t kMaxImageBytes = 4u << 20;
inline constexpr int kMaxImageSide = 2048;

// Empty when the name may be looked up in the creative's folder (an empty name is "none"), else
// why not: an absolute path, a step up (".."), a backslash, a colon or a control character.
std::string CheckImagePath(std::string_view name);

struct CreativeImage {
  int width = 0, height = 0;
  std::vector<Color32> pixels;  // rows from the bottom, as a texture takes them
};

struct ImageLoad {
  std::optional<CreativeImage> image;
  std::string error;  // names the file and what is wrong with it
};
ImageLoad LoadCreativeImage(const std::filesystem::path& folder, std::string_view name);

// Every picture of a creative, read once: a build and each restart take them from here.
struct CreativeImages {
  std::optional<CreativeImage> inside, outside, skin;
  std::vector<std::optional<CreativeImage>> gates;  // one per entry of the creative's Gates
};
// The pictures the creative names, from its folder. One that is missing or unreadable is logged
// with its field and left out, so that part keeps its built-in drawing.
CreativeImages LoadCreativeImages(const CreativeConfig& c, const std::filesystem::path& folder);

}  // namespace orv::creatives
