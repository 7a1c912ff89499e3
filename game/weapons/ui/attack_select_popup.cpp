/*
 * Builds the pick popup in code and keeps its widgets in step with PickHandModel, which decides
 * what may be tapped. MakeTemplate creates the cards and buttons, and Init binds them to the saved
 * hand. Taps go to the model first, then BindCards and RefreshRerollButton redraw from its state.
 * A reroll that needs an ad locks the model until the ad callback either rerolls or unlocks it.
 */
#include "game/weapons/ui/attack_select_popup.h"

#include <cmath>

#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/weapons/ui/weapon_info_texts.h"

namespace orv::weapons {

namespace kit = ui::kit;

Template AttackSelectPopup::MakeTemplate(int cards) {
  return [cards] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("AttackSelectPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<AttackSelectPopup>();
    // Replaces the default model so that its slot count equals the number of card views built
    // below.
    popup->model_ = PickHandModel(cards);
    const float title_h = kit::TitleBandHeight();
    const float card_h = 120;
    // The height adds up the same top and bottom insets as the list's padding plus one card and
    // gap per slot, so change both together. Three cards take 360 plus three gaps.
    const float h = sp.m + title_h + sp.s + static_cast<float>(cards) * (card_h + sp.s) + sp.s + sp.button_height + sp.l;
    kit::ImageElement panel = kit::Panel(root, "Panel").Size(640, h);
    kit::LabelElement title = kit::PopupTitle(panel, false).title;
    kit::GroupElement list = kit::Column(panel, sp.s).Name("Cards");
    list.Fill(ui::Padding{sp.l, sp.l, sp.m + title_h + sp.s, sp.l + sp.button_height + sp.s}).ControlSize(true, true).Expand(true, false);
    for (int i = 0; i < cards; ++i) {
      kit::ButtonElement b = kit::Button(list, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Card");
      b.Preferred(-1, card_h);
      popup->Cards.push_back({b.object(), b.button(), b.caption()});
    }
    kit::ButtonElement reroll = kit::Button(panel, "", kit::Accent::Gems).Name("Reroll");
    reroll.Anchor({0.5f, 0}).Size(320, sp.button_height).Pos(0, sp.l);
    popup->TitleText = title.label();
    if (popup->TitleText) Loc::Set(*popup->TitleText, "Popups.AttackSelect.Title");
    popup->RerollButton = reroll.button();
    popup->RerollButtonText = reroll.caption();
    return root;
  };
}

void AttackSelectPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  // With no kind left to offer, the popup closes at once. The callback is stored before this
  // because Close passes it on.
  if (!model_.Bind()) {
    Close();
    return;
  }
  if (RerollButton) kit::Rebind(RerollButton->onClick, this, [this] { OnRerollClicked(); });
  BindCards();
  RefreshRerollButton();
}

void AttackSelectPopup::BindCards() {
  const auto& shown = model_.Cards();
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    CardView& c = Cards[i];
    if (!c.Root) continue;
    // A hand smaller than the number of slots hides the remaining cards.
    const bool on = i < shown.size();
    c.Root->SetActive(on);
    if (!on) continue;
    const AttackKind kind = shown[i].kind;
    if (c.NameText) Loc::SetText(*c.NameText, ShownWeaponName(kind) + "\n<size=70%>" + GameUtilities::FormatCost(PlayerData::UnlockCost()) + "</size>");
    if (c.Button) {
      // The kind is captured by value, since the model rebuilds its card list on every Bind. A
      // refused or ignored tap leaves the popup open.
      kit::Rebind(c.Button->onClick, this, [this, kind] {
        if (model_.OnCardTapped(kind) == PickHandModel::Pick::Unlocked) Close();
      });
      c.Button->SetInteractable(shown[i].interactable, true);
    }
  }
}

void AttackSelectPopup::Update() {
  // Ad readiness can change while the popup is open, so it is polled here; a hook that is not
  // installed counts as false.
  if (ad_watch_.Changed(OwnsNoAds && OwnsNoAds(), RewardedAdReady && RewardedAdReady())) RefreshRerollButton();
}

void AttackSelectPopup::RefreshRerollButton() {
  // While an ad is pending the button keeps the disabled state set in OnRerollClicked.
  if (model_.AdPending()) return;
  const bool no_ads = OwnsNoAds && OwnsNoAds();
  const bool ready = RewardedAdReady && RewardedAdReady();
  const PickHandModel::RerollButton b = model_.Reroll(no_ads, ready);
  if (RerollButton) {
    RerollButton->gameObject()->SetActive(b.shown);
    RerollButton->SetInteractable(b.interactable, true);
  }
  if (RerollButtonText) Loc::SetText(*RerollButtonText, (b.ad_icon ? std::string(kRerollAdIcon) + " " : std::string()) + Loc::Get(b.key));
}

void AttackSelectPopup::OnRerollClicked() {
  const bool no_ads = OwnsNoAds && OwnsNoAds();
  switch (model_.OnRerollTapped(no_ads)) {
    case PickHandModel::RerollStart::Ignored: return;
    case PickHandModel::RerollStart::Now: Reroll(); return;
    case PickHandModel::RerollStart::NeedsAd: break;
  }
  // The ad may end after the popup is gone, so the callback holds a Ref and tests it instead of
  // capturing this.
  Ref<AttackSelectPopup> self(this);
  // Locking comes before the ad call, so a callback that runs during that call finds the lock
  // already set and can release it.
  model_.LockForAd();
  BindCards();
  if (RerollButton) RerollButton->SetInteractable(false, true);
  const bool started = ShowRewardedAd && ShowRewardedAd([self](bool rewarded) {
    if (!self) return;
    if (rewarded) {
      self->Reroll();
    } else {
      self->model_.UnlockAfterAd();
      self->BindCards();
      self->RefreshRerollButton();
    }
  });
  // No hook or a failed start means waiting for no ad: the lock is lifted and the same hand stays.
  if (!started) {
    model_.UnlockAfterAd();
    BindCards();
    RefreshRerollButton();
  }
}

void AttackSelectPopup::Reroll() {
  model_.RerollNow();
  BindCards();
  RefreshRerollButton();
}

// Without a popup controller the popup hides itself; both paths hand over the completion callback.
void AttackSelectPopup::Close() {
  if (gameui::GamePopupController::Instance()) {
    PopupFactory::CloseActivePopup(true, Callback());
    return;
  }
  Hide(Callback(), true);
}

}  // namespace orv::weapons
