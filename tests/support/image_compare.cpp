/*
 * Converts PNG files to bottom-up pixel arrays and back, and judges a picture either against a
 * second picture or at single points. Both checks measure colours with ChannelDistance and carry
 * on after a failing region or probe, so one message reports every failure. When a check fails and
 * a diff path was given, an annotated copy goes out through SavePng; whether that write succeeds
 * changes the message but not the verdict.
 */
#include "tests/support/image_compare.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

// Static copies: a suite that links this library may also define the stb implementations itself.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace orv::test_support {

// The sign test comes before the casts, so a negative size never turns into a huge unsigned one. A
// 4 x 2 image needs exactly 8 pixels; anything else gives the 0 x 0 image.
Image Image::FromPixels(int width, int height, std::vector<Color32> pixels) {
  Image img;
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return img;
  img.width = width;
  img.height = height;
  img.pixels = std::move(pixels);
  return img;
}

std::optional<Image> LoadPng(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels makes stb expand grey or RGB files to RGBA, so p[0] to p[3] below always
  // exist. The file's own channel count lands in n and is not needed.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return std::nullopt;
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = data + (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;  // file rows top-down
      img.At(x, y) = Color32(p[0], p[1], p[2], p[3]);
    }
  stbi_image_free(data);
  return img;
}

bool SavePng(const std::string& path, const Image& image) {
  if (image.empty()) return false;
  std::vector<unsigned char> rows(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Color32 c = image.At(x, y);
      unsigned char* p = rows.data() + (static_cast<std::size_t>(image.height - 1 - y) * image.width + x) * 4;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  // The last argument is the row stride in bytes: rows are packed with no padding.
  return stbi_write_png(path.c_str(), image.width, image.height, 4, rows.data(), image.width * 4) != 0;
}

int ChannelDistance(Color32 a, Color32 b, bool alpha) {
  // The largest single difference counts, not the sum: (10, 20, 30) against (13, 15, 30) gives 5.
  int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
  if (alpha) d = std::max(d, std::abs(a.a - b.a));
  return d;
}

std::string Describe(Color32 c) {
  std::ostringstream s;
  s << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
  return s.str();
}

namespace {

Color32 Grey(Color32 c, float k) {
  // The weights add up to 1, so k alone sets the brightness: white at 0.25 gives 63.75, cut to 63.
  const auto l = static_cast<std::uint8_t>(std::clamp((0.299f * c.r + 0.587f * c.g + 0.114f * c.b) * k, 0.f, 255.f));
  return {l, l, l, 255};
}

}  // namespace

CompareResult CompareImages(const Image& actual, const Image& expected, const CompareOptions& options,
                            std::span<const Region> regions) {
  CompareResult r;
  std::ostringstream msg;
  // Without equal sizes the coordinates do not correspond, so this returns early with no diff
  // written. Two empty images fail here too.
  if (actual.empty() || expected.empty() || actual.width != expected.width || actual.height != expected.height) {
    msg << "image sizes differ: actual " << actual.width << "x" << actual.height << ", expected " << expected.width
        << "x" << expected.height;
    r.message = msg.str();
    return r;
  }
  // Must outlive the span below, which only points into it.
  const std::vector<Region> whole = {{"image", 0, 0, actual.width, actual.height}};
  const std::span<const Region> list = regions.empty() ? std::span<const Region>(whole) : regions;
  Image diff;
  const bool want_diff = !options.diff_path.empty();
  if (want_diff) {
    diff = expected;
    for (Color32& c : diff.pixels) c = Grey(c, 0.25f);  // outside every region: dark
  }
  bool all_ok = true;
  for (const Region& reg : list) {
    // Clipping example: x = -5 with width 20 compares columns 0 to 14. A region wholly outside
    // leaves the loops nothing to do.
    const int x0 = std::max(0, reg.x), y0 = std::max(0, reg.y);
    const int x1 = std::min(actual.width, reg.x + reg.width), y1 = std::min(actual.height, reg.y + reg.height);
    long compared = 0, mismatched = 0;
    int worst = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const int d = ChannelDistance(actual.At(x, y), expected.At(x, y), options.compare_alpha);
        ++compared;
        worst = std::max(worst, d);
        const bool bad = d > options.tolerance;
        if (bad) ++mismatched;
        // Shades from the expected image, not from the darkened diff, so a pixel in two
        // overlapping regions gets the same colour both times.
        if (want_diff) diff.At(x, y) = bad ? Color32(255, 0, 255, 255) : Grey(expected.At(x, y), 0.7f);
      }
    // Each region has its own budget, and the fraction is taken of its clipped pixels and rounded
    // down: 0.01 of 250 allows 2, unless the fixed count is larger.
    const long budget = std::max<long>(options.max_mismatched_pixels,
                                       static_cast<long>(options.max_mismatched_fraction * static_cast<double>(compared)));
    r.compared += compared;
    r.mismatched += mismatched;
    r.worst = std::max(r.worst, worst);
    // Having compared nothing is a failure; otherwise a misplaced region would pass with zero
    // mismatches.
    if (compared == 0) {
      all_ok = false;
      msg << "region \"" << reg.name << "\" lies outside the image\n";
    } else if (mismatched > budget) {
      all_ok = false;
      msg << "region \"" << reg.name << "\": " << mismatched << " of " << compared << " pixels differ by more than "
          << options.tolerance << " (budget " << budget << ", worst " << worst << ")\n";
    }
  }
  r.ok = all_ok;
  if (!r.ok && want_diff) {
    if (SavePng(options.diff_path, diff)) {
      msg << "diff written to " << options.diff_path << "\n";
    } else {
      msg << "could not write the diff to " << options.diff_path << "\n";
    }
  }
  r.message = msg.str();
  return r;
}

