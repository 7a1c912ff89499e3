/*
 * Builds the claim popup, keeps its ad button in step with the day's limit and the loaded ad, and
 * pays the reward at most once. Show copies the reward and config into a fresh popup, and Init
 * then wires the buttons and texts from them. A tap either grants at once or runs the rewarded ad
 * flow, with the popup locked until the flow answers. Both paths end in Grant and then Close, each
 * guarded by its own flag. RefreshAdButton decides what the ad button shows, and Update calls it
 * when the day turns or the ad's availability changes.
 */
#include "game/monetisation/views/rewarded_ad_offer_popup.h"

#include "engine/core/time.h"
#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"

namespace orv::monetisation {

namespace kit = ui::kit;

namespace {

ads::RewardedType AdTypeOf(OfferChannel channel) { return OfferChannelPlacements::For(channel); }

// A kind that belongs to a channel takes that channel's keys: its gems kind gets the gem title,
// its other kind the credit title. A kind without a channel entry falls back to the main game's
// keys.
std::string TitleKey(OfferRewardKind kind) {
  if (const OfferChannelEntry* e = OfferChannels::OfKind(kind)) return kind == e->gems ? e->gem_title_key : e->credit_title_key;
  return kind == OfferRewardKind::Gems ? "Popups.RewardedAdOffer.GemTitle" : "Popups.RewardedAdOffer.CreditTitle";
}

// The glyph after a gem reward: the main game's gem unless the channel shows its own.
int GemGlyph(OfferRewardKind kind) {
  // A negative gem_glyph in the entry means the channel has no glyph of its own.
  const OfferChannelEntry* e = OfferChannels::OfKind(kind);
  return e && e->gem_glyph >= 0 ? e->gem_glyph : kIconGem;
}

}  // namespace

// Returns a factory, not an object, so each call builds a new popup. The theme is read inside the
// lambda and is therefore the one in force when the popup is built.
Template RewardedAdOfferPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Palette& pal = th.palette;
    const kit::Spacing& sp = th.spacing;
    auto popup = kit::Popup(nullptr, "", {560, 560});
    popup.Name("RewardedAdOfferPopup");
    auto* p = popup.object()->AddComponent<RewardedAdOfferPopup>();
    p->TitleText = popup.title().label();
    kit::LabelElement reward = kit::Label(popup.body(), "", kit::TextStyle::Number).Name("Reward");
    reward.Preferred(-1, 96).FontSize(64).Align(ui::HAlign::Center).Color(pal.credits);
    kit::LabelElement desc = kit::Label(popup.body(), "", kit::TextStyle::Body).Name("Description");
    desc.Preferred(-1, 96).Align(ui::HAlign::Center).Wrap().Color(pal.text_muted);
    kit::ButtonElement close = kit::Button(popup.buttons(), "", kit::Accent::Action, kit::ButtonKind::Secondary);
    close.Name("Close").Preferred(200, sp.button_height);
    if (ui::Label* c = close.caption()) Loc::Set(*c, "Common.Close");
    kit::ButtonElement ad = kit::Button(popup.buttons(), "", kit::Accent::Gems).Name("Claim");
    ad.Preferred(260, sp.button_height);
    p->RewardText = reward.label();
    p->DescriptionText = desc.label();
    p->AdButton = ad.button();
    p->AdButtonText = ad.caption();
    p->CloseButton = close.button();
    return popup.object();
  };
}

bool RewardedAdOfferPopup::Show(const OfferReward& reward, const RewardedAdOfferConfig& config) {
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return false;
  Template base = MakeTemplate();
  popups->ShowPopup(
      [base, reward, config] {
        GameObject* go = base();
        // Filled in before the object is handed back, because Init picks the ad placement, title
        // and reward text from Reward.
        if (auto* p = go ? go->GetComponent<RewardedAdOfferPopup>() : nullptr) {
          p->Reward = reward;
          p->Config = config;
        }
        return go;
      },
      gameui::PopupController::kDarkAlpha, {}, true);
  // True means the request was handed to the controller, not that a claim was made.
  return true;
}

void RewardedAdOfferPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  // The placement follows the reward's channel, so Reward must be set by now.
  flow_ = std::make_unique<ads::RewardedAdFlow>(AdTypeOf(Reward.Channel()));
  if (AdButton) kit::Rebind(AdButton->onClick, this, [this] { OnAdButton(); });
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { Close(); });
  if (DescriptionText) Loc::Set(*DescriptionText, "Popups.RewardedAdOffer.Description");
  if (TitleText) Loc::Set(*TitleText, TitleKey(Reward.Kind));
  if (RewardText) {
    if (OfferChannels::IsGems(Reward.Kind))
      Loc::SetText(*RewardText, fmt::Format(Reward.Gems, "N0") + " " + kit::SpriteTag(GemGlyph(Reward.Kind)));
    else
      Loc::SetText(*RewardText, kit::SpriteTag(kIconCredits) + " " + GameUtilities::FormatCost(Reward.Credits));
  }
  RefreshAdButton();
}

std::int32_t RewardedAdOfferPopup::Remaining() const {
  return RewardedOfferState::Remaining(Reward.Channel(), Config.DailyLimit);
}

