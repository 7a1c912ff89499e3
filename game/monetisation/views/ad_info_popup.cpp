/*
 * Shows a ladder's current multiplier and lets the player claim it by watching an ad, or at once
 * with no-ads. Show stamps the kind, callback and boost figures onto the built component, Init
 * turns them into texts and an ad flow, and the main button leads to Rewarded, which counts the
 * watch, closes the popup and hands over the multiplier. Two flags guard this path: `locked_`
 * while an ad is being asked for or played, `closing_` from the first close onwards.
 */
#include "game/monetisation/views/ad_info_popup.h"

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"

namespace orv::monetisation {

namespace kit = ui::kit;

namespace {

}  // namespace

Template AdInfoPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Palette& pal = th.palette;
    const kit::Spacing& sp = th.spacing;
    auto popup = kit::Popup(nullptr, "", {580, 600});
    popup.Name("AdInfoPopup");
    auto* p = popup.object()->AddComponent<AdInfoPopup>();
    p->TitleText = popup.title().label();
    kit::LabelElement mult = kit::Label(popup.body(), "", kit::TextStyle::Number).Name("Multiplier");
    mult.Preferred(-1, 96).FontSize(72).Align(ui::HAlign::Center).Color(pal.success);
    kit::LabelElement desc = kit::Label(popup.body(), "", kit::TextStyle::Body).Name("Description");
    desc.Preferred(-1, 150).Align(ui::HAlign::Center).Wrap();
    kit::ButtonElement close = kit::Button(popup.buttons(), "", kit::Accent::Action, kit::ButtonKind::Secondary);
    close.Name("Close").Preferred(200, sp.button_height);
    if (ui::Label* c = close.caption()) Loc::Set(*c, "Common.Close");
    kit::ButtonElement main = kit::Button(popup.buttons(), "", kit::Accent::Credits).Name("Watch");
    main.Preferred(280, sp.button_height);
    p->MultiplierText = mult.label();
    p->DescriptionText = desc.label();
    p->MainButton = main.button();
    p->ButtonText = main.caption();
    p->CloseButton = close.button();
    return popup.object();
  };
}

bool AdInfoPopup::Show(AdLadderKind kind, std::function<void(float)> on_rewarded, float speed, std::int32_t minutes) {
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return false;
  Template base = MakeTemplate();
  // Shared so that copies of the template hold one callback; each build copies it out instead of
  // moving it, so the template can run more than once.
  auto cb = std::make_shared<std::function<void(float)>>(std::move(on_rewarded));
  popups->ShowPopup(
      [base, kind, cb, speed, minutes] {
        GameObject* go = base();
        // Filled in before the object is returned, because Init picks the ladder, the placement
        // and the texts by Kind.
        if (auto* p = go ? go->GetComponent<AdInfoPopup>() : nullptr) {
          p->Kind = kind;
          p->OnRewarded = *cb;
          p->SpeedMultiplier = speed;
          p->BoostMinutes = minutes;
        }
        return go;
      },
      gameui::PopupController::kDarkAlpha, {}, false);
  return true;
}

void AdInfoPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  const AdLadderEntry keys = AdLadders::For(Kind);
  flow_ = std::make_unique<ads::RewardedAdFlow>(keys.placement);
  if (MainButton) kit::Rebind(MainButton->onClick, this, [this] { OnMainButton(); });
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { OnCloseButton(); });
  const AdMultiplierLadder& ladder = AdMultiplierLadder::For(Kind);
  const std::int32_t watches = ladder.Watches();
  // `cur` is what the coming watch pays and `next` what the one after it would: with 2 watches
  // counted, these are ValueAt(2) and ValueAt(3).
  const std::string cur = AdRoasMode::FormatMult(ladder.ValueAt(watches));
  const std::string next = AdRoasMode::FormatMult(ladder.ValueAt(watches + 1));
  const std::string step = AdRoasMode::FormatMult(ladder.Step);
  const std::string speed = AdRoasMode::FormatMult(SpeedMultiplier);
  if (TitleText) Loc::Set(*TitleText, keys.title);
  if (MultiplierText) Loc::SetText(*MultiplierText, cur);
  if (DescriptionText) {
    // Each branch passes its arguments in the order the localized text expects. The prestige texts
    // take no speed or minutes, and the texts at the maximum leave out the step and the next
    // value.
    if (Kind == AdLadderKind::Prestige) {
      if (ladder.AtMax()) Loc::Set(*DescriptionText, keys.max_desc, cur);
      else Loc::Set(*DescriptionText, keys.desc, cur, step, next);
    } else if (ladder.AtMax()) {
      Loc::Set(*DescriptionText, keys.max_desc, cur, speed, BoostMinutes);
    } else {
      Loc::Set(*DescriptionText, keys.desc, cur, speed, BoostMinutes, step, next);
    }
  }
  RefreshButton();
}

