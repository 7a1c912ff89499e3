/*
 * Keeps one cached record of the planet in progress and moves it between the live grid and ship
 * and the preference store. The readers reach it through a helper that loads it on first use.
 * Capture overwrites it from the running game, then queues the write and, if asked, flushes it.
 * RestoreShipSkills goes the other way, into the skills of a ship. Dropping the cache makes the
 * next read load from the store again.
 */
#include "game/mining/run_state.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/platform/format.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/mining/mining_grid.h"
#include "game/mining/player_ship.h"
#include "game/state/local_save.h"
#include "game/state/stored_record.h"
#include "game/mining/run_saved_keys.h"

namespace orv::run {

namespace {
// The three vectors are scratch buffers for CaptureDamage, kept between captures so that their
// capacity is reused. The 256 is a first reservation, not a limit.
struct State {
  StoredRecord<RunStateDto> record{RunState::kKey, "RunState"};
  std::vector<std::int32_t> idx;
  std::vector<double> hp;
  std::vector<std::uint8_t> kind;
  State() {
    idx.reserve(256);
    hp.reserve(256);
    kind.reserve(256);
  }
};
State& S() {
  static State s;
  return s;
}
// The reference points into the cached record, so it must not be kept across DropCache.
RunStateDto& Rec() {
  RunState::EnsureLoaded();
  return *S().record;
}
// Every galaxy below 2 counts as 1, so a record saved with galaxy 0 still matches a query for
// galaxy 1.
std::int32_t GalaxyKey(std::int32_t g) { return g < 2 ? 1 : g; }
bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }
}  // namespace

void RunState::EnsureLoaded() {
  // A planet save that cannot be read is kept aside before the next capture replaces it.
  State& s = S();
  if (!s.record) s.record.Load();
}

bool RunState::HasStateFor(std::int32_t galaxy, std::int32_t planet) {
  const RunStateDto& r = Rec();
  return r.HasState && r.PlanetIndex == planet && GalaxyKey(r.GalaxyIndex) == GalaxyKey(galaxy);
}

const std::vector<std::int32_t>& RunState::CellIdx() { return Rec().CellIdx; }
const std::vector<double>& RunState::CellHp() { return Rec().CellHp; }
const std::vector<std::uint8_t>& RunState::CellKind() { return Rec().CellKind; }
const RunStateDto& RunState::Record() { return Rec(); }

bool RunState::HasShip() {
  const RunStateDto& r = Rec();
  return r.HasShip && Finite(r.ShipX, r.ShipY) && Finite(r.HeadingX, r.HeadingY);
}
// Returned unchecked, like the heading: the test for finite values is in HasShip, so ask that
// first.
Vec2 RunState::ShipPosition() { return {Rec().ShipX, Rec().ShipY}; }
Vec2 RunState::ShipHeading() { return {Rec().HeadingX, Rec().HeadingY}; }

void RunState::Capture(std::int32_t galaxy, std::int32_t planet, const MiningGrid* grid, const PlayerShip* ship,
                       std::int32_t streak_blocks, const BigDouble& streak_income, bool flush) {
  RunStateDto& r = Rec();
  r.HasState = true;
  r.PlanetIndex = planet;
  r.GalaxyIndex = galaxy;
  // A null grid leaves the stored cells as they were, although the planet and galaxy above are
  // already replaced; a null ship does the same for pose and skills.
  if (grid) {
    State& s = S();
    grid->CaptureDamage(s.idx, s.hp, s.kind);
    // Copied rather than moved, so the scratch buffers keep their capacity for the next capture.
    r.CellIdx.assign(s.idx.begin(), s.idx.end());
    r.CellHp.assign(s.hp.begin(), s.hp.end());
    r.CellKind.assign(s.kind.begin(), s.kind.end());
  }
  if (ship) {
    r.HasShip = true;
    r.ShipX = ship->Position().x;
    r.ShipY = ship->Position().y;
    r.HeadingX = ship->Heading().x;
    r.HeadingY = ship->Heading().y;
    const auto& skills = ship->Skills();
    // The five skill lists are parallel: entry j of each describes the same skill, so they are
    // cleared and filled together.
    r.SkillKind.clear();
    r.SkillCooldown.clear();
    r.SkillActive.clear();
    r.SkillFillWindow.clear();
    r.SkillProgress.clear();
    for (const auto& sk : skills) {
      r.SkillKind.push_back(static_cast<std::int32_t>(sk->Kind()));
      r.SkillCooldown.push_back(sk->CooldownRemaining());
      r.SkillActive.push_back(sk->ActiveTimeRemaining());
      r.SkillFillWindow.push_back(sk->ActiveFillWindow());
      r.SkillProgress.push_back(sk->ActivationProgress());
    }
  }
  r.ComboStreakBlocks = streak_blocks;
  r.ComboStreakIncome = streak_income;
  if (flush) {
    Save();
  } else {
    Write();
  }
}

void RunState::Write() {
  EnsureLoaded();
  // The largest planet's save takes milliseconds to serialise: the store does it on its writer,
  // in the same commit as the wallet written beside it.
  S().record.WriteLater();
}

void RunState::Save() {
  Write();
  Prefs().Save();
}

void RunState::Clear() {
  S().record.Erase();
  Prefs().Save();
}

// Forgets the copy without writing it, so what the store holds wins at the next read.
void RunState::DropCache() {
  S().record.reset();
}

void RunState::Install() {
  // A replaced save (a cloud restore) is read afresh rather than overwritten from the copy held.
  LocalSave::RegisterCacheDropper(RunSavedKeys::kRunSaveCache, [] { DropCache(); });
}

int RunState::RestoreShipSkills(PlayerShip& ship) {
  const RunStateDto& r = Rec();
  // Lists read from a save may differ in length, so the shortest bounds the loop: with lengths 4,
  // 4, 3, 4 and 4, three entries are used.
  const std::size_t n = std::min({r.SkillKind.size(), r.SkillCooldown.size(), r.SkillActive.size(),
                                  r.SkillFillWindow.size(), r.SkillProgress.size()});
  int restored = 0;
  std::vector<const ShipSkill*> done;  // a save naming a kind twice restores it once
  for (std::size_t j = 0; j < n; ++j) {
    for (const auto& sk : ship.Skills()) {
      if (static_cast<std::int32_t>(sk->Kind()) != r.SkillKind[j]) continue;
      // Leaving the search here, instead of going on, keeps a repeated entry from landing on
      // another skill of the same kind.
      if (std::find(done.begin(), done.end(), sk.get()) != done.end()) break;
      done.push_back(sk.get());
      sk->RestoreState(r.SkillCooldown[j], r.SkillActive[j], r.SkillFillWindow[j], r.SkillProgress[j], &ship,
                       ship.Planet(), ship.Energy());
      // Asked after the restore, so a skill that ends up neither active nor cooling down is
      // restored but not counted.
      if (sk->IsActive() || sk->IsOnCooldown()) ++restored;
      break;
    }
  }
  if (restored > 0)
    log::Info("PlanetMiningSetup", fmt::Composite("Restored runtime state on {0} skill(s) from save.", {restored}));
  return restored;
}

}  // namespace orv::run
