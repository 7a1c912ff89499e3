#pragma once
// The authored records of a creative: theme, bloom, camera, field, player, weapons with their
// scripted pick steps, charge, picks, demo play, gates and sparks. A creative is one JSON file
// under assets/creatives/; its weapons are named in its own "Weapons" table and every weapon
// field elsewhere names one of them (null for none). Defaults are those of a fresh record; the file
// replaces any of them. Files are outside input: ReadCreative bounds and type-checks every field
// and names the first bad one.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/platform/json_record.h"

namespace orv::creatives {

// A colour authored as [r, g, b, a] (components above 1 are HDR and allowed).
struct Rgba : Color {
  using Color::Color;
  constexpr Rgba() : Color(1, 1, 1, 1) {}
  constexpr Rgba(Color c) : Color(c) {}  // NOLINT: plain conversion
};
// A 2D vector authored as [x, y].
struct XY : Vec2 {
  using Vec2::Vec2;
  constexpr XY() = default;
  constexpr XY(Vec2 v) : Vec2(v) {}  // NOLINT: plain conversion
};

template <typename J>
void to_json(J& j, const Rgba& c) { j = J::array({c.r, c.g, c.b, c.a}); }
template <typename J>
void from_json(const J& j, Rgba& c);  // throws type_error unless 3 or 4 numbers
template <typename J>
void to_json(J& j, const XY& v) { j = J::array({v.x, v.y}); }
template <typename J>
void from_json(const J& j, XY& v);  // throws type_error unless 2 numbers

enum class FieldStyle : std::int32_t { Disk = 0, Ring, Terrain, Chevron, Triangle, Square, ClosingRing, BrickRing };
enum class IslandAnchor : std::int32_t { Top = 0, Bottom, Left, Right, None };
enum class MoveMode : std::int32_t { Fixed = 0, ForwardRunner, Free360, Orbit, Wasd, Auto };
enum class MuzzleMotion : std::int32_t { Sweep = 0, ContinuousOrbit };
enum class ChargeMode : std::int32_t { Time = 0, Hits };
enum class PickResult : std::int32_t { Stack = 0, Replace };
enum class SlotMode : std::int32_t { Specific = 0, ReplaceCurrent, AddNew };
enum class GateRevealMode : std::int32_t { OnPick = 0, AllOpen };
enum class DriftAxis : std::int32_t { Horizontal = 0, Vertical, Custom };
enum class AimMode : std::int32_t { Forward = 0, NearestCell, TowardTarget };
enum class HullShape : std::int32_t { Diamond = 0, Arrow, Ring };
enum class WeaponKind : std::int32_t { Gun = 0, Beam, Spread, FlameMissile, Railgun, Pulse, SpinStar, Mortar, Lightning };

// The shapes a weapon's card icon is drawn as; WeaponConfig::Icon names one ("" for its kind's).
enum class WeaponIconShape : std::uint8_t { Dot, Diamond, Triangle, Hexagon, Ring, Star, Bolt, Cross, Plus };
std::optional<WeaponIconShape> WeaponIconByName(std::string_view name);
WeaponIconShape DefaultWeaponIcon(WeaponKind kind);

struct CreativeTheme {
  Rgba Background{0.03f, 0.02f, 0.06f, 1};
  Rgba FieldFill{0.85f, 0.45f, 0.06f, 0.55f};
  Rgba FieldEdge{2, 1.2f, 0.25f, 1};
  std::vector<Rgba> FillBands;  // empty: FieldFill everywhere
  Rgba BarColor{0.3f, 0.85f, 1, 1};
  Rgba Accent{0.6f, 0.3f, 1, 1};
};

struct BloomSettings {
  bool Override = false;
  float Threshold = 0.9f;
  float Intensity = 1.5f;
  float Scatter = 0.6f;
  Rgba Tint{1, 0.25f, 0.25f, 1};
};

struct FieldSettings {
  FieldStyle Style = FieldStyle::Terrain;
  std::int32_t Width = 140;
  std::int32_t Height = 420;
  float CellSize = 0.08f;
  XY CenterOffset{0, 14};
  float CellHp = 1;
  std::int32_t SortingOrder = 0;
  float FillBandCells = 8;
  XY ScrollSpeed{0, 0};
  float RotationSpeed = 0;
  float TerrainFloorFrac = 0.12f;
  float TerrainAmplitudeFrac = 0.12f;
  float TerrainRoughness = 0.06f;
  bool TerrainSolidAbove = true;
  std::int32_t Seed = 12345;
  float ThicknessFrac = 0.4f;
  float ChevronPeriodCells = 55;
  float ChevronOverlapCells = 8;
  float ChevronHalfWidthCells = 60;
  float CloseRingSpeedCells = 4;
  float CloseRingStartFrac = 0.5f;
  float CloseRingMinFrac = 0.12f;
  float CloseRingOuterFrac = 1;
  float BrickInnerRadius = 1.6f;
  float BrickOuterRadius = 14;
  float BrickBandThickness = 0.4f;
  float BrickBandGap = 0;
  float BrickArc = 0.3f;
  float BrickSeamFrac = 0.14f;
  float BrickCloseSpeed = 0.7f;
  bool FallingIslands = false;
  creatives::IslandAnchor IslandAnchor = creatives::IslandAnchor::Top;
  float IslandGravity = 18;
  float IslandSpin = 60;
  float IslandSideKick = 1.5f;
  float IslandLifetime = 2.5f;
  float IslandFade = 0.5f;
  std::int32_t IslandMinCells = 3;
};

struct PlayerSettings {
  XY StartPos{0, 0};
  XY InitialHeading{0, 1};
  MoveMode Move = MoveMode::Fixed;
  float MoveSpeed = 2.2f;
  float MoveSmoothTime = 0.2f;
  float TurnSpeed = 220;
  bool CollideTerrain = false;
  bool RotateBodyToHeading = true;
  float OrbitMoveRadius = 2;
  float OrbitMoveDegPerSec = 90;
  std::int32_t MuzzleCount = 1;
  creatives::MuzzleMotion MuzzleMotion = creatives::MuzzleMotion::Sweep;
  float SweepArcDegrees = 120;
  float SweepSpeed = 2;
  float SweepSpeedSpread = 0.4f;
  float OrbitDegPerSec = 150;
  float OrbitRadius = 0;
  bool HideIdleMuzzles = true;
  float Scale = 1;
  bool OverrideVisuals = false;
  // Pictures are files inside the creative's folder ("ship/hull.png"); empty for none. With
  // OverrideVisuals a layer's picture replaces its drawing, both filling the body's box; the skin
  // replaces the whole body (both layers) whether or not the visuals are overridden.
  std::string InsideSprite;
  std::string OutsideSprite;
  Rgba InsideColor{1, 1, 1, 1};
  Rgba OutsideColor{1, 1, 1, 1};
  std::string CustomSkinPrefab;
};

struct WeaponConfig {
  WeaponKind Kind = WeaponKind::Gun;
  std::string Description;
  std::string DisplayName = "Gun";
  std::int32_t Price = 10;
  std::string Icon;  // a WeaponIconShape by name ("star", "bolt", ...); empty for the kind's own
  Rgba Color{0.8f, 1.7f, 2, 1};
  float FireRate = 4;
  float Damage = 10;
  float ProjectileSpeed = 18;
  float ProjectileSize = 0.2f;
  float ProjectileHitRadius = 0;
  float ImpactRadiusCells = 1.5f;
  float Lifetime = 3;
  std::int32_t ShotCount = 1;
  float ShotSpreadDegrees = 16;
  std::int32_t PelletCount = 5;
  float SpreadDegrees = 32;
  std::int32_t MissileCount = 3;
  float BeamWidth = 0.14f;
  float BeamDuration = 0.08f;
  float BeamRangeCells = 300;
  float BeamImpactRadiusCells = 1.6f;
  float PulseRadiusCells = 4;
  float PulseRangeCells = 40;
  std::int32_t StarArmCount = 3;
  float StarArmAngleOffset = 0;
  float StarRadiusCells = 6;
  float StarSpinDegPerSec = 240;
  float StarDuration = 1.1f;
  float StarScaleUpTime = 0.18f;
  float StarMaxScale = 1;
  float ExplosionRadiusCells = 3.5f;
  float ExplosionFxLifetime = 1.5f;
  float ExplosionCarveDelay = 0.05f;
  std::int32_t ChainCount = 10;
  float ChainRangeCells = 6;
  std::int32_t LightningBranches = 2;
  float LightningSpreadDegrees = 38;
  float LightningRadiusCells = 2;
  float LightningWidth = 0.12f;
  float LightningJitter = 0.3f;
};

struct WeaponOverrides {
  bool Enabled = false;
  bool OvFireRate = false;
  float FireRate = 4;
  bool OvDamage = false;
  float Damage = 10;
  bool OvColor = false;
  Rgba Color{1, 1, 1, 1};
  bool OvProjectileSpeed = false;
  float ProjectileSpeed = 18;
  bool OvProjectileSize = false;
  float ProjectileSize = 0.2f;
  bool OvImpactRadius = false;
  float ImpactRadiusCells = 1.5f;
  bool OvShotCount = false;
  std::int32_t ShotCount = 1;
  bool OvPelletCount = false;
  std::int32_t PelletCount = 5;
  bool OvBeamWidth = false;
  float BeamWidth = 0.14f;
  bool OvExplosionRadius = false;
  float ExplosionRadiusCells = 3.5f;
  bool OvPulseRadius = false;
  float PulseRadiusCells = 4;
  bool OvDisplay = false;
  std::string DisplayName;
  std::int32_t Price = -1;
  std::string Icon;

