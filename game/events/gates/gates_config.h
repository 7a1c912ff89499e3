#pragma once
// The gates runner's tuning, its level records and the upgrade formulas that both the world and
// the level generator use. Levels are made from their number and these values alone, so every
// device must run with the same values: the defaults here are the shipped ones.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "game/events/gates/gates_records.h"
#include "game/seams/record_kinds.h"

namespace orv::gates {

enum class GatesFireMode : std::uint8_t { Projectile = 0, Beam = 1 };
enum class GatesShotStyle : std::uint8_t { Single = 0, Lance = 1, Scatter = 2, Chain = 3, Mortar = 4 };
enum class GatesGateOp : std::uint8_t { Add = 0, Multiply = 1, Divide = 2 };
enum class GatesSpawnKind : std::uint8_t { Rock = 0, GateRow = 1 };
enum class GatesRowShape : std::uint8_t { Pair = 0, LeftOnly = 1, RightOnly = 2, Full = 3 };
enum class GatesRewardKind : std::uint8_t { None = 0, Drones = 1, Weapon = 2, Hero = 3 };
enum class GatesUpgradeTrack : std::uint8_t { StartingDrones = 0, Damage = 1, FireRate = 2, Armor = 3 };
using events::GatesOutcome;
using events::GatesRunOutcome;

// Two tuning values: the first at difficulty 0, the second at difficulty 1.
struct GatesPair {
  float a = 0, b = 0;
};

struct GatesWeaponDef {
  AttackKind Kind = AttackKind::Basic;
  GatesShotStyle Style = GatesShotStyle::Single;
  Color Tint{0.2f, 1, 1, 1};
  float FireRateMul = 1;
  float Damage = 1;
  int Pierce = 0;
  int Rays = 1;
  float SpreadDeg = 0;
  float SplashRadius = 0;
  int ChainTargets = 0;
  float ChainRange = 4.5f;
  float ChainDamage = 0.6f;
  float BulletSpeed = 32;
  Vec2 BulletSize{0.18f, 0.55f};
  float BeamWidth = 0.06f;
  float BeamDuration = 0.08f;
  float PowerEstimate = 1;

  // "Content.Gates.Weapon." and the style's name.
  std::string NameKey() const;
};

struct GatesHeroDef {
  std::string NameKey = "Events.Gates.Hero.Bolt";
  Color Tint{1, 0.85f, 0.4f, 1};
  float FireRate = 2;  // shots per second
  GatesWeaponDef Weapon;
  float PowerEstimate = 6;
};

struct GatesGateDef {
  GatesGateOp Op = GatesGateOp::Add;
  int Value = 0;
  bool Growing = false;  // the value rises as the gate is shot

  static GatesGateDef Grow(int v) { return {GatesGateOp::Add, v, true}; }
  static GatesGateDef Mul(int v) { return {GatesGateOp::Multiply, v, false}; }
  static GatesGateDef Div(int v) { return {GatesGateOp::Divide, v, false}; }
  friend bool operator==(const GatesGateDef&, const GatesGateDef&) = default;
};

struct GatesReward {
  GatesRewardKind Kind = GatesRewardKind::None;
  int Amount = 0;  // drones, the weapon index or the hero index
  bool Mystery = false;  // drawn hidden; the rules are the same
  friend bool operator==(const GatesReward&, const GatesReward&) = default;
};

// One timed entry of a level: a rock or a gate row entering at the top of the field.
struct GatesSpawn {
  float Time = 0;
  GatesSpawnKind Kind = GatesSpawnKind::Rock;
  float X = 0;
  int RockRadius = 0;  // cells
  double Hp = 1;
  GatesReward Reward;
  bool Cover = false;  // stops at PinY and stays
  float PinY = 0;
  GatesRowShape Shape = GatesRowShape::Pair;
  GatesGateDef Left, Right;  // LeftOnly and Full use Left; RightOnly uses Right
  friend bool operator==(const GatesSpawn&, const GatesSpawn&) = default;
};

struct GatesBossDef {
  float Time = 0;
  int Radius = 0;  // cells
  double Hp = 0;
  float Speed = 0;  // world units per second while it descends within range
  float MinionInterval = 0;  // seconds; 0 throws nothing
  int MinionRadius = 0;
  double MinionHp = 0;
  friend bool operator==(const GatesBossDef&, const GatesBossDef&) = default;
};

struct GatesLevelDef {
  int Level = 1;
  float ScrollSpeed = 0;
  float TimeLimit = 0;
  int StartArmy = 1;  // drones plus the ship, before upgrades
  int StartWeapon = 0;
  std::vector<GatesSpawn> Spawns;  // by Time
  GatesBossDef Boss;
  float Difficulty = 0;
  int ExpectedArmyAtBoss = 0;
  double ExpectedDpsAtBoss = 0;
  friend bool operator==(const GatesLevelDef&, const GatesLevelDef&) = default;
};

struct GatesUpgradeLevels {
  int StartingDrones = 0, Damage = 0, FireRate = 0, Armor = 0;

