#pragma once
// Everything the player owns of satellites, one record under "orvantis.satellites" (carried by the
// cloud save). Loaded once and cached; an unreadable stored text is kept aside under
// "<key>.unreadable" and the player starts from a fresh record. Loaded values are bounded, and an
// observatory stamp in the future (a device clock that was set ahead) is rebased to now.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/json_record.h"

namespace orv::satellites {

struct SatelliteData {
  bool Unlocked = false;
  std::int64_t Currency = 0;
  std::vector<std::string> UnlockedStars;
  std::int32_t ZenithCount = 0;
  std::vector<std::string> EquippedIds;
  std::int32_t UnlockedSlots = 1;
  bool ObservatoryStarted = false;
  double ObservatoryStored = 0;
  std::int64_t ObservatoryAnchor = 0;
  std::vector<std::string> NewIds;
  float SkyScroll = -1;
  bool TabOpened = false;
  bool TabOpenedSeeded = false;

  // "" for a negative slot or one beyond the list.
  const std::string& GetEquippedId(int slot) const;
  // Nothing for a negative slot; the list grows with empty entries up to the slot.
  void SetEquippedId(int slot, const std::string& id);
};
ORV_RECORD(SatelliteData, Unlocked, Currency, UnlockedStars, ZenithCount, EquippedIds, UnlockedSlots,
           ObservatoryStarted, ObservatoryStored, ObservatoryAnchor, NewIds, SkyScroll, TabOpened, TabOpenedSeeded)

// Bounds a loaded record: what play cannot reach is held within reach, so nothing downstream
// overflows or spends a balance that never existed.
void NormaliseSatelliteData(SatelliteData& d, std::int64_t now_unix_seconds);

class SatelliteSave {
 public:
  static constexpr const char* kOwner = "Satellites";
  static constexpr std::size_t kMaxListEntries = 4096;
  static constexpr std::int32_t kMaxSlots = 16;

  // The record, loaded on first use.
  static SatelliteData& Get();
  // Writes the record (no flush); nothing when none is loaded.
  static void Save();
  // Writes and flushes the store.
  static void ForceSave();
  // Forgets the cached record (a cloud restore replaced the saved keys).
  static void DropCache();
  // Raised by every load and drop, so derived caches can tell the record changed.
  static int Generation();
  // Registers DropCache with the local save's restore.
  static void RegisterWithLocalSave();
};

}  // namespace orv::satellites
