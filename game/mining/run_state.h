#pragma once
// The saved planet in progress of the main run: its damaged cells, the ship pose and the skill
// timers, so that a restart puts the player back on the same planet. One record under
// "orvantis.runstate", written and flushed at once. Everything read back is outside input (the
// key travels in cloud saves); the grid clamps the cells, the readers here check the rest.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"
#include "engine/platform/json_record.h"
#include "engine/platform/math.h"
#include "wire/save/saved_keys.h"
#include "game/mining/run_saved_keys.h"

namespace orv::run {

class MiningGrid;
class PlayerShip;

struct RunStateDto {
  bool HasState = false;
  std::int32_t PlanetIndex = 0;
  std::int32_t GalaxyIndex = 1;
  std::vector<std::int32_t> CellIdx;
  std::vector<double> CellHp;
  std::vector<std::uint8_t> CellKind;
  bool HasShip = false;
  float ShipX = 0, ShipY = 0;
  float HeadingX = 0, HeadingY = 0;
  std::int32_t ComboStreakBlocks = 0;
  BigDouble ComboStreakIncome;
  std::vector<std::int32_t> SkillKind;
  std::vector<float> SkillCooldown;
  std::vector<float> SkillActive;
  std::vector<float> SkillFillWindow;
  std::vector<std::int32_t> SkillProgress;
};
ORV_RECORD(RunStateDto, HasState, PlanetIndex, GalaxyIndex, CellIdx, CellHp, CellKind, HasShip, ShipX, ShipY,
           HeadingX, HeadingY, ComboStreakBlocks, ComboStreakIncome, SkillKind, SkillCooldown, SkillActive,
           SkillFillWindow, SkillProgress)

class RunState {
 public:
  static constexpr const char* kKey = RunSavedKeys::kRunState;

  static void EnsureLoaded();
  static bool HasStateFor(std::int32_t galaxy, std::int32_t planet);
  static const std::vector<std::int32_t>& CellIdx();
  static const std::vector<double>& CellHp();
  static const std::vector<std::uint8_t>& CellKind();
  // A stored pose that is not finite counts as no ship.
  static bool HasShip();
  static Vec2 ShipPosition();
  static Vec2 ShipHeading();
  static const RunStateDto& Record();

  static void Capture(std::int32_t galaxy, std::int32_t planet, const MiningGrid* grid, const PlayerShip* ship,
                      std::int32_t streak_blocks = 0, const BigDouble& streak_income = BigDouble::Zero(),
                      bool flush = true);
  static void Save();
  // Writes the record under its key without flushing (a save-scheduler writer flushes it
  // together with the wallet it pays into).
  static void Write();
  static void Clear();
  static void DropCache();
  // Drops the copy held whenever the local save is replaced.
  static void Install();

  // Applies the saved skill timers to the fresh skills of a ship (the first skill of each saved
  // kind); returns how many are active or cooling down afterwards and logs that count.
  static int RestoreShipSkills(PlayerShip& ship);
};

}  // namespace orv::run