  int Get(GatesUpgradeTrack t) const;
  void Set(GatesUpgradeTrack t, int level);
  int Total() const { return StartingDrones + Damage + FireRate + Armor; }
  std::string Text() const;  // "D{0}/Dm{1}/F{2}/A{3}"
  friend bool operator==(const GatesUpgradeLevels&, const GatesUpgradeLevels&) = default;
};

struct GatesConfig {
  // Look
  float WorldPanelScale = 4;
  float BeamWidthScale = 1.3f;
  Color BackgroundColor{0.0745f, 0.0745f, 0.0745f, 1};
  Color Accent{0.7019608f, 0.6156863f, 1, 1};
  Color ShipColor{1, 1, 1, 1};
  Color DroneColor{1, 1, 1, 1};
  Color GateBlue{0.15f, 0.55f, 1, 1};
  Color GateRed{1, 0.2f, 0.28f, 1};
  Color PrizeColor{1, 0.78f, 0.2f, 1};
  Color BossBody{0.2f, 0.04f, 0.05f, 1};
  Color BossFlash{1, 0.38f, 0.25f, 1};
  Color DangerColor{1, 0.25f, 0.2f, 1};
  Color ArmyGainColor{0.45f, 1, 0.55f, 1};
  Color ArmyLossColor{1, 0.35f, 0.35f, 1};
  float DustDrift = 0.35f;
  // Field and screen
  float FieldWidth = 18;
  float FieldHeight = 32;
  float ShipY = 6.5f;
  float SpawnMargin = 1;
  float HudTopReserve = 0.08f;
  float HudBottomReserve = 0.07f;
  float FieldDrop = 0.05f;
  // Ship control
  float DragSensitivity = 1.25f;
  float ShipFollow = 18;
  float ShipMaxSpeed = 40;
  float EdgeMargin = 1.2f;
  // Firing
  GatesFireMode FireMode = GatesFireMode::Projectile;
  float ShipFireRate = 5;
  float DroneFireRate = 2;
  float WeaponRange = 13;
  float WeaponLevelBonus = 0.3f;
  float ShotDamage = 0.25f;
  // Formation
  float FormationSpacing = 0.5f;
  float FormationHole = 9;
  float FormationYScale = 0.7f;
  float FootprintShare = 0.85f;
  int VisibleDroneCap = 90;
  float PourPerSecond = 30;
  float ShipSize = 2;
  float ShipDrawScale = 0.9f;
  float DroneSize = 0.8f;
  // Weapons and heroes
  std::vector<GatesWeaponDef> Weapons = DefaultWeapons();
  std::vector<GatesHeroDef> Heroes = DefaultHeroes();
  int MaxHeroes = 2;
  // Upgrades
  int UpgradeCap = 25;
  int UpgradeDronesPerLevel = 1;
  float UpgradeDamageAtCap = 3;
  float UpgradeFireRateAtCap = 2;
  float UpgradeArmorPerLevel = 0.016f;
  float UpgradeBaseCost = 10;
  float UpgradeCostGrowth = 1.15f;
  float UpgradeFireRateCostMul = 1.5f;
  // Rocks and gates
  float CellSize = 0.5f;
  std::vector<int> RockRadii = {3, 4, 6, 6};
  float SpawnGap = 0.8f;
  float GateHeight = 2.6f;
  int HitsPerPoint = 3;
  float GateGap = 0.6f;
  int BossRadius = 10;
  // Level plan
  int GeneratorVersion = 3;
  float TimeLimit = 30;
  float BossTime = 19.5f;
  float DifficultyScale = 40;
  int SpikeEvery = 5;
  float SpikeBonus = 0.12f;
  GatesPair WindowSeconds{3.6f, 2.8f};
  int StartArmy = 5;
  float ArmyEndBase = 70;
  float ArmyEndGrowth = 80;
  float ArmyEndScale = 30;
  float ArmyEndLinear = 0.25f;
  float AssumedSkill = 0.75f;
  GatesPair GateDemand{0.88f, 0.95f};
  float GateArmyFactor = 0.8f;
  GatesPair MaxRockShare{0.5f, 0.85f};
  GatesPair WaveShare{0.7f, 1};
  GatesPair PrizeShare{0.22f, 0.42f};
  GatesPair BigShare{0.5f, 0.85f};
  GatesPair CoverShare{1.2f, 2.2f};
  float WeaponHpExponent = 0.25f;
  GatesPair BossSeconds{6.5f, 7};
  GatesPair BossMinionInterval{3, 1.8f};
  float BossMinionShare = 0.12f;
  // Content by level: the first level that has it
  int RedGatesFrom = 2;
  int WeaponPrizeFrom = 2;
  int BigRocksFrom = 3;
  int CoverFrom = 4;
  int ChoiceFrom = 5;
  int SwarmFrom = 6;
  int MysteryFrom = 8;
  int FixedGatesFrom = 10;
  int HeroesFrom = 12;
  // Expected upgrades
  int ExpectedUpgradesFrom = 24;
  float ExpectedSpendScale = 1.2f;

