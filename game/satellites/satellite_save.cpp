/*
 * Holds the single cached satellite record and bounds what is loaded into it. Get loads on first
 * use, with NormaliseSatelliteData as the record's normalise hook; callers change the record in
 * place and then write it with Save or ForceSave. DropCache forgets it, so the next Get loads
 * again.
 */
#include "game/satellites/satellite_save.h"

#include <algorithm>
#include <cmath>

#include "game/core/server_clock.h"
#include "wire/save/saved_keys.h"
#include "game/state/local_save.h"
#include "game/state/stored_record.h"
#include "game/satellites/satellite_saved_keys.h"

namespace orv::satellites {

namespace {
constexpr std::int64_t kMaxCurrency = 1'000'000'000'000LL;
constexpr std::int32_t kMaxZenith = 100000;
constexpr std::size_t kMaxIdLength = 128;

struct State {
  StoredRecord<SatelliteData> record{SatelliteSavedKeys::kRecord, SatelliteSave::kOwner,
                                     {.normalise = [](SatelliteData& d) {
                                       NormaliseSatelliteData(d, ServerClock::NowUnixSeconds());
                                     }}};
  int generation = 0;
};
State& S() {
  static State s;
  return s;
}

// Empty ids are kept for EquippedIds, where the index is the slot: erasing one would shift the
// later satellites down a slot.
void BoundList(std::vector<std::string>& list, bool keep_empty) {
  std::erase_if(list, [&](const std::string& s) { return s.size() > kMaxIdLength || (!keep_empty && s.empty()); });
  if (list.size() > SatelliteSave::kMaxListEntries) list.resize(SatelliteSave::kMaxListEntries);
}
}  // namespace

// The reference points into the list, so a SetEquippedId call that grows the list can leave it
// dangling.
const std::string& SatelliteData::GetEquippedId(int slot) const {
  static const std::string empty;
  if (slot < 0 || static_cast<std::size_t>(slot) >= EquippedIds.size()) return empty;
  return EquippedIds[static_cast<std::size_t>(slot)];
}

void SatelliteData::SetEquippedId(int slot, const std::string& id) {
  if (slot < 0) return;
  if (EquippedIds.size() <= static_cast<std::size_t>(slot)) EquippedIds.resize(static_cast<std::size_t>(slot) + 1);
  EquippedIds[static_cast<std::size_t>(slot)] = id;
}

void NormaliseSatelliteData(SatelliteData& d, std::int64_t now) {
  d.Currency = std::clamp<std::int64_t>(d.Currency, 0, kMaxCurrency);
  d.ZenithCount = std::clamp(d.ZenithCount, 0, kMaxZenith);
  d.UnlockedSlots = std::clamp(d.UnlockedSlots, 1, SatelliteSave::kMaxSlots);
  BoundList(d.UnlockedStars, false);
  BoundList(d.NewIds, false);
  BoundList(d.EquippedIds, true);
  if (d.EquippedIds.size() > static_cast<std::size_t>(SatelliteSave::kMaxSlots))
    d.EquippedIds.resize(static_cast<std::size_t>(SatelliteSave::kMaxSlots));
  // NaN fails ordered comparisons, so it has to be caught before the min below; infinity also
  // becomes 0 and not the ceiling.
  if (!std::isfinite(d.ObservatoryStored) || d.ObservatoryStored < 0) d.ObservatoryStored = 0;
  d.ObservatoryStored = std::min(d.ObservatoryStored, 1e6);
  // A stamp ahead of the clock would hold production back until the clock caught up.
  if (d.ObservatoryAnchor > now || d.ObservatoryAnchor < 0) d.ObservatoryAnchor = d.ObservatoryStarted ? now : 0;
  if (!std::isfinite(d.SkyScroll)) d.SkyScroll = -1;
  // A record without the flag that is already unlocked counts its tab as opened; once the flag is
  // saved, later loads leave the stored TabOpened alone.
  if (!d.TabOpenedSeeded) {
    d.TabOpenedSeeded = true;
    if (d.Unlocked) d.TabOpened = true;
  }
}

SatelliteData& SatelliteSave::Get() {
  State& s = S();
  if (!s.record.has_value()) {
    s.record.Load();
    ++s.generation;
  }
  return *s.record;
}

void SatelliteSave::Save() {
  if (S().record.has_value()) S().record.Write();
}

void SatelliteSave::ForceSave() {
  if (S().record.has_value()) S().record.Save();
}

// A drop and the load that follows each raise the generation, so compare it for inequality, not
// for a step of one. References from Get must not be kept across this call.
void SatelliteSave::DropCache() {
  S().record.reset();
  ++S().generation;
}

int SatelliteSave::Generation() { return S().generation; }

void SatelliteSave::RegisterWithLocalSave() {
  LocalSave::RegisterCacheDropper(SatelliteSavedKeys::kCacheSlot, [] { DropCache(); });
}

}  // namespace orv::satellites
