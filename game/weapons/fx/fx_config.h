#pragma once
// The effects tuning asset: the toolkit's look and the weapons' feel, authored in
// assets/fx/effects.json. Absent fields keep the built-in defaults, which equal the toolkit's own;
// a file that cannot be read is logged and changes nothing. The run build applies it before any
// effect is made.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/json_record.h"

namespace orv::weapons {

inline constexpr const char* kFxConfigPath = "fx/effects.json";

struct FxConfig {
  float GlowWidthMultiplier = 3;
  float BeamCoreFraction = 0.12f;
  float SparkCoreFraction = 0.18f;
  float CoreSharpness = 4;
  float BoltFlickerInterval = 0.08f;
  float BoltJaggedness = 0.14f;
  std::int32_t BoltSubdivisions = 2;
  float BeamWidthPunch = 1.6f;
  bool EnableImpactFlash = true;
  float ImpactFlashSize = 0.35f;
  float DigDustPerSecond = 20;
};
ORV_RECORD(FxConfig, GlowWidthMultiplier, BeamCoreFraction, SparkCoreFraction, CoreSharpness, BoltFlickerInterval,
           BoltJaggedness, BoltSubdivisions, BeamWidthPunch, EnableImpactFlash, ImpactFlashSize, DigDustPerSecond)

// The configuration in `text` over the defaults; false (logged, `out` untouched) when unreadable.
bool ReadFxConfig(std::string_view text, FxConfig& out);
// assets_dir/fx/effects.json, or the defaults when it is missing or unreadable.
FxConfig LoadFxConfig(const std::string& assets_dir);
// RuntimeFx::Configure, then RuntimeFx::ConfigureWeaponFeel, with the configuration's values.
void ApplyFxConfig(const FxConfig& config);

}  // namespace orv::weapons
