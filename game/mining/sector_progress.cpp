/*
 * Caches the player's place in the run as small integers over the preference store. A getter fills
 * its slot on first use; a setter updates slot and store together and flushes. Unlocking,
 * travelling, marking galaxies seen and noting a new best emit their signal only after that, so
 * listeners read the new values. Install lets a replaced save drop the cache and routes the
 * progression hooks to these methods.
 */
#include "game/mining/sector_progress.h"

#include <algorithm>
#include <map>

#include "engine/platform/prefs.h"
#include "game/seams/run_hooks.h"
#include "game/state/local_save.h"
#include "game/mining/run_saved_keys.h"

namespace orv::run {

namespace {
// Zero can mean unread because ReadCached raises what it reads to at least 1. In the map 0 is a
// real answer, so there the presence of an entry shows that a galaxy was read.
struct Cache {
  std::int32_t sector = 0, galaxy = 0, highest = 0, seen = 0;  // 0: not read yet
  std::map<std::int32_t, std::int32_t> best;
};
Cache& C() {
  static Cache c;
  return c;
}
std::int32_t AtLeastOne(std::int32_t v) { return v < 2 ? 1 : v; }
std::int32_t ReadCached(std::int32_t& slot, const StoredInt& stored) {
  if (slot == 0) slot = AtLeastOne(stored.Get());
  return slot;
}
void WriteCached(std::int32_t& slot, const StoredInt& stored, std::int32_t value) {
  // The slot takes the bounded value, so the cache agrees with what is stored rather than with
  // what was asked for.
  slot = stored.Bounded(AtLeastOne(value));
  stored.Set(slot);
  Prefs().Save();
}
}  // namespace

Signal<>& SectorProgress::GalaxyChanged() {
  static Signal<> s;
  return s;
}
Signal<>& SectorProgress::BestChanged() {
  static Signal<> s;
  return s;
}

std::int32_t SectorProgress::Current() { return ReadCached(C().sector, SavedInts::kSector); }
void SectorProgress::SetCurrent(std::int32_t sector) { WriteCached(C().sector, SavedInts::kSector, sector); }
std::int32_t SectorProgress::Galaxy() { return ReadCached(C().galaxy, SavedInts::kGalaxy); }
std::int32_t SectorProgress::HighestUnlockedGalaxy() { return ReadCached(C().highest, SavedInts::kHighestGalaxy); }
bool SectorProgress::IsGalaxyUnlocked(std::int32_t galaxy) { return galaxy >= 1 && galaxy <= HighestUnlockedGalaxy(); }

// Only raises the mark: with 3 unlocked, asking for 2 or 3 returns false without a write or a
// signal. A jump to 5 opens 4 as well, since IsGalaxyUnlocked compares with the highest.
bool SectorProgress::UnlockGalaxy(std::int32_t galaxy) {
  if (HighestUnlockedGalaxy() >= galaxy) return false;
  WriteCached(C().highest, SavedInts::kHighestGalaxy, galaxy);
  GalaxyChanged().Emit();
  return true;
}

void SectorProgress::TravelTo(std::int32_t galaxy) {
  // Both values change before the single flush, so the new galaxy is saved together with sector 1.
  C().galaxy = SavedInts::kGalaxy.Bounded(AtLeastOne(galaxy));
  C().sector = 1;
  SavedInts::kGalaxy.Set(C().galaxy);
  SavedInts::kSector.Set(1);
  Prefs().Save();
  GalaxyChanged().Emit();
}

std::int32_t SectorProgress::SeenGalaxy() { return ReadCached(C().seen, SavedInts::kSeenGalaxy); }
bool SectorProgress::HasUnseenGalaxy() { return SeenGalaxy() < HighestUnlockedGalaxy(); }

void SectorProgress::MarkGalaxiesSeen() {
  if (!HasUnseenGalaxy()) return;
  WriteCached(C().seen, SavedInts::kSeenGalaxy, HighestUnlockedGalaxy());
  // The current galaxy is unchanged, but HasUnseenGalaxy now answers differently, so its listeners
  // are told.
  GalaxyChanged().Emit();
}

std::string SectorProgress::BestKeyFor(std::int32_t galaxy) {
  return SavedKeys::BestSectorKey(galaxy);
}

std::int32_t SectorProgress::BestCompletedIn(std::int32_t galaxy) {
  const std::int32_t k = galaxy > 1 ? galaxy : 1;
  if (auto it = C().best.find(k); it != C().best.end()) return it->second;
  const StoredInt stored = SavedInts::BestSector(k);
  std::int32_t value = 0;
  if (stored.Has()) {
    value = std::max(0, stored.Get());
  } else if (k == 1) {
    // An old save without the key: everything before the current sector of galaxy 1 was cleared.
    value = Galaxy() == 1 ? std::max(0, Current() - 1) : 0;
    // Stored at once because the inference depends on where the player is now: at sector 7 of
    // galaxy 1 it gives 6, from another galaxy 0. Other galaxies without a key answer 0 and write
    // nothing.
    SetBest(1, value);
  }
  C().best[k] = value;
  return value;
}

// Takes lower values too and emits nothing; NoteCompletedIn is the path that only raises the best
// and announces it.
void SectorProgress::SetBest(std::int32_t galaxy, std::int32_t value) {
  const std::int32_t k = AtLeastOne(galaxy);
  const std::int32_t v = SavedInts::BestSector(k).Bounded(value);
  C().best[k] = v;
  SavedInts::BestSector(k).Set(v);
  Prefs().Save();
}

// One past the best, or 0 for another galaxy with nothing completed. With a best of 4, another
// galaxy gives 5; the current one gives 8 at sector 8 and still 5 at sector 2.
std::int32_t SectorProgress::HighestReachedIn(std::int32_t galaxy) {
  const std::int32_t b = BestCompletedIn(galaxy);
  if (AtLeastOne(galaxy) != Galaxy()) return b < 1 ? 0 : b + 1;
  return std::max(b + 1, Current());
}

void SectorProgress::NoteCompletedIn(std::int32_t galaxy, std::int32_t sector) {
  if (BestCompletedIn(galaxy) >= sector) return;
  SetBest(galaxy, sector);
  BestChanged().Emit();
}

void SectorProgress::Advance() { SetCurrent(Current() + 1); }
void SectorProgress::ResetToFirst() { SetCurrent(1); }

void SectorProgress::DropCache() { C() = Cache{}; }

void SectorProgress::Install() {
  // A save replaced under a running game (a cloud restore) is read afresh, or the values cached
  // before it would be written back over it at the next advance.
  LocalSave::RegisterCacheDropper(RunSavedKeys::kSectorProgressCache, [] { DropCache(); });
  // Held for the process (the answers are static); installed again only once cleared.
  using H = orv::SectorProgressHooks;
  static HookHandles held;
  // The first hook stands for all four: while it is installed, a repeated call leaves the handlers
  // alone.
  if (H::CurrentPlanetHandler.Installed()) return;
  held.Clear();
  held += H::CurrentPlanetHandler.Install([] { return Current(); });
  held += H::GalaxyHandler.Install([] { return Galaxy(); });
  held += H::HighestGalaxyHandler.Install([] { return HighestUnlockedGalaxy(); });
  held += H::BestSectorHandler.Install([](std::int32_t g) { return BestCompletedIn(g); });
}

}  // namespace orv::run