ProbeResult CheckProbes(const Image& image, std::span<const Probe> probes, const std::string& diff_path) {
  ProbeResult r;
  std::ostringstream msg;
  // Runs parallel to the probes. One outside the image keeps its false and so counts as failed.
  std::vector<bool> passed(probes.size(), false);
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const Probe& p = probes[i];
    if (!image.Contains(p.x, p.y)) {
      msg << "probe \"" << p.name << "\" at (" << p.x << ", " << p.y << ") lies outside the " << image.width << "x"
          << image.height << " image\n";
      continue;
    }
    // Starts above any possible distance, so the first pixel looked at replaces it. Radius 1
    // searches 9 pixels, fewer at an edge.
    int best = 1 << 30;
    Color32 found = image.At(p.x, p.y);
    for (int dy = -p.radius; dy <= p.radius; ++dy)
      for (int dx = -p.radius; dx <= p.radius; ++dx) {
        if (!image.Contains(p.x + dx, p.y + dy)) continue;
        const int d = ChannelDistance(image.At(p.x + dx, p.y + dy), p.expected);
        if (d < best) {
          best = d;
          found = image.At(p.x + dx, p.y + dy);
        }
      }
    passed[i] = best <= p.tolerance;
    if (!passed[i])
      msg << "probe \"" << p.name << "\" at (" << p.x << ", " << p.y << "): expected " << Describe(p.expected)
          << " within " << p.tolerance << ", found " << Describe(found) << "\n";
  }
  r.failed = static_cast<int>(std::count(passed.begin(), passed.end(), false));
  r.ok = r.failed == 0;
  if (!r.ok && !diff_path.empty() && !image.empty()) {
    Image marked = image;
    for (std::size_t i = 0; i < probes.size(); ++i) {
      const Color32 c = passed[i] ? Color32(0, 255, 0, 255) : Color32(255, 0, 0, 255);
      // A cross 9 pixels long each way. Every pixel is bounds-checked by itself, so a probe near
      // or just past an edge still shows the part that fits.
      for (int k = -4; k <= 4; ++k) {
        if (marked.Contains(probes[i].x + k, probes[i].y)) marked.At(probes[i].x + k, probes[i].y) = c;
        if (marked.Contains(probes[i].x, probes[i].y + k)) marked.At(probes[i].x, probes[i].y + k) = c;
      }
    }
    if (SavePng(diff_path, marked)) {
      msg << "probes marked in " << diff_path << "\n";
    } else {
      msg << "could not write " << diff_path << "\n";
    }
  }
  r.message = msg.str();
  return r;
}

}  // namespace orv::test_support
