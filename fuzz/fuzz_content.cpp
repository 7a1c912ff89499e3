// Authored content files: the planet and the ship readers take any text; a text they refuse
// leaves the configuration exactly as it was, and one they take keeps finite block chances within
// 100 percent together and gives colours for any planet. The same input, past its first byte, is
// also one asset file in a scratch asset folder for the reader the byte picks (balance, battle
// pass, quests, drones, drone mining, satellites, the event schedule, the asteroid and Dyson
// events, chests, items, prestige and weapon upgrades, ship skills, exotic weapons, effects),
// which never throws on it.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/log.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_quiet_log.h"
#include "game/drones/drone_config.h"
#include "game/drones/drone_mining_config.h"
#include "game/events/asteroid/asteroid_config.h"
#include "game/events/dyson/dyson_config.h"
#include "game/events/shared/events_config.h"
#include "game/items/chest_config.h"
#include "game/items/item_catalog.h"
#include "game/progression/prestige_catalogue.h"
#include "game/progression/weapon_meta/weapon_meta_catalogue.h"
#include "game/skills/ship_skills.h"
#include "game/supernova/exotic/exotic_config.h"
#include "game/weapons/fx/fx_config.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/quests/quest_config.h"
#include "game/run/planet_content.h"
#include "game/run/ship_content.h"
#include "game/satellites/satellite_config.h"
#include "game/state/balance.h"

