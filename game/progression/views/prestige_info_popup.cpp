/*
 * Builds the confirmation dialog, keeps it in step with the player's state and carries out the
 * prestige or the travel. MakeTemplate lays out the parts and stores references to them, Init
 * connects the buttons and listeners, and Refresh then sets texts, visibility and button states.
 * Credit changes just set a flag that Update turns into one rebuild of the breakdown. Two inputs
 * change the panel's size, the supernova row and the offers, and both end in ApplyPanelHeight, as
 * does a switch between the tall and the wide layout. While a rewarded ad runs, ad_pending_ keeps
 * the prestige buttons off until one of the ad's callbacks clears it.
 */
#include "game/progression/views/prestige_info_popup.h"

#include <cmath>
#include <utility>

#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_system.h"
#include "game/progression/views/prestige_breakdown.h"
#include "game/seams/popup_hooks.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/popup_panel_fit.h"

namespace orv::progression {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {

constexpr float kWidth = 640;
constexpr float kRowHeight = 52;
constexpr float kNoteHeight = 48;
constexpr float kOfferHeight = 168;

// Vertical positions shared by the template and ApplyPanelHeight, so both place the parts alike.
// rows_top is measured down from the panel's top, while the three bottoms are measured up from its
// foot.
struct Layout {
  float title_h, rows_top, buttons_bottom, note_bottom, offers_bottom;
};

// Stacks the foot upwards: the buttons, then the note, then the offers, each one's bottom being
// the one below plus its height and a small gap. A new part on the foot has to be added here and
// to the height sums in MakeTemplate and ApplyPanelHeight.
Layout Measure() {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  Layout l{};
  l.title_h = kit::TitleBandHeight();
  l.rows_top = sp.m + l.title_h + sp.xs;
  l.buttons_bottom = sp.l;
  l.note_bottom = l.buttons_bottom + sp.button_height + sp.xs;
  l.offers_bottom = l.note_bottom + kNoteHeight + sp.xs;
  return l;
}

// An offer card: the pack's name, what it does, and its buy button.
GameObject* OfferCard(kit::Parent parent, const char* name, const char* name_key, float mult, Ref<ui::Button>& buy,
                      Ref<ui::Label>& price) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  // Both cards fill the same offers area and would cover each other. That works because Refresh
  // has at most one of them active.
  kit::ImageElement card = kit::Card(parent, name).Fill(0);
  kit::Icon(card, kIconPrestige, 72).Anchor({0, 0.5f}).Pos(sp.m, 0).Color(th.palette.gems);
  kit::LabelElement title = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
  title.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.m * 3 + 72 + 200), 44).Pos(sp.m * 2 + 72, -sp.s);
  title.Align(ui::HAlign::Left).AutoSize().Color(th.palette.gems);
  if (ui::Label* l = title.label()) Loc::Set(*l, name_key);
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  desc.Anchors({0, 0}, {1, 1}).Pivot({0, 0.5f});
  // The description is stretched by offsets instead of a fixed size: on the left it clears the
  // 72-unit icon, on the right the 200-unit button, and at the top the 44-unit title with 4 units
  // to spare.
  if (auto* r = desc.rect()) {
    r->setOffsetMin({sp.m * 2 + 72, sp.s});
    r->setOffsetMax({-(sp.m * 2 + 200), -(sp.s + 48)});
  }
  desc.Align(ui::HAlign::Left, ui::VAlign::Top).Wrap().Color(th.palette.text_muted);
  if (ui::Label* l = desc.label()) Loc::Set(*l, "Popups.PrestigeInfo.OfferDescription", FormatMult(mult));
  kit::ButtonElement button = kit::Button(card, "", kit::Accent::Gems).Name("Buy");
  button.Anchor({1, 0.5f}).Size(200, sp.button_height).Pos(-sp.m, 0);
  buy = button.button();
  price = button.caption();
  return card.object();
}

}  // namespace

