/*
 * Builds and runs the welcome-back popup, which pays the pending offline grant either plainly or
 * with the ad bonus. Show hands the popup to the controller, and Init replaces the given grant
 * with the pending one and binds the buttons. Both buttons end in ClaimAndClose, directly or after
 * a rewarded ad. The closing flag makes claiming and closing happen once, and a running ad blocks
 * both buttons.
 */
#include "game/progression/offline/offline_earnings_popup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/platform/log.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"

namespace orv::progression {

namespace kit = ui::kit;

// Returns a builder, not an object: each call creates a fresh hierarchy and wires its parts into
// the popup's fields, which the methods below test for null before use.
Template OfflineEarningsPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("OfflineEarningsPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<OfflineEarningsPopup>();

    const float button_h = 112;
    kit::ImageElement panel = kit::Panel(root, "Panel").Size(640, 700);
    kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
    title.Dock(ui::RectTransform::Edge::Top, 72, sp.l).AutoSize();

    // The coin with the clock: what was earned while the time ran.
    kit::ImageElement badge = kit::Card(panel, "Badge").Anchors({0.5f, 1}, {0.5f, 1}).Size(152, 152).Pos(0, -200);
    kit::Icon(badge, kIconCredits, 104).Pos(-6, 6);
    kit::Icon(badge, kIconClock, 52).Anchors({1, 0}, {1, 0}).Pos(-30, 30);

    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Body).Name("Description");
    // The anchors stretch across the panel, so the negative width is an inset: sp.l is left free
    // on each side.
    desc.Anchors({0, 1}, {1, 1}).Pos(0, -370).Size(-2 * sp.l, 130).Wrap().Align(ui::HAlign::Center);

    kit::ImageElement rate_card = kit::Card(panel, "Rate").Anchors({0.5f, 1}, {0.5f, 1}).Size(360, 72).Pos(0, -488);
    kit::LabelElement rate = kit::Label(rate_card, "", kit::TextStyle::Number).Name("RateText");
    rate.Fill(ui::Padding{sp.m, sp.m, 0, 0}).Align(ui::HAlign::Center).Color(pal.credits);

    // The ad's button on the left: on a phone held upright the weapon rows' buy buttons lie under
    // the right half, and a tap meant for one as the popup opens must not start an ad.
    kit::ButtonElement plain = kit::Button(panel, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Claim");
    plain.Anchor({0.5f, 0}).Size(236, button_h).Pos(150, sp.l);
    if (ui::Label* c = plain.caption()) Loc::Set(*c, "Common.Claim");
    kit::ButtonElement collect = kit::Button(panel, "", kit::Accent::Success).Name("Collect");
    // Centred at -130 and 300 wide, it spans -280 to 20; the plain button spans 32 to 268. That
    // leaves a gap of 12 inside the 640 panel, so a wider button needs new positions.
    collect.Anchor({0.5f, 0}).Size(300, button_h).Pos(-130, sp.l);
    // The ad mark in the button's text colour: the icon sheet's own cyan would vanish on green.
    kit::ImageElement ad = kit::Icon(collect, kIconPlay, 36).Name("AdIcon").Anchor({0, 0.5f}).Pos(sp.m, 0);
    if (ui::Label* c = collect.caption()) {
      if (ui::Image* img = ad.image()) img->setColor(c->color());
      // The caption starts after the 36-wide ad icon, which sits sp.m from the left edge; change
      // both together.
      kit::Element(c->gameObject()).Fill(ui::Padding{sp.m + 36, sp.s, 0, 0});
    }
    popup->CollectAdMark = ad.object();

    popup->TitleText = title.label();
    popup->DescriptionText = desc.label();
    popup->RateText = rate.label();
    popup->CollectButton = collect.button();
    popup->CollectButtonImage = collect.Get<ui::Image>();
    popup->CollectButtonText = collect.caption();
    popup->CloseButton = plain.button();
    if (popup->TitleText) Loc::Set(*popup->TitleText, "Popups.Offline.Title");
    return root;
  };
}

