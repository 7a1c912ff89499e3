#pragma once
// The credit multiplier's info button inside a mode with a boost info of its own: the mode
// registers the popup kind it opens there instead of the breakdown, and the question whether the
// player is in the mode now. Filled by the modes' registrations at start, read after.
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "wire/events/event_mode_id.h"

namespace orv {

struct ModeBoostInfo {
  events::EventModeId mode;
  std::string popup_kind;
  std::function<bool()> in_mode;
};

class ModeBoostInfos {
 public:
  // False (and nothing changes) for a mode registered already, or one without a kind or a question.
  static bool Register(ModeBoostInfo info) {
    if (info.popup_kind.empty() || !info.in_mode) return false;
    const events::EventModeId mode = info.mode;
    return All().emplace(mode, std::move(info)).second;
  }
  // The mode the player is in now, by id order; null on the main run.
  static const ModeBoostInfo* Active() {
    for (const auto& [mode, info] : All())
      if (info.in_mode()) return &info;
    return nullptr;
  }

 private:
  static std::map<events::EventModeId, ModeBoostInfo>& All() {
    static std::map<events::EventModeId, ModeBoostInfo> all;
    return all;
  }
};

struct ModeBoostInfoRegistration {
  explicit ModeBoostInfoRegistration(ModeBoostInfo info) { ModeBoostInfos::Register(std::move(info)); }
};

}  // namespace orv
