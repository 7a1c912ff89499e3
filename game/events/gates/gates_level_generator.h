#pragma once
// Every gates level made from its number alone: the scroll speed, the start army, a time-sorted
// list of rocks and gate rows, and the boss, planned against a model of the player (the army they
// should have at each moment, the damage they deal, the upgrades assumed at that level). Each
// operation is single precision in the order written (the build keeps floating contraction off),
// so every device produces the same level; a draw skipped or added changes every later number.
#include <limits>
#include <vector>

#include "game/events/gates/gates_config.h"
#include "game/events/gates/gates_random.h"

namespace orv::gates {

class GatesLevelGenerator {
 public:
  static GatesLevelDef Generate(const GatesConfig& cfg, int level);
  static float Difficulty(const GatesConfig& cfg, int level);
  static float TargetArmyAtBoss(const GatesConfig& cfg, int level);
  // Height a spawn falls from entering to the ship's line.
  static float Travel(const GatesConfig& cfg) { return cfg.FieldHeight + cfg.SpawnMargin - cfg.ShipY; }

 private:
  struct Region {
    float Time, XMin, XMax, HalfHeight;
  };
  struct Ctx {
    Ctx(const GatesConfig& cfg, GatesLevelDef& def, GatesRandom rng) : Cfg(cfg), Def(def), Rng(rng) {}
    const GatesConfig& Cfg;
    GatesLevelDef& Def;
    GatesRandom Rng;
    int Level = 1;
    float D = 0, T = 0, InRange = 0, Pace = 0, N = 0;
    int Weapon = 0, Heroes = 0, StartArmy = 1;
    float FireMul = 1, DamageMul = 1, HpMul = 1, NEnd = 0, TEnd = 0;
    bool CoverDone = false, CoverLeft = false;
    float CoverTime = std::numeric_limits<float>::max();
    bool ChoiceDone = false, HeroDone = false;
    std::vector<Region> Placed;
  };

  static float Blend(const Ctx& c, GatesPair p);
  static float NextBeat(Ctx& c, int beat, int since_gate, float t, bool& gate_row);
  static float Shots(const Ctx& c, float n);
  static double Dps(const Ctx& c);
  static float HitsPerSecond(const Ctx& c);
  static double ArmyHp(const Ctx& c, float share, bool big);
  static float Target(const Ctx& c, float t);
  static float PlannedGain(const Ctx& c, float t);
  static float FormationWidth(const Ctx& c);
  static int RockRadius(const Ctx& c, int size_class);
  static float RockWorldRadius(const Ctx& c, int size_class);
  static bool NextWeaponAvailable(const Ctx& c);
  static bool Overlaps(const Ctx& c, float time, float x_min, float x_max, float hh);
  static float FitTime(const Ctx& c, float base, float x_min, float x_max, float hh);
  static GatesSpawn& Rock(Ctx& c, float time, float x, int size_class, double hp);
  static std::vector<float> Lanes(Ctx& c, int count, float r);
  static void SetPair(GatesSpawn& row, bool good_left, GatesGateDef good, GatesGateDef other);

  static void PrizeRow(Ctx& c, float t, bool with_weapon);
  static void GateRow(Ctx& c, float t);
  static void Cover(Ctx& c, float t);
  static void Choice(Ctx& c, float t);
  static void Swarm(Ctx& c, float t);
  static void BigRock(Ctx& c, float t);
  static void BuildBoss(Ctx& c);
};

}  // namespace orv::gates
