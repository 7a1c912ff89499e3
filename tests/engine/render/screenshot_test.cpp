// Screenshots: the PNG shows the screen the right way up, and the client writes one headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "tests/engine/render/render_fixture.h"

namespace orv::test {
namespace {

struct Png {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  Color32 At(int x, int y_from_top) const {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y_from_top) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

bool LoadPng(const std::string& path, Png& out) {
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &out.w, &out.h, &n, 4);
  if (!data) return false;
  out.rgba.assign(data, data + static_cast<std::size_t>(out.w) * out.h * 4);
  stbi_image_free(data);
  return true;
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("orv_render_" + std::to_string(::getpid()) + "_" + name)).string();
}

using ScreenshotTest = RenderTest;

TEST_F(ScreenshotTest, PngIsTopRowFirstAndOpaque) {
  MakeCamera({0, 0, 1, 0});  // transparent clear: the file still comes out opaque
  MakeQuad(Color::red(), -28, 28, 8, 8);  // top-left corner of the screen
  Renderer::RenderFrame();
  std::string path = TempPath("shot.png");
  ASSERT_TRUE(Renderer::CaptureScreenshot(path));
  Png png;
  ASSERT_TRUE(LoadPng(path, png));
  EXPECT_EQ(png.w, kScreen);
  EXPECT_EQ(png.h, kScreen);
  EXPECT_TRUE(Near(png.At(2, 2), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(png.At(2, kScreen - 3), {0, 0, 255, 255}));
  std::filesystem::remove(path);
}

TEST_F(ScreenshotTest, UnwritablePathIsReported) {
  MakeCamera();
  Renderer::RenderFrame();
  EXPECT_FALSE(Renderer::CaptureScreenshot("/nonexistent-dir/for/sure/shot.png"));
}

// The client executable, run the way CI runs it: no display, only --headless.
class ClientTest : public ::testing::Test {};

int RunClient(const std::string& args, const std::string& env = {}) {
  std::string cmd = "env -u SDL_VIDEODRIVER " + env + " \"" ORV_BINARY_DIR "/orvantis\" " + args + " 2>/dev/null";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST_F(ClientTest, HeadlessRunsAndWritesTheScreenshot) {
  std::string path = TempPath("client.png");
  // The loading-screen scenario, so no server (or its absence) changes the picture; its
  // throw-away store goes to a temporary directory.
  const std::string data = "ORVANTIS_DATA_DIR=" + TempPath("client-data");
  ASSERT_EQ(RunClient("--headless --frames 3 --width 90 --height 160 --scenario loading-screen --screenshot " + path,
                      data),
            0);
  Png png;
  ASSERT_TRUE(LoadPng(path, png));
  EXPECT_EQ(png.w, 90);
  EXPECT_EQ(png.h, 160);
  // The starter scene's backdrop is the dark of space (its corner is clear of the loading screen).
  EXPECT_TRUE(Near(png.At(4, 4), {5, 5, 15, 255}));
  std::filesystem::remove(path);
  std::filesystem::remove_all(TempPath("client-data"));
}

TEST_F(ClientTest, AScreenshotNotTakenIsAFailure) {
  // Interrupted before the run reached its last frame, the asked-for file was never written:
  // the exit status must say so rather than report success.
  std::string path = TempPath("interrupted.png");
  std::filesystem::remove(path);
  std::string cmd = "env -u SDL_VIDEODRIVER timeout --preserve-status -s INT 2 \"" ORV_BINARY_DIR
                    "/orvantis\" --headless --screenshot " + path + " 2>/dev/null";
  int rc = std::system(cmd.c_str());
  EXPECT_FALSE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "an interrupted run reported success";
  EXPECT_FALSE(std::filesystem::exists(path));
  std::filesystem::remove(path);
}

TEST_F(ClientTest, ArgumentsAndExitCodes) {
  struct Case {
    const char* args;
    int rc;
  };
  const Case cases[] = {
      {"--headless --seconds 2", 0},
      {"--headless --seconds", 2},
      {"--headless --frames 0", 2},
      {"--headless --frames 1e20 --seconds 0", 2},  // beyond any frame count, not "no limit"
      {"--headless --width 4 --height 4", 2},
      {"--headless --bogus", 2},
      {"--headless --frames 1 --screenshot /nonexistent-dir/x.png", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(RunClient(c.args), c.rc) << c.args;
}

}  // namespace
}  // namespace orv::test
