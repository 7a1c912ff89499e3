/*
 * Turns authored JSON text into a planet configuration, all or nothing. The loader starts from the
 * defaults, reads the file and passes its text on; the reader lays the fields it finds over a
 * working copy. The helpers throw on a value of the wrong shape, and one catch turns that into a
 * warning and false, so the caller's configuration changes only after the last field was read.
 */
#include "game/mining/planet_content.h"

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"

namespace orv::run {

namespace {
Color ReadColor(const Json& j) {
  if (!j.is_array() || j.size() < 3 || j.size() > 4) throw std::invalid_argument("a colour is [r, g, b] or [r, g, b, a]");
  Color c(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
  return c;
}

// An absent or null field leaves `out` alone, which is how a partial file keeps the values it does
// not name.
template <typename T>
void Field(const Json& j, const char* name, T& out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  if constexpr (std::is_same_v<T, Color>) {
    out = ReadColor(*it);
  } else {
    // Out-of-range numbers clamp as in every record (a plain get would cast a double undefinedly).
    ReadValue(*it, out);
  }
}

// Fields a set leaves out keep the defaults of a new PlanetColorSet, not the configuration's own
// colours.
PlanetColorSet ReadSet(const Json& j) {
  PlanetColorSet s;
  if (!j.is_object()) throw std::invalid_argument("a colour set is an object");
  Field(j, "PlanetColor", s.PlanetColor);
  Field(j, "HitFlashColor", s.HitFlashColor);
  Field(j, "MinimapColor", s.MinimapColor);
  return s;
}
}  // namespace

bool ReadPlanetConfig(std::string_view text, PlanetConfig& cfg) {
  const auto j = ParseJson(text);
  if (!j || !j->is_object()) {
    log::Warn("PlanetConfig", "Planet content is not a JSON object; keeping the defaults.");
    return false;
  }
  // Fields are read into a copy: a throw halfway through must not leave `cfg` with some new values
  // and some old.
  PlanetConfig c = cfg;
  try {
    Field(*j, "GridSize", c.GridSize);
    Field(*j, "WorldRadius", c.WorldRadius);
    Field(*j, "RenderWindowHalfRadius", c.RenderWindowHalfRadius);
    Field(*j, "PlanetColor", c.PlanetColor);
    Field(*j, "HitFlashColor", c.HitFlashColor);
    if (auto it = j->find("GalaxyPalettes"); it != j->end() && !it->is_null()) {
      // A given list replaces the old palettes as a whole. An empty one leaves no palettes, and a
      // palette without ColorSets throws and rejects the entire text.
      c.GalaxyPalettes.clear();
      for (const auto& p : *it) {
        GalaxyColorPalette palette;
        for (const auto& s : p.at("ColorSets")) palette.ColorSets.push_back(ReadSet(s));
        c.GalaxyPalettes.push_back(std::move(palette));
      }
    }
    Field(*j, "DamageFlashSeconds", c.DamageFlashSeconds);
    Field(*j, "DamageFlashStrength", c.DamageFlashStrength);
    Field(*j, "ExplosivePercent", c.ExplosivePercent);
    Field(*j, "ExplosiveUnlockPlanet", c.ExplosiveUnlockPlanet);
    Field(*j, "EnergyPercent", c.EnergyPercent);
    Field(*j, "EnergyUnlockPlanet", c.EnergyUnlockPlanet);
    Field(*j, "GoldPercent", c.GoldPercent);
    Field(*j, "GoldUnlockPlanet", c.GoldUnlockPlanet);
    Field(*j, "ExplosiveColor", c.ExplosiveColor);
    Field(*j, "EnergyColor", c.EnergyColor);
    Field(*j, "GoldColor", c.GoldColor);
    Field(*j, "ExplosiveHitFlash", c.ExplosiveHitFlash);
    Field(*j, "EnergyHitFlash", c.EnergyHitFlash);
    Field(*j, "GoldHitFlash", c.GoldHitFlash);
    Field(*j, "ExplosiveRadiusCells", c.ExplosiveRadiusCells);
    Field(*j, "ExplosionDelayPerRing", c.ExplosionDelayPerRing);
  } catch (const std::exception& e) {
    log::Warn("PlanetConfig", std::string("Planet content unreadable, keeping the defaults: ") + e.what());
    return false;
  }
  // Has to wait for all three percentages, since it scales them by their sum.
  c.NormalizeChances();
  cfg = std::move(c);
  return true;
}

PlanetConfig LoadPlanetConfig(const std::string& assets_dir) {
  PlanetConfig cfg;
  const auto text = ReadTextFile(assets_dir + "/" + kPlanetContentPath);
  if (!text) {
    log::Warn("PlanetConfig", std::string("No planet content at ") + assets_dir + "/" + kPlanetContentPath +
                                  "; using the defaults.");
    return cfg;
  }
  // The result can be ignored: on failure `cfg` still holds the defaults.
  ReadPlanetConfig(*text, cfg);
  return cfg;
}

}  // namespace orv::run
