#pragma once
// Screenshot checks for tests: images loaded from PNG files or taken from the screen, compared
// over regions with a per-channel tolerance and a budget of pixels allowed to differ, and probes
// (the colour at a point, with a tolerance). A failed check writes a diff image when asked to, so
// the failure can be looked at.
//
// Images are kept as the engine keeps pixels: bottom row first, (0, 0) the bottom-left pixel, so
// coordinates match the screen's and a canvas's. PNG files are top row first; loading and saving
// turn them over.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/math_types.h"

namespace orv::test_support {

struct Image {
  int width = 0, height = 0;
  std::vector<Color32> pixels;  // bottom row first

  bool empty() const { return width <= 0 || height <= 0; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  Color32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  Color32& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // Bottom-up pixels as the renderer reads them; empty when the size does not match.
  static Image FromPixels(int width, int height, std::vector<Color32> pixels);
};

// Null when the file cannot be read as an image.
std::optional<Image> LoadPng(const std::string& path);
bool SavePng(const std::string& path, const Image& image);

// A rectangle of pixels from the bottom-left corner; clipped to the image.
struct Region {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

struct CompareOptions {
  int tolerance = 8;          // per channel, 0..255
  bool compare_alpha = false;
  // Pixels allowed to differ: the larger of the count and the fraction of the compared pixels.
  int max_mismatched_pixels = 0;
  double max_mismatched_fraction = 0.0;
  // Written on failure: the expected image greyed, mismatches in magenta, outside the regions dark.
  std::string diff_path;
};

struct CompareResult {
  bool ok = false;
  long compared = 0;
  long mismatched = 0;
  int worst = 0;          // the largest channel difference seen
  std::string message;    // what failed, per region, and where the diff went
  explicit operator bool() const { return ok; }
};

// Compares two images of the same size over `regions` (the whole image when none).
CompareResult CompareImages(const Image& actual, const Image& expected, const CompareOptions& options,
                            std::span<const Region> regions = {});

struct Probe {
  std::string name;
  int x = 0, y = 0;
  Color32 expected;
  int tolerance = 8;  // per channel (colour only; alpha is not compared)
  // > 0: the probe passes when any pixel within this distance (a square) matches, for edges
  // that may land a pixel either way.
  int radius = 0;
};

struct ProbeResult {
  bool ok = false;
  int failed = 0;
  std::string message;  // one line per failed probe: name, where, expected and found
  explicit operator bool() const { return ok; }
};

// Checks every probe; on failure writes `diff_path` (when given): the image with a marker on each
// probe, red for failed and green for passed.
ProbeResult CheckProbes(const Image& image, std::span<const Probe> probes, const std::string& diff_path = {});

// The largest channel difference between two colours (alpha counted when asked).
int ChannelDistance(Color32 a, Color32 b, bool alpha = false);
// "(r, g, b, a)".
std::string Describe(Color32 c);

}  // namespace orv::test_support
