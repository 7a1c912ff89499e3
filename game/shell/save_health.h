#pragma once
// Tells the player what the preference store cannot do for them: a save file that was damaged and
// set aside at start, a device where nothing can be kept, and saves that fail (a full or broken
// disk) and later land again. The store itself retries; this only decides what to say and when.
#include <string>

#include "engine/core/game_object.h"

namespace orv {

class SaveHealth {
 public:
  enum class Notice { None, MovedAside, NotKept, Failing, WorksAgain };

  // What start-up found; said once, before anything about later saves.
  void SetStart(bool moved_aside, bool not_kept);
  // The store's state this frame; answers the notice to show now (at most one a frame). A failure
  // is said when it starts and its end when saves land again, not on every retry.
  Notice Step(bool last_commit_failed);

  // The notice's text in the current language.
  static std::string Text(Notice n);

 private:
  Notice start_ = Notice::None;
  bool failing_ = false;
};

// On the service root: reads the process store each frame and shows the notices as warning toasts
// once the popup layer is there to show them.
class SaveHealthController final : public Component {
 public:
  // Set by the client before the root exists.
  static inline bool StartMovedAside = false;
  static inline bool StartNotKept = false;

  void Awake() override;
  void Update() override;

 private:
  SaveHealth health_;
  SaveHealth::Notice waiting_ = SaveHealth::Notice::None;
};

}  // namespace orv