// One breakdown row: the heading on the left, the value on the right.
Ref<ui::Label> BreakdownRow(kit::GroupElement list, const char* name, const char* key, GameObject** row_out,
                            Ref<ui::Label>* header_out, bool emphasised) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  kit::ImageElement card = kit::Card(list, name).Preferred(-1, kRowHeight);
  kit::LabelElement head = kit::Label(card, "", kit::TextStyle::Small).Name("Heading");
  // One line that shrinks: a second line would run out of the row.
  head.Fill(ui::Padding{sp.m, 260, 0, 0}).Align(ui::HAlign::Left).Wrap(false).AutoSize();
  if (ui::Label* l = head.label()) Loc::Set(*l, key);
  kit::LabelElement value = kit::Label(card, "", kit::TextStyle::Number).Name("Value");
  value.Fill(ui::Padding{300, sp.m, 0, 0}).Align(ui::HAlign::Right);
  if (emphasised) value.Color(th.palette.gems);
  if (row_out) *row_out = card.object();
  if (header_out) *header_out = head.label();
  return value.label();
}

// The returned function builds a new popup object on each call. It fills in the references but
// attaches no click handlers, so the buttons do nothing until Init has run.
Template PrestigeInfoPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    const Layout lay = Measure();
    GameObject* root = ui::CreateUiObject("PrestigeInfoPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<PrestigeInfoPopup>();

    kit::ImageElement panel = kit::Panel(root, "Panel");
    kit::PopupHead head = kit::PopupTitle(panel);
    kit::LabelElement title = head.title;
    if (ui::Label* l = title.label()) Loc::Set(*l, "Common.Prestige");
    kit::ButtonElement close = head.close;

    kit::GroupElement rows =
        gameui::ScrollingRows(panel, lay.rows_top, lay.note_bottom + kNoteHeight + sp.s, sp.l, sp.xs).Name("Breakdown");
    GameObject* supernova_row = nullptr;
    popup->CreditsText = BreakdownRow(rows, "Credits", "Popups.PrestigeInfo.TotalCredits");
    popup->BaseRewardText = BreakdownRow(rows, "BaseReward", "Popups.PrestigeInfo.BaseReward");
    popup->StarterMultText = BreakdownRow(rows, "StarterMult", "Popups.PrestigeInfo.StarterPackMult");
    popup->EpicMultText = BreakdownRow(rows, "EpicMult", "Popups.PrestigeInfo.EpicPackMult");
    popup->NoAdsMultText = BreakdownRow(rows, "NoAdsMult", "Popups.PrestigeInfo.NoAdsMult");
    popup->SupernovaMultText = BreakdownRow(rows, "SupernovaMult", "Popups.PrestigeInfo.SupernovaMult", &supernova_row,
                                            &popup->SupernovaMultHeaderText);
    popup->TotalMultText = BreakdownRow(rows, "TotalMult", "Common.TotalMult");
    popup->TotalRewardText = BreakdownRow(rows, "TotalReward", "Popups.PrestigeInfo.TotalReward", nullptr, nullptr, true);
    popup->SupernovaRow = supernova_row;
    // The row's own height plus the gap that comes with it, which is what the panel has to grow by
    // when the row appears.
    popup->SupernovaRowHeight = kRowHeight + sp.xs;

    // Eight rows are built, but the supernova row is left out because its height is added
    // separately when it shows. Seven rows have six gaps between them, hence the one gap taken off
    // the end.
    const float rows_h = 7 * (kRowHeight + sp.xs) - sp.xs;
    popup->ContentHeightClosed = lay.rows_top + rows_h + sp.s + kNoteHeight + sp.xs + sp.button_height + lay.buttons_bottom;

    // The note, the offers and the buttons sit on the panel's foot, so the panel only grows.
    kit::LabelElement note = kit::Label(panel, "", kit::TextStyle::Small).Name("Requirement");
    note.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.l, kNoteHeight).Pos(0, lay.note_bottom);
    note.Align(ui::HAlign::Center).Color(pal.warning);
    if (ui::Label* l = note.label()) Loc::Set(*l, "UI.Prestige.PlanetRequirement", 3);

    kit::Element offers = kit::Rect(panel, "Offers");
    offers.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.l, kOfferHeight).Pos(0, lay.offers_bottom);
    popup->Offer2 = OfferCard(offers, "Offer2", "Popups.PrestigeInfo.StarterPackName", 2.0f, popup->Offer2BuyButton,
                              popup->Offer2PriceText);
    popup->Offer3 = OfferCard(offers, "Offer3", "Popups.PrestigeInfo.EpicPackName", 3.0f, popup->Offer3BuyButton,
                              popup->Offer3PriceText);

    kit::GroupElement normal = kit::Row(panel, sp.s).Name("NormalButtons");
    normal.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.l, sp.button_height).Pos(0, lay.buttons_bottom);
    normal.ControlSize(true, true).Expand(true, true);
    kit::ButtonElement plain = kit::Button(normal, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Prestige");
    if (ui::Label* l = plain.caption()) Loc::Set(*l, "Common.Prestige");
    kit::ButtonElement ad = kit::Button(normal, "", kit::Accent::Gems).Name("PrestigeAd");
    // This button is a child of the panel, not of the row beside it, so it can stay visible when
    // Refresh hides that row. It stands on the same foot line, as the two are never shown
    // together.
    kit::ButtonElement no_ads = kit::Button(panel, "", kit::Accent::Gems).Name("PrestigeNoAds");
    no_ads.Anchor({0.5f, 0}).Size(360, sp.button_height).Pos(0, lay.buttons_bottom);
    if (ui::Label* l = no_ads.caption()) Loc::Set(*l, "Common.Prestige");

    popup->ContentTransform = panel.rect();
    // ApplyPanelHeight resizes the parent of the row group, not the group that holds the rows.
    // Without a parent the reference is null and that step is skipped.
    popup->BreakdownList = rows.transform()->parent() ? ui::RectTransform::On(rows.transform()->parent()->gameObject()) : nullptr;
    panel.Size(kWidth, popup->ContentHeightClosed);
    gameui::FitPanelToRoom(root, panel.rect(), {kWidth, popup->ContentHeightClosed});
    popup->CloseButton = close.button();
    popup->PrestigeButton = plain.button();
    popup->Prestige2xAdButton = ad.button();
    popup->Prestige2xAdButtonText = ad.caption();
    popup->NoAdsPrestigeButton = no_ads.button();
    popup->PrestigeRequirementText = note.object();
    popup->NormalButtonsRoot = normal.object();
    popup->OffersRoot = offers.object();
    return root;
  };
}

