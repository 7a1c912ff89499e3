// Authored content files: the planet and the ship readers take any text; a text they refuse
// leaves the configuration exactly as it was, and one they take keeps finite block chances within
// 100 percent together and gives colours for any planet. The same input, past its first byte, is
// also one asset file in a scratch asset folder for the reader the byte picks (balance, battle
// pass, quests, drones, drone mining, satellites, the event schedule, the asteroid and Dyson
// events, chests, items, prestige and weapon upgrades, ship skills, exotic weapons, effects, the
// exoplanet, solar, terraform and gates events, onboarding, the reward fly), which never throws on
// it. What the event configurations read holds their bounds, and written out and read again it
// gives the same configuration.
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

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_quiet_log.h"
#include "game/drones/drone_config.h"
#include "game/drones/drone_mining_config.h"
#include "game/events/asteroid/asteroid_config.h"
#include "game/events/dyson/dyson_config.h"
#include "game/events/exoplanet/exoplanet_config.h"
#include "game/events/gates/gates_config_io.h"
#include "game/events/solar/solar_config.h"
#include "game/events/terraform/terraform_config.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/ui/widgets/reward_fly.h"
#include "wire/events/events_config.h"
#include "game/items/chest_config.h"
#include "game/items/item_catalog.h"
#include "game/progression/prestige_catalogue.h"
#include "game/progression/weapon_meta/weapon_meta_catalogue.h"
#include "game/skills/ship_skills.h"
#include "game/supernova/exotic/exotic_config.h"
#include "game/weapons/fx/fx_config.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/quests/quest_config.h"
#include "game/mining/planet_content.h"
#include "game/mining/ship_content.h"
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

void WriteFile(const std::string& path, std::string_view text) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

// What `load` read from the asset at `file`, written there as `text_of` writes it, reads back the
// same: reading normalises once and for all.
template <class Load, class TextOf>
auto RoundTrip(const std::string& dir, const char* file, Load load, TextOf text_of) {
  auto first = load(dir);
  const std::string text = text_of(first);
  WriteFile(dir + "/" + file, text);
  ORV_FUZZ_CHECK(text_of(load(dir)) == text);
  return first;
}

bool Finite0(double v) { return std::isfinite(v) && v >= 0; }

// The reward fly as the animator plays it: a finite timeline in order for every icon.
void CheckRewardFly(const orv::widgets::RewardFlyFxConfig& c) {
  for (const std::int64_t amount : {1, 7, 1000}) {
    const int count = orv::widgets::FlyIconCount(amount, c.MaxIcons);
    ORV_FUZZ_CHECK(count >= 1 && count <= std::max(1, c.MaxIcons));
    const orv::widgets::FlyOptions o = orv::widgets::OptionsFromConfig(c, count);
    for (const float flight : {o.FlightDurationMin, o.FlightDurationMax})
      for (int i = 0; i < count; ++i) {
        const orv::widgets::IconTimeline t = orv::widgets::TimelineOf(o, i, flight);
        for (const float v : {t.appear, t.depart, t.launch, t.land, t.sink_start}) ORV_FUZZ_CHECK(Finite0(v));
        ORV_FUZZ_CHECK(t.appear <= t.depart && t.depart <= t.launch && t.launch <= t.land &&
                       t.launch <= t.sink_start && t.sink_start <= t.land);
      }
  }
  const orv::Vec2 start = orv::widgets::ClampFlyStart({100, 200}, {720, 1280}, c, 1.5f);
  ORV_FUZZ_CHECK(start.x >= 0 && start.x <= 720 && start.y >= 0 && start.y <= 1280);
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
      {"events/exoplanet/exoplanet.json",
       [](const std::string& d) {
         const auto c = RoundTrip(d, "events/exoplanet/exoplanet.json", orv::events::LoadExoplanetConfig,
                                  [](const auto& c) { return orv::ToJsonText(c.data()); });
         ORV_FUZZ_CHECK(c.GeneratorCount() <= 32 && c->Upgrades.size() <= 16 && c.PreviewBands().size() <= 32);
         for (const float index : {-1.f, 0.f, 3.5f, 31.f}) ORV_FUZZ_CHECK(Finite0(c.OrbitRadius(index)));
         ORV_FUZZ_CHECK(Finite0(c.SystemRadius()));
       }},
      {"events/solar/solar.json",
       [](const std::string& d) {
         const auto c = RoundTrip(d, "events/solar/solar.json", orv::events::LoadSolarConfig,
                                  [](const auto& c) { return orv::ToJsonText(c.data()); });
         ORV_FUZZ_CHECK(c.StartHour() >= 0 && c.StartHour() <= 23);
         ORV_FUZZ_CHECK(c.DurationSeconds() >= 3600 && c.DurationSeconds() <= 168 * 3600);
         ORV_FUZZ_CHECK(c.JoinCutoffSeconds() >= 0 && c.JoinCutoffSeconds() <= c.DurationSeconds());
         for (const std::int32_t stop : {1, 2, 40, 1000}) {
           ORV_FUZZ_CHECK(c.StopTotalHp(stop).Sign() >= 0);
           (void)c.StopName(stop);
         }
         ORV_FUZZ_CHECK(c.PreviewBands().size() <= 32);
       }},
      {"events/terraform/terraform.json",
       [](const std::string& d) {
         const auto c = RoundTrip(d, "events/terraform/terraform.json", orv::events::LoadTerraformConfig,
                                  [](const auto& c) { return orv::ToJsonText(c.data()); });
         for (const std::int32_t planet : {1, 2, 9, 1000}) {
           const std::int32_t stations = c.StationCount(planet);
           ORV_FUZZ_CHECK(stations >= 0 && stations <= 64);
           for (std::int32_t s = 0; s < stations; ++s) {
             ORV_FUZZ_CHECK(c.StationCap(planet, s) >= 0);
             for (const std::int32_t level : {0, 1, 50}) {
               ORV_FUZZ_CHECK(!std::isnan(c.LevelCost(s, level, planet)) && c.LevelCost(s, level, planet) >= 0);
               ORV_FUZZ_CHECK(!std::isnan(c.BasePayout(s, level, planet)) && c.BasePayout(s, level, planet) >= 0);
             }
           }
         }
       }},
      {"events/gates/gates.json",
       [](const std::string& d) {
         (void)RoundTrip(d, "events/gates/gates.json", orv::gates::LoadGatesEventConfig,
                         [](const auto& c) { return orv::ToJsonText(c); });
       }},
      {"progression/onboarding.json",
       [](const std::string& d) {
         const orv::progression::OnboardingConfig c = orv::progression::LoadOnboardingConfig(d);
         for (const float v : {c.BoostRevealPercent, c.PrestigeRevealPercent, c.SkillsRevealPercent, c.CompletePercent})
           ORV_FUZZ_CHECK(v >= 0 && v <= 100);
       }},
      {"ui/reward_fly.json",
       [](const std::string& d) {
         CheckRewardFly(RoundTrip(d, "ui/reward_fly.json", orv::widgets::LoadRewardFlyConfig,
                                  [](const auto& c) { return orv::ToJsonText(c); }));
       }},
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
  WriteFile(AssetDir() + "/" + r.file, text);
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
