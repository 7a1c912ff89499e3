#pragma once
// Tells the player what the preference store cannot do for them: a save file that was damaged and
// set aside at start, a device where nothing can be kept, and saves that fail (a full or broken
// disk) and later land again. The store itself retries; this only decides what to say and when.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/label.h"
#include "engine/platform/prefs.h"

namespace orv {

class SaveHealth {
 public:
  enum class Notice {
    None, MovedAside, MovedAsideNothingKept, NotKept, Restored, Failing, WorksAgain, Remade,
    RestoredOverFresh, FreshKeptOverCopy
  };
  // A failure is said again at this interval for as long as it lasts.
  static constexpr double kRepeatSeconds = 30;

  // What start-up found; said once, before anything about later saves. `kept_values` is what was
  // carried over from a file set aside.
  void SetStart(bool moved_aside, bool not_kept, std::size_t kept_values = 1, bool restored = false);
  // The store's state at `now` (seconds); answers the notice to show now (at most one a call). A
  // failure is said when it starts and again every kRepeatSeconds while it lasts, and its end
  // when saves land again.
  Notice Step(bool last_commit_failed, double now = 0);
  // The store's count of files made again after a deletion; a rise is told once (after any
  // start finding), a failure that follows outranks it.
  Notice StepRemade(std::int64_t times_remade);
  // What record loads did with copies set aside (a mask of StoredRecovery, engine/platform/
  // stored_text.h); kept until told, one a call, the game that came back over a fresh one first.
  void AddRecoveries(unsigned recoveries) { recovered_ |= recoveries; }
  Notice StepRecovered();

  // The notice's text in the current language; a failure says the cause the store reports.
  static std::string Text(Notice n, PreferenceStore::WriteFault fault = PreferenceStore::WriteFault::NoSpace);

 private:
  Notice start_ = Notice::None;
  bool failing_ = false;
  double said_at_ = 0;
  std::int64_t remade_ = 0;
  unsigned recovered_ = 0;
};

// The card a save notice is told on: under the strip, above every popup, on a canvas of its own
// (so it shows during the boot and over an empty scene alike), until the player taps OK. A
// notice about their progress must not pass unseen, as a toast of a second or two can; a later
// notice replaces the text.
class SaveNoticeCard {
 public:
  // A new card, hidden; it lives across scenes.
  static SaveNoticeCard Make();
  void Show(const std::string& text);
  bool Shown() const;
  void Dismiss();
  GameObject* root() const { return root_.get(); }

 private:
  Ref<GameObject> root_;
  Ref<ui::Label> text_;
};

// On the service root: reads the process store each frame and tells the notices on the notice
// card, and shows a strip at the top for as long as saves fail.
class SaveHealthController final : public Component {
 public:
  // Set by the client before the root exists.
  static inline bool StartMovedAside = false;
  static inline bool StartNotKept = false;
  static inline std::size_t StartKeptValues = 1;
  static inline bool StartRestored = false;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The strip at the top of the screen that stays while saves fail (and on a device where nothing
  // can be kept); a new one, hidden.
  static GameObject* MakeBanner();

 private:
  SaveHealth health_;
  GameObject* banner_ = nullptr;
  SaveNoticeCard notice_;
};

}  // namespace orv
