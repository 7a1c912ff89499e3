#pragma once
// The HUD's one-line milestone toast (fades in, holds, fades out on the game's scaled time, at one
// of two heights) and a gem balance label for any screen.
#include <cstdint>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/hud/gameplay_ui.h"

namespace orv::gameui {

class MilestoneToastUI final : public Component, public MilestoneToastSink {
 public:
  Ref<ui::RectTransform> MessageRectTransform;  // the box, shown only while a toast runs
  Ref<ui::CanvasGroup> CanvasGroup;
  Ref<ui::Label> Text;
  // Anchored heights of the box; the toast sits higher while the bottom strip is shown.
  float YWhenStripShown = 0, YWhenStripHidden = 0;
  float FadeInDuration = 0.3f, HoldDuration = 1.2f, FadeOutDuration = 0.35f;

  // A new toast ends the running one first.
  void Show(const std::string& message, bool strip_shown) override;
  void HideImmediate();
  bool Running() const { return running_; }
  float Elapsed() const { return elapsed_; }
  // Fade in + hold (a negative hold counts as 0) + fade out.
  float TotalDuration() const;

  void Awake() override { HideImmediate(); }
  void Update() override;
  void OnDisable() override;

 private:
  void Finish();
  void ApplyAlpha();
  bool running_ = false;
  float elapsed_ = 0;
};

// A label showing the whole gem balance with the gem icon; unlike the HUD's readout it holds
// nothing back for a reward fly.
class GemCurrencyText final : public Component {
 public:
  Ref<ui::Label> Label;  // the label on the same object when not wired
  void Refresh();
  void OnEnable() override;
};

}  // namespace orv::gameui
