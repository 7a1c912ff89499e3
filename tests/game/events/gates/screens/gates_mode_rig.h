#pragma once
// The gates event over a scripted server and a fake clock, with its scene as the game makes it,
// behind a narrow face: the run driver's fixture and the event's headers define colours' JSON
// forms apart and cannot share a file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/hook.h"

namespace orv::events {

class GatesModeRig {
 public:
  GatesModeRig();
  ~GatesModeRig();
  HookHandles Install();  // the mode on the current run driver's switch
  bool Join();
  bool TryEnter();
  void Leave();
  void Tick(float dt);
  bool Active() const;
  bool SceneExists() const;
  bool SceneWaiting() const;
  bool ScenePlaying() const;
  std::int32_t SceneLevel() const;
  std::int32_t NextLevel() const;
  std::int32_t Tokens() const;
  // The lobby's start button, and the refusal it tells.
  void TapStart();
  std::string RefusalShown() const;
  // What the scene told the game's HUD so far: true hidden, false shown again.
  const std::vector<bool>& HudHides() const;
  // A start through the system: its refusal as a number (0: started).
  int TryStartRun();
  // The clock a whole run before the window's end, less one second.
  void ToJustBeforeTheEnd();

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

}  // namespace orv::events
