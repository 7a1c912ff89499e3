#pragma once
// The popup after every gates run: victory or defeat with its reason, and what the run paid (gate
// gems, gems, satellite currency), each slot shown only when it holds something. The event fills
// Outcome and the amounts before Init; continue closes it once and runs the opener's completion.
#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/events/gates/scene/gates_hud_model.h"
#include "game/ui/popup.h"

namespace orv::gates {

class GatesLevelResultPopup final : public gameui::Popup {
 public:
  Color WinColor{0.45f, 1, 0.55f, 1};
  Color LoseColor{1, 0.35f, 0.35f, 1};

  GatesRunOutcome Outcome;
  int Gems = 0;       // the run's "Gem" rewards
  int Satellite = 0;  // its satellite currency, 0 while satellites are locked

  static Template MakeTemplate();
  void Init(Action on_complete) override;
  void Render();
  void OnContinueClicked();
  const GatesResultTexts& Shown() const { return shown_; }

 private:
  Ref<ui::Label> title_, result_, rewards_label_, gate_gems_, gems_, satellite_, continue_text_;
  Ref<GameObject> rewards_, gate_gems_slot_, gems_slot_, satellite_slot_;
  Ref<ui::Button> continue_;
  GatesResultTexts shown_;
  bool closing_ = false;
};

}  // namespace orv::gates
