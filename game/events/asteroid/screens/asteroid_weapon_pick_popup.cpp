/*
 * Lets the player unlock one of the offered weapons for the ship given as input, or swap the offer
 * through a reroll. Bind takes a snapshot of the offer into shown_, and the card and reroll
 * handlers work from it until the next Bind. A reroll may first run a rewarded ad; ad_pending_
 * marks that time, and both ways out of the ad go through Reroll, which unlocks the popup and
 * binds again.
 */
#include "game/events/asteroid/screens/asteroid_weapon_pick_popup.h"

#include "game/events/asteroid/screens/asteroid_analytics.h"

#include "engine/render/icon_sheet.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"

namespace orv::events {

Template AsteroidWeaponPickPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("AsteroidWeaponPickPopup");
    auto* popup = root->AddComponent<AsteroidWeaponPickPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {660, 800}, false);
    popup->SetTitle("Popups.AttackSelect.Title");
    popup->BuildCards(panel, 72 + sp.l + 40 + sp.m, 96 + 2 * sp.l, AsteroidScreenModels::kPickCards, 150, false,
                      kit::Accent::Credits);
    kit::ButtonElement reroll = kit::Button(panel, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Reroll");
    reroll.Anchor({0.5f, 0}).Size(340, 96).Pos(0, sp.l);
    popup->RerollButton = reroll.button();
    popup->RerollText = reroll.caption();
    return root;
  };
}

void AsteroidWeaponPickPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  BindClose();
  // Remembered before any Lock, which overwrites closeOnClickDark and later has to restore this
  // value.
  close_on_dark_ = closeOnClickDark;
  if (ui::Button* b = RerollButton.get()) kit::Rebind(b->onClick, this, [this] { OnRerollClicked(); });
  ad_ = std::make_unique<ads::RewardedAdFlow>(ads::RewardedType::AttackReroll);
  Bind();
  // Without an offer there is nothing to pick. This also covers a missing run, as Bind then
  // returns early and leaves shown_ empty.
  if (shown_.offer.empty()) Close();
}

void AsteroidWeaponPickPopup::Bind() {
  AsteroidRun* run = Run();
  if (!run) return;
  shown_ = AsteroidScreenModels::WeaponPick(*run);
  if (ui::Label* l = TimerText.get()) Loc::SetText(*l, shown_.cost);
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    if (i >= shown_.offer.size()) {
      if (GameObject* c = Cards[i].Root.get()) c->SetActive(false);
      continue;
    }
    ShowCard(i, shown_.names[i], shown_.descriptions[i], {}, Loc::Get("Common.Unlock"), shown_.can_afford);
    if (ui::Button* b = Cards[i].Button.get()) kit::Rebind(b->onClick, this, [this, i] { OnCardClicked(i); });
  }
  RefreshReroll();
}

// "Loading..." turns into the reroll the frame an ad is ready, and back when it goes.
void AsteroidWeaponPickPopup::Update() {
  // Acts only when the no-ads ownership or the ad's readiness differs from the last check, so the
  // label is not rewritten each frame.
  if (ad_watch_.Changed(PlayerData::HasNoAds(), ads::RewardedAds::IsRewardedVideoLoaded())) RefreshReroll();
}

void AsteroidWeaponPickPopup::RefreshReroll() {
  // During an ad the button stays as Lock left it; a change in ad readiness must not enable it
  // again.
  if (ad_pending_) return;
  ui::Button* b = RerollButton.get();
  if (!b) return;
  b->gameObject()->SetActive(shown_.can_reroll);
  if (!shown_.can_reroll) return;
  const bool no_ads = PlayerData::HasNoAds();
  const bool ready = no_ads || (ad_ && ads::RewardedAds::IsRewardedVideoLoaded());
  b->setInteractable(ready);
  if (ui::Label* l = RerollText.get())
    Loc::SetText(*l, !ready ? Loc::Get("Common.Loading")
                            : (no_ads ? std::string() : kit::SpriteTag(kIconPlay) + " ") + Loc::Get("Popups.AttackSelect.Reroll"));
}

void AsteroidWeaponPickPopup::Lock(bool on) {
  closeOnClickDark = on ? false : close_on_dark_;
  if (ui::Button* b = RerollButton.get()) b->setInteractable(!on);
  // Unlocking does not enable every card: those the player could not afford at the last Bind stay
  // off.
  for (Card& c : Cards)
    if (ui::Button* b = c.Button.get()) b->setInteractable(!on && shown_.can_afford);
}

void AsteroidWeaponPickPopup::OnCardClicked(std::size_t card) {
  AsteroidRun* run = Run();
  if (ad_pending_ || !run || card >= shown_.offer.size()) return;
  const std::int32_t weapon = shown_.offer[card];
  // Taken before TryUnlock, so a refusal is reported with the cost and wallet it was tried with.
  const BigDouble cost = run->economy.NextUnlockCost(), wallet = run->economy.Wallet();
  if (run->economy.TryUnlock(weapon, Ship)) {
    AsteroidAnalytics::WeaponUnlocked(*run, weapon, Ship);
    Close();
  } else {
    AsteroidAnalytics::Short(AsteroidAnalytics::kAcrCurrency, "asteroid_weapon", cost, wallet);
  }
}

void AsteroidWeaponPickPopup::OnRerollClicked() {
  AsteroidRun* run = Run();
  if (ad_pending_ || !run || !run->economy.CanReroll()) return;
  // Owners of no-ads get the new offer in the same call, with no pending state.
  if (PlayerData::HasNoAds()) return Reroll(true);
  if (!ad_) return RefreshReroll();
  // The callbacks hold a Ref and test it, since the popup may be destroyed before the ad ends.
  Ref<AsteroidWeaponPickPopup> self(this);
  // Set before TryStart, so that a callback arriving during that call can clear the flag without
  // it being set again afterwards.
  ad_pending_ = true;
  Lock(true);
  const bool started = ad_->TryStart(
      [self] {
        if (self) self->Reroll(true);
      },
      [self] {
        if (self) self->Reroll(false);
      });
  if (!started) {
    // No ad began, so the lock is undone here. RefreshReroll comes last because Lock(false)
    // enables the reroll button even when no ad is ready.
    ad_pending_ = false;
    Lock(false);
    RefreshReroll();
  }
}

// After the ad's reward (or at once without ads) a new offer; after giving up, the same one.
void AsteroidWeaponPickPopup::Reroll(bool rewarded) {
  ad_pending_ = false;
  Lock(false);
  if (rewarded)
    if (AsteroidRun* r = Run()) r->economy.RerollPicks(AsteroidScreenModels::kPickCards);
  // Bind also ends in RefreshReroll, which corrects the reroll button that Lock(false) has just
  // enabled.
  Bind();
}

void AsteroidWeaponPickPopup::OnHide() {
  if (ad_) ad_->Dispose();
}

void AsteroidWeaponPickPopup::OnDestroy() {
  // Releases the ad flow for a popup destroyed without being hidden first; the check in OnHide
  // covers one that was never initialised.
  OnHide();
  AsteroidPopup::OnDestroy();
}

}  // namespace orv::events