void PrestigeInfoPopup::WireButton(const Ref<ui::Button>& button, void (PrestigeInfoPopup::*handler)()) {
  if (button) kit::Rebind(button->onClick, this, [this, handler] { (this->*handler)(); });
}

void PrestigeInfoPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  WireButton(CloseButton, &PrestigeInfoPopup::OnCloseClicked);
  WireButton(PrestigeButton, &PrestigeInfoPopup::OnPrestigeClicked);
  WireButton(Prestige2xAdButton, &PrestigeInfoPopup::OnPrestige2xClicked);
  WireButton(NoAdsPrestigeButton, &PrestigeInfoPopup::OnNoAdsPrestigeClicked);
  auto wire_buy = [this](const Ref<ui::Button>& b, const char* product) {
    // CanBuy is asked again at the click, since the button's state dates from the last Refresh and
    // the store may have changed since.
    if (b) kit::Rebind(b->onClick, this, [product] {
      if (StoreFront::CanBuy(product)) StoreFront::Purchase(product);
    });
  };
  wire_buy(Offer2BuyButton, kStarterPack);
  wire_buy(Offer3BuyButton, kEpicPack);
  Listen(PlayerData::PrestigeBoostChanged, [this] { Refresh(); });
  Listen(StoreFront::ProductsReady, [this] { Refresh(); });
  // Credits can change many times within a frame, so the listener just marks the breakdown as out
  // of date. The other two listeners refresh at once, because they also affect the offers and the
  // buttons.
  Listen(PlayerData::CreditsChanged, [this](const BigDouble&) { breakdown_dirty_ = true; });
  // Taken before the first Refresh, so that Update does not see a change on its first frame and
  // refresh a second time.
  last_can_prestige_ = CanPrestigeNow();
  Refresh();
}

