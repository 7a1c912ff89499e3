#pragma once
// Clips by name. The game asks for a sound by name; the built-in set is synthesised at start-up and
// real recordings can later be registered under the same names without touching callers.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace orv {

class AudioClipRegistry {
 public:
  static AudioClipRegistry& Shared();

  // Registers under clip.name, replacing a clip of that name. Unnamed clips are refused.
  bool Add(AudioClip clip);
  bool Add(ClipPtr clip);
  ClipPtr Get(std::string_view name) const;  // null when absent
  bool Has(std::string_view name) const { return Get(name) != nullptr; }
  bool Remove(std::string_view name);
  void Clear() { clips_.clear(); }
  std::size_t Count() const { return clips_.size(); }
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, ClipPtr, std::less<>> clips_;
};

// The names of the built-in synthesised sounds.
std::span<const std::string_view> BuiltInClipNames();
// Synthesises the built-in sounds into the registry (names from BuiltInClipNames).
void RegisterBuiltInClips(AudioClipRegistry& registry, int sample_rate = 22050);

}  // namespace orv