void RewardedAdOfferPopup::RefreshAdButton() {
  // While an ad is pending the button is left exactly as it is, caption included. The checks after
  // this run in order: daily limit first, then lock and ad availability.
  if (!AdButton || (flow_ && flow_->Pending())) return;
  if (Remaining() < 1) {
    limit_reached_ = true;
    // Remembered so that Update rewrites the countdown only when the second changes, not on each
    // frame.
    last_reset_shown_ = RewardedOfferState::SecondsUntilDailyReset();
    AdButton->SetInteractable(false, true);
    if (AdButtonText) Loc::SetText(*AdButtonText, Loc::Duration(static_cast<double>(last_reset_shown_), 2, false, false));
    return;
  }
  limit_reached_ = false;
  const bool no_ads = PlayerData::HasNoAds();
  // A no-ads owner needs no loaded video, but the lock holds the button for both kinds of player.
  const bool available = !locked_ && (no_ads || ads::RewardedAds::IsRewardedVideoLoaded());
  AdButton->SetInteractable(available, true);
  if (!AdButtonText) return;
  if (!available) {
    Loc::Set(*AdButtonText, "Common.Loading");
    return;
  }
  // The play glyph marks a claim that costs an ad, so a no-ads owner sees the text without it.
  const std::string prefix = no_ads ? "" : kit::SpriteTag(kIconPlay);
  // A limit below 1 gives no total to count against, so the caption is the plain claim text. With
  // a limit of 50 and 3 claims used, the code below passes "47/50" instead.
  if (Config.DailyLimit < 1) {
    Loc::SetText(*AdButtonText, prefix + Loc::Get("Common.Claim"));
    return;
  }
  Loc::Set(*AdButtonText, "Popups.RewardedAdOffer.ClaimCount",
           prefix + std::to_string(std::max(Remaining(), 0)) + "/" + std::to_string(Config.DailyLimit));
}

void RewardedAdOfferPopup::Update() {
  // In this state the ad watch is not consulted. Nothing is lost by that, as RefreshAdButton reads
  // the ad's availability itself when the claims come back.
  if (limit_reached_) {
    const std::int64_t s = RewardedOfferState::SecondsUntilDailyReset();
    if (s == last_reset_shown_) return;
    last_reset_shown_ = s;
    // The new day frees the claims; asked every second, so a frame that skips past midnight
    // (the app in the background) frees them too.
    if (s < 1 || Remaining() >= 1) RefreshAdButton();
    else if (AdButtonText) Loc::SetText(*AdButtonText, Loc::Duration(static_cast<double>(s), 2, false, false));
    return;
  }
  // An ad that finishes loading frees the button, one that goes holds it again.
  if (ad_watch_.Changed(PlayerData::HasNoAds(), ads::RewardedAds::IsRewardedVideoLoaded())) RefreshAdButton();
}

void RewardedAdOfferPopup::OnAdButton() {
  // The remaining count is read again at the tap, since it may have changed after the button was
  // last drawn.
  if (granted_ || closing_ || Remaining() < 1) return;
  if (PlayerData::HasNoAds()) {
    Grant();
    Close();
    return;
  }
  // The ad can outlast the popup. The callbacks test this reference, so an answer that comes after
  // the popup is gone does nothing.
  Ref<RewardedAdOfferPopup> self(this);
  // Locked before the ad starts: a service that answers at once unlocks (or closes) inside TryStart.
  Lock(true);
  const bool started = flow_ && flow_->TryStart(
                                    [self] {
                                      if (!self) return;
                                      self->Grant();
                                      self->Lock(false);
                                      self->Close();
                                    },
                                    [self] {
                                      if (self) self->Lock(false);
                                    });
  // Covers a flow that never started, which would otherwise leave the popup locked. If the reward
  // was already granted inside TryStart, there is nothing left to unlock.
  if (!started && !granted_) Lock(false);
}

// Also blocks a tap on the dark backdrop, which tests locked_. Unlocking does not simply enable
// the ad button: RefreshAdButton decides, so a used-up limit or a missing ad still holds it.
void RewardedAdOfferPopup::Lock(bool on) {
  locked_ = on;
  if (CloseButton) CloseButton->SetInteractable(!on, true);
  if (on && AdButton) AdButton->SetInteractable(false, true);
  if (!on) RefreshAdButton();
}

void RewardedAdOfferPopup::Grant() {
  if (granted_) return;
  // Set before the payout, so a listener that leads back here during the award or the signal
  // cannot pay a second time.
  granted_ = true;
  const OfferChannelEntry* channel = OfferChannels::OfKind(Reward.Kind);
  if (Reward.Kind == OfferRewardKind::Gems) {
    PlayerData::AwardGems(Reward.Gems, "ad_reward");
  } else if (Reward.Kind == OfferRewardKind::Credits) {
    // The pickup's own payout is not income that prices the next one.
    IncomeWindow::PayUncounted([this] { PlayerData::Award(Reward.Credits); });
  } else if (channel && channel->credits_on_main_run && Reward.Kind == channel->credits) {
    // Event credits are paid only inside the event's economy; out of it the claim still counts.
    if (PlayerData::InEventEconomy()) IncomeWindow::PayUncounted([this] { PlayerData::Award(Reward.Credits); });
  } else {
    EventRewardGranted.Emit(Reward);  // the event copies' rewards are paid by their events
  }
  // Reached from each branch above, and counted against the reward's own channel, so an event
  // claim uses up that event's daily limit.
  RewardedOfferState::IncrementDailyCount(Reward.Channel());
}

// The flag makes repeated calls harmless: the completion callback goes to the controller once,
// even if a tap and an ad answer both ask to close.
void RewardedAdOfferPopup::Close() {
  if (closing_) return;
  closing_ = true;
  if (auto* popups = gameui::GamePopupController::Instance()) popups->ClosePopup(this, Callback());
}

// Done here and not in Close, so a popup hidden without Close having run lets go of its ad flow
// too.
void RewardedAdOfferPopup::OnHide() {
  if (flow_) flow_->Dispose();
}

}  // namespace orv::monetisation
