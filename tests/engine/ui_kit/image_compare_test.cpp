// The screenshot helper: PNG round trips, region comparison with tolerance and budget, probes
// and the diff images written on failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/image_compare.h"

namespace orv::test_support {
namespace {

// Hands the PNG, comparison and probe helpers tiny images whose right answer can be counted by
// hand. Filled makes a flat image, a test then changes single pixels, and the expected mismatches
// follow from those changes. Out places files in the build directory under a common prefix; they
// outlive a run, so the diff test removes its file before it relies on the file's presence or
// absence.
Image Filled(int w, int h, Color32 c) { return Image::FromPixels(w, h, std::vector<Color32>(std::size_t(w) * h, c)); }

std::string Out(const std::string& name) { return std::string(ORV_BINARY_DIR) + "/image_compare_" + name; }

TEST(ImageCompareTest, PngRoundTripKeepsPixelsAndBottomUpRows) {
  Image img = Filled(5, 3, Color32(10, 20, 30, 255));
  // Different colours in opposite corners of a 5 x 3 image expose a flip in either direction, and
  // the alpha of 128 shows that transparency survives the file.
  img.At(0, 0) = Color32(255, 0, 0, 255);  // bottom-left
  img.At(4, 2) = Color32(0, 0, 255, 128);  // top-right
  const std::string path = Out("roundtrip.png");
  ASSERT_TRUE(SavePng(path, img));
  const auto back = LoadPng(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 5);
  EXPECT_EQ(back->height, 3);
  EXPECT_EQ(back->pixels, img.pixels);
  EXPECT_FALSE(LoadPng(Out("missing.png")));
  // Three pixels cannot fill 2 x 2, and the result is an empty image rather than a partly filled
  // one.
  EXPECT_TRUE(Image::FromPixels(2, 2, std::vector<Color32>(3)).empty());
}

TEST(ImageCompareTest, RegionsToleranceAndBudget) {
  const Image expected = Filled(20, 10, Color32(100, 100, 100, 255));
  Image actual = expected;
  for (int x = 0; x < 4; ++x) actual.At(x, 0) = Color32(130, 100, 100, 255);  // 4 pixels off by 30 at the bottom
  actual.At(10, 5) = Color32(105, 95, 100, 255);                             // within tolerance
  // Regions are x, y, width and height. This one has 25 pixels and holds all four changed ones;
  // the other starts at x = 10 and holds only the pixel that is off by 5.
  const Region bottom_left[] = {{"bottom left", 0, 0, 5, 5}};
  const Region right[] = {{"right", 10, 0, 10, 10}};
  struct Case {
    const char* what;
    int tolerance, max_pixels;
    double fraction;
    std::span<const Region> regions;
    bool ok;
  } cases[] = {
      {"whole image, no budget", 8, 0, 0, {}, false},
      {"tolerance above the difference", 30, 0, 0, {}, true},
      {"budget of four pixels", 8, 4, 0, {}, true},
      {"budget of three pixels", 8, 3, 0, {}, false},
      {"fraction covers 4 of 200", 8, 0, 0.02, {}, true},
      {"fraction of a small region", 8, 0, 0.2, bottom_left, true},
      {"small region, tight fraction", 8, 0, 0.1, bottom_left, false},
      {"region away from the change", 8, 0, 0, right, true},
  };
  // The fraction applies to the pixels compared: 0.02 of 200 allows 4, 0.2 of the 25 in the small
  // region allows 5, and 0.1 of them allows 2.5, too few for the four mismatches.
  for (const Case& c : cases) {
    CompareOptions o;
    o.tolerance = c.tolerance;
    o.max_mismatched_pixels = c.max_pixels;
    o.max_mismatched_fraction = c.fraction;
    const CompareResult r = CompareImages(actual, expected, o, c.regions);
    EXPECT_EQ(r.ok, c.ok) << c.what << ": " << r.message;
  }
  CompareOptions o;
  const CompareResult r = CompareImages(actual, expected, o);
  EXPECT_EQ(r.mismatched, 4);
  EXPECT_EQ(r.compared, 200);
  // The largest difference in a single channel, here 130 against 100 in red.
  EXPECT_EQ(r.worst, 30);
}

TEST(ImageCompareTest, SizeMismatchAndRegionsOutsideFail) {
  const Image a = Filled(4, 4, Color32(0, 0, 0, 255));
  EXPECT_FALSE(CompareImages(a, Filled(4, 5, Color32(0, 0, 0, 255)), {}).ok);
  EXPECT_FALSE(CompareImages(a, Image{}, {}).ok);
  const Region outside[] = {{"off the edge", 10, 10, 4, 4}};
  // Both images are the same, so only the region can cause the failure. A misplaced region must
  // not pass for having nothing to compare.
  const CompareResult r = CompareImages(a, a, {}, outside);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("off the edge"), std::string::npos);
}

TEST(ImageCompareTest, FailureWritesADiffMarkingTheMismatches) {
  const Image expected = Filled(8, 8, Color32(50, 60, 70, 255));
  Image actual = expected;
  actual.At(2, 3) = Color32(250, 60, 70, 255);
  CompareOptions o;
  o.diff_path = Out("diff.png");
  // A file left by an earlier run would let the load below succeed without a new diff.
  std::filesystem::remove(o.diff_path);
  const CompareResult r = CompareImages(actual, expected, o);
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.message.find(o.diff_path), std::string::npos);
  const auto diff = LoadPng(o.diff_path);
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff->At(2, 3), Color32(255, 0, 255, 255));
  EXPECT_NE(diff->At(0, 0), Color32(255, 0, 255, 255));
  // A passing comparison writes nothing.
  std::filesystem::remove(o.diff_path);
  EXPECT_TRUE(CompareImages(expected, expected, o).ok);
  EXPECT_FALSE(std::filesystem::exists(o.diff_path));
}

