#pragma once
// Hides the game's HUD while a level of the gates run plays, from its start to its end (the
// lobby shows it again), and gives it back when the scene goes: the HUD's kept settings and event
// buttons would stand over the playfield, and nothing on it may be used mid-run.
#include <functional>

#include "engine/core/game_object.h"
#include "game/events/gates/scene/gates_run_scene.h"

namespace orv::gates {

class GatesRunHudVeil final : public Component {
 public:
  Ref<GatesRunScene> scene;
  std::function<void(bool hidden)> hide;  // the HUD's switch, told each change

  bool Hidden() const { return hidden_; }
  void Update() override;
  void OnDisable() override { Set(false); }
  void OnDestroy() override { Set(false); }

 private:
  void Set(bool hidden);
  bool hidden_ = false;
};

}  // namespace orv::gates
