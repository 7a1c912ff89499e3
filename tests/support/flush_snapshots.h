#pragma once
// A preference store that keeps a copy of itself at every flush: what a kill -9 right after that
// flush leaves behind, for tests that relaunch from each of those moments.
#include <vector>

#include "engine/platform/prefs.h"

namespace orv::test {

class FlushSnapshots final : public MemoryPreferenceStore {
 public:
  explicit FlushSnapshots(const MemoryPreferenceStore& from) : MemoryPreferenceStore(from) {}
  bool Save() override {
    taken.push_back(static_cast<const MemoryPreferenceStore&>(*this));
    return MemoryPreferenceStore::Save();
  }
  std::vector<MemoryPreferenceStore> taken;
};

}  // namespace orv::test