TEST(ImageCompareTest, ProbesWithToleranceRadiusAndMarkedFailures) {
  Image img = Filled(10, 10, Color32(0, 0, 0, 255));
  img.At(5, 5) = Color32(200, 100, 50, 255);
  // The numbers after the colour are tolerance and radius. The probe at (6, 6) passes because
  // radius 1 reaches (5, 5); the second differs by 5 and 4, within its tolerance of 5.
  const Probe passing[] = {
      {"exact", 5, 5, Color32(200, 100, 50, 255), 0},
      {"within tolerance", 5, 5, Color32(205, 96, 50, 255), 5},
      {"near an edge", 6, 6, Color32(200, 100, 50, 255), 0, 1},
      {"alpha ignored", 0, 0, Color32(0, 0, 0, 0), 0},
  };
  EXPECT_TRUE(CheckProbes(img, passing).ok);
  // Around (7, 7) radius 1 covers 6 to 8 and misses the coloured pixel at 5. The probe at x = 12
  // lies outside the 10 pixel width and counts as a failure, which makes three.
  const Probe failing[] = {
      {"wrong colour", 5, 5, Color32(0, 255, 0, 255), 10},
      {"too far", 7, 7, Color32(200, 100, 50, 255), 0, 1},
      {"outside", 12, 3, Color32(0, 0, 0, 255), 0},
      {"fine", 1, 1, Color32(0, 0, 0, 255), 0},
  };
  const std::string path = Out("probes.png");
  const ProbeResult r = CheckProbes(img, failing, path);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failed, 3);
  EXPECT_NE(r.message.find("wrong colour"), std::string::npos);
  EXPECT_NE(r.message.find("outside"), std::string::npos);
  EXPECT_EQ(r.message.find("fine"), std::string::npos);
  const auto marked = LoadPng(path);
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->At(5, 5), Color32(255, 0, 0, 255));  // a failed probe in red
  EXPECT_EQ(marked->At(1, 1), Color32(0, 255, 0, 255));  // a passed one in green
}

}  // namespace
}  // namespace orv::test_support
