#pragma once
// The gates event's configuration as text: the JSON form of the meta configuration and of its
// runner's tuning (`Gameplay`), read over the values in force from the shipped file or the
// server's overrides. Outside input: a member of the wrong type refuses the whole text naming the
// member, every value is bounded after reading, and a text whose completion rewards read zero at
// every level is refused (a clear would pay nothing).
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/json_record.h"
#include "game/events/framework/config_values.h"
#include "game/events/gates/gates_event_config.h"

namespace orv::gates {

ORV_RECORD(GatesPair, a, b)
ORV_RECORD(GatesWeaponDef, Kind, Style, Tint, FireRateMul, Damage, Pierce, Rays, SpreadDeg, SplashRadius, ChainTargets,
           ChainRange, ChainDamage, BulletSpeed, BulletSize, BeamWidth, BeamDuration, PowerEstimate)
ORV_RECORD(GatesHeroDef, NameKey, Tint, FireRate, Weapon, PowerEstimate)
ORV_RECORD(GatesConfig, WorldPanelScale, BeamWidthScale, BackgroundColor, Accent, ShipColor, DroneColor, GateBlue,
           GateRed, PrizeColor, BossBody, BossFlash, DangerColor, ArmyGainColor, ArmyLossColor, DustDrift, FieldWidth,
           FieldHeight, ShipY, SpawnMargin, HudTopReserve, HudBottomReserve, FieldDrop, DragSensitivity, ShipFollow,
           ShipMaxSpeed, EdgeMargin, FireMode, ShipFireRate, DroneFireRate, WeaponRange, WeaponLevelBonus, ShotDamage,
           FormationSpacing, FormationHole, FormationYScale, FootprintShare, VisibleDroneCap, PourPerSecond, ShipSize,
           ShipDrawScale, DroneSize, Weapons, Heroes, MaxHeroes, UpgradeCap, UpgradeDronesPerLevel, UpgradeDamageAtCap,
           UpgradeFireRateAtCap, UpgradeArmorPerLevel, UpgradeBaseCost, UpgradeCostGrowth, UpgradeFireRateCostMul,
           CellSize, RockRadii, SpawnGap, GateHeight, HitsPerPoint, GateGap, BossRadius, GeneratorVersion, TimeLimit,
           BossTime, DifficultyScale, SpikeEvery, SpikeBonus, WindowSeconds, StartArmy, ArmyEndBase, ArmyEndGrowth,
           ArmyEndScale, ArmyEndLinear, AssumedSkill, GateDemand, GateArmyFactor, MaxRockShare, WaveShare, PrizeShare,
           BigShare, CoverShare, WeaponHpExponent, BossSeconds, BossMinionInterval, BossMinionShare, RedGatesFrom,
           WeaponPrizeFrom, BigRocksFrom, CoverFrom, ChoiceFrom, SwarmFrom, MysteryFrom, FixedGatesFrom, HeroesFrom,
           ExpectedUpgradesFrom, ExpectedSpendScale)
ORV_RECORD(GatesUpgradeLevels, StartingDrones, Damage, FireRate, Armor)
ORV_RECORD(GatesBundleDef, Name, Tokens, GateGemMultiplier, Gems)
ORV_RECORD(GatesTokenPackDef, Name, Tokens)
ORV_RECORD(GatesEventConfig, Enabled, Retired, PlanetsToUnlock, StartIsoWeekdayUtc, StartHourUtc, DurationHours,
           JoinCutoffMinutes, Gameplay, StartTokens, MaxTokens, TokenRegenMinutes, AdTokens, DailyAdLimit, RunGateGems,
           CheapBundle, DeluxeBundle, PackSmall, PackMedium, PackLarge, CompletionSatelliteBase,
           CompletionSatelliteGrowth, CompletionSatelliteExponent, CompletionGemBase, CompletionGemGrowth,
           CompletionGemExponent, LoseRewardShare, RankRewardsPreview)

// What the game runs on without a file: the record's values, with the mode not retired (a retired
// default would close the mode to everybody) and completion curves that pay.
GatesEventConfig DefaultGatesEventConfig();

// The bounds of read values: finite numbers within their ranges (a number that is not finite
// takes the built-in value), lists capped and never left empty where the runner indexes them,
// enumerations within their values.
void NormaliseGatesConfig(GatesConfig& c);
void NormaliseGatesEventConfig(GatesEventConfig& c);

// Both completion curves pay nothing at every level.
bool CompletionPaysNothing(const GatesEventConfig& c);

// `text` over `over`; none (with the reason in `why`) when refused.
std::optional<GatesEventConfig> ReadGatesEventConfig(std::string_view text, const GatesEventConfig& over,
                                                     std::string* why = nullptr);
// The shipped file (events/gates/gates.json under the assets) over the defaults; the defaults
// when it is absent or refused (a refused one is logged with the reason).
GatesEventConfig LoadGatesEventConfig(const std::string& assets_dir);

}  // namespace orv::gates