// With a target galaxy of 1 or more, the travel itself must be possible as well. Below 1 the
// second condition is skipped and the general prestige rule decides alone.
bool PrestigeInfoPopup::CanPrestigeNow() const {
  return PrestigeSystem::CanPrestige() && (TravelToGalaxy < 1 || PrestigeSystem::CanTravelTo(TravelToGalaxy));
}

// Safe to repeat at any time, as it derives everything from the current state. The breakdown goes
// first because it settles the supernova row's height, and the offers go last because
// ApplyOffersLayout then sizes the panel with both heights known.
void PrestigeInfoPopup::Refresh() {
  RefreshBreakdown();
  ApplyAdButtonLabel();
  const bool has2 = PlayerData::HasPrestigeBoost2();
  // The second pack is offered once the first is owned. Owning neither shows Offer2, owning just
  // the first shows Offer3, and owning both hides the whole offers area.
  const bool show3 = has2 && !PlayerData::HasPrestigeBoost3();
  auto price = [](const Ref<ui::Label>& label, const Ref<ui::Button>& buy, const char* product) {
    const auto p = StoreFront::Price(product);
    if (label) {
      if (!p) Loc::Set(*label, "Popups.PrestigeInfo.Buy");
      else Loc::SetPrice(*label, p->price, p->currency);
    }
    if (buy) buy->setInteractable(StoreFront::CanBuy(product));
  };
  if (Offer2) {
    Offer2->SetActive(!has2);
    if (!has2) price(Offer2PriceText, Offer2BuyButton, kStarterPack);
  }
  if (Offer3) {
    Offer3->SetActive(show3);
    if (show3) price(Offer3PriceText, Offer3BuyButton, kEpicPack);
  }
  const bool no_ads = PlayerData::HasNoAds();
  if (NormalButtonsRoot) NormalButtonsRoot->SetActive(!no_ads);
  if (NoAdsPrestigeButton) NoAdsPrestigeButton->gameObject()->SetActive(no_ads);
  // A running ad turns off all three prestige buttons, so LockForAd and UnlockAfterAd have to set
  // ad_pending_ before they call Refresh.
  const bool on = CanPrestigeNow() && !ad_pending_;
  for (const Ref<ui::Button>& b : {PrestigeButton, Prestige2xAdButton, NoAdsPrestigeButton})
    if (b) b->SetInteractable(on, true);
  if (PrestigeRequirementText) PrestigeRequirementText->SetActive(!PrestigeSystem::CanPrestige());
  ApplyOffersLayout(!has2 || show3);
}

void PrestigeInfoPopup::RefreshBreakdown() {
  breakdown_dirty_ = false;
  const PrestigeBreakdown b = PrestigeBreakdown::Now();
  auto set = [](const Ref<ui::Label>& l, const std::string& s) {
    if (l) Loc::SetText(*l, s);
  };
  set(CreditsText, b.Credits);
  set(BaseRewardText, b.BaseReward);
  set(StarterMultText, b.StarterMult);
  set(EpicMultText, b.EpicMult);
  set(NoAdsMultText, b.NoAdsMult);
  SetSupernovaRow(b.ShowSupernova);
  if (b.ShowSupernova) set(SupernovaMultText, b.SupernovaMult);
  set(TotalMultText, b.TotalMult);
  set(TotalRewardText, b.TotalReward);
}

void PrestigeInfoPopup::ApplyAdButtonLabel() {
  if (!Prestige2xAdButtonText) return;
  const std::string icon = PlayerData::HasNoAds() ? std::string() : kit::SpriteTag(kIconPlay);
  Loc::SetText(*Prestige2xAdButtonText, Loc::Get("Popups.PrestigeInfo.AdBoostButton", icon, "x" + fmt::Format(2.0, "0.##")));
}

