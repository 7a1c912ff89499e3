/*
 * Carries the effects tuning from JSON text into RuntimeFx: loading starts from a default FxConfig
 * and lets the parser replace it, and applying passes each field on to the static settings.
 */
#include "game/weapons/fx/fx_config.h"


#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::weapons {

bool ReadFxConfig(std::string_view text, FxConfig& out) {
  auto c = FromJsonText<FxConfig>(text);
  if (!c) {
    log::Warn("FxConfig", "Effects configuration unreadable; keeping the defaults.");
    return false;
  }
  // The whole struct is replaced, so a field absent from the text ends at its default, not at what
  // `out` held before.
  out = *c;
  return true;
}

FxConfig LoadFxConfig(const std::string& assets_dir) {
  FxConfig cfg;
  const std::string path = assets_dir + "/" + kFxConfigPath;
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn("FxConfig", "No effects configuration at " + path + "; using the defaults.");
    return cfg;
  }
  ReadFxConfig(*text, cfg);
  return cfg;
}

void ApplyFxConfig(const FxConfig& c) {
  RuntimeFx::Configure(c.GlowWidthMultiplier, c.BeamCoreFraction, c.SparkCoreFraction, c.CoreSharpness);
  RuntimeFx::ConfigureWeaponFeel(c.BoltFlickerInterval, c.BoltJaggedness, c.BoltSubdivisions, c.BeamWidthPunch,
                                 c.EnableImpactFlash, c.ImpactFlashSize, c.DigDustPerSecond);
}

}  // namespace orv::weapons
