// The weapon scenarios through the client: each one's named weapon breaks rock on its late planet
// before the shot, which a bare weapon on a fresh save does not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace orv::test {
namespace {

struct WeaponScenario {
  const char* scenario;
  std::vector<std::string> weapons;  // as the log names them
};

const WeaponScenario kCases[] = {
    {"supernova-black-hole", {"Black Hole"}},
    {"supernova-nebula", {"Nebula"}},
    {"supernova-quasar", {"Quasar"}},
    {"supernova-starfall", {"Starfall"}},
    {"supernova-void-seekers", {"Void Seekers"}},
    {"supernova-all-weapons", {"Black Hole", "Nebula", "Quasar", "Starfall", "Void Seekers"}},
    {"exotic-photon-cascade", {"Photon Cascade"}},
    {"exotic-photon-cascade-purge", {"Photon Cascade"}},
    {"exotic-photon-cascade-burst", {"Photon Cascade"}},
    {"exotic-ion-cage", {"Ion Cage"}},
    {"exotic-ion-cage-lattice", {"Ion Cage"}},
    {"exotic-ion-cage-chain", {"Ion Cage"}},
    {"exotic-prism-lattice", {"Prism Lattice"}},
    {"exotic-prism-lattice-sweep", {"Prism Lattice"}},
    {"exotic-prism-lattice-weave", {"Prism Lattice"}},
    {"exotic-gravity-claw", {"Gravity Claw"}},
    {"exotic-gravity-claw-slam", {"Gravity Claw"}},
    {"exotic-gravity-claw-titan", {"Gravity Claw"}},
    {"exotic-solar-scythe", {"Solar Scythe"}},
    {"exotic-solar-scythe-twin", {"Solar Scythe"}},
    {"exotic-solar-scythe-great", {"Solar Scythe"}},
};

void PrintTo(const WeaponScenario& c, std::ostream* os) { *os << c.scenario; }

class WeaponScenarioTest : public ::testing::TestWithParam<WeaponScenario> {};

// Runs `scenario` headless for `length` (a switch: "--seconds N" or "--frames N") and answers the
// last count of cells each weapon broke, as its log reports them.
std::map<std::string, long long> BrokenCells(const std::string& scenario, const std::string& length) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("orv_weapon_scenario_" + scenario + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string log = (dir / "log.txt").string();
  const std::string cmd = "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ORVANTIS_DATA_DIR=" + (dir / "data").string() +
                          " \"" ORV_BINARY_DIR "/orvantis\" --headless --unpaced --log --seed 3 --scenario " + scenario +
                          " " + length + " --screenshot " + (dir / "shot.png").string() + " > " + log + " 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::map<std::string, long long> broke;
  {
    std::ifstream in(log);
    const std::regex line(R"(\[Weapons\] (.+) broke ([0-9]+))");
    for (std::string s; std::getline(in, s);) {
      std::smatch m;
      if (std::regex_search(s, m, line)) broke[m[1].str()] = std::stoll(m[2].str());
    }
  }
  std::filesystem::remove_all(dir);
  return broke;
}

TEST_P(WeaponScenarioTest, NamedWeaponBreaksCellsBeforeTheShot) {
  const WeaponScenario& c = GetParam();
  // Six seconds: the slowest cycle (the quasar's, whose first ray set burns for three) has had
  // its first firing.
  std::map<std::string, long long> broke = BrokenCells(c.scenario, "--seconds 6");
  for (const std::string& weapon : c.weapons) {
    ASSERT_TRUE(broke.count(weapon)) << c.scenario << ": no report for " << weapon;
    EXPECT_GT(broke[weapon], 0) << c.scenario << ": " << weapon << " broke no cell";
  }
}

// The quasar's first ray set fires as the run starts: its breaks show in a review's shot of 90
// frames, not only once the first set has burnt out.
TEST(WeaponScenarioShot, TheQuasarBreaksWithinANinetyFrameShot) {
  for (const char* scenario : {"supernova-quasar", "supernova-all-weapons"}) {
    std::map<std::string, long long> broke = BrokenCells(scenario, "--frames 90");
    EXPECT_GT(broke["Quasar"], 0) << scenario;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, WeaponScenarioTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WeaponScenario>& info) {
                           std::string name = info.param.scenario;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace orv::test
