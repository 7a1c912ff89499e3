#pragma once
// Settings and notifications of the running application. The shell sets the settings once at
// start; the host (window loop) reads the pacing and the input layer reads multi-touch.
#include "engine/core/signal.h"

namespace orv {

struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

class Application {
 public:
  // Frames per second the host paces to; -1 or 0 leave pacing to the platform (vsync).
  static inline int targetFrameRate = -1;
  static inline bool runInBackground = false;
  static inline int sleepTimeout = SleepTimeout::SystemSetting;
  static inline bool multiTouchEnabled = true;
  // A frame loop is running (set by the host and the fixed-step driver). Without one, code that
  // would defer work to a later frame does it at once.
  static inline bool isPlaying = false;

  static bool isFocused();
  static bool isPaused();
  // Seconds per frame the host should pace to; 0 when unpaced.
  static double TargetFrameInterval() {
    return targetFrameRate > 0 ? 1.0 / targetFrameRate : 0.0;
  }
  // Asks the host to stop; see Engine::Quit.
  static void Quit();

  // After the components' OnApplicationPause / OnApplicationFocus / OnApplicationQuit.
  static inline Signal<bool> paused;        // true: sent to the background; false: back
  static inline Signal<bool> focusChanged;  // true: focus gained
  static inline Signal<> quitting;
};

}  // namespace orv