  // Any of the twelve value flags (Enabled is not one of them).
  bool HasAny() const;
  // Copies every flagged value onto the weapon; the display flag copies a name only when not
  // empty, a price only when 0 or more and an icon only when set.
  void ApplyTo(WeaponConfig* weapon) const;
};

struct SparkOverrides {
  bool Enabled = false;
  bool OvColor = false;
  Rgba Color{1, 1, 1, 1};
  bool OvSize = false;
  float SizeMultiplier = 1;
  bool OvSpeed = false;
  float SpeedMultiplier = 1;
  bool OvAmount = false;
  float AmountMultiplier = 1;
  bool HasAny() const { return OvColor || OvSize || OvSpeed || OvAmount; }
};

struct GateSpawn {
  XY Position{0, 2};
  float RotationDeg = 0;
  float Scale = 1;
  std::int32_t Multiplier = 3;
  float HalfWidth = 1.5f;
  float SpreadDegrees = 16;
  // A picture inside the creative's folder drawn across the opening instead of the bar; empty for none.
  std::string Sprite;
  Rgba SpriteColor{1, 1, 1, 150.0f / 255.0f};
  Rgba TextColor{1, 1, 1, 1};
  bool Drift = true;
  creatives::DriftAxis DriftAxis = creatives::DriftAxis::Horizontal;
  XY DriftCustomDir{1, 0};
  float DriftAmplitude = 1.5f;
  float DriftSpeed = 0.5f;
  float DriftPhase = 0;
};

struct ChargeSettings {
  ChargeMode Mode = ChargeMode::Time;
  float SecondsToFull = 6;
  std::int32_t HitsToFull = 50;
};

struct PickSettings {
  std::int32_t ChoicesPerPanel = 3;
  PickResult Result = PickResult::Stack;
  bool RandomChoices = true;
};

// A weapon reference: the name of an entry of the creative's weapon table; empty for none.
struct ProgressionPick {
  std::string Weapon;
  creatives::SlotMode SlotMode = creatives::SlotMode::Specific;
  std::int32_t Slot = 0;
  bool Special = false;
  WeaponOverrides Overrides;
};

struct DemoSettings {
  bool AutoPlay = false;
  float AutoPickDelay = 1.3f;
  bool RandomAutoPick = true;
};

struct CreativeConfig {
  std::string CreativeName = "Yeni Creative";
  // Templates of the runtime assets by name; empty: the assets' default (Player, Gate, Spark).
  std::string PlayerTemplate;
  std::string GateTemplate;
  std::string SparkPrefab;
  bool Recorded = false;
  bool StartOnKey = false;
  std::string StartKey = "P";  // one letter or digit
  CreativeTheme Theme;
  BloomSettings Bloom;
  float CameraOrthoSize = 9.6f;
  XY CameraPosition{0, 5.89f};
  bool CameraFollowsShooter = true;
  float CameraFollowYOffset = 4.5f;
  float CameraFollowLerp = 6;
  FieldSettings Field;
  PlayerSettings Player;
  std::map<std::string, WeaponConfig> Weapons;  // the weapons this creative names
  std::vector<std::string> WeaponPool;          // names; empty text for a missing entry
  std::int32_t StartingWeaponIndex = 0;
  std::string StartWeapon;
  WeaponOverrides StartWeaponOverrides;
  std::vector<ProgressionPick> Progression;
  std::vector<std::string> PlaceholderWeapons;
  ChargeSettings Charge;
  PickSettings Picks;
  DemoSettings Demo;
  GateRevealMode GateMode = GateRevealMode::OnPick;
  std::vector<GateSpawn> Gates;
  SparkOverrides Spark;

