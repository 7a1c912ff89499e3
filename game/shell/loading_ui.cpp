/*
 * Builds the loading screen and moves its bar with a timed sequence instead of measured progress.
 * Create lays out the canvas and attaches the component; Awake subscribes to
 * StarterSceneController::GameReady, and Start runs the sequence, which sets the bar's width
 * through UpdateLoadingBar. The ready signal completes that sequence early.
 */
#include "game/shell/loading_ui.h"

#include "engine/render/sprite_factory.h"
#include "game/localization/localization.h"
#include "game/shell/shell_look.h"
#include "game/shell/starter_scene_controller.h"

namespace orv {

LoadingUI* LoadingUI::Create() {
  using namespace shell_look;
  ui::Canvas* canvas = MakeOverlayCanvas("LoadingCanvas", 0);
  SolidImage(Fill("Backdrop", canvas->transform()), kBackdrop);
  // A soft glow behind the title: the star the miners work around.
  ui::RectTransform* glow = Box("Glow", canvas->transform(), {560, 560}, {0, 180});
  glow->gameObject()->AddComponent<ui::Image>()->setSprite(SpriteFactory::Glow(256, kCyan.WithAlpha(0.35f), 2.5f));
  Text(Box("Title", canvas->transform(), {640, 90}, {0, 180}), "ORVANTIS", 64, kText, true);

  ui::RectTransform* frame = Box("LoadingFrame", canvas->transform(), {kBarWidth + 16, kBarHeight + 16}, {0, -380});
  PanelImage(frame);
  ui::RectTransform* bar = ui::CreateUiObject("LoadingBar", frame->transform())->GetComponent<ui::RectTransform>();
  // Anchor and pivot sit on the left edge, so a wider bar grows to the right only. The 8 pixel
  // offset is half of the 16 the frame adds, which leaves equal margins when full.
  bar->setAnchors({0, 0.5f}, {0, 0.5f});
  bar->setPivot({0, 0.5f});
  bar->setAnchoredPosition({8, 0});
  auto* fill = bar->gameObject()->AddComponent<ui::Image>();
  fill->setSprite(SpriteFactory::Panel(10, Color::white()));
  fill->setType(ui::ImageType::Sliced);
  fill->setColor(kCyan);
  Text(Box("LoadingText", canvas->transform(), {640, 50}, {0, -440}), Loc::Get("Common.Loading"), kSmallSize,
       kTextDim);

  auto* ui = canvas->gameObject()->AddComponent<LoadingUI>();
  ui->loadingBar = bar;
  return ui;
}

void LoadingUI::Awake() {
  Ref<LoadingUI> self(this);
  ready_ = StarterSceneController::GameReady.Connect(this, [self] {
    if (self) self->OnGameReady();
  });
}

void LoadingUI::Start() {
  UpdateLoadingBar(0);
  Ref<LoadingUI> self(this);
  auto step = [self](float from, float to, float seconds) {
    return anim::Value(from, to, seconds, [self](float v) {
      if (self) self->UpdateLoadingBar(v);
    });
  };
  sequence_ = anim::NewSequence();
  sequence_.Append(step(0, 0.9f, 2)).Append(step(0.9f, 0.95f, 2)).Append(step(0.95f, 0.99f, 4)).SetTarget(this);
}

// Expects 0 to 1 and does not clamp: 0.9 gives a width of about 323 of 359.06.
void LoadingUI::UpdateLoadingBar(float fill_amount) {
  fill_ = fill_amount;
  if (loadingBar) loadingBar->setSizeDelta({fill_amount * kBarWidth, kBarHeight});
}

// Completing lands on the sequence's last value, 0.99. Without an active sequence the call does
// nothing.
void LoadingUI::OnGameReady() {
  if (sequence_.IsActive()) sequence_.Complete();
}

// Ends both sources of later calls into this component: the signal and the running sequence.
void LoadingUI::OnDestroy() {
  ready_.Disconnect();
  sequence_.Kill(false);
}

}  // namespace orv