// Compares the wanted height with the one already counted, so repeated calls with the same state
// skip the layout work. With the row on, the height goes from 0 to SupernovaRowHeight once, and
// later calls return early.
void PrestigeInfoPopup::SetSupernovaRow(bool on) {
  if (SupernovaRow) SupernovaRow->SetActive(on);
  const float h = on ? SupernovaRowHeight : 0.0f;
  const float d = h - supernova_row_height_;
  if (std::fabs(d) < 1e-4f) return;
  supernova_row_height_ = h;
  ApplyPanelHeight();
}

// Unlike SetSupernovaRow this has no early return, so the first Refresh sizes the panel even when
// neither height has changed.
void PrestigeInfoPopup::ApplyOffersLayout(bool visible) {
  if (OffersRoot) OffersRoot->SetActive(visible);
  offers_shown_ = visible;
  ApplyPanelHeight();
}

// Places the foot parts and the list for the current layout, then sets the panel's size. It reads
// wide_, offers_shown_ and supernova_row_height_, so these must be up to date before the call.
void PrestigeInfoPopup::ApplyPanelHeight() {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  const Layout lay = Measure();
  const float offers = offers_shown_ ? kOfferHeight + sp.xs : 0.0f;
  const float rows = 7 * (kRowHeight + sp.xs) + supernova_row_height_;
  // The parts on the panel's foot, in the full width or the right column.
  auto rect_of = [](const Object* o) -> ui::RectTransform* {
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go->GetComponent<ui::RectTransform>();
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject()->GetComponent<ui::RectTransform>();
    return nullptr;
  };
  // Half the gap between the two columns: the list stops this far left of the middle and the right
  // column starts this far right of it.
  const float inner = sp.s / 2;
  for (ui::RectTransform* r : {rect_of(PrestigeRequirementText.get()), rect_of(NormalButtonsRoot.get()), rect_of(OffersRoot.get())}) {
    if (!r) continue;
    r->setAnchors({wide_ ? 0.5f : 0.f, 0}, {1, 0});
    // In the wide layout the part spans the right half, less `inner` on its left and sp.l on its
    // right. The position shift of (inner - sp.l) / 2 is what splits the margin unevenly, since
    // the part is placed by its centre. Height and vertical position are kept from the template.
    r->setSizeDelta({wide_ ? -(inner + sp.l) : -2 * sp.l, r->sizeDelta().y});
    r->setAnchoredPosition({wide_ ? (inner - sp.l) / 2 : 0, r->anchoredPosition().y});
  }
  if (ui::RectTransform* r = rect_of(NoAdsPrestigeButton.get())) {
    // This button has a fixed width, so it is anchored to a point: 0.75 is the centre of the right
    // half, 0.5 the centre of the panel.
    r->setAnchors({wide_ ? 0.75f : 0.5f, 0}, {wide_ ? 0.75f : 0.5f, 0});
    r->setAnchoredPosition({wide_ ? (inner - sp.l) / 2 : 0, r->anchoredPosition().y});
  }
  // The rows end above the offer cards, or run to the foot beside them in the wide layout.
  if (ui::RectTransform* list = BreakdownList.get()) {
    // The anchors are set before the offsets, because offsets are measured from the anchors.
    list->setAnchors(list->anchorMin(), {wide_ ? 0.5f : 1.f, list->anchorMax().y});
    list->setOffsetMin({list->offsetMin().x, wide_ ? sp.l : lay.note_bottom + kNoteHeight + sp.s + offers});
    list->setOffsetMax({wide_ ? -inner : -sp.l, list->offsetMax().y});
  }
  const float tall = ContentHeightClosed + supernova_row_height_ + offers;
  const float foot = lay.note_bottom + kNoteHeight + sp.s + offers;  // the right column's stack
  // In the wide layout the columns stand side by side, so the taller one decides the height. In
  // the tall layout the same parts are stacked and their heights add up.
  const Vec2 size = wide_ ? Vec2{kWideWidth, std::max(lay.rows_top + rows + sp.l, lay.rows_top + foot)} : Vec2{kWidth, tall};
  auto* fit = GetComponent<gameui::PopupPanelFit>();
  if (!fit) {
    if (ui::RectTransform* panel = ContentTransform.get()) panel->setSizeDelta(size);
    return;
  }
  // Two and a half rows of the breakdown stay in view however short the screen.
  fit->Authored = size;
  // With u as a row and its gap, seven rows take 7u, so the tall panel may lose 4.5u; with the
  // supernova row it is 8u and 5.5u. The wide panel has its full height as the minimum.
  fit->MinHeight = wide_ ? size.y : size.y - rows + 2.5f * (kRowHeight + sp.xs);
  fit->Apply();
}