// Returns false when there is no controller or no live template. Nothing is claimed in either
// case, so the grant stays pending.
bool OfflineEarningsPopup::Show(const OfflineGrant& grant, Action on_complete, bool close_existing) {
  gameui::GamePopupController* factory = gameui::GamePopupController::Instance();
  if (!factory) return false;
  if (!factory->IsLive(OfflineEarningsPopup::Kind.id())) {
    log::Warn("Popups", "OfflineEarningsPopupPrefab is not set; the welcome-back popup stays queued");
    return false;
  }
  factory->OpenKind(*factory->Find(OfflineEarningsPopup::Kind.id()), gameui::InitOrder::ShowFirst, std::move(on_complete),
                    close_existing, [grant](gameui::Popup& p) {
                      auto* in = dynamic_cast<gameui::PopupInput<OfflineGrant>*>(&p);
                      // A template of another popup type is a setup error, so it throws instead of
                      // opening without its grant.
                      if (!in) throw std::runtime_error("the template's popup does not take an offline grant");
                      in->SetInput(grant);
                    });
  return true;
}

void OfflineEarningsPopup::Awake() {
  if (TitleText) Loc::Set(*TitleText, "Popups.Offline.Title");
}

void OfflineEarningsPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  // Stays true until OnDestroy, also when the popup closes at once below, so the offline
  // controller does not open a second one meanwhile.
  IsOpen = true;
  closeOnClickDark = false;
  has_factory_ = gameui::GamePopupController::Instance() != nullptr;
  const auto& pending = OfflineEarnings::Pending();
  // With nothing pending there is nothing to pay, so it closes before any button is bound.
  if (!pending) {
    Close();
    return;
  }
  // What is pending is what gets paid, whatever the opener was handed.
  Grant = *pending;
  Ref<OfflineEarningsPopup> self(this);
  if (CollectButton) kit::Rebind(CollectButton->onClick, this, [this] { OnCollectClicked(); });
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { OnCloseClicked(); });
  // Each Init gets a new ad flow, which OnHide and OnDestroy dispose.
  ad_flow_ = std::make_unique<ads::RewardedAdFlow>(ads::RewardedType::OfflineEarning);
  Refresh();
}

void OfflineEarningsPopup::Refresh() {
  if (DescriptionText) {
    Loc::Set(*DescriptionText, "Popups.Offline.Description",
             std::string(HighlightOpen) + FormatAway(Grant.EffectiveSeconds) + HighlightClose,
             std::string(HighlightOpen) + GameUtilities::FormatCost(Grant.Amount) + HighlightClose);
  }
  if (RateText) {
    Loc::SetText(*RateText, Loc::Get("Common.Time.PerHour", Methods::NotateInt(Grant.PerHour(), 2)));
  }
  RefreshCollectButton();
}

void OfflineEarningsPopup::Update() {
  // Ads load and the no-ads purchase can arrive while the popup is open; the button is rebuilt
  // only when one of the two values changes.
  if (ad_watch_.Changed(OwnsNoAds && OwnsNoAds(), ads::RewardedAds::IsRewardedVideoLoaded())) RefreshCollectButton();
}

bool OfflineEarningsPopup::Ready() const {
  // Owners of no-ads collect without a video, so they never wait for one to load.
  return (OwnsNoAds && OwnsNoAds()) || ads::RewardedAds::IsRewardedVideoLoaded();
}

void OfflineEarningsPopup::RefreshCollectButton() {
  // Without this, Update could enable the collect button again while an ad is running or the popup
  // is closing.
  if (adPending() || closing_) return;
  const bool ready = Ready();
  if (CollectButton) CollectButton->setInteractable(ready);
  if (!CollectButtonText) return;
  if (ready) {
    const bool no_ads = OwnsNoAds && OwnsNoAds();
    // A multiplier of 2 reads "x2". The ad mark is hidden for no-ads owners because their tap
    // starts no video.
    Loc::Set(*CollectButtonText, "Popups.Offline.Collect", "x" + FormatMult(Grant.AdMultiplier));
    if (CollectAdMark) CollectAdMark->SetActive(!no_ads);
  } else {
    Loc::Set(*CollectButtonText, "Common.Loading");
    if (CollectAdMark) CollectAdMark->SetActive(false);
  }
}