void AdInfoPopup::RefreshButton() {
  // While an ad is pending the button stays as Lock left it, even if Update notices a change in
  // availability.
  if (!MainButton || closing_ || (flow_ && flow_->Pending())) return;
  const bool no_ads = PlayerData::HasNoAds();
  // With no-ads no video is needed, so the button works even when none is loaded.
  const bool available = !locked_ && (no_ads || ads::RewardedAds::IsRewardedVideoLoaded());
  MainButton->SetInteractable(available, true);
  if (!ButtonText) return;
  if (!available) {
    Loc::Set(*ButtonText, "Common.Loading");
    return;
  }
  const AdMultiplierLadder& ladder = AdMultiplierLadder::For(Kind);
  // A no-ads player sees no play icon, but an empty argument is still passed so that the
  // multiplier keeps its place in the text.
  Loc::Set(*ButtonText, AdLadders::For(Kind).button, no_ads ? std::string() : kit::SpriteTag(kIconPlay),
           AdRoasMode::FormatMult(ladder.Current()));
}

void AdInfoPopup::Update() {
  // Polled every frame, while the button is redone only when one of the two values has changed.
  if (ad_watch_.Changed(PlayerData::HasNoAds(), ads::RewardedAds::IsRewardedVideoLoaded())) RefreshButton();
}

void AdInfoPopup::OnMainButton() {
  if (closing_ || locked_) return;
  // No ad plays here, so the reward is paid straight away and no lock is needed.
  if (PlayerData::HasNoAds()) {
    Rewarded();
    return;
  }
  // The ad's answer may come after the popup is gone, so both callbacks test this reference before
  // using it.
  Ref<AdInfoPopup> self(this);
  // Locked before the ad starts, so a service that answers at once leaves it consistent.
  Lock(true);
  const bool started = flow_ && flow_->TryStart(
                                    [self] {
                                      if (self) self->Rewarded();
                                    },
                                    [self] {
                                      if (self) self->Lock(false);
                                    });
  // `closing_` is tested because Rewarded may already have run inside TryStart, and a closing
  // popup must not be unlocked.
  if (!started && !closing_) Lock(false);
}

void AdInfoPopup::Lock(bool on) {
  locked_ = on;
  if (CloseButton) CloseButton->SetInteractable(!on, true);
  if (on && MainButton) MainButton->SetInteractable(false, true);
  // Unlocking does not enable the main button directly; RefreshButton decides, since there may be
  // no video loaded by now.
  if (!on) RefreshButton();
}

void AdInfoPopup::Rewarded() {
  // Stops a second call from counting another watch or paying twice.
  if (closing_) return;
  closing_ = true;
  const AdMultiplierLadder& ladder = AdMultiplierLadder::For(Kind);
  const float earned = ladder.Current();  // read before the watch counts
  ladder.RegisterWatch();
  auto rewarded = std::move(OnRewarded);
  OnRewarded = nullptr;
  Action done = Callback();
  auto* popups = gameui::GamePopupController::Instance();
  // Captures copies and not the popup, so it can still run once the popup has been destroyed.
  auto finish = [rewarded, done, earned] {
    if (rewarded) rewarded(earned);
    if (done) done();
  };
  // The reward is handed over as the close's completion. With no controller to close the popup, it
  // is paid directly and not lost.
  if (popups) popups->ClosePopup(this, finish);
  else finish();
}

void AdInfoPopup::OnCloseButton() {
  // Refused while an ad is being asked for or played. Closing this way runs the completion
  // callback but neither counts a watch nor calls OnRewarded.
  if (closing_ || locked_) return;
  closing_ = true;
  if (auto* popups = gameui::GamePopupController::Instance()) popups->ClosePopup(this, Callback());
}

void AdInfoPopup::OnHide() {
  // The flow is made in Init, so it is still null if the popup is hidden before that.
  if (flow_) flow_->Dispose();
}

}  // namespace orv::monetisation