void PrestigeInfoPopup::DoPrestige(float extra_multiplier) {
  if (TravelToGalaxy < 1) {
    PrestigeSystem::PerformPrestige(extra_multiplier);
  } else {
    PrestigeSystem::TravelToGalaxy(TravelToGalaxy, extra_multiplier);
  }
}

void PrestigeInfoPopup::Close() { PopupFactory::CloseActivePopup(true, Callback()); }

// The pending check stops a second prestige from being made while the ad's reward, which performs
// one itself, is still to come.
void PrestigeInfoPopup::OnPrestigeClicked() {
  if (ad_pending_) return;
  DoPrestige(1.0f);
  Close();
}

void PrestigeInfoPopup::OnNoAdsPrestigeClicked() {
  // The no-ads factor is already part of the total multiplier.
  DoPrestige(1.0f);
  Close();
}

void PrestigeInfoPopup::OnPrestige2xClicked() {
  if (ad_pending_ || !ShowRewardedAd) return;
  // The ad can outlast the popup, so both callbacks test this reference before touching it. If the
  // popup is gone by then, the reward callback performs no prestige.
  Ref<PrestigeInfoPopup> self(this);
  const bool started = ShowRewardedAd(
      [self] {
        if (!self) return;
        self->ad_pending_ = false;
        self->DoPrestige(2.0f);
        self->Close();
      },
      [self] {
        if (self) self->UnlockAfterAd();
      });
  if (started) LockForAd();
}

// Shuts the ways out of the dialog while the ad runs: the close button, the click on the dark
// background and, through Refresh, the prestige buttons. UnlockAfterAd reverses the same three
// when the ad is given up.
void PrestigeInfoPopup::LockForAd() {
  ad_pending_ = true;
  closeOnClickDark = false;
  if (CloseButton) CloseButton->setInteractable(false);
  Refresh();
}

void PrestigeInfoPopup::UnlockAfterAd() {
  ad_pending_ = false;
  closeOnClickDark = true;
  if (CloseButton) CloseButton->setInteractable(true);
  Refresh();
}

void PrestigeInfoPopup::Update() {
  if (breakdown_dirty_) RefreshBreakdown();
  // Wide once the tall panel does not fit the room's height and two columns fit its width.
  if (auto* own = ui::RectTransform::On(gameObject())) {
    const Rect r = own->rect();
    const float margin = 24;
    const float tall = ContentHeightClosed + supernova_row_height_ +
                       (offers_shown_ ? kOfferHeight + kit::Theme::Current().spacing.xs : 0.0f);
    // With a margin of 24 on each side, the room must be at least 1248 wide, and its height less
    // 48 must be below the tall panel's. The tall height is worked out afresh here and does not
    // depend on wide_, so the choice cannot flip back and forth because of its own result.
    const bool wide = r.width - 2 * margin >= kWideWidth && r.height - 2 * margin < tall;
    // A room of 1 unit or less is taken as not laid out yet and leaves the layout as it is.
    if (r.width > 1 && r.height > 1 && wide != wide_) {
      wide_ = wide;
      ApplyPanelHeight();
    }
  }
  // Polled each frame, since none of the listeners set up in Init reports that a prestige or a
  // travel has become possible. Refresh runs just when the answer changes.
  const bool can = CanPrestigeNow();
  if (can != last_can_prestige_) {
    last_can_prestige_ = can;
    Refresh();
  }
}

const gameui::PopupKind PrestigeInfoPopup::Kind{"PrestigeInfoPopup", {.missing = gameui::MissingGroup::Warning}};

}  // namespace orv::progression