  // The named weapon, or null for an empty or unknown name.
  const WeaponConfig* FindWeapon(std::string_view name) const;
};

// ---- The runtime templates: what the scene's ship, gates, sparks and interface are made of. ----
// One file (assets/creatives/templates/runtime_assets.json) names them; a creative picks a template
// by name or takes the file's default. Fresh templates are the built-in ship, gate and embers.

// A muzzle in the body's frame: its position gives its radius and base angle; a muzzle at the
// centre fires along AngleDeg (90 is the body's up axis).
struct MuzzleTemplate {
  XY Position{0, 0.45f};
  float AngleDeg = 90;
};
std::vector<MuzzleTemplate> BuiltInMuzzles();

struct ShooterTemplate {
  float FrontProbe = 0.55f;
  // No muzzles: every weapon fires from the body's centre, aimed by Aim.
  std::vector<MuzzleTemplate> Muzzles = BuiltInMuzzles();
  creatives::AimMode Aim = creatives::AimMode::Forward;
  // TowardTarget aims at this world point, and the Orbit movement circles it (UseTarget set).
  bool UseTarget = false;
  XY Target{0, 0};
  bool Bar = true;  // carries the charge bar; without one there is no pick cycle
  HullShape Hull = HullShape::Diamond;
};

struct GateTemplate {
  bool ForwardOnly = true;
  bool PulseOnHit = true;  // the gate punches its scale when it multiplies
};

// The impact sparks a broken cell throws: embers flung out, slowed by drag, fading.
struct SparkTemplate {
  bool UseEdgeColor = true;  // the field's edge colour, else Color
  Rgba Color{1, 1, 1, 1};
  std::int32_t Burst = 10;
  float Size = 0.6f;   // in cells (at least 0.03 world units)
  float Speed = 4;     // world units per second
  float LifeMin = 0.2f, LifeMax = 0.45f;
  float Drag = 3;      // per second: the speed falls by this fraction of itself each second
};

struct UiTemplate {
  bool Panel = true;   // the pick panel; without it a full bar resets
  bool Finger = true;  // the hint finger that plays the picks
};

struct CreativeRuntimeAssets {
  std::map<std::string, ShooterTemplate> Shooters;
  std::map<std::string, GateTemplate> Gates;
  std::map<std::string, SparkTemplate> Sparks;
  UiTemplate UI;
  std::string Player, Gate, Spark;  // the defaults by name; empty: the built-in ones

