/*
 * Reads the ship's tuning, spawn values and hull colours from JSON over the values a ShipConfig
 * already has. One macro list of tuning fields drives both the parser and ApplyShipTuning, so a
 * field added there is read and copied alike. Parsing fills a working copy that reaches the caller
 * only when the whole text was readable. A missing or unreadable file therefore leaves the
 * defaults, with a warning.
 */
#include "game/mining/ship_content.h"

#include <algorithm>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"

namespace orv::run {

namespace {
// The throw is caught in ReadShipConfig, which then rejects the whole text, not just this field.
Vec2 ReadVec2(const Json& j) {
  if (!j.is_array() || j.size() != 2) throw std::invalid_argument("a vector is [x, y]");
  return {j[0].get<float>(), j[1].get<float>()};
}
// Alpha is optional: [1, 0.5, 0] gives an opaque colour with alpha 1.
Color ReadColor(const Json& j) {
  if (!j.is_array() || j.size() < 3 || j.size() > 4) throw std::invalid_argument("a colour is [r, g, b] or [r, g, b, a]");
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
}
// A missing or null entry leaves the target as it was, so the content need name only what it
// changes. Overloading on the target's type lets the macro list mix floats and vectors.
void Field(const Json& j, const char* name, float& out) {
  if (auto it = j.find(name); it != j.end() && !it->is_null()) out = it->get<float>();
}
void Field(const Json& j, const char* name, Vec2& out) {
  if (auto it = j.find(name); it != j.end() && !it->is_null()) out = ReadVec2(*it);
}

// The tuning fields, in the ship's declaration order.
#define ORV_SHIP_TUNING(X) \
  X(MuzzleLocalOffset) \
  X(MoveSpeed) \
  X(AttackDistance) \
  X(AttackSpeed) \
  X(MaxTurnDegPerSec) \
  X(TurnAccelDegPerSec2) \
  X(DesiredFilterDegPerSec) \
  X(RepelRadiusMultiplier) \
  X(RepelStrength) \
  X(SeekStrength) \
  X(SoftTurnErrorDeg) \
  X(HardTurnErrorDeg) \
  X(TurnBrakeStrength) \
  X(BrakeLookaheadSeconds) \
  X(UrgencySmoothSeconds) \
  X(BoostStartTripSeconds) \
  X(BoostFullTripSeconds) \
  X(BoostMaxMultiplier) \
  X(BoostRampUpSeconds) \
  X(BoostRampDownSeconds) \
  X(FinaleDescentSpeed) \
  X(FinaleDescentEaseSeconds) \
  X(FinaleDescentSeconds) \
  X(FinaleTurnDegPerSec) \
  X(ArrivalReleaseDistance) \
  X(ArrivalSpeedBlendSeconds)

}  // namespace

bool ReadShipConfig(std::string_view text, ShipConfig& cfg) {
  const auto j = ParseJson(text);
  if (!j || !j->is_object()) {
    log::Warn("ShipConfig", "Ship content is not a JSON object; keeping the defaults.");
    return false;
  }
  // Starts from the caller's present values, so that fields absent from the text keep them when
  // the copy is written back.
  ShipConfig c;
  c.SpawnYOffset = cfg.SpawnYOffset;
  c.ArrivalExtraSeconds = cfg.ArrivalExtraSeconds;
  c.HullRarityColors = cfg.HullRarityColors;
  ApplyShipTuning(cfg.Template, c.Template);
  try {
    Field(*j, "SpawnYOffset", c.SpawnYOffset);
    Field(*j, "ArrivalExtraSeconds", c.ArrivalExtraSeconds);
    if (auto it = j->find("HullRarityColors"); it != j->end() && !it->is_null()) {
      // A list in the text replaces the old one whole. An empty list leaves no colours, and
      // ResolveHullRarityColor then passes over the config.
      c.HullRarityColors.clear();
      for (const auto& e : *it) c.HullRarityColors.push_back(ReadColor(e));
    }
// The member's name is also its JSON key, so renaming a tuning field changes the content format.
#define ORV_READ_TUNING(name) Field(*j, #name, c.Template.name);
    ORV_SHIP_TUNING(ORV_READ_TUNING)
#undef ORV_READ_TUNING
  } catch (const std::exception& e) {
    log::Warn("ShipConfig", std::string("Ship content unreadable, keeping the defaults: ") + e.what());
    return false;
  }
  // Reached only if nothing threw, so the caller's config is not left half updated.
  cfg.SpawnYOffset = c.SpawnYOffset;
  cfg.ArrivalExtraSeconds = c.ArrivalExtraSeconds;
  cfg.HullRarityColors = std::move(c.HullRarityColors);
  ApplyShipTuning(c.Template, cfg.Template);
  return true;
}

ShipConfig LoadShipConfig(const std::string& assets_dir) {
  ShipConfig cfg;
  const auto text = ReadTextFile(assets_dir + "/" + kShipContentPath);
  if (!text) {
    log::Warn("ShipConfig", std::string("No ship content at ") + assets_dir + "/" + kShipContentPath + "; using the defaults.");
    return cfg;
  }
  // The result can be ignored: on failure cfg still holds the defaults.
  ReadShipConfig(*text, cfg);
  return cfg;
}

Color ShipConfig::GetHullRarityColor(std::int32_t rarity) const {
  if (HullRarityColors.empty()) return Color::white();
  const auto last = static_cast<std::int32_t>(HullRarityColors.size()) - 1;
  // With five colours, rarity 9 takes index 4 and rarity -1 takes index 0. The empty check above
  // keeps the upper bound from falling below the lower one.
  return HullRarityColors[static_cast<std::size_t>(std::clamp(rarity, 0, last))];
}

// A config with colours wins, then the game-wide function if one is set, then white; config may be
// null.
Color ShipConfig::ResolveHullRarityColor(const ShipConfig* config, std::int32_t rarity) {
  if (config && config->HasHullRarityColors()) return config->GetHullRarityColor(rarity);
  if (GameRarityColor) return GameRarityColor(rarity);
  return Color::white();
}

// Copies the listed tuning and ExternalIntent only; anything else in the target ship stays as it
// is.
void ApplyShipTuning(const PlayerShip& from, PlayerShip& to) {
#define ORV_COPY_TUNING(name) to.name = from.name;
  ORV_SHIP_TUNING(ORV_COPY_TUNING)
#undef ORV_COPY_TUNING
  to.ExternalIntent = from.ExternalIntent;
}

}  // namespace orv::run
