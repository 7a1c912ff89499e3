#pragma once
// The stored-record targets' input: the first byte picks a record, the rest is its stored text in
// a fresh store. The record's round reads it as its owner does and answers what it wrote; a second
// round over that must answer the same (reading what was written is stable).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/clock.h"
#include "engine/platform/prefs.h"
#include "fuzz/fuzz_check.h"
#include "game/state/save_scheduler.h"

namespace orv::fuzz {

struct RecordRound {
  const char* key;
  std::function<std::string()> round;
};

inline int RunRecordRound(const std::vector<RecordRound>& entries, const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const bool init = [] {
    clock::SetFakeUnixMillis(1'700'000'000'000);
    SaveScheduler::Detach();
    return true;
  }();
  (void)init;
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  const RecordRound& entry = entries[data[0] % entries.size()];
  Prefs().SetString(entry.key, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const std::string first = entry.round();
  const std::string second = entry.round();
  ORV_FUZZ_CHECK(first == second);
  return 0;
}

}  // namespace orv::fuzz