  // The creative's template (its own name, else the default); the built-in one when neither is set.
  ShooterTemplate ShooterFor(const CreativeConfig& c) const;
  GateTemplate GateFor(const CreativeConfig& c) const;
  SparkTemplate SparkFor(const CreativeConfig& c) const;
};

ORV_RECORD(CreativeTheme, Background, FieldFill, FieldEdge, FillBands, BarColor, Accent)
ORV_RECORD(BloomSettings, Override, Threshold, Intensity, Scatter, Tint)
ORV_RECORD(FieldSettings, Style, Width, Height, CellSize, CenterOffset, CellHp, SortingOrder, FillBandCells,
           ScrollSpeed, RotationSpeed, TerrainFloorFrac, TerrainAmplitudeFrac, TerrainRoughness,
           TerrainSolidAbove, Seed, ThicknessFrac, ChevronPeriodCells, ChevronOverlapCells,
           ChevronHalfWidthCells, CloseRingSpeedCells, CloseRingStartFrac, CloseRingMinFrac,
           CloseRingOuterFrac, BrickInnerRadius, BrickOuterRadius, BrickBandThickness, BrickBandGap,
           BrickArc, BrickSeamFrac, BrickCloseSpeed, FallingIslands, IslandAnchor, IslandGravity,
           IslandSpin, IslandSideKick, IslandLifetime, IslandFade, IslandMinCells)
ORV_RECORD(PlayerSettings, StartPos, InitialHeading, Move, MoveSpeed, MoveSmoothTime, TurnSpeed,
           CollideTerrain, RotateBodyToHeading, OrbitMoveRadius, OrbitMoveDegPerSec, MuzzleCount,
           MuzzleMotion, SweepArcDegrees, SweepSpeed, SweepSpeedSpread, OrbitDegPerSec, OrbitRadius,
           HideIdleMuzzles, Scale, OverrideVisuals, InsideSprite, OutsideSprite, InsideColor, OutsideColor,
           CustomSkinPrefab)
ORV_RECORD(WeaponConfig, Kind, Description, DisplayName, Price, Icon, Color, FireRate, Damage,
           ProjectileSpeed, ProjectileSize, ProjectileHitRadius, ImpactRadiusCells, Lifetime, ShotCount,
           ShotSpreadDegrees, PelletCount, SpreadDegrees, MissileCount, BeamWidth, BeamDuration,
           BeamRangeCells, BeamImpactRadiusCells, PulseRadiusCells, PulseRangeCells, StarArmCount,
           StarArmAngleOffset, StarRadiusCells, StarSpinDegPerSec, StarDuration, StarScaleUpTime,
           StarMaxScale, ExplosionRadiusCells, ExplosionFxLifetime, ExplosionCarveDelay, ChainCount,
           ChainRangeCells, LightningBranches, LightningSpreadDegrees, LightningRadiusCells,
           LightningWidth, LightningJitter)
ORV_RECORD(WeaponOverrides, Enabled, OvFireRate, FireRate, OvDamage, Damage, OvColor, Color,
           OvProjectileSpeed, ProjectileSpeed, OvProjectileSize, ProjectileSize, OvImpactRadius,
           ImpactRadiusCells, OvShotCount, ShotCount, OvPelletCount, PelletCount, OvBeamWidth, BeamWidth,
           OvExplosionRadius, ExplosionRadiusCells, OvPulseRadius, PulseRadiusCells, OvDisplay,
           DisplayName, Price, Icon)
ORV_RECORD(SparkOverrides, Enabled, OvColor, Color, OvSize, SizeMultiplier, OvSpeed, SpeedMultiplier,
           OvAmount, AmountMultiplier)
ORV_RECORD(GateSpawn, Position, RotationDeg, Scale, Multiplier, HalfWidth, SpreadDegrees, Sprite, SpriteColor,
           TextColor, Drift, DriftAxis, DriftCustomDir, DriftAmplitude, DriftSpeed, DriftPhase)
ORV_RECORD(ChargeSettings, Mode, SecondsToFull, HitsToFull)
ORV_RECORD(PickSettings, ChoicesPerPanel, Result, RandomChoices)
ORV_RECORD(ProgressionPick, Weapon, SlotMode, Slot, Special, Overrides)
ORV_RECORD(DemoSettings, AutoPlay, AutoPickDelay, RandomAutoPick)
ORV_RECORD(CreativeConfig, CreativeName, PlayerTemplate, GateTemplate, SparkPrefab, Recorded, StartOnKey, StartKey, Theme, Bloom, CameraOrthoSize,
           CameraPosition, CameraFollowsShooter, CameraFollowYOffset, CameraFollowLerp, Field, Player,
           Weapons, WeaponPool, StartingWeaponIndex, StartWeapon, StartWeaponOverrides, Progression,
           PlaceholderWeapons, Charge, Picks, Demo, GateMode, Gates, Spark)

ORV_RECORD(MuzzleTemplate, Position, AngleDeg)
ORV_RECORD(ShooterTemplate, FrontProbe, Muzzles, Aim, UseTarget, Target, Bar, Hull)
ORV_RECORD(GateTemplate, ForwardOnly, PulseOnHit)
ORV_RECORD(SparkTemplate, UseEdgeColor, Color, Burst, Size, Speed, LifeMin, LifeMax, Drag)
ORV_RECORD(UiTemplate, Panel, Finger)
ORV_RECORD(CreativeRuntimeAssets, Shooters, Gates, Sparks, UI, Player, Gate, Spark)

template <typename J>
void from_json(const J& j, Rgba& c) {
  const auto& a = j.template get_ref<const typename J::array_t&>();
  if (a.size() != 3 && a.size() != 4) throw nlohmann::json::type_error::create(302, "a colour is 3 or 4 numbers", &j);
  float v[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i].is_number()) throw nlohmann::json::type_error::create(302, "a colour is 3 or 4 numbers", &j);
    v[i] = a[i].template get<float>();
  }
  c = Rgba(v[0], v[1], v[2], v[3]);
}
template <typename J>
void from_json(const J& j, XY& p) {
  const auto& a = j.template get_ref<const typename J::array_t&>();
  if (a.size() != 2 || !a[0].is_number() || !a[1].is_number())
    throw nlohmann::json::type_error::create(302, "a vector is 2 numbers", &j);
  p = XY(a[0].template get<float>(), a[1].template get<float>());
}

// Largest creative file read, and the bounds on what a file may ask for.
inline constexpr std::size_t kMaxCreativeBytes = 1 << 20;
inline constexpr std::int64_t kMaxFieldCells = 400000;
inline constexpr int kMaxListEntries = 64;

struct CreativeReadResult {
  std::optional<CreativeConfig> config;
  std::string error;  // names the field: "Field.Width: 0 is below 1"
};

struct RuntimeAssetsReadResult {
  std::optional<CreativeRuntimeAssets> assets;
  std::string error;  // names the field: "Shooters.Turret.Aim: 4 is not one of 0 to 2"
};
RuntimeAssetsReadResult ReadRuntimeAssets(std::string_view text);
RuntimeAssetsReadResult LoadRuntimeAssets(const std::string& path);
// A creative's template names against the assets: empty when they all resolve, else the error
// naming the creative's field.
std::string CheckTemplates(const CreativeConfig& c, const CreativeRuntimeAssets& assets);

// Reads a creative from its text: a JSON object of CreativeConfig's fields.
CreativeReadResult ReadCreative(std::string_view text);
// Reads the file; a missing or unreadable file is an error naming the path.
CreativeReadResult LoadCreative(const std::string& path);

}  // namespace orv::creatives