namespace {

using namespace orv::run;

bool SameColor(const orv::Color& a, const orv::Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool SamePlanet(const PlanetConfig& a, const PlanetConfig& b) {
  return a.GridSize == b.GridSize && a.WorldRadius == b.WorldRadius &&
         a.RenderWindowHalfRadius == b.RenderWindowHalfRadius && SameColor(a.PlanetColor, b.PlanetColor) &&
         a.GalaxyPalettes.size() == b.GalaxyPalettes.size() && a.ExplosivePercent == b.ExplosivePercent &&
         a.EnergyPercent == b.EnergyPercent && a.GoldPercent == b.GoldPercent &&
         a.ExplosiveRadiusCells == b.ExplosiveRadiusCells && SameColor(a.GoldHitFlash, b.GoldHitFlash) &&
         a.ExplosionDelayPerRing == b.ExplosionDelayPerRing;
}

struct AssetReader {
  const char* file;  // under the asset folder
  std::function<void(const std::string& dir)> read;
};

const std::vector<AssetReader>& AssetReaders() {
  static const std::vector<AssetReader> readers = {
      {"run/balance.json", [](const std::string& d) { (void)orv::LoadBalanceConfig(d); }},
      {"progression/battle_pass.json", [](const std::string& d) { (void)orv::progression::LoadBattlePassConfig(d); }},
      {"progression/quests.json", [](const std::string& d) { (void)orv::progression::LoadQuestConfig(d); }},
      {"drones/drone_catalogue.json", [](const std::string& d) { (void)orv::drones::LoadDroneConfig(d); }},
      {"drones/drone_mining.json", [](const std::string& d) { (void)orv::drones::LoadDroneMiningConfig(d); }},
      {"satellites/satellites.json", [](const std::string& d) { (void)orv::satellites::LoadSatelliteConfig(d); }},
      {"server/events.json",
       [](const std::string& d) {
         std::string error;
         if (!orv::events::LoadEventsConfig(d + "/server/events.json", &error)) ORV_FUZZ_CHECK(!error.empty());
       }},
      {"events/asteroid/asteroid.json", [](const std::string& d) { (void)orv::events::LoadAsteroidConfig(d); }},
      {"events/dyson/dyson.json", [](const std::string& d) { (void)orv::events::LoadDysonConfig(d); }},
      {"items/chests.json",
       [](const std::string& d) {
         // The drop chances shown beside a chest: finite percentages of at most the whole.
         const auto config = orv::items::LoadChestConfig(d);
         for (const orv::items::ChestDefinition& chest : config->Chests) {
           double sum = 0;
           for (const double r : orv::items::ChestConfig::Rates(&chest)) {
             ORV_FUZZ_CHECK(std::isfinite(r) && r >= 0 && r <= 100.0001);
             sum += r;
           }
           ORV_FUZZ_CHECK(sum <= 100.0001);
           (void)orv::items::ChestConfig::RateText(sum);
         }
       }},
      {"items/items.json", [](const std::string& d) { (void)orv::items::LoadItemCatalog(d); }},
      {"progression/prestige_upgrades.json", [](const std::string& d) { (void)orv::LoadPrestigeConfig(d); }},
      {"progression/weapon_upgrades.json",
       [](const std::string& d) {
         orv::PrestigeConfig cfg;
         (void)orv::LoadWeaponUpgradeSets(d, cfg);
       }},
      {"skills/skills.json",
       [](const std::string& d) { (void)orv::skills::SkillsContent::Load(d + "/skills/skills.json"); }},
      {"exotic/exotic.json",
       [](const std::string& d) {
         // The star table stays within its bound, every star costs a shard at least and its damage
         // is a finite factor of at least 0.01.
         const orv::ExoticConfig c = orv::LoadExoticConfig(d);
         ORV_FUZZ_CHECK(c.StarShards.size() <= orv::ExoticConfig::kMaxStars &&
                        c.StarDamage.size() <= orv::ExoticConfig::kMaxStars);
         for (std::int32_t star = 1; star <= c.StarCount(); ++star) ORV_FUZZ_CHECK(c.ShardsForStar(star) >= 1);
         for (std::int32_t star = -1; star <= c.StarCount() + 1; ++star) {
           const float damage = c.DamageAtStar(star);
           ORV_FUZZ_CHECK(std::isfinite(damage) && damage >= 0.01f);
         }
       }},
      {"fx/effects.json", [](const std::string& d) { (void)orv::weapons::LoadFxConfig(d); }},
  };
  return readers;
}

// A scratch asset folder for this process, removed at exit.
const std::string& AssetDir() {
  static std::string dir;
  if (dir.empty()) {
    char name[] = "/tmp/orv-fuzz-assets-XXXXXX";
    dir = ::mkdtemp(name) ? name : "/tmp";
    for (const AssetReader& r : AssetReaders())
      std::filesystem::create_directories(std::filesystem::path(dir + "/" + r.file).parent_path());
    std::atexit([] { std::filesystem::remove_all(dir); });
  }
  return dir;
}

void ReadAsset(std::uint8_t pick, std::string_view text) {
  const AssetReader& r = AssetReaders()[pick % AssetReaders().size()];
  const std::string path = AssetDir() + "/" + r.file;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  r.read(AssetDir());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  PlanetConfig planet;
  const PlanetConfig before = planet;
  if (ReadPlanetConfig(text, planet)) {
    // Finite chances that were scaled back add up to 100 at most.
    const float e = planet.ExplosivePercent, n = planet.EnergyPercent, g = planet.GoldPercent;
    if (std::isfinite(e + n + g) && e >= 0 && n >= 0 && g >= 0) ORV_FUZZ_CHECK(e + n + g <= 100.01f);
    orv::Color body, flash;
    planet.GetColorsFor(3, 7, body, flash);
  } else {
    ORV_FUZZ_CHECK(SamePlanet(planet, before));
  }

  ShipConfig ship;
  const float spawn = ship.SpawnYOffset, arrival = ship.ArrivalExtraSeconds;
  if (!ReadShipConfig(text, ship)) {
    ORV_FUZZ_CHECK(ship.SpawnYOffset == spawn && ship.ArrivalExtraSeconds == arrival && ship.HullRarityColors.empty());
  } else {
    (void)ShipConfig::ResolveHullRarityColor(&ship, static_cast<std::int32_t>(size) - 3);
  }
  if (size >= 1) ReadAsset(data[0], text.substr(1));
  return 0;
}
