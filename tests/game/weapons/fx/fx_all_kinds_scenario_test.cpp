// The all-kinds review scenario through the client: every one of the ten kinds deals damage on
// the shared planet and the long-lived effects light up the frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include <stb/stb_image.h>

namespace orv::test {
namespace {

// Bright pixels of one captured frame, and how many show the planet's rock.
struct FrameCounts {
  int rock = 0, glow = 0;
};

FrameCounts CountFrame(const std::string& png) {
  FrameCounts c;
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 4);
  if (!data) return c;
  for (int i = 0; i < w * h; ++i) {
    const unsigned char* p = data + static_cast<std::size_t>(i) * 4;
    const int r = p[0], g = p[1], b = p[2];
    if (r > 50 && r < 160 && b > 80 && b < 200 && g < r) ++c.rock;
    if (r + g + b > 600) ++c.glow;
  }
  stbi_image_free(data);
  return c;
}

TEST(FxAllKindsScenarioTest, AllTenKindsDealDamageAndTheirEffectsShow) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("orv_fx_all_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Particles take their own random seeds, so what one frame catches varies; the effects must
  // light the frame at one of two moments of the run.
  FrameCounts best;
  std::map<std::string, double> damage;
  for (const char* seconds : {"9", "7.5"}) {
    const std::string png = (dir / "shot.png").string();
    const std::string log = (dir / "log.txt").string();
    std::filesystem::remove_all(dir / "data");
    const std::string cmd = "env -u SDL_VIDEODRIVER ORVANTIS_DATA_DIR=" + (dir / "data").string() + " \"" ORV_BINARY_DIR
                            "/orvantis\" --headless --unpaced --log --seed 3 --scenario weapons-all-kinds --seconds " +
                            std::string(seconds) + " --screenshot " + png + " > " + log + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    if (damage.empty()) {
      // The last report of each kind.
      std::ifstream in(log);
      const std::regex line(R"(\[Weapons\] (\w+) damage ([0-9.e+]+))");
      for (std::string s; std::getline(in, s);) {
        std::smatch m;
        if (std::regex_search(s, m, line)) damage[m[1].str()] = std::stod(m[2].str());
      }
    }
    const FrameCounts c = CountFrame(png);
    EXPECT_GT(c.rock, 20000) << "the planet is drawn at " << seconds << " s";
    if (c.glow > best.glow) best = c;
    if (best.glow > 1500) break;
  }
  std::filesystem::remove_all(dir);
  EXPECT_EQ(damage.size(), 10u);
  for (const auto& [kind, d] : damage) EXPECT_GT(d, 0) << kind;
  EXPECT_GT(best.glow, 1500) << "effects light the frame";
}

}  // namespace
}  // namespace orv::test
