/*
 * Turns the picture names in a creative's config into pixel arrays in memory. Each name passes a
 * check of its text, then a check of where the file really lies, then limits on bytes and on
 * header dimensions, and only then is it decoded. The first check to fail ends that load with an
 * error text and no image. The batch loader at the end logs such an error and carries on, so one
 * bad picture does not stop the others.
 */
#include "creatives/images.h"

#include <fstream>
#include <system_error>

#include "engine/platform/log.h"

// Only the two formats a creative's pictures come in, decoded from memory, no larger than allowed.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
// The decoder's own bound, far past ours, so that the header is read and ours is told.
#define STBI_MAX_DIMENSIONS (1 << 14)
#include <stb/stb_image.h>

namespace orv::creatives {

std::string CheckImagePath(std::string_view name) {
  if (name.empty()) return {};
  if (name.front() == '/') return "an absolute path is not followed; name a file inside the creative's folder";
  for (const char c : name) {
    if (c == '\\') return "a backslash is not followed; separate folders with /";
    if (c == ':') return "a colon is not followed; name a file inside the creative's folder";
    // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 names, would be
    // negative and count as below 0x20.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a control character is not followed";
  }
  // Compares whole path components, so "a..b.png" passes, while "x/../b.png" is refused even
  // though it would stay inside.
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return "a step up (\"..\") is not followed; name a file inside the creative's folder";
  return {};
}

namespace {

// Whether `inside` lies under `folder`; both already canonical.
bool Within(const std::filesystem::path& folder, const std::filesystem::path& inside) {
  // Works by components, not by string prefix: for folder /c/ad, the file /c/ad2/x.png gives
  // "../ad2/x.png" and is refused. The folder itself gives "." and is refused too.
  const std::filesystem::path rel = inside.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
}

}  // namespace

ImageLoad LoadCreativeImage(const std::filesystem::path& folder, std::string_view name) {
  ImageLoad out;
  // Only the message is cut to 120 bytes; the lookup uses the full name.
  const std::string shown(name.substr(0, 120));
  auto fail = [&](const std::string& why) {
    out.error = "\"" + shown + "\": " + why;
    return out;
  };
  if (name.empty()) return fail("no file named");
  if (std::string bad = CheckImagePath(name); !bad.empty()) return fail(bad);
  std::error_code ec;
  // A creative given as a bare file name has an empty parent path, so the current directory stands
  // in for it.
  const std::filesystem::path base = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec);
  if (ec) return fail("the creative's folder cannot be read");
  // Where the file really lies, links followed: it must still be inside the folder.
  const std::filesystem::path file = std::filesystem::weakly_canonical(base / std::filesystem::path(name), ec);
  if (ec || !Within(base, file)) return fail("lies outside the creative's folder");
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return fail("no such file in the creative's folder");
  if (std::filesystem::is_directory(status)) return fail("is a folder, not a picture");
  if (!std::filesystem::is_regular_file(status)) return fail("is not a file");
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot be read");
  // Tested before the buffer is allocated; the cap also keeps the length within the int the
  // decoder takes.
  if (size > kMaxImageBytes) return fail("larger than " + std::to_string(kMaxImageBytes) + " bytes");
  if (size == 0) return fail("is empty");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::ifstream in(file, std::ios::binary);
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return fail("cannot be read");

  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  const std::string too_wide = "more than " + std::to_string(kMaxImageSide) + " pixels a side";
  // Reads only the header, so the side limits apply before memory for the pixels is taken: at most
  // 2048 x 2048 x 4 bytes, 16 MiB.
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return fail("is not a PNG or JPEG picture");
  if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) return fail(too_wide);
  // The final 4 asks for RGBA whatever the file holds, which the copy below relies on; `channels`
  // still receives the file's own count.
  stbi_uc* px = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!px) return fail(std::string("cannot be decoded (") + stbi_failure_reason() + ")");
  CreativeImage image;
  image.width = w;
  image.height = h;
  image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    // The decoder puts the top row first, so rows are flipped: with h = 3, y = 0 reads row 2.
    const stbi_uc* row = px + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4;
    for (int x = 0; x < w; ++x)
      image.pixels[static_cast<std::size_t>(y) * w + x] = Color32(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
  }
  stbi_image_free(px);
  out.image = std::move(image);
  return out;
}

CreativeImages LoadCreativeImages(const CreativeConfig& c, const std::filesystem::path& folder) {
  CreativeImages out;
  auto load = [&](const std::string& field, const std::string& name, const char* kept) -> std::optional<CreativeImage> {
    if (name.empty()) return std::nullopt;
    ImageLoad r = LoadCreativeImage(folder, name);
    if (!r.image) log::Warn("Creatives", field + ": " + r.error + "; " + kept + ".");
    return std::move(r.image);
  };
  // The body layers' pictures replace the drawn ones only when the creative overrides the visuals.
  if (c.Player.OverrideVisuals) {
    out.inside = load("Player.InsideSprite", c.Player.InsideSprite, "the ship's inner layer is drawn");
    out.outside = load("Player.OutsideSprite", c.Player.OutsideSprite, "the ship's outer layer is drawn");
  }
  out.skin = load("Player.CustomSkinPrefab", c.Player.CustomSkinPrefab, "the ship is drawn");
  // Sized up front so that index i matches c.Gates[i]; a gate with no picture, or a failed one,
  // keeps an empty entry.
  out.gates.resize(c.Gates.size());
  for (std::size_t i = 0; i < c.Gates.size(); ++i)
    out.gates[i] = load("Gates[" + std::to_string(i) + "].Sprite", c.Gates[i].Sprite, "the gate is drawn");
  return out;
}

}  // namespace orv::creatives
