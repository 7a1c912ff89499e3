/*
 * Builds the boost button and keeps it in step with the run's ad boost. Build lays out the fill,
 * the title and two alternative roots, then attaches the component; from there Update polls
 * through Refresh, which remembers the last title, layout and second so that texts and roots are
 * touched only on a change. The display and the tap both rely on Evaluate, so they agree on when
 * the boost is full. A tap only opens the popup, whose callback makes the grant.
 */
#include "game/events/asteroid/scene/asteroid_boost_ad_button_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/render/icon_sheet.h"
#include "game/events/asteroid/asteroid_ads.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/localization/localization.h"
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/views/ad_info_popup.h"
#include "game/state/notation.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {

namespace kit = ui::kit;
using monetisation::AdMultiplierLadder;
using monetisation::AdRoasMode;

namespace {

bool PopupOpen() {
  auto* p = gameui::GamePopupController::Instance();
  // Without a controller this reports no popup, which is why OnTap tests for the controller
  // itself.
  return p && (p->IsPopupActive() || p->IsPopupShowing());
}

}  // namespace

AsteroidBoostAdButtonUI::State AsteroidBoostAdButtonUI::Evaluate(float remaining, std::int32_t max_seconds) {
  State s;
  // NaN and infinity count as no time held, and the cap is at least 1 so that the division holds.
  // 900 s against 3600 gives a fill of 0.25; at 3600 the button locks.
  const float r = std::isfinite(remaining) ? std::max(0.0f, remaining) : 0.0f;
  const float m = static_cast<float>(std::max(1, max_seconds));
  s.interactable = r < m;
  s.fill = std::clamp(r / m, 0.0f, 1.0f);
  s.remaining = r > 0;
  return s;
}

bool AsteroidBoostAdButtonUI::TapOpens(float remaining, std::int32_t max_seconds, bool ad_roas, bool popup_open) {
  return ad_roas && !popup_open && Evaluate(remaining, max_seconds).interactable;
}

AsteroidBoostAdButtonUI* AsteroidBoostAdButtonUI::Build(kit::Parent parent, AsteroidEvent& event, float width,
                                                        float height) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  auto button = kit::Button(parent, "", kit::Accent::Success, kit::ButtonKind::Secondary).Name("BoostAdButton");
  button.Size(width, height);
  auto fill = kit::Image(button, th.ButtonSprite(), pal.success.WithAlpha(0.3f), "Fill").Fill(ui::Padding{4, 4, 4, 4});
  // The fill lies over the button, so it must not catch the taps.
  fill.Raycast(false);
  if (ui::Image* img = fill.image()) {
    img->setType(ui::ImageType::Filled);
    img->setFillMethod(ui::FillMethod::Horizontal);
    img->setFillAmount(0);
  }
  auto title = kit::Label(button, "", kit::TextStyle::Small).Name("Title").Color(pal.success).Wrap(false).AutoSize();
  title.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-12, height * 0.5f).Pos(0, -4).Align(ui::HAlign::Center);
  // This root and the remaining one take the same place; Refresh shows one of them at a time.
  kit::Element normal = kit::Rect(button, "Normal").Fill(0);
  auto added = kit::Label(normal, "", kit::TextStyle::Small).Name("AddedMinutes").Wrap(false).AutoSize();
  added.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-12, height * 0.5f).Pos(0, 4).Align(ui::HAlign::Center);
  kit::Element remaining = kit::Rect(button, "Remaining").Fill(0);
  auto left = kit::Label(remaining, "", kit::TextStyle::Number).Name("TimeLeft").FontSize(24).Wrap(false).AutoSize();
  left.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-12, height * 0.5f).Pos(0, 4).Align(ui::HAlign::Center);
  auto* ui = button.object()->AddComponent<AsteroidBoostAdButtonUI>();
  ui->event_ = &event;
  ui->button_ = button;
  ui->fill_ = fill;
  ui->title_ = title;
  ui->added_ = added;
  ui->left_ = left;
  ui->normal_ = normal.object();
  ui->remaining_ = remaining.object();
  // The handler holds a Ref and tests it, so a click after the component is gone does nothing.
  button.OnClick([self = Ref<AsteroidBoostAdButtonUI>(ui)] {
    if (self) self->OnTap();
  });
  // Written once here and not by Refresh; the integer division drops part minutes, 150 s giving 2.
  added.Text(Loc::Get("UI.BoostAd.AddedMinutes", kit::SpriteTag(kIconPlay) + " +",
                      std::to_string(event.run().ad_boost.SecondsPerAd() / 60)));
  ui->Refresh();
  return ui;
}

void AsteroidBoostAdButtonUI::Refresh() {
  if (!event_) return;
  const std::string title =
      Loc::Get("UI.BoostAd.AsteroidTitle", AdRoasMode::FormatMult(AdMultiplierLadder::For(asteroid::kBoostLadder).Current()));
  if (title != last_title_) {
    last_title_ = title;
    title_.Text(title);
  }
  const AsteroidAdBoost& boost = event_->run().ad_boost;
  const float r = boost.SecondsLeft();
  const State s = Evaluate(r, boost.MaxSeconds());
  button_.Interactable(s.interactable);
  fill_.FillAmount(s.fill);
  const int layout = s.remaining ? 1 : 0;
  // The remembered layout starts at -1, so the first pass always sets both roots. Resetting the
  // second makes the countdown text be written anew when its root comes back.
  if (layout != last_layout_) {
    last_layout_ = layout;
    last_second_ = -1;
    if (GameObject* n = normal_.get()) n->SetActive(!s.remaining);
    if (GameObject* m = remaining_.get()) m->SetActive(s.remaining);
  }
  if (s.remaining) {
    // Rounding up gives one value for each second held, 59.2 and 59.9 both being 60, so the text
    // is rewritten once a second and not every frame.
    const auto second = static_cast<std::int64_t>(std::ceil(r));
    if (second != last_second_) {
      last_second_ = second;
      left_.Text(GameUtilities::FormatBoostTime(r));
    }
  }
}

void AsteroidBoostAdButtonUI::OnTap() {
  if (!event_) return;
  AsteroidAdBoost& boost = event_->run().ad_boost;
  // The boost is read afresh here, since its time or the popups may have changed after the last
  // Refresh.
  if (!gameui::GamePopupController::Instance() ||
      !TapOpens(boost.SecondsLeft(), boost.MaxSeconds(), AdRoasMode::IsActive(), PopupOpen()))
    return;
  AsteroidEvent* event = event_;
  // The grant goes to the event's run, which outlives this button (the popup may close after it).
  monetisation::AdInfoPopup::Show(
      asteroid::kBoostLadder, [event](float earned) { event->run().ad_boost.Grant(earned); }, boost.SpeedBoost(),
      boost.SecondsPerAd() / 60);
}

void AsteroidBoostAdButtonUI::Update() { Refresh(); }

}  // namespace orv::events
