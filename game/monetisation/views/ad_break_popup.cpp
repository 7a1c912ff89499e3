/*
 * Builds the countdown popup and runs it to its own end. Show queues a template that writes the
 * seconds and the widget references onto the component; Init then makes the countdown from them,
 * and Update steps it on real time until it closes the popup with the stored callback. Init
 * therefore needs the template to have filled the fields first.
 */
#include "game/monetisation/views/ad_break_popup.h"

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv::monetisation {

namespace kit = ui::kit;

Template AdBreakPopup::MakeTemplate(float seconds) {
  return [seconds] {
    const kit::Palette& pal = kit::Theme::Current().palette;
    // No buttons: the body takes the button row's room and the panel fits the spinner and the line.
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    constexpr float kSpinner = 88, kLine = 64;
    const float top = sp.m + kit::TitleBandHeight() + sp.s;
    // The height adds up what is stacked inside: the title's room, the 88 spinner, a gap, the 64
    // line and the padding. A change to either constant resizes the panel with it.
    auto popup = kit::Popup(nullptr, "", {560, top + kSpinner + sp.s + kLine + 2 * sp.l});
    popup.Name("AdBreakPopup");
    popup.body().Fill(ui::Padding{sp.l, sp.l, top, sp.l});
    auto* p = popup.object()->AddComponent<AdBreakPopup>();
    p->Seconds = seconds;
    p->TitleText = popup.title().label();
    kit::ImageElement spinner = kit::Icon(popup.body(), kIconClock, kSpinner).Color(pal.action);
    p->LoadingImage = spinner.transform();
    p->DescriptionText = kit::Label(popup.body(), "").Align(ui::HAlign::Center).Wrap().Preferred(-1, kLine).label();
    return popup.object();
  };
}

bool AdBreakPopup::Show(float seconds, std::function<void()> done) {
  // Without a controller `done` is never called, so a caller that gets false has to carry on by
  // itself.
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return false;
  popups->ShowPopup(MakeTemplate(seconds), gameui::PopupController::kDarkAlpha, std::move(done), false);
  return true;
}

void AdBreakPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  closeOnClickDark = false;
  countdown_ = std::make_unique<AdBreakCountdown>(Seconds);
  closing_ = false;
  if (TitleText) Loc::Set(*TitleText, "Popups.AdBreak.Title");
  if (DescriptionText) Loc::Set(*DescriptionText, "Popups.AdBreak.Countdown", countdown_->Shown());
}

void AdBreakPopup::Update() {
  if (!countdown_ || closing_) return;
  // A full turn a second on real time, so a paused game still shows the break moving.
  if (LoadingImage) LoadingImage->setLocalRotationZ(-360.0f * Time::realtimeSinceStartup());
  // The text is set again only when Step returns true, not on every frame.
  if (countdown_->Step(Time::realtimeSinceStartup()) && DescriptionText)
    Loc::Set(*DescriptionText, "Popups.AdBreak.Countdown", countdown_->Shown());
  if (!countdown_->Done()) return;
  // Set before the close is asked for, so that further updates of this popup return early and
  // cannot close it, or pass on its callback, a second time.
  closing_ = true;
  if (auto* popups = gameui::GamePopupController::Instance()) popups->ClosePopup(this, Callback());
}

}  // namespace orv::monetisation