void OfflineEarningsPopup::OnCollectClicked() {
  if (closing_ || adPending()) return;
  if (OwnsNoAds && OwnsNoAds()) {
    ClaimAndClose(true, "no_ads");
    return;
  }
  if (!ad_flow_) return;
  // The ad may answer after the popup is destroyed; the reference then tests false and the
  // callback does nothing.
  Ref<OfflineEarningsPopup> self(this);
  const bool started = ad_flow_->TryStart(
      [self] {
        if (self) self->ClaimAndClose(true, "ad");
      },
      [self] {
        // A failed ad still pays the plain amount and closes, so the player is not left with an
        // unpaid popup.
        if (self) self->ClaimAndClose(false, "ad_failed");
      });
  if (started) {
    // The callbacks may already have run inside TryStart, so the buttons are locked only if the ad
    // is still pending.
    if (adPending()) LockForAd();
  } else {
    // No ad started, so the button is brought back in line with whether a video is loaded.
    RefreshCollectButton();
  }
}

void OfflineEarningsPopup::LockForAd() {
  if (CollectButton) CollectButton->setInteractable(false);
  if (CloseButton) CloseButton->setInteractable(false);
}

// Closing is also a claim: the plain amount is paid and the grant is not kept for later.
void OfflineEarningsPopup::OnCloseClicked() {
  if (closing_ || adPending()) return;
  ClaimAndClose(false, "close");
}

void OfflineEarningsPopup::ClaimAndClose(bool doubled, const std::string& claim_type) {
  // A second tap or a late ad answer stops here, so the grant is claimed once per popup.
  if (closing_) return;
  OfflineEarnings::Claim(doubled, claim_type);
  Close();
}

void OfflineEarningsPopup::Close() {
  if (closing_) return;
  closing_ = true;
  // The controller must have existed at Init and still exist now. Otherwise the object is
  // destroyed directly, and the completion callback is not passed on.
  if (has_factory_ && gameui::GamePopupController::Instance()) {
    PopupFactory::CloseActivePopup(true, Callback());
  } else {
    orv::Destroy(gameObject());
  }
}

void OfflineEarningsPopup::DropAdFlow() {
  // The pointer is kept, so Dispose can run twice, once from OnHide and once from OnDestroy.
  if (ad_flow_) ad_flow_->Dispose();
}

void OfflineEarningsPopup::OnHide() {
  DropAdFlow();
  Closed.Emit();
}

void OfflineEarningsPopup::OnDestroy() {
  IsOpen = false;
  DropAdFlow();
  // The handlers capture this popup, so they are removed before it goes away.
  if (CollectButton) CollectButton->onClick.Clear();
  if (CloseButton) CloseButton->onClick.Clear();
}

// Formats a multiplier with at most one decimal: 2 gives "2", 1.5 gives "1.5", and 2.04 is first
// printed as "2.0" and then cut to "2".
std::string OfflineEarningsPopup::FormatMult(float m) {
  const double v = m;
  const double whole = std::nearbyint(v);
  const double scale = std::max(std::fabs(v), std::fabs(whole));
  // The tolerance grows with the value, about 0.000002 at 2, so float noise around a whole number
  // does not count as a fraction. The second term keeps it above zero when the value is 0.
  const double tol = std::max(1e-6 * scale, 8.0 * static_cast<double>(std::numeric_limits<float>::min()));
  char buf[64];
  if (std::fabs(v - whole) <= tol) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f", v);
    // "0.#": a trailing zero of the one decimal goes.
    std::string s(buf);
    if (s.size() > 2 && s.back() == '0' && s[s.size() - 2] == '.') s.resize(s.size() - 2);
    return s;
  }
  return buf;
}

// Show finds the template by this kind's id, so the id must match the registered one.
const gameui::PopupKind OfflineEarningsPopup::Kind{"OfflineEarningsPopup", {.missing = gameui::MissingGroup::Warning, .order = gameui::InitOrder::ShowFirst}};

}  // namespace orv::progression
