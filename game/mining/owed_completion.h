#pragma once
// The reward of a cleared planet, owed from the moment the planet is cleared until it is
// granted. It is stored beside the sector advance and flushed with it, and granted when the
// completion popup closes or, after a quit or crash in between, at the next start; the best
// sector is recorded at the grant, so a reward can never be lost or paid twice.
#include <cstdint>
#include <optional>

#include "engine/platform/json_record.h"
#include "wire/save/saved_keys.h"
#include "game/mining/run_saved_keys.h"

namespace orv::run {

struct OwedCompletionDto {
  std::int32_t Galaxy = 1;
  std::int32_t Planet = 0;
  bool FirstClear = false;
};
ORV_RECORD(OwedCompletionDto, Galaxy, Planet, FirstClear)

class OwedCompletion {
 public:
  static constexpr const char* kKey = RunSavedKeys::kOwedCompletion;

  // Notes the reward of a cleared planet (written, not flushed: the sector advance flushes it).
  static void Owe(std::int32_t galaxy, std::int32_t planet, bool first_clear);
  // The reward waiting, if any. Stored values are outside input: a planet below 1 is none, and
  // text that cannot be read is kept under "<key>.unreadable" and counts as none.
  static std::optional<OwedCompletionDto> Pending();
  // Grants the waiting reward (a first clear: the reward hook and the best sector), forgets it
  // and flushes; false when nothing was owed.
  static bool Grant();
};

}  // namespace orv::run
