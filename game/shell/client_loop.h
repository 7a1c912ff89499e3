#pragma once
// The client's frame loop over the window host. Headless frames advance on a fixed 1/60 s step
// and are paced to real time by default, so answers from the server arrive at the game time a
// player would see them; unpaced they run as fast as possible. Scripted input is fed before each
// frame.
#include <functional>

#include "engine/render/window.h"

namespace orv {

class InputPlayer;

struct ClientLoop {
  LoopLimits limits;
  bool paced = true;
  InputPlayer* input = nullptr;
  std::function<void()> before_last_present;
  // After each frame is presented: the thread CPU of presenting it and the wall time of its tick
  // and present (seconds).
  std::function<void(double present_cpu, double wall)> after_frame;
  // After this many frames the code pages mapped so far are given back (ReleaseIdleCodePages, on
  // a worker): the first seconds of play compile the scene's shaders and the states first drawn,
  // whose code (LLVM's, under a software GL driver) later frames rarely run again. 0: never.
  int release_code_after_frames = 0;
};

struct ClientLoopEnd {
  int frames = 0;
  double game_seconds = 0;
  // The loop came to its last frame (a limit or the game's own quit), which ran before_last_present;
  // false when it was stopped from outside (a signal, the window closed) between frames.
  bool reached_end = false;
};
ClientLoopEnd RunClientLoop(const ClientLoop& loop);

// True when the video driver SDL chose shows nothing to a player (no display was found).
bool VideoDriverIsInvisible();

}  // namespace orv