  // The entry at `index` clamped into the list; a fresh default record for an empty list.
  const GatesWeaponDef& Weapon(int index) const;
  const GatesHeroDef& Hero(int index) const;

  static std::vector<GatesWeaponDef> DefaultWeapons();
  static std::vector<GatesHeroDef> DefaultHeroes();
};

// The upgrade formulas, in single precision unless stated.
struct GatesUpgrades {
  static int StartBonus(const GatesConfig& c, const GatesUpgradeLevels& u);
  static float Step(float at_cap, int level, int cap);
  static float DamageMul(const GatesConfig& c, const GatesUpgradeLevels& u);
  static float FireRateMul(const GatesConfig& c, const GatesUpgradeLevels& u);
  static float ArmorShare(const GatesConfig& c, const GatesUpgradeLevels& u);
  static int ReducedLoss(float armor_share, int loss);
  static int Cost(const GatesConfig& c, GatesUpgradeTrack track, int next_level);
  static float ExpectedSpend(const GatesConfig& c, int level);
  // Buys the cheapest next level (the earlier track on a tie) while the gems last.
  static GatesUpgradeLevels Greedy(const GatesConfig& c, float gems);
  // What the level plan assumes a player at `level` owns.
  static GatesUpgradeLevels Expected(const GatesConfig& c, int level);
};

// The camera a playfield is fitted to: an orthographic half height and a position (depth kept).
struct GatesCamera {
  float OrthographicHalfHeight = 1;
  Vec3 Position;
};

// The field in world units and where it lies on the screen.
class GatesPlayfield {
 public:
  GatesPlayfield(float width, float height);
  float Width() const { return width_; }
  float Height() const { return height_; }
  float Left() const { return -width_ / 2; }
  float Right() const { return width_ / 2; }
  float Top() const { return height_; }
  float PixelsPerUnit() const { return pixels_per_unit_; }
  const Rect& ScreenRect() const { return screen_rect_; }
  // Fits the field into the safe area less the HUD's reserves (shares of the safe height) and
  // moved down by `drop`; a safe area without size means the whole screen.
  void FitCamera(GatesCamera& camera, Vec2 screen, Rect safe, float top_reserve, float bottom_reserve, float drop);

 private:
  float width_, height_;
  float pixels_per_unit_ = 1;
  Rect screen_rect_;
};

}  // namespace orv::gates
