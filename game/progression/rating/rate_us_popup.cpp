/*
 * Builds the rating popup from kit elements and runs its dialogue. The template makes the object
 * tree and stores references to its parts in the component; Init then sets the texts, lights every
 * star and binds the buttons. A tap moves selected_ and redraws the stars, while submitting
 * records the answer, closes the popup and, for a high rating, starts the store review. The review
 * is a request followed by a launch, and a failure of either goes to the log and the crash hook.
 */
#include "game/progression/rating/rate_us_popup.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/platform/log.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/online/user_service.h"
#include "game/progression/rating/rate_us_prompt.h"
#include "game/seams/popup_hooks.h"
#include "services/store_review/store_review.h"

namespace orv::progression {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {
constexpr const char* kOwner = "RateUs";
constexpr int kStars = 5;
// Ratings above this go on to the store.
constexpr int kStoreRatingAbove = 3;

// The hook may be empty, in which case the line is dropped.
void Crash(const std::string& line) {
  if (RateUsPopup::CrashLog) RateUsPopup::CrashLog(line);
}
}  // namespace

Template RateUsPopup::MakeTemplate() {
  return [] {
    // The theme is read when the template runs, not when MakeTemplate is called, so each popup is
    // built with the theme current at that moment.
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("RateUsPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<RateUsPopup>();
    const float title_h = kit::TitleBandHeight();
    const float desc_h = 120, star = 96;
    // The sum follows the stacking from top to bottom: title, description, stars, buttons and the
    // gaps between them. The Dock offsets below repeat its leading terms, so a changed height or
    // gap must be changed in both places.
    const float h = sp.m + title_h + sp.s + desc_h + sp.m + star + sp.l + sp.button_height + sp.l;
    auto panel = kit::Panel(root, "Panel").Size(620, h);
    kit::PopupHead head = kit::PopupTitle(panel);
    kit::LabelElement title = head.title;
    kit::ButtonElement close = head.close;
    auto desc = kit::Label(panel, "", kit::TextStyle::Body).Name("Description");
    desc.Dock(E::Top, desc_h, sp.m + title_h + sp.s).Wrap().AutoSize().Align(ui::HAlign::Center).Color(pal.text_muted);
    if (auto* r = desc.rect()) r->setSizeDelta({-2 * sp.l, desc_h});
    auto stars = kit::Row(panel, sp.s).Name("Stars");
    stars.Dock(E::Top, star, sp.m + title_h + sp.s + desc_h + sp.m).ControlSize(false, false).Expand(false, false);
    stars.Align(ui::Alignment::MiddleCenter);
    for (int i = 0; i < kStars; ++i) {
      auto b = kit::Box(stars, Color::clear(), "Star" + std::to_string(i + 1)).Size(star, star).Preferred(star, star);
      // The box is transparent and exists to catch taps over the whole star square, hence the
      // explicit raycast.
      b.Raycast(true);
      auto* button = b.object()->AddComponent<ui::Button>();
      // Solid stars read as lit or unlit at a glance (the icon set's star is an outline).
      kit::Label(b, "\u2605", kit::TextStyle::Title).FontSize(star).Fill().Align(ui::HAlign::Center).Color(pal.raised);
      // The lit star lies exactly over the unlit one; hiding it lets the dim star show through.
      auto fill = kit::Label(b, "\u2605", kit::TextStyle::Title).FontSize(star).Fill().Align(ui::HAlign::Center);
      fill.Color(pal.credits).Name("Fill");
      // Both lists grow together, so the same index means the same star in each.
      popup->StarButtons.push_back(button);
      popup->StarFills.push_back(fill.object());
    }
    auto buttons = kit::Row(panel, sp.s).Name("Buttons");
    buttons.Dock(E::Bottom, sp.button_height, sp.l).ControlSize(true, true).Expand(true, true);
    if (auto* r = buttons.rect()) r->setSizeDelta({-2 * sp.l, sp.button_height});
    auto later = kit::Button(buttons, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Later");
    auto submit = kit::Button(buttons, "", kit::Accent::Credits).Name("Submit");
    // The popup keeps no reference to this caption, so it is set here and not in LabelTexts.
    if (ui::Label* c = later.caption()) Loc::Set(*c, "Popups.RateUs.Later");
    popup->TitleText = title.label();
    popup->DescriptionText = desc.label();
    popup->SubmitButton = submit.button();
    popup->SubmitButtonText = submit.caption();
    popup->LaterButton = later.button();
    popup->CloseButton = close.button();
    return root;
  };
}

void RateUsPopup::LabelTexts() {
  if (TitleText) Loc::Set(*TitleText, "Popups.RateUs.Title");
  if (DescriptionText) Loc::Set(*DescriptionText, "Popups.RateUs.Description");
  if (SubmitButtonText) Loc::Set(*SubmitButtonText, "Popups.RateUs.Submit");
}

// Resets the rating state and then binds the buttons. Each part is tested first, so a template
// that lacks one still opens.
void RateUsPopup::Init(Action on_complete) {
  Crash("RateUsPopup Opened");
  LabelTexts();
  // Without a user service the popup still works, but submitting records nothing.
  user_ = RateUsPrompt::User ? RateUsPrompt::User() : nullptr;
  SetCallback(std::move(on_complete));
  submitted_ = false;
  // Starting at the full count means that submitting without touching a star gives the top rating.
  selected_ = static_cast<int>(StarFills.size());
  UpdateStars();
  for (std::size_t i = 0; i < StarButtons.size(); ++i) {
    if (!StarButtons[i]) continue;
    // Star numbers start at 1 while the list starts at 0, so the button at index 2 reports 3.
    kit::Rebind(StarButtons[i]->onClick, this, [this, star = static_cast<int>(i) + 1] { OnStarClicked(star); });
  }
  if (SubmitButton) kit::Rebind(SubmitButton->onClick, this, [this] { OnSubmitButtonClicked(); });
  for (const Ref<ui::Button>& b : {CloseButton, LaterButton}) {
    if (!b) continue;
    kit::Rebind(b->onClick, this, [this] { OnLaterButtonClicked(); });
  }
}

// The selection is a count compared with a zero-based index: with 3 selected, the fills at 0, 1
// and 2 are shown and those at 3 and 4 hidden.
void RateUsPopup::UpdateStars() {
  for (std::size_t i = 0; i < StarFills.size(); ++i)
    if (StarFills[i]) StarFills[i]->SetActive(static_cast<int>(i) < selected_);
}

void RateUsPopup::OnStarClicked(int star_index) {
  if (submitted_) return;
  selected_ = star_index;
  UpdateStars();
}

void RateUsPopup::OnSubmitButtonClicked() {
  if (submitted_) return;
  // Set before anything else so that a second tap cannot record or close again.
  submitted_ = true;
  if (user_) user_->SetRateUsSubmitted(true);
  // Worked out before the popup closes, since the members should not be read afterwards. A rating
  // of 3 gives false, 4 gives true.
  const bool to_store = selected_ > kStoreRatingAbove;
  PopupFactory::CloseActivePopup(true, Callback());
  if (to_store) TriggerNativeReview();
}

void RateUsPopup::OnLaterButtonClicked() { PopupFactory::CloseActivePopup(true, Callback()); }

void RateUsPopup::TriggerNativeReview() {
  // The launch needs the info that the request delivers, so it is nested in the request's
  // callback. Neither callback captures the popup.
  store_review::Service().RequestReviewFlow([](store_review::ReviewError error, store_review::ReviewInfo info) {
    if (error != store_review::ReviewError::None) {
      const std::string code(store_review::ErrorName(error));
      log::Warn(kOwner, "In-app review REQUEST failed: " + code);
      Crash("RateUs in-app review request failed: " + code);
      return;
    }
    store_review::Service().LaunchReviewFlow(info, [](store_review::ReviewError launch_error) {
      if (launch_error == store_review::ReviewError::None) return;
      const std::string code(store_review::ErrorName(launch_error));
      log::Warn(kOwner, "In-app review LAUNCH failed: " + code);
      Crash("RateUs in-app review launch failed: " + code);
    });
  });
}

}  // namespace orv::progression
